/*
 * Runs the simple menu state. On enter it builds a UI screen on the main view with a scaled
 * start-screen background, select and back prompts, and two event buttons picked by the event
 * set-up's driver colour, then fades view 0 in. update waits for that fade, then reads pad 0 and
 * the screen's picked item: back requests the state recorded at enter, and a picked event button
 * id goes to startEvent. startEvent readies profile 0, a single player and the button's vehicle,
 * then selects the event in the progression. exit drops each item and visual it added.
 */
#include "game/menus/frontend/simplemenu.h"

#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/frontend/controllermap.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"

namespace {
const elColour kSimplePromptColour(0.0f, 0.7843f, 1.0f, 1.0f);

// The caller's order sets the drawing order against other visuals, e.g. the background at 1 under
// the prompt icons at 11.
elSSP<elVisual2d> makeSimpleVisual(const char* set, const char* texture, float x, float y, int32_t order) {
    elSSP<elVisual2d> v(new elVisual2d(elTextureResource(set), elTextureResource(texture)));
    v->anchor = 4;
    v->renderOrder = order;
    v->setPosition(x, y);
    return v;
}
}  // namespace

// Indexed by button id minus kFirstEventButton: colour c's two buttons are entries 2c and 2c+1, so
// green (0) uses the first two and red (3) the last two.
const gaSimpleMenu::EventButton gaSimpleMenu::kEventButtons[8] = {
    {"G1_event", "qwv"},       {"G8_event", "qwv"},       {"B12_event", "hbz"},   {"B4_event", "hbz"},
    {"Y14_event", "hbz_y"},    {"Y4_event", "hbz_y"},     {"R3_event", "mokra1"}, {"R12_event", "mokra1"},
};

gaSimpleMenu::gaSimpleMenu() : gaState(kStateSimpleMenu, gaState::kFrontEnd) {
    // enter sets both values again; these hold only until then.
    screenSize = getUIScreenSize();
    promptRowY = 0.9f * screenSize.y;
}

gaSimpleMenu::~gaSimpleMenu() = default;

// Loads the texture sets the background, prompt icons and buttons use, each time the state is
// activated.
void gaSimpleMenu::activate(int32_t value) {
    gaState::activate(value);
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        device->loadTextureSet(elTextureResource("Common/StartScreen"), false);
        device->loadTextureSet(elTextureResource(kButtonSet), false);
        device->loadTextureSet(elTextureResource("Common/StandardUI/Button"), false);
    }
}

void gaSimpleMenu::enter(int32_t previousId) {
    // Back returns to whichever state entered this one.
    returnStateId = previousId;
    view = gaMainView();
    screen = new elUIScreen(gaScreenView(), kScreenLayer, nullptr);
    selectedItem = -1;
    fixedUi.begin();
    screenSize = getUIScreenSize();
    const float W = screenSize.x, H = screenSize.y;
    promptRowY = 0.9f * H;

    background = makeSimpleVisual("Common/StartScreen", "Start_Screen", 0.5f * W, 0.5f * H, 1);
    // The background is scaled against a 1280x720 picture; on a 1920x1080 UI both factors are 1.5.
    background->setScale(W / 1280.0f, H / 720.0f);
    gaShowVisual(view.get(), background.get());

    buildPrompts();
    buildEventButtons();

    // 0 makes update wait for the fade started below before reading any input; update resets it to
    // -1 once no fade is running.
    pendingFade = 0;
    if (elScreenFade* fade = elScreenFade::instance()) fade->startFade(0, 0.0f, 0.3f, 1);
}

void gaSimpleMenu::buildPrompts() {
    // k is a tiny nudge proportional to the width, 0.128 on a 1280-wide screen.
    const float W = screenSize.x, k = 0.0001f * W;
    // Kept as spelled: the string table holds the key "selecteButtonText".
    selectText = elUIItemText::createFromKey("selecteButtonText", 0.9f * W - k, promptRowY, 6, kTextAlignRight,
                                             kTextVAlignMiddle, 608.0f, -1.0f);
    selectText->setColour(kSimplePromptColour);
    selectText->id = kItemSelect;
    selectText->playerMask = 0xFFFFFFFFu;
    // The prompts cannot take focus, so navigation stays on the event buttons; update still acts
    // when the screen reports one of them as picked.
    selectText->flags &= static_cast<uint8_t>(~elUIItem::kFocusable);
    selectText->layer = 100001;
    screen->addItem(selectText);
    selectText->setVisible(true);

    selectIcon = makeSimpleVisual(kButtonSet, "confirm_button", 0.9f * W + 0.03f * W, promptRowY, 11);
    gaShowVisual(view.get(), selectIcon.get());

    // Kept as is: the back prompt is the one literal text of the menu.
    backText = elUIItemText::create("BACK", 0.675f * W + k, promptRowY, 6, kTextAlignLeft, kTextVAlignMiddle, 608.0f,
                                    -1.0f);
    backText->setColour(kSimplePromptColour);
    backText->id = kItemBack;
    backText->playerMask = 0xFFFFFFFFu;
    backText->flags &= static_cast<uint8_t>(~elUIItem::kFocusable);
    screen->addItem(backText);
    backText->setVisible(true);

    // The back icon sits 3% of the width left of the back text, e.g. at 825.728 on a 1280-wide
    // screen (864 + 0.128 - 38.4).
    backIcon = makeSimpleVisual(kButtonSet, "back_button", backText->position.x - 0.03f * W, promptRowY, 11);
    gaShowVisual(view.get(), backIcon.get());
}

