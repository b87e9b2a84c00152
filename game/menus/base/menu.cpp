/*
 * Runs a front-end menu state through its phases: enter builds the UI screen, lets the subclass
 * fill it through createItems, clears the view fades and slides both tabs in; update goes from
 * opening to active once isEnterDone holds, calls updateActive while active, and after leave goes
 * from closing to fading out once isLeaveDone holds. While fading out it waits for the view fade,
 * the music fade and the screen's item motion, then asks the state manager, directly or through
 * the load/save screen, for the next state. The tab visuals are moved by hand from the slideTarget
 * and slideVelocity tables, while the title texts use the UI item's own moveTo. A controller
 * pop-up is rebuilt on each lost or unknown report and dropped on restore.
 */
#include "game/menus/base/menu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/ui/localisedformat.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "game/audio/audiomanager.h"
#include "game/base/event/playersetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/online/achievementmanager.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/ui/popupbox.h"

namespace {

constexpr int32_t kAnchorMiddleLeft = 3;
constexpr int32_t kAnchorMiddleRight = 5;
constexpr int32_t kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2;
constexpr int32_t kVAlignTop = 0, kVAlignMiddle = 1;
constexpr int32_t kPopupBoxDrawOrder = 127;
constexpr int32_t kPopupItemDrawOrder = 1000;
constexpr int32_t kPopupTitleDrawOrder = 180;
constexpr float kPopupMessageWrap = 285.0f;
const elColour kPopupTitleColour(0.486f, 0.8f, 0.788f, 1.0f);
// The loader mode that names no loader: the front end stays as it is.
constexpr int32_t kLoaderModeNone = 5;

// The localised key wins over the literal; with both null or empty the result is an empty pointer,
// which every caller tests before use.
elSSP<elUIItemText> makeText(const char* key, const char* literal, float x, float y, int32_t hAlign) {
    if (key && *key)
        return elUIItemText::createFromKey(key, x, y, gaMenu::kTitleFont, hAlign, kVAlignMiddle, gaMenu::kTitleWrap,
                                           -1.0f);
    if (literal && *literal)
        return elUIItemText::create(literal, x, y, gaMenu::kTitleFont, hAlign, kVAlignMiddle, gaMenu::kTitleWrap,
                                    -1.0f);
    return elSSP<elUIItemText>();
}

bool nonEmpty(const char* s) { return s && *s; }

// Both pieces of a tab share one sheet and texture; the caller picks which half each shows through
// its UV range.
elVisual2d* makeTabPiece(const char* sheet, const char* texture, int32_t anchor) {
    elVisual2d* v = new elVisual2d(elTextureResource(sheet), elTextureResource(texture));
    v->renderOrder = gaMenu::kTabRenderOrder;
    v->anchor = anchor;
    return v;
}

}  // namespace

// flag starts at 1, so enter sorts the menu view's visuals unless a subclass clears bit 0.
gaMenu::gaMenu(int32_t stateId) : gaState(stateId, gaState::kFrontEnd) {
    active = 0;
    flag = 1;
}

gaMenu::~gaMenu() {
    backgroundScreen.reset();
    screen.reset();
    controllerPopup.reset();
    rightTitleText.reset();
    titleText.reset();
    titleTabBody.reset();
    titleTabCap.reset();
    rightTabBody.reset();
    rightTabCap.reset();
}

elVec2 gaMenu::virtualScreenSize() { return getUIScreenSize(); }

// With a virtual height of 720 and a y of 648, player 0 gets y 324 and player 1 gets 0.5 * 648 +
// 360 = 684; x is kept as given.
elVec2 gaMenu::resolvePromptPosition(int32_t players, float x, float y, int32_t playerIndex) {
    if (players == 1) return elVec2(x, y);
    if (players == 2) {
        const float half = 0.5f * virtualScreenSize().y;
        return playerIndex == 1 ? elVec2(x, 0.5f * y + half) : elVec2(x, 0.5f * y);
    }
    return elVec2(0.0f, 0.0f);
}

