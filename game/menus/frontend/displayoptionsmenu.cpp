/*
 * Lists the PC graphics device's display modes as rows for player 0, marks the current mode and
 * scrolls so the chosen row stays inside a band. enter turns the fixed UI size on, builds the
 * screen and fades view 0 in. build measures the line step and screen, makes the UI screen, then
 * the rows, then scrolls. Confirming or clicking a row applies that mode: items, the controller
 * pop-up UI and the game views are torn down, the views are made again with their old settings,
 * and the menu is rebuilt. releaseItems is shared by apply, exit and the destructor; back hands
 * the way out to the load/save state.
 */
#include "game/menus/frontend/displayoptionsmenu.h"

#include <cstdio>
#include <string>

#include "engine/graphics/graphicsdevice.h"
#include "engine/graphics/graphicsdevicepc.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/base/controllerpopup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/loading/loadsavescreen.h"

namespace {

// The rows not picked are blue, the menus' light blue: pure blue reads too
// dimly on the page's black (a contrast of about 2.4).
const elColour kModeRowColour(0.0f, 0.682f, 0.937f, 1.0f);
const elColour kModeRowSelectedColour(0.0f, 1.0f, 0.0f, 1.0f);
const elColour kModeCurrentColour(1.0f, 1.0f, 1.0f, 1.0f);

// "<w>x<h> (<r>Hz)"; a display that does not say its refresh rate reports 0,
// and its modes read "<w>x<h>" rather than claiming 0 Hz.
std::string modeText(const char* prefix, uint32_t width, uint32_t height, uint32_t refreshRate) {
    char line[80];
    // Example: 1280, 720, 60 gives "1280x720 (60Hz)", and a rate of 0 gives "1280x720". The prefix
    // is written before the size.
    if (refreshRate)
        std::snprintf(line, sizeof line, "%s%ux%u (%uHz)", prefix, width, height, refreshRate);
    else
        std::snprintf(line, sizeof line, "%s%ux%u", prefix, width, height);
    // Text longer than 79 characters is cut.
    return line;
}

elViewport* displayMainView() {
    gaGame* game = gaGame::instance();
    if (!game) return nullptr;
    elSSP<gaView> view = game->getView(0);
    return view ? view->engineView() : nullptr;
}

elInputDevice* displayPlayerZero() {
    elInputManager* input = elInputManager::instance();
    return input ? input->getDevice(0) : nullptr;
}

}  // namespace

gaDisplayOptionsMenu::gaDisplayOptionsMenu() : gaState(kStateDisplayOptions, gaState::kFrontEnd) {}

gaDisplayOptionsMenu::~gaDisplayOptionsMenu() { releaseItems(); }

elGraphicsDevicePC* gaDisplayOptionsMenu::pcInterface() {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    return device ? device->getPCInterface() : nullptr;
}

void gaDisplayOptionsMenu::measure() {
    float fontLine = 0.0f;
    if (elUIManager* ui = elUIManager::instance())
        if (elSSP<elUIFont> font = ui->getFont(kFont)) fontLine = font->lineHeight;
    // With no font the step is only the gap.
    m_lineStep = fontLine + kLineGap;
    // The screen the rows are drawn in (the fixed 1280 x 720 one while this menu
    // shows), not the back buffer: on a 1280 x 1024 window the band would
    // otherwise run below the bottom edge.
    if (elGraphicsDevice::instance()) {
        const elVec2 size = getUIScreenSize(false);
        m_screenWidth = size.x;
        m_screenHeight = size.y;
    }
}

void gaDisplayOptionsMenu::enter(int32_t) {
    // Starts at 0; buildRows moves it to the current mode's row when one matches.
    selectedIndex = 0;
    fixedUi.begin();
    build();
    if (elScreenFade* fade = elScreenFade::instance()) fade->startFade(0, 0.0f, 0.3f, 1);
}