void gaSimpleMenu::buildEventButtons() {
    gaEventSetup* setup = gaEventSetup::instance();
    const int32_t colour = setup ? setup->driverColour : -1;
    elUIManager* ui = elUIManager::instance();
    // Only colours 0 to 3 have buttons; with no colour chosen (-1) or no UI manager the menu shows
    // only the prompts.
    if (colour < 0 || colour > 3 || !ui) return;
    const float W = screenSize.x, H = screenSize.y;
    const elVec2 places[2] = {elVec2(0.67f * W, 0.35f * H), elVec2(0.57f * W, 0.6f * H)};
    for (int32_t b = 0; b < 2; ++b) {
        // Sprite entry and id both follow the colour: for colour 2 the sprite entry is 141 and the
        // ids are 207 and 208, matching kEventButtons entries 4 and 5.
        elSSP<elUIItem> button = ui->createSprite(places[b], kFirstSpriteEntry + colour, 4, kFirstEventButton + 2 * colour + b);
        button->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
        button->buttonMask = 0;
        button->navigationMode = 2;
        screen->addItem(button);
        // The first button starts selected so that select works without any navigation.
        if (b == 0) screen->selectItemById(button->id);
    }
}

void gaSimpleMenu::update() {
    // Input is ignored until the entry fade has finished.
    if (pendingFade != -1) {
        elScreenFade* fade = elScreenFade::instance();
        if (!fade || !fade->isFading()) pendingFade = -1;
        return;
    }
    selectedItem = screen ? screen->update(stepTimeUnscaled) : -1;
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    // Select comes from pad 0's select mask or a pick of the select prompt, and back likewise from
    // the back mask or the back prompt.
    const bool select = (device && device->wasPressed(kSelectMask)) || selectedItem == kItemSelect;
    const bool back = (device && device->wasPressed(kBackMask)) || selectedItem == kItemBack;
    // On select the focused item's id replaces the picked one, so select while an event button is
    // focused starts that event below; a pick other than the select prompt skips this.
    if (select && (selectedItem < 0 || selectedItem == kItemSelect)) {
        selectedItem = screen ? screen->getSelectedItemId() : -1;
    } else if (back) {
        if (gaStateManager* states = gaStateManager::instance()) states->requestState(returnStateId);
    }
    // Kept as is: an event button and back in one frame both request, and the event,
    // requested last, wins.
    if (selectedItem >= kFirstEventButton && selectedItem <= kLastEventButton) startEvent(selectedItem);
}

void gaSimpleMenu::startEvent(int32_t buttonId) {
    // Ids outside 203..210 would index past kEventButtons, so they are ignored.
    if (buttonId < kFirstEventButton || buttonId > kLastEventButton) return;
    const EventButton& e = kEventButtons[buttonId - kFirstEventButton];
    if (gaSaveGame* save = gaSaveGame::instance()) {
        // Profile 0 becomes current and active, and its settings are marked in use; dirty is set
        // only when that flag actually changes.
        save->currentProfile = 0;
        save->profileActive = 1;
        if (save->settings.inUse != 1) {
            save->settings.inUse = 1;
            save->settings.dirty = 1;
        }
    }
    if (gaPlayerSetup* players = gaPlayerSetup::instance()) {
        players->setSinglePlayer();
        players->setVehicle(elName(e.vehicle));
    }
    // The two trues are passed exactly as the start menu's event switch passes them.
    if (gaProgression* progression = gaProgression::instance()) progression->selectEvent(elName(e.event), true, true);
}

void gaSimpleMenu::exit(int32_t) {
    gaDropItem(screen.get(), selectText);
    gaDropItem(screen.get(), backText);
    gaDropVisual(view.get(), selectIcon);
    gaDropVisual(view.get(), backIcon);
    // removeAllItems also takes off the event buttons, which this class keeps no members for.
    if (screen) screen->removeAllItems();
    screen.reset();
    gaDropVisual(view.get(), background);
    // Reset so a later visit starts with nothing picked.
    selectedItem = -1;
    view.reset();
    fixedUi.end();
}
