/*
 * Builds the credits roll and runs the way out of it. The positions are set from the UI screen
 * size when the menu is made, and set again on enter once the fixed UI size is on. buildContent
 * lays out the header picture and the wrapped table rows, recording each line's text, font, x and
 * offset for scrolling. createItems adds the back prompt, or leaves at once when the table gave
 * nothing. Back or the end of the roll starts a fade. update waits for the fade to end, then hands
 * the return to the load/save state; exit releases the visuals, the prompt and the fixed UI size.
 */
#include "game/menus/frontend/creditsmenu.h"

#include "engine/graphics/graphicsdevice.h"
#include "engine/graphics/graphicsdevicepc.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/common/menumakers.h"
#include "game/menus/frontend/controllermap.h"
#include "game/menus/common/creditstable.h"
#include "game/menus/loading/loadsavescreen.h"

namespace {
const elColour kCreditsHighlight(0.486f, 0.8f, 0.788f, 1.0f);
const elColour kCreditsPlain(1.0f, 1.0f, 1.0f, 1.0f);

// Half the screen width the lines are centred on.
float creditsCentreX() {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    elGraphicsDevicePC* pc = device ? device->getPCInterface() : nullptr;
    // In fixed screen mode the centre is always 640, whatever the device size.
    if (pc && pc->isFixedScreenMode()) return 640.0f;
    const float width = device ? device->getScreenSize(false).x : 1280.0f;
    // Example: a 1920-wide device with a UI scale of 1 centres on 960. With no device, the width
    // is taken as 1280.
    return 0.5f * elUIScale::x * width;
}
}  // namespace

gaCreditsMenu::gaCreditsMenu() : gaMenuScrolling(kStateCredits) { placeBySize(getUIScreenSize()); }

void gaCreditsMenu::placeBySize(elVec2 size) {
    m_size = size;
    backgroundPosition = elVec2(0.5f * m_size.x, 0.5f * m_size.y);
    // Example: a 720-high screen gives blank rows of 43.2.
    blankRowHeight = 0.06f * m_size.y;
    backSpritePosition = elVec2(0.08f * m_size.x, 0.91f * m_size.y);
    backTextPosition = elVec2(0.125f * m_size.x, 0.91f * m_size.y);
}

gaCreditsMenu::~gaCreditsMenu() = default;

void gaCreditsMenu::buildContent(std::vector<elSSP<elUIItem>>& items, std::vector<gaScrollLine>& lineList) {
    items.reserve(kReserveLines);
    lineList.clear();
    // Two running totals: y places items on screen and grows by each item's measured height.
    // contentHeight is the scroll offset and grows by the font's line height, so the two can drift
    // apart.
    float y = firstRowY;
    float contentHeight = blankRowHeight;
    const float w = m_size.x;

    // The header: an empty text carrying the header picture.
    elSSP<elUIItemText> header = elUIItemText::create("", 0.5f * w, y, 5, kTextAlignCentre, kTextVAlignTop, 608.0f, -1.0f);
    // Without a UI manager the header has no picture and takes no height.
    float headerHeight = 0.0f;
    if (elUIManager* ui = elUIManager::instance()) {
        elSSP<elUIItem> picture = ui->createSprite(elVec2(0.0f, 0.0f), kHeaderSpriteEntry, 1, -1);
        picture->setScale(headerScale);
        headerHeight = picture->size.y;
        header->addChild(picture);
    }
    items.push_back(elSSP<elUIItem>(header.get()));
    // The header is the first scroll line, with empty text and font 0. createItems relies on this
    // when it treats a single line as an empty table.
    lineList.push_back(gaScrollLine{"", 0, 0.5f * w, y});
    y += headerHeight;
    contentHeight += headerHeight;
    // The gap moves the items down but is not added to contentHeight.
    y += kHeaderGap;

    // Example: a scroll width of 1000 with the default margin of -20 wraps lines at 980.
    const float limit = scrollExtent.x + wrapMargin;
    elUIManager* ui = elUIManager::instance();
    elStringManager* strings = elStringManager::instance();
    for (const gaCreditsRow& row : gaLoadCreditsTable()) {
        // An empty row adds only spacing, with no item and no scroll line.
        if (row.text.empty()) {
            y += blankRowHeight;
            contentHeight += blankRowHeight;
            continue;
        }
        std::string text = row.text;
        if (row.isKey) text = strings ? strings->getText(row.text.c_str()) : " ";
        // A key that resolves to empty text adds nothing, not even spacing.
        if (text.empty()) continue;
        elSSP<elUIFont> font = ui ? ui->getFont(row.font) : elSSP<elUIFont>();
        // Without a font every width measures 0.
        auto measure = [&font](const char* s) { return font ? font->measureText(s) : 0.0f; };
        const float fontLine = font ? font->lineHeight : 0.0f;
        for (const std::string& line : gaWrapCreditsText(text, limit, measure)) {
            const float x = creditsCentreX();
            elSSP<elUIItemText> item =
                elUIItemText::create(line.c_str(), x, y, row.font, kTextAlignCentre, kTextVAlignTop, limit, -1.0f);
            item->setScale(elVec2(row.scale, row.scale));
            item->setColour(row.highlight ? kCreditsHighlight : kCreditsPlain);
            items.push_back(elSSP<elUIItem>(item.get()));
            y += item->size.y + lineSpacing;
            // The scroll line keeps the row's raw text, which is the key for keyed rows, not the
            // resolved string.
            lineList.push_back(gaScrollLine{row.text, row.font, x, contentHeight});
            contentHeight += fontLine + lineSpacing;
        }
    }
}