void gaMenu::fadeViews(float level) {
    gaGame* game = gaGame::instance();
    // Without a game instance only view 0 is faded.
    const int32_t views = game ? game->activeViewCount : 1;
    for (int32_t v = 0; v < views; ++v) gaGameHost::current().startFade(v, level, kFadeSeconds);
}

elSSP<gaView> gaMenu::getMenuView() {
    gaGame* game = gaGame::instance();
    return game ? game->getView(0) : elSSP<gaView>();
}

elSSP<gaView> gaMenu::getOverlayView() {
    gaGame* game = gaGame::instance();
    return game ? game->getOverlayView() : elSSP<gaView>();
}

void gaMenu::setScreenGroupFlags(uint32_t value) {
    if (!screen || !screen->parentGroup) return;
    // The four bytes of value are copied as they are into the parent group's field; without a
    // screen or a parent group nothing is written.
    std::memcpy(screen->parentGroup->unused, &value, sizeof value);
}

// Empty members and slots outside the four TabSlot values give nullptr, which every caller tests.
elVisual2d* gaMenu::tabVisual(int32_t slot) const {
    switch (slot) {
    case kTitleBody: return titleTabBody.get();
    case kTitleCap: return titleTabCap.get();
    case kRightBody: return rightTabBody.get();
    case kRightCap: return rightTabCap.get();
    default: return nullptr;
    }
}

void gaMenu::enter(int32_t previousId) {
    controllerLost = 0;
    // The old return state is saved before previousId replaces it, so one step of return history
    // survives.
    previousReturnStateId = returnStateId;
    returnStateId = previousId;
    nextStateId = kStateNone;
    phase = kOpening;
    // Every later slide uses this width, so a tab slides by the width the screen had when the menu
    // was entered.
    screenWidth = virtualScreenSize().x;

    elSSP<gaView> view = getMenuView();
    screen = new elUIScreen(view ? view->engineView() : nullptr, screenLayer, nullptr);
    // createItems runs before the tabs are built; the base version only sets playerCount, which
    // gaMenuList then reads for its prompts.
    createItems(screen, backgroundScreen);

    // Fading toward level 0 clears any white or black fade left by the previous state.
    fadeViews(0.0f);

    buildTitleTab();
    buildRightTab();
    // Each slide-in reads the rest position the build just set, so the builds have to come first.
    slideTitleTabIn();
    slideRightTabIn();

    screen->playerMask = 1;
    if (screen->root) screen->root->setPlayerMaskRecursive(1);

    if ((flag & 1) && view) view->sortVisuals();
}

void gaMenu::update() {
    // The achievement pop-up is updated in every phase, not only while the menu is active.
    if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->updatePopup();
    const float seconds = stepTimeScaled;

    switch (phase) {
    case kOpening:
        if (screen) screen->update(seconds);
        // isEnterDone is true in the base class, so a plain menu reaches kActive on its first
        // update.
        if (isEnterDone()) phase = kActive;
        break;
    case kActive: updateActive(); break;
    case kFadingOut: {
        if (screen) screen->update(seconds);
        // With no fade asked for, the hand-over waits neither for the view fade, nor for the
        // music, nor for the item motion.
        bool ready = fadeKind == kFadeNone;
        if (!ready) {
            const bool fading = gaGameHost::current().isFading();
            gaAudioManager* audio = gaAudioManager::instance();
            const bool musicDone = !audio || audio->isMusicFadeDone();
            // Only motion under the screen's root counts; the tab visuals moved by updateTabSlides
            // are not checked.
            const bool moving = screen && screen->root && screen->root->isAnimating();
            ready = !fading && musicDone && !moving;
        }
        if (ready) {
            // Kept as is: the hand-over repeats every frame until the manager switches.
            gaStateManager* states = gaStateManager::instance();
            if (transitionKind == kTransitionDirect) {
                if (states) states->requestState(nextStateId);
            } else if (states) {
                if (auto* loadSave = dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)))
                    loadSave->request(gaLoadSaveScreen::kCheckAndLoad, kLoaderModeNone, nextStateId, true, true);
            }
        }
        break;
    }
    case kClosing:
        if (screen) screen->update(seconds);
        // isLeaveDone is true in the base class, so closing turns into fading out on the next
        // update.
        if (isLeaveDone()) beginFadeOut();
        break;
    default: break;
    }

    // Slides run in every phase, so the slide-out started by leave keeps moving through closing
    // and fading out.
    updateTabSlides(seconds);
}

