/*
 * Runs the confirm pop-up. enter resets the answer, builds the box and its children through
 * buildBox, then places the prompt bars using the box height. update drives the box's open and
 * close animation, shows the buttons once it is open and turns pad A/B or prompt picks into
 * answer. answer records the result, chooses where to go and starts closing; update requests that
 * state once the box is closed and no fade runs. exit puts the opener-set options back to their
 * defaults, and releaseItems detaches every item from the screen.
 */
#include "game/menus/popup/confirmmenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "game/audio/audiomanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/gameview.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/common/menumakers.h"
#include "game/menus/common/menutext.h"
#include "game/race/racemanager.h"
#include "game/ui/layoutmanager.h"
#include "game/ui/popupgrid.h"

namespace {

// Openers whose entry turns on linkButtons, which makes Yes and No each other's only neighbour in
// every direction.
constexpr int32_t kLinkingCallers[] = {3, kStatePause, 23, kStateConfirm};
constexpr float kFadeSeconds = 0.3f;
constexpr float kMusicFadeSeconds = 0.25f;
constexpr int32_t kYesRow = 12, kNoRow = 13;
constexpr int32_t kArrowLeftRow = 143, kArrowRightRow = 144;
constexpr float kMessageWrapShare = 0.95f;
// Towards black, three quarters of the way.
constexpr float kBackdropFade = -0.75f;
// Room kept between a line at a set place and the box's edge (the border
// is drawn over the edge).
constexpr float kInfoEdgeMargin = 8.0f;
const elColour kBoxColour(0.0f, 0.267f, 0.6f, 1.0f);
const elColour kBorderColour(0.0f, 0.596f, 0.937f, 1.0f);
const elColour kPickerColour(0.96f, 0.54f, 0.2f, 1.0f);
constexpr const char* kConfirmSound = "UI/MenuNav/UI_Confirm";

// Every line is made at the origin and positioned later by placeChild; it is not focusable, so
// navigation never stops on text.
elSSP<elUIItemText> makeLine(const char* text, int32_t font, int32_t hAlign, float wrap, const elColour& colour) {
    elSSP<elUIItemText> t = elUIItemText::create(text, 0.0f, 0.0f, font, hAlign, 0, wrap, -1.0f);
    t->layer = gaConfirmMenu::kDrawOrder;
    t->setColour(colour);
    t->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
    return t;
}

// The position is relative to the box centre, since the item becomes the box's child.
void placeChild(gaUIPopUpGrid& box, elUIItem& item, const elVec2& at) {
    item.setPosition(at);
    box.addChild(elSSP<elUIItem>(&item));
}

void playConfirm() { playMenuSound(kConfirmSound); }

}  // namespace

const elColour gaConfirmMenu::kTitleColour(1.0f, 0.36f, 0.055f, 1.0f);
const elColour gaConfirmMenu::kMessageColour(0.984f, 0.686f, 0.365f, 1.0f);

gaConfirmMenu::gaConfirmMenu() : gaState(kStateConfirm, gaState::kFrontEnd) {}

gaConfirmMenu::~gaConfirmMenu() {
    releaseItems();
    screen.reset();
    view.reset();
}

// Null if there is no state manager or the state in that slot is not a confirm menu.
gaConfirmMenu* gaConfirmMenu::find() {
    gaStateManager* states = gaStateManager::instance();
    return states ? dynamic_cast<gaConfirmMenu*>(states->getState(kStateConfirm)) : nullptr;
}

// Both button texture sets are loaded when the state activates, so the pictures exist before enter
// builds the prompts.
void gaConfirmMenu::activate(int32_t value) {
    gaState::activate(value);
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        graphics->loadTextureSet(elTextureResource("fe/common/buttons/xbox_buttons"), false);
        graphics->loadTextureSet(elTextureResource("common/controllergraphics/hd/x360"), false);
    }
}

void gaConfirmMenu::setConfirmMenuTitle(const char* key) { copyMenuText(titleText, sizeof titleText, localisedText(key)); }

void gaConfirmMenu::setConfirmMenuMessage(const char* key) {
    copyMenuText(messageText, sizeof messageText, localisedText(key));
}