void gaDisplayOptionsMenu::build() {
    measure();
    elUIManager* ui = elUIManager::instance();
    elViewport* uiView = ui ? ui->getUIView() : nullptr;
    screen = new elUIScreen(uiView ? uiView : displayMainView(), kScreenLayer, nullptr);
    buildRows();
    // Scrolling runs after the rows exist, so the current mode starts inside the band.
    scrollToSelection();
}

void gaDisplayOptionsMenu::buildRows() {
    elGraphicsDevicePC* pc = pcInterface();
    // With no PC interface or no screen, the menu shows no rows.
    if (!pc || !screen) return;
    elGraphicsDevicePC::DisplaySettings current;
    bool fullScreen = false, displayFlag = false;
    pc->getDisplaySettings(current, fullScreen, displayFlag);

    const uint32_t count = pc->getDisplayModeCount();
    // Rows that already hold a text item keep it and only get new text; releaseItems empties the
    // list, so after it every item is new.
    rows.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        DisplayModeRow& row = rows[i];
        const float y = bandTop() + static_cast<float>(i) * m_lineStep;
        // When the device returns no mode for an index, the row keeps its previous or default
        // values.
        if (const elGraphicsDevicePC::DisplayMode* mode = pc->getDisplayMode(i)) {
            row.width = mode->width;
            row.height = mode->height;
            row.refreshRate = mode->refreshRate;
            row.fourth = mode->reserved;
        }
        if (!row.text)
            row.text = elUIItemText::create("", 0.5f * m_screenWidth, y, kFont, kTextAlignCentre, kTextVAlignTop,
                                            kWrapWidth, -1.0f);
        row.text->setText(modeText("", row.width, row.height, row.refreshRate).c_str());
        row.text->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
        // Text items answer no player until told: the rows are player 0's, so that
        // a click on one reaches the screen as its activation.
        row.text->playerMask = 1u;
        row.text->setColour(kModeRowColour);
        row.text->setFocusColour(kModeRowSelectedColour);
        // Each row's id is its index, so the ids the screen reports map straight back to rows.
        row.text->id = static_cast<int32_t>(i);
        screen->addItem(row.text);
        // The row matching the current width, height and rate is selected; if several match, the
        // last one wins.
        if (row.width == current.width && row.height == current.height && row.refreshRate == current.refreshRate) {
            selectedIndex = i;
            screen->selectItem(row.text.get());
        }
    }

    const std::string text = modeText("Current: ", current.width, current.height, current.refreshRate);
    currentModeText = elUIItemText::create(text.c_str(), 0.5f * m_screenWidth, 3.0f, kFont, kTextAlignCentre, kTextVAlignTop,
                                           kWrapWidth, -1.0f);
    // The current-mode line sits at y 3, above the rows, and cannot be focused or selected.
    currentModeText->flags &= static_cast<uint8_t>(~(elUIItem::kFocusable | elUIItem::kSelectable));
    currentModeText->setColour(kModeCurrentColour);
    screen->addItem(currentModeText);
}

void gaDisplayOptionsMenu::scrollToSelection() {
    if (!screen || rows.empty()) return;
    // An index past the end falls back to the first row.
    if (selectedIndex >= rows.size()) selectedIndex = 0;
    const float top = bandTop(), bottom = bandBottom();
    const elUIItemText* selected = rows[selectedIndex].text.get();
    // If the selected row is already inside the band, nothing moves.
    if (selected && selected->position.y >= top && selected->position.y <= bottom) return;
    float y = top;
    // Rows before the selection are hidden; from the selection down, rows are placed one step
    // apart until the band ends. Example: top 100, bottom 300 and step 40 show six rows, at 100,
    // 140, 180, 220, 260 and 300.
    for (uint32_t i = 0; i < rows.size(); ++i) {
        elUIItemText* text = rows[i].text.get();
        if (!text) continue;
        if (i < selectedIndex) {
            text->setVisible(false);
            continue;
        }
        if (y >= top && y <= bottom) {
            text->setPosition(elVec2(0.5f * m_screenWidth, y));
            text->setVisible(true);
        } else {
            text->setVisible(false);
        }
        y += m_lineStep;
    }
}