void gaMenu::updateTabSlides(float seconds) {
    for (int32_t pair = 0; pair < 2; ++pair) {
        const int32_t first = pair * 2;
        // A pair moves only when both its body and its cap exist.
        if (!tabVisual(first) || !tabVisual(first + 1)) continue;
        for (int32_t slot = first; slot < first + 2; ++slot) {
            elVisual2d* v = tabVisual(slot);
            const elVec2 target = slideTarget[slot];
            if (target.x == 0.0f && target.y == 0.0f) continue;
            elVec2& velocity = slideVelocity[slot];
            float p[2] = {v->position.x, v->position.y};
            const float t[2] = {target.x, target.y};
            float* vel[2] = {&velocity.x, &velocity.y};
            for (int axis = 0; axis < 2; ++axis) {
                float next = p[axis] + *vel[axis] * seconds;
                // Each axis steps by velocity times seconds and stops on the target without
                // passing it: at x -1280 with a velocity of 6400 and a 0.1 second step, x becomes
                // -640; the next step would pass 0, so x is set to 0 and the velocity to 0.
                if ((*vel[axis] > 0.0f && next > t[axis]) || (*vel[axis] < 0.0f && next < t[axis])) {
                    next = t[axis];
                    *vel[axis] = 0.0f;
                }
                p[axis] = next;
            }
            v->setPosition(p[0], p[1]);
        }
    }
}

void gaMenu::exit(int32_t) {
    controllerLost = 0;
    // destroyItems runs while the screen still exists, so subclasses can still remove their items
    // from it.
    destroyItems(screen, backgroundScreen);
    backgroundScreen.reset();
    screen.reset();
}

void gaMenu::createItems(elSSP<elUIScreen>, elSSP<elUIScreen>) {
    gaPlayerSetup* players = gaPlayerSetup::instance();
    // singlePlayerOnly or a missing player setup forces one player.
    playerCount = singlePlayerOnly || !players ? 1 : players->playerCount;
}

void gaMenu::destroyItems(elSSP<elUIScreen>, elSSP<elUIScreen>) {
    elSSP<gaView> view = getMenuView();
    titleText.reset();
    rightTitleText.reset();
    // The tab visuals live on the menu view, not on the screen, so they are taken off the view
    // before their references are released.
    for (elSSP<elVisual2d>* tab : {&titleTabBody, &titleTabCap, &rightTabBody, &rightTabCap}) {
        if (*tab && view) view->removeVisual(tab->get());
        tab->reset();
    }
    controllerPopup.reset();
}

void gaMenu::leave(int32_t nextState, int32_t fade, uint8_t fadeMusic, int32_t transition, int32_t) {
    // Asking for kStateNone does nothing, and the phase stays as it is.
    if (nextState == kStateNone) return;
    slideTitleTabOut();
    slideRightTabOut();
    phase = kClosing;
    nextStateId = nextState;
    // These are read later, by beginFadeOut and by the fading-out phase.
    fadeKind = fade;
    fadeMusicOnClose = fadeMusic;
    transitionKind = transition;
}

void gaMenu::beginFadeOut() {
    phase = kFadingOut;
    // White fades the views to 1, black to -1, and kFadeNone starts no view fade.
    if (fadeKind == kFadeWhite)
        fadeViews(1.0f);
    else if (fadeKind == kFadeBlack)
        fadeViews(-1.0f);
    gaAudioManager* audio = gaAudioManager::instance();
    // The music fades only when the close asked for it and music is playing.
    if (fadeMusicOnClose && audio && audio->music) audio->fadeOutMusic(kMusicFadeSeconds);
}