void gaConfirmMenu::setConfirmMenuHotSeatIcon() {
    copyMenuText(iconSheet, sizeof iconSheet, "BE/Common/HotSeat");
    copyMenuText(iconSprite, sizeof iconSprite, "HotSeat_Icon");
}

// -1 falls back to the event's driver colour, or stays -1 without an event setup. The title colour
// clamps anything outside 0..3 to 0, but driverColour keeps the raw value: 5 gives the title
// colour of 0 while buildBox passes 5 to setDriverColour, and only -1 selects the default box
// colours.
elColour gaConfirmMenu::setConfirmMenuDriverColour(int32_t colour) {
    if (colour == -1) {
        gaEventSetup* setup = gaEventSetup::instance();
        colour = setup ? setup->driverColour : -1;
    }
    driverColour = colour;
    getDriverColour(colour < 0 || colour > 3 ? 0 : colour, titleColour);
    return titleColour;
}

void gaConfirmMenu::enter(int32_t previousId) {
    linkButtons = false;
    previousState = previousId;
    fixedUi.begin();
    // linkButtons must be settled here, before buildBox reads it.
    for (int32_t caller : kLinkingCallers)
        if (previousId == caller) linkButtons = true;
    view.reset();
    if (gaGame* game = gaGame::instance())
        if (elSSP<gaView> main = game->getView(0)) view = main->engineView();
    // The pop-up's items draw on the UI view, over whatever view 0 shows.
    elUIManager* ui = elUIManager::instance();
    // A new screen on each entry; exit detaches and drops it.
    screen = new elUIScreen(ui ? ui->getUIView() : nullptr, 100, nullptr);
    answeredYes = false;
    chosenNumber = 0;
    numberChosen = false;
    // A player outside 0..3 (no pausing player) follows player 0.
    const int32_t player = playerIndex >= 0 && playerIndex <= 3 ? playerIndex : 0;
    // Only that player's input reaches the pop-up: player 2 gives mask 4.
    screen->playerMask = 1u << player;
    if (screen->root) screen->root->setPlayerMaskRecursive(screen->playerMask);
    fadeRequest = kFadeNone;
    leavePending = false;

    // The box comes first because the bars are laid out from its height.
    buildBox();
    gaPromptBarLayout bars;
    const elVec2 half = getUIScreenSize(false) * 0.5f;
    bars.cx = half.x;
    bars.cy = half.y;
    bars.sx = scale.x;
    bars.sy = scale.y;
    bars.gridHeight = box ? box->size.y : 1.0f;
    bars.selectInBox = withSelectBar;
    bars.backInBox = withBackBar;
    buildSelectAndBackBars(*screen, selectBar, backBar, bars);

    // No starts focused and enlarged; a number picker, when built, takes the focus instead.
    screen->selectItemById(kNoButtonId);
    focusLook(noButton.get(), yesButton.get());
    if (showNumber && numberSelector) screen->selectItem(numberSelector.get());
}