void gaDisplayOptionsMenu::update() {
    const int32_t activated = screen ? screen->update(stepTimeScaled) : -1;
    const int32_t selected = screen ? screen->getSelectedItemId() : -1;
    // When the screen has lost its selection, the remembered row is selected again.
    if (selected < 0) {
        if (screen && selectedIndex < rows.size()) screen->selectItemById(static_cast<int32_t>(selectedIndex));
    } else if (static_cast<uint32_t>(selected) != selectedIndex) {
        selectedIndex = static_cast<uint32_t>(selected);
        scrollToSelection();
    }
    elInputDevice* device = displayPlayerZero();
    const bool confirm = device && device->wasPressed(kConfirmMask);
    const bool back = device && device->wasPressed(kBackMask);
    // Confirm applies the focused row; otherwise the row clicked this frame, if any, is applied.
    // Ids outside the rows apply nothing.
    const int32_t chosen = confirm ? selected : activated;
    if (chosen >= 0 && static_cast<size_t>(chosen) < rows.size()) applyMode(static_cast<uint32_t>(chosen));
    // Back is checked after any apply, so both can happen in one frame.
    if (back) {
        // Action "nothing to save", the front-end loader, then the driver select.
        gaStateManager* states = gaStateManager::instance();
        if (gaLoadSaveScreen* loadSave =
                states ? static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr)
            loadSave->request(gaLoadSaveScreen::kNothing, 0, kBackTarget, true, true);
    }
}

bool gaDisplayOptionsMenu::applyMode(uint32_t index) {
    elGraphicsDevicePC* pc = pcInterface();
    if (!pc || index >= rows.size()) return false;
    elGraphicsDevicePC::DisplaySettings current;
    bool fullScreen = false, displayFlag = false;
    // The current full-screen setting and display flag are kept; only the mode changes.
    pc->getDisplaySettings(current, fullScreen, displayFlag);
    elGraphicsDevicePC::DisplaySettings wanted;
    wanted.width = rows[index].width;
    wanted.height = rows[index].height;
    wanted.refreshRate = rows[index].refreshRate;
    wanted.multisampleCount = rows[index].fourth;
    // If the device refuses the mode, the menu and views are left as they were.
    if (!pc->applyDisplaySettings(wanted, fullScreen, displayFlag)) return false;

    // The items are released, and the screen detached from its view, before the views are made
    // again.
    releaseItems();
    gaStateManager* states = gaStateManager::instance();
    gaControllerPopup* popup = states ? states->popup() : nullptr;
    if (popup) popup->destroyUI();
    if (gaGame* game = gaGame::instance()) {
        // The view count and effect flags are read before releaseViews and passed back to
        // createViews unchanged.
        const int32_t count = game->activeViewCount;
        const bool reflection = game->reflectionWanted != 0;
        const bool warp = game->warpWanted != 0;
        const bool glow = game->glowWanted != 0;
        game->releaseViews();
        game->createViews(count, reflection, warp, glow);
    }
    // The rebuild selects the row of the newly current mode. The pop-up UI is made again only
    // after the views and the menu exist.
    build();
    if (popup) popup->createUI();
    return true;
}

void gaDisplayOptionsMenu::releaseItems() {
    if (screen) {
        for (DisplayModeRow& row : rows)
            if (row.text) screen->removeItem(row.text);
        if (currentModeText) screen->removeItem(currentModeText);
        // The screen is detached from its view before the handle goes.
        screen->detachView();
    }
    // Clearing the rows makes the next build create fresh text items.
    rows.clear();
    currentModeText.reset();
    screen.reset();
}

void gaDisplayOptionsMenu::exit(int32_t) {
    releaseItems();
    // The fixed UI size is turned off only after the items are released.
    fixedUi.end();
}