void gaMenu::buildTitleTab() {
    elSSP<gaView> view = getMenuView();
    // Whatever an earlier build left is removed first, so the tab can be rebuilt with a new title.
    if (titleText) {
        if (screen) screen->removeItem(titleText);
        titleText.reset();
    }
    for (elSSP<elVisual2d>* tab : {&titleTabBody, &titleTabCap}) {
        if (*tab && view) view->removeVisual(tab->get());
        tab->reset();
    }
    const elVec2 at = getTabPosition();
    const char* sheet = getTitleTabSheet();
    const char* texture = getTitleTabTexture();
    // A tab is drawn only with both a sheet and a texture; the base texture is empty, so the base
    // menu shows its title text alone, in white.
    const bool tab = nonEmpty(sheet) && nonEmpty(texture);
    elSSP<elUIItemText> text = makeText(getTitleKey(), getTitleText(), at.x, at.y, kAlignLeft);
    if (text) {
        // Black on its tab; without a tab it stands on the menu's dark ground.
        text->setColour(tab ? elColour(0.0f, 0.0f, 0.0f, 1.0f) : elColour(1.0f, 1.0f, 1.0f, 1.0f));
        text->layer = kTitleDrawOrder;
        if (screen) screen->addItem(text);
        titleText = text;
    }
    if (!tab) return;
    // The body stretches to the title: a 112-unit text with 56-unit pieces gives 112 / 56 + 0.6 =
    // 2.6, and the cap then starts 2.6 * 56 = 145.6 right of the body's x. Without a text the
    // scale is tabDefaultScale.
    const float s = text ? text->size.x / tabPieceWidth + 0.6f : tabDefaultScale;
    titleTabBody = makeTabPiece(sheet, texture, kAnchorMiddleLeft);
    titleTabBody->setPosition(0.0f, titleTabY);
    // The body shows the left half of the texture stretched, the cap the right half at half scale.
    titleTabBody->setUvMax(0.5f, 1.0f);
    titleTabBody->setScale(s, 1.0f);
    titleTabCap = makeTabPiece(sheet, texture, kAnchorMiddleLeft);
    titleTabCap->setPosition(titleTabBody->position.x + s * tabPieceWidth, titleTabBody->position.y);
    titleTabCap->setUvMin(0.5f, 0.0f);
    titleTabCap->setUvMax(1.0f, 1.0f);
    titleTabCap->setScale(0.5f, 1.0f);
    if (view) {
        view->addVisual(titleTabBody.get());
        view->addVisual(titleTabCap.get());
    }
}

void gaMenu::buildRightTab() {
    elSSP<gaView> view = getMenuView();
    // The right tab mirrors the title tab from the right edge: its text is right-aligned at w
    // minus the tab's x, and its pieces are anchored middle-right at w.
    const float w = virtualScreenSize().x;
    if (rightTitleText) {
        if (screen) screen->removeItem(rightTitleText);
        rightTitleText.reset();
    }
    for (elSSP<elVisual2d>* tab : {&rightTabBody, &rightTabCap}) {
        if (*tab && view) view->removeVisual(tab->get());
        tab->reset();
    }
    const elVec2 at = getTabPosition();
    elSSP<elUIItemText> text = makeText(getRightTitleKey(), getRightTitleText(), w - at.x, at.y, kAlignRight);
    // Unlike the title tab, the right tab needs a text; the base key is nullptr and the base
    // literal empty, so the base menu shows no right tab.
    if (!text) return;
    text->setColour(elColour(0.0f, 0.0f, 0.0f, 1.0f));
    text->layer = kTitleDrawOrder;
    if (screen) screen->addItem(text);
    rightTitleText = text;
    const char* sheet = getRightTabSheet();
    const char* texture = getRightTabTexture();
    if (!nonEmpty(sheet) || !nonEmpty(texture)) return;
    const float s = text->size.x / tabPieceWidth + 0.6f;
    rightTabBody = makeTabPiece(sheet, texture, kAnchorMiddleRight);
    rightTabBody->setPosition(w, rightTabY);
    rightTabBody->setUvMax(0.5f, 1.0f);
    rightTabBody->setScale(s, 1.0f);
    rightTabCap = makeTabPiece(sheet, texture, kAnchorMiddleRight);
    rightTabCap->setPosition(rightTabBody->position.x - s * tabPieceWidth, rightTabBody->position.y);
    // The u range runs from 1 down to 0.5, the reverse of the title cap's.
    rightTabCap->setUvMin(1.0f, 0.0f);
    rightTabCap->setUvMax(0.5f, 1.0f);
    rightTabCap->setScale(0.5f, 1.0f);
    if (view) {
        view->addVisual(rightTabBody.get());
        view->addVisual(rightTabCap.get());
    }
}