// The height starts at the base (or custom) size and grows by each line shown: 180 plus a 30-high
// title, a 40-high message and a 25-high font line gives 275.
void gaConfirmMenu::buildBox() {
    const elVec2 c = getUIScreenSize(false) * 0.5f;
    const float sx = scale.x, sy = scale.y;
    const float W = (customSize ? boxSize.x : kBoxWidth) * sx;
    float H = (customSize ? boxSize.y : kBoxHeight) * sy;
    // Wrapping follows the default width even when customSize is set.
    const float messageWrap = kMessageWrapShare * kBoxWidth * sx;

    elSSP<elUIItemText> title, info, message, extra;
    if (showTitle) {
        title = makeLine(titleText, titleFont, useTitleAlign ? titleAlign : 1, kBoxWidth * sx, titleColour);
        H += title->size.y;
    }
    if (showInfo) info = makeLine(infoText, infoFont, 1, kBoxWidth * sx, infoColour);
    if (showMessage) {
        message = makeLine(messageText, messageFont, 1, messageWrap, messageColour);
        H += message->size.y;
    }
    if (showExtra) {
        extra = makeLine(extraText, extraFont, 1, messageWrap, extraColour);
        H += extra->size.y;
    }
    // A range whose maximum lies below its minimum offers nothing to pick.
    if (showNumber && numberMax >= numberMin) {
        // A range 1..4 gives count 4, one option per value.
        const int32_t count = numberMax - numberMin + 1;
        // The stacked, compact layout: the number stands centred between its
        // two arrows and level with them, with no frame picture behind a label
        // it does not have.
        numberSelector = new elUIItemSelect(-1, 0.0f, 0.0f, 200.0f, count, false, 0.0f, 0, kArrowLeftRow,
                                            kArrowRightRow, true, kDefaultFont);
        numberSelector->setValueColour(kPickerColour);
        for (int32_t n = numberMin; n <= numberMax; ++n) {
            char option[8];
            std::snprintf(option, sizeof option, "%d", n);
            numberSelector->addOption(option);
            // A default outside the range never matches, leaving the picker's index as
            // constructed.
            if (n == numberDefault) {
                numberSelector->index = n - numberMin;
                numberSelector->updateOptionText();
            }
        }
        numberSelector->layer = kDrawOrder;
        H += numberSelector->size.y;
    }
    if (elUIManager* ui = elUIManager::instance())
        if (elSSP<elUIFont> font = ui->getFont(kDefaultFont)) H += font->lineHeight;
    // A line at a set place below the centre (the token balance) stands inside
    // the box whatever height the fonts gave it: the box grows to hold it.
    if (info && customInfoPos)
        H = std::max(H, 2.0f * (std::fabs(infoPos.y) + info->size.y + kInfoEdgeMargin));

    elSSP<elUIItem> icon;
    if (showIcon) {
        // The whole texture, corner to corner.
        const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        iconDef.setFromCorners(iconSheet, iconSprite, 0.0f, 0.0f, whole, whole, whole, whole);
        if (elUIManager* ui = elUIManager::instance()) icon = ui->createSpriteFromEntry(elVec2(0, 0), &iconDef, 4, -1);
    }
    if (showYes) {
        yesButton = createYesButton(kYesRow, 0.0f, 0.0f);
        if (yesButton) yesButton->layer = kDrawOrder;
    }
    if (showNo) {
        noButton = createNoButton(kNoRow, 0.0f, 0.0f);
        if (noButton) noButton->layer = kDrawOrder;
    }
    if (linkButtons && yesButton && noButton) {
        for (int32_t& n : yesButton->neighbourIds) n = noButton->id;
        for (int32_t& n : noButton->neighbourIds) n = yesButton->id;
        yesButton->navigationMode = 1;
        noButton->navigationMode = 1;
    }

    // Centred on the screen centre with the final height.
    box = new gaUIPopUpGrid(c.x, c.y, W, H);
    // The box hands the focus on to the number picker inside it, so that the
    // arrows reach the picker.
    box->focusPassThrough = true;
    // The box's panel darkens the whole view behind it before it is drawn, so
    // that what the opener shows stays back and the pop-up's own texts read.
    if (box->gridPiece) {
        box->gridPiece->backdropFade = kBackdropFade;
        box->gridPiece->backdropFadeOn = 1;
    }
    // A driver colour tints the box; otherwise the fixed blue body and border.
    if (driverColour != -1) {
        box->setDriverColour(driverColour);
    } else {
        box->setColour(kBoxColour);
        box->setBorderColour(kBorderColour, borderAlpha);
        box->setCapColour(kBorderColour, borderAlpha);
    }
    // The panel itself is drawn whole: the opener's screen (a licence card, a
    // briefing) does not show through the pop-up's texts.
    box->setAlpha(1.0f);

    // Placement relative to the box centre, top to bottom.
    elVec2 cursor(0.0f, -0.3f * H * sy);
    if (title) {
        const elVec2 q(-0.5f * W * sx, -0.5f * H * sy);
        // By default the title sits 45 in from the left edge and 45 above the top half-height.
        placeChild(*box, *title, customTitlePos ? titlePos : elVec2(q.x + 45.0f, q.y - 45.0f));
        // Later lines start below the title, with the title gap added only for the default
        // placement.
        cursor = elVec2(0.0f, q.y + title->size.y + (customTitlePos ? 0.0f : kTitleGap * sy));
    }
    if (message) {
        placeChild(*box, *message, customMessagePos ? messagePos : cursor);
        if (!customMessagePos) cursor.y += message->size.y;
    }
    if (extra) {
        placeChild(*box, *extra, customExtraPos ? extraPos : cursor);
        if (!customExtraPos) cursor.y += extra->size.y;
    }
    // The picker sits at the box centre; info follows the running cursor unless placed.
    if (numberSelector) placeChild(*box, *numberSelector, elVec2(0, 0));
    if (info) placeChild(*box, *info, customInfoPos ? infoPos : cursor);
    if (icon) placeChild(*box, *icon, customIconPos ? iconPos : elVec2(0, 0));

    // The buttons live on the screen, not in the box, 0.35 H below centre. With No present Yes
    // stands 50 left of centre and No 50 right; without No, Yes stands at the centre.
    const float y = c.y + 0.35f * sy * H;
    float x = noButton ? c.x - 50.0f * sx : c.x;
    if (yesButton) {
        yesButton->setPosition(elVec2(x, y));
        // Hidden until update sees the box fully open.
        yesButton->setVisible(false);
        screen->addItem(yesButton);
    }
    x += 100.0f * sx;
    if (noButton) {
        noButton->setPosition(elVec2(x, y));
        noButton->setVisible(false);
        screen->addItem(noButton);
    }
    box->setDrawOrder(kBoxDrawOrder);
    screen->addItem(box);
    if (icon && customIconSize) {
        iconDef.width = iconSize.x;
        iconDef.height = iconSize.y;
        icon->size = iconSize;
        icon->layout();
    }
    // Built shrunk and closed; the next update sets it opening.
    box->setScaleRecursive(elVec2(0, 0));
    box->animState = gaUIPopUpGrid::kClosed;
}