void gaCreditsMenu::rebuildContent() {
    // Both lists are emptied first: buildContent clears only the line list and appends to the
    // items, so old items would stay.
    lineItems.clear();
    lines.clear();
    buildContent(lineItems, lines);
}

void gaCreditsMenu::freeLines() {
    // Swapping with empty vectors frees their storage as well as their contents.
    std::vector<elSSP<elUIItem>>().swap(lineItems);
    std::vector<gaScrollLine>().swap(lines);
}

void gaCreditsMenu::createItems(elSSP<elUIScreen> s, elSSP<elUIScreen> bg) {
    gaMenuScrolling::createItems(s, bg);
    // Only the header: the table gave no line, so the credits leave at once, without
    // a save.
    if (lineItems.size() <= 1) {
        leave(getReturnState(), kFadeBlack, 0, kTransitionDirect, 1);
        return;
    }
    // A missing back sprite only leaves out the icon; the back text is still added.
    backSprite = createBackHotkeySprite(0);
    if (backSprite) {
        backSprite->setPosition(backSpritePosition);
        backSprite->layer = kBackSpriteLayer;
        screen->addItem(backSprite);
    }
    elSSP<elUIItemText> text = elUIItemText::createFromKey("BackButtonText", backTextPosition.x, backTextPosition.y, 6,
                                                           kTextAlignLeft, kTextVAlignMiddle, 608.0f, -1.0f);
    text->layer = kBackTextLayer;
    text->setVisible(true);
    backText = elSSP<elUIItem>(text.get());
    screen->addItem(backText);
}

void gaCreditsMenu::enter(int32_t previousId) {
    // Cleared so that a new entry does not resume a leave still pending from the last visit.
    leaving = 0;
    // The background, the header picture and the back button.
    gaLoadTextureSets({"FE/credits_menu", "FE/AtoStart_screen", gaControllerMap::kButtonSet});
    // Made before any screen switched the fixed UI size on: placed again in the
    // screen the lines are drawn in.
    fixedUi.begin();
    placeBySize(getUIScreenSize());
    gaMenuScrolling::enter(previousId);
    // The background is made after the base enter, on the main view, from positions already placed
    // in the fixed size.
    createBackground();
}

void gaCreditsMenu::createBackground() {
    background = new elVisual2d(elTextureResource("FE/credits_menu"), elTextureResource("checkered_bg"));
    background->anchor = 4;
    background->setPosition(backgroundPosition.x, backgroundPosition.y);
    background->setAlpha(1.0f);
    background->setScale(backgroundScale.x, backgroundScale.y);
    gaShowVisual(gaMainView(), background.get());
}

void gaCreditsMenu::releaseBackground() {
    elViewport* view = gaMainView();
    gaDropVisual(view, background);
    // Both decoration slots are dropped even when empty, since gaDropVisual accepts an empty
    // handle.
    for (elSSP<elVisual2d>& d : decorations) gaDropVisual(view, d);
}

void gaCreditsMenu::releaseBackPrompt() {
    gaDropVisual(gaMainView(), extraVisual);
    gaDropItem(screen.get(), backSprite);
    gaDropItem(screen.get(), backText);
}

void gaCreditsMenu::startLeaving() {
    gaGameHost::current().startFade(0, -1.0f, kFadeSeconds);
    // Set after the fade starts; update then waits for it to finish.
    leaving = 1;
}

void gaCreditsMenu::onScrollEnd() { startLeaving(); }

void gaCreditsMenu::update() {
    // Runs once per leave, because leaving is cleared below. The base menu update runs on every
    // other frame, including while the fade is still going.
    if (leaving && !gaGameHost::current().isFading()) {
        creditsExitPending = 1;
        gaStateManager* states = gaStateManager::instance();
        // If the state is not a load/save screen, no request is made, but leaving is still
        // cleared.
        if (auto* loadSave = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr)
            loadSave->request(gaLoadSaveScreen::kNothing, 3, getReturnState(), false, true);
        leaving = 0;
    } else {
        gaMenu::update();
    }
    // The back hotkey id from the screen starts the fade again, even while already leaving.
    if (screen && screen->update(stepTimeScaled) == kBackHotkeyId) startLeaving();
}

void gaCreditsMenu::exit(int32_t nextId) {
    releaseBackground();
    releaseBackPrompt();
    exitItem.reset();
    gaMenu::exit(nextId);
    // 51 is the value getReturnState treats as no override, so the next entry returns to
    // returnStateId.
    returnOverride = 51;
    fixedUi.end();
}