void gaMenu::slideTitleTabIn() {
    if (!titleTabBody || !titleTabCap) return;
    for (int32_t slot : {kTitleBody, kTitleCap}) {
        elVisual2d* v = tabVisual(slot);
        // The built position becomes the rest position; the visual is moved one captured screen
        // width left and given the velocity that brings it back in kSlideSeconds, 1280 / 0.2 =
        // 6400 units a second by default.
        slideTarget[slot] = v->position;
        v->setPosition(v->position.x - screenWidth, v->position.y);
        slideVelocity[slot] = elVec2((slideTarget[slot].x - v->position.x) / kSlideSeconds,
                                     (slideTarget[slot].y - v->position.y) / kSlideSeconds);
    }
    if (titleText) {
        const elVec2 at = getTabPosition();
        titleText->setPosition(elVec2(at.x - screenWidth, at.y));
        titleText->moveTo(at, kSlideSeconds, 0.0f);
    }
}

void gaMenu::slideTitleTabOut() {
    if (titleTabBody && titleTabCap) {
        for (int32_t slot : {kTitleBody, kTitleCap}) {
            elVisual2d* v = tabVisual(slot);
            // The target is one screen width left of where the visual is now, reached at the same
            // speed it came in with.
            slideTarget[slot] = elVec2(v->position.x - screenWidth, v->position.y);
            slideVelocity[slot] = elVec2(-screenWidth / kSlideSeconds, 0.0f);
        }
    }
    if (titleText) {
        const elVec2 at = getTabPosition();
        titleText->moveTo(elVec2(at.x - screenWidth, at.y), kSlideSeconds, 0.0f);
    }
}

void gaMenu::slideRightTabIn() {
    if (!rightTabBody || !rightTabCap) return;
    const float w = virtualScreenSize().x;
    for (int32_t slot : {kRightBody, kRightCap}) {
        elVisual2d* v = tabVisual(slot);
        slideTarget[slot] = v->position;
        v->setPosition(v->position.x + w, v->position.y);
        slideVelocity[slot] = elVec2((slideTarget[slot].x - v->position.x) / kSlideSeconds,
                                     (slideTarget[slot].y - v->position.y) / kSlideSeconds);
    }
    if (rightTitleText) {
        const elVec2 at = getTabPosition();
        // The text starts one width right of its rest: with w 1280 and a tab x of 35 it moves from
        // 2525 to 1245.
        rightTitleText->setPosition(elVec2(w - at.x + w, at.y));
        rightTitleText->moveTo(elVec2(w - at.x, at.y), kSlideSeconds, 0.0f);
    }
}

void gaMenu::slideRightTabOut() {
    const float w = virtualScreenSize().x;
    if (rightTabBody && rightTabCap) {
        for (int32_t slot : {kRightBody, kRightCap}) {
            elVisual2d* v = tabVisual(slot);
            slideTarget[slot] = elVec2(v->position.x + screenWidth, v->position.y);
            slideVelocity[slot] = elVec2(screenWidth / kSlideSeconds, 0.0f);
        }
    }
    if (rightTitleText) {
        const elVec2 at = getTabPosition();
        rightTitleText->moveTo(elVec2(w - at.x + screenWidth, at.y), kSlideSeconds, 0.0f);
    }
}