void gaConfirmMenu::focusLook(elUIItem* big, elUIItem* small) {
    if (big) big->setScaleRecursive(elVec2(1.2f, 1.4f));
    if (small) small->setScaleRecursive(elVec2(1.0f, 1.0f));
}

// A fade request is handled once: kFadeToBlack starts the fade and music fade only if none runs,
// then fadeRequest becomes handled so it is not repeated.
void gaConfirmMenu::update() {
    gaGameHost& host = gaGameHost::current();
    if (fadeRequest != kFadeHandled) {
        if (fadeRequest == kFadeToBlack && !host.isFading()) {
            host.startFade(0, -1.0f, kFadeSeconds);
            if (gaAudioManager* audio = gaAudioManager::instance()) audio->fadeOutMusic(kMusicFadeSeconds);
        }
        fadeRequest = kFadeHandled;
    }
    // While any fade runs nothing else happens, so a pending leave waits for the fade to end.
    if (host.isFading()) return;

    // Without a box there is nothing to wait for: a pending leave happens at once.
    if (leavePending && (!box || box->animState == gaUIPopUpGrid::kClosed)) {
        if (gaStateManager* states = gaStateManager::instance()) states->requestState(leaveTarget);
        leavePending = false;
    }
    // Opened from results or state 17, the race keeps updating behind the pop-up unless
    // keepRaceRunning is off.
    if ((previousState == kStateResults || previousState == 17) && keepRaceRunning)
        if (gaRaceManager* race = gaRaceManager::instance()) race->update(true);

    if (box) {
        if (box->animState == gaUIPopUpGrid::kOpen) {
            for (elUIItem* button : {yesButton.get(), noButton.get()})
                if (button && !button->isVisible()) button->setVisible(true);
            if (withSelectBar) selectBar.setVisible(true);
            if (withBackBar) backBar.setVisible(true);
        } else if (box->animState == gaUIPopUpGrid::kClosed && !leavePending && leaveTarget == kNoState) {
            box->animState = gaUIPopUpGrid::kOpening;
        }
    }
    // The screen updates even while the box animates, but input is ignored until it is open.
    const int32_t picked = screen ? screen->update(stepTimeUnscaled) : -1;
    const int32_t focus = screen ? screen->getSelectedItemId() : -1;
    if (box && box->animState != gaUIPopUpGrid::kOpen) return;

    if (focus == kYesButtonId) focusLook(yesButton.get(), noButton.get());
    if (focus == kNoButtonId) focusLook(noButton.get(), yesButton.get());

    elInputManager* input = elInputManager::instance();
    elInputDevice* pad = input ? input->getDevice(0) : nullptr;
    const bool confirm = (pad && pad->wasPressed(elButtonA)) || picked == kPromptSelectId;
    const bool back = (pad && pad->wasPressed(elButtonB)) || picked == kPromptBackId;
    if (confirm) {
        // With no Yes button and a select bar, confirm means yes whatever has focus.
        if (focus == kYesButtonId || (!showYes && withSelectBar))
            answer(true);
        else if (focus == kNoButtonId)
            answer(false);
    } else if (back) {
        answer(false);
    }
}