void gaMenu::dropControllerPopup(bool hide) {
    if (!controllerPopup) return;
    // Only a restore hides the pop-up before removing it; a pop-up about to be replaced is removed
    // without hiding.
    if (hide) controllerPopup->setVisible(false);
    if (screen) screen->removeItem(controllerPopup);
    controllerPopup.reset();
}

void gaMenu::buildControllerPopup(int32_t padIndex, const char* genericKey, float titleY, const char* messageKey,
                                  float messageY) {
    const elVec2 size = virtualScreenSize();
    elSSP<gaUIPopUpBox> box =
        new gaUIPopUpBox(0.5f * size.x, 0.5f * size.y + popupOffsetY, popupSize.x, popupSize.y);
    box->setDrawOrder(kPopupBoxDrawOrder);
    box->layer = kPopupItemDrawOrder;

    std::string title;
    elStringManager* strings = elStringManager::instance();
    if (padIndex != -1) {
        // The localised title is a format taking the pad's number; it goes through
        // the safe formatter, so a stray conversion in the text cannot read past it.
        const char* format = strings ? strings->getText("GEN_ControllerLostTitle") : "";
        // The pad number is shown from 1, so padIndex 0 appears as 1.
        title = formatLocalised(format ? format : "", {elFormatArg(padIndex + 1)});
    } else {
        // A padIndex of -1 takes the generic title key instead of the formatted one.
        const char* text = strings ? strings->getText(genericKey) : "";
        title = text ? text : "";
    }
    // Longer titles are cut to kPopupTitleMax bytes.
    if (title.size() > kPopupTitleMax) title.resize(kPopupTitleMax);

    // With the default negative margin the wrap is 275 - (-10) = 285, wider than the box.
    const float wrap = popupSize.x - popupWrapMargin;
    // The x is the box's left edge relative to its centre, -137.5 by default, so the title is
    // left-aligned inside the box.
    elSSP<elUIItemText> titleItem = elUIItemText::create(title.c_str(), -0.5f * popupSize.x, titleY, kTitleFont,
                                                         kAlignLeft, kVAlignTop, wrap, -1.0f);
    titleItem->setColour(kPopupTitleColour);
    titleItem->layer = kPopupTitleDrawOrder;
    box->addChild(titleItem);

    elSSP<elUIItemText> message = elUIItemText::createFromKey(messageKey, 0.0f, messageY, kTitleFont, kAlignCentre,
                                                              kVAlignMiddle, kPopupMessageWrap, -1.0f);
    message->setColour(elColour(1.0f, 1.0f, 1.0f, 1.0f));
    box->addChild(message);

    controllerPopup = box;
    if (screen) screen->addItem(controllerPopup);
}

void gaMenu::showControllerLost(uint8_t lost, int32_t padIndex) {
    controllerLost = lost;
    if (!lost) {
        dropControllerPopup(true);
        onControllerRestored();
        return;
    }
    // Any pop-up already shown is replaced, so repeated reports leave a single pop-up.
    dropControllerPopup(false);
    onControllerLost();
    // With the defaults the title sits at -0.5 * 75 - 10 = -47.5 and the message at 75 * 0.25 =
    // 18.75.
    buildControllerPopup(padIndex, "GEN_ControllerLostGen", -0.5f * popupSize.y + popupTitleOffset, "GEN_CONT_10", popupSize.y * 0.25f);
}

void gaMenu::showControllerUnknown(uint8_t lost, int32_t padIndex) {
    controllerLost = lost;
    if (!lost) {
        dropControllerPopup(true);
        onControllerRestored();
        return;
    }
    dropControllerPopup(false);
    onControllerLost();
    // With the defaults the title sits at -37.5 - 16 = -53.5, higher than the lost pop-up's, and
    // the message at 20.
    buildControllerPopup(padIndex, "GEN_ControllerPopupTitleGen", -0.5f * popupSize.y - popupTitleRaise, "GEN_ControllerUnknownMsg", 20.0f);
}