void gaConfirmMenu::answer(bool yes) {
    answeredYes = yes;
    // The number is parsed from the shown option text: range 1..4 at index 2 shows "3" and gives
    // 3.
    if (yes && showNumber && numberSelector && !numberSelector->options.empty()) {
        chosenNumber = std::atoi(numberSelector->getOptionText(numberSelector->index).c_str());
        numberChosen = true;
    }
    if (!yes) numberChosen = false;
    const int32_t target = yes ? yesState : noState;
    // kNoState as the target means going back to the opener.
    leaveTarget = target == kNoState ? previousState : target;
    leavePending = true;
    if (yes ? fadeOnYes : fadeOnNo) fadeRequest = kFadeToBlack;
    // The close animation starts; update then performs the leave once it reports closed.
    if (box && box->animState != gaUIPopUpGrid::kClosed) box->animState = gaUIPopUpGrid::kClosing;
    for (elUIItem* button : {yesButton.get(), noButton.get()})
        if (button && button->isVisible()) button->setVisible(false);
    if (withSelectBar) selectBar.setVisible(false);
    if (withBackBar) backBar.setVisible(false);
    playConfirm();
}

// Bars, buttons, picker and box are removed from the screen and dropped, and the screen's
// selection and hovered items are cleared, so the screen keeps no references to them.
void gaConfirmMenu::releaseItems() {
    elUIScreen* s = screen.get();
    selectBar.release(s);
    backBar.release(s);
    for (elSSP<elUIItem>* item : {&yesButton, &noButton}) {
        if (s && *item) s->removeItem(*item);
        item->reset();
    }
    numberSelector.reset();
    if (s && box) s->removeItem(box);
    box.reset();
    if (s) {
        s->selectItem(nullptr);
        for (elSSP<elUIItem>& hovered : s->hoveredItems) hovered.reset();
    }
}

// Kept as is: the bar flags, the texts and the answers stay for the caller, which
// reads the answer in its enter and sets the bars each time it asks.
void gaConfirmMenu::exit(int32_t) {
    // Every opener must set its options again before each request, since they return to defaults
    // here.
    showTitle = showInfo = showMessage = showExtra = showIcon = showNumber = false;
    fadeOnYes = fadeOnNo = false;
    customSize = customTitlePos = customInfoPos = customMessagePos = customExtraPos = customIconPos =
        customIconSize = false;
    useTitleAlign = false;
    showYes = showNo = true;
    numberDefault = numberMin = numberMax = 0;
    titleAlign = 1;
    yesState = noState = kNoState;
    titleFont = infoFont = messageFont = extraFont = kDefaultFont;
    titleColour = infoColour = kTitleColour;
    messageColour = extraColour = kMessageColour;
    playerIndex = 0;
    boxSize = titlePos = infoPos = messagePos = extraPos = iconPos = elVec2(0, 0);
    iconSize = elVec2(1, 1);
    // Reset so that the next entry's closed box is allowed to start opening.
    leaveTarget = kNoState;
    releaseItems();
    if (screen) {
        screen->removeAllItems();
        // The view is detached before the screen is released.
        screen->detachView();
    }
    screen.reset();
    view.reset();
    driverColour = -1;
    fixedUi.end();
}

void gaConfirmMenu::deactivate(int32_t value) {
    gaState::deactivate(value);
    // Items go at deactivation too, while the screen itself stays until exit or destruction.
    releaseItems();
}
