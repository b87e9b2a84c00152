/*
 * Runs the driver select: four drivers stand on a carousel turned 90 degrees per step, with the
 * licence page showing the one in front. activate loads the sounds, textures, models and
 * animations, and deactivate unloads them. enter builds the licence, the drivers and the screen,
 * then jumps straight to the remembered driver. Each update advances the animators and moves the
 * phase from fading in to choosing, and from fading out to leaving, once the fade ends. It then
 * turns the carousel and reads the pad and screen input. Accept plays the accept animation, fades
 * out and goes through the load/save state to the vehicle select. A purchase round-trips through
 * the confirm pop-up, and exit keeps everything built while it shows.
 */
#include "game/menus/frontend/driverselect.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/audio/audiomanager.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "game/audio/audiomanager.h"
#include "game/audio/voeventmanager.h"
#include "game/camera/cameraanimpath.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/gameview.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/common/menutext.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/ui/keyprompts.h"
#include "game/ui/layoutmanager.h"

namespace {

constexpr const char* kCycleSound = "UI/MenuNav/UI_Profile_Cycle";
constexpr const char* kAcceptSound = "UI/MenuNav/UI_Profile_Confirm";
constexpr const char* kUISheet = "FE/driver_select_menu/UI";
// Carousel speed in degrees per unit of step time for each unit of spin.
constexpr float kSpinDegrees = 180.0f;
// Fly-out reaches 1 after 0.15 of scaled step time (1 / 6.6666665); fly-in takes 0.6 (1 /
// 1.6666666).
constexpr float kOutRate = 6.6666665f;
constexpr float kInRate = 1.6666666f;
constexpr int32_t kTextFont = 6;
const elColour kPointsColour(1.0f, 0.62f, 0.08f, 1.0f);

// An angle brought into 0..360, 0 when within 1e-6 of it.
float wrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (std::fabs(a) < 1e-6f) a = 0.0f;
    if (a < 0.0f) a += 360.0f;
    return a;
}

// Indexes outside 0..3 become 0 rather than wrapping: 5 and -1 both give 0.
int32_t clampDriver(int32_t index) { return index >= 0 && index < gaDriverSelect::kDrivers ? index : 0; }

// A layout element's position, or the fallback when the layouts lack it.
elVec2 layoutAt(const char* name, const elVec2& fallback) {
    gaLayoutManager* layouts = gaLayoutManager::instance();
    elMatrix43 at;
    if (layouts && layouts->getElementPosition(name, at)) return elVec2(at.row[3].x, at.row[3].y);
    return fallback;
}

elInputDevice* player0() {
    elInputManager* input = elInputManager::instance();
    return input ? input->getDevice(0) : nullptr;
}

}  // namespace

// One row per driver, indexed by driver number; driverDef clamps any index into this table.
const gaDriverDef gaDriverSelect::kDrivers_[kDrivers] = {
    {0, 0, 0, 0, elColour(159 / 255.0f, 207 / 255.0f, 104 / 255.0f, 1.0f), "greenDriver",
     {"green/idle1", "green/forward", "green/reverse", "green/accept"}, 2, "AM_GreenStuntBtn"},
    {1, 1, 1, 1, elColour(0.0f, 174 / 255.0f, 239 / 255.0f, 1.0f), "blueDriver",
     {"blue/idle1", "blue/forward", "blue/reverse", "blue/accept"}, 1, "AM_BlueStuntBtn"},
    {2, 2, 2, 2, elColour(1.0f, 231 / 255.0f, 22 / 255.0f, 1.0f), "yellowDriver",
     {"yellow/idle1", "yellow/forward", "yellow/reverse", "yellow/accept"}, 4, "AM_YellowStuntBtn"},
    {3, 3, 3, 3, elColour(239 / 255.0f, 58 / 255.0f, 68 / 255.0f, 1.0f), "redDriver",
     {"red/idle1", "red/forward", "red/reverse", "red/accept"}, 3, "AM_RedStuntBtn"},
};

gaDriverSelect::gaDriverSelect() : gaState(kStateDriverSelect, gaState::kFrontEnd) {}

gaDriverSelect::~gaDriverSelect() { releaseScreen(); }

const gaDriverDef& gaDriverSelect::driverDef(int32_t index) { return kDrivers_[clampDriver(index)]; }

void gaDriverSelect::activate(int32_t value) {
    gaState::activate(value);
    if (elAudioManager* audio = elAudioManager::instance()) {
        audio->preloadSound(elAudioName(kAcceptSound));
        audio->preloadSound(elAudioName(kCycleSound));
    }
    char name[128];
    // The animation names are built through kAnimFormat; the same resources are unloaded in
    // deactivate.
    std::snprintf(name, sizeof name, kAnimFormat, "driverPositions");
    positionsAnim = elAnimationResource(name);
    std::snprintf(name, sizeof name, kAnimFormat, "leftViewCamera");
    cameraAnim = elAnimationResource(name);
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // Without a graphics device only the animation names are kept and nothing is loaded.
    if (!graphics) return;
    graphics->setEnvironmentName("fe");
    graphics->loadTextureSet(elTextureResource("Common/DriverLicense"), false);
    graphics->loadTextureSet(elTextureResource(kUISheet), false);
    // The colour texture chosen here is kept in driverColourTexture, so deactivate unloads exactly
    // this set.
    setDriverColourTexture(driverColourTexture, nullptr);
    graphics->loadTextureSet(driverColourTexture, false);
    graphics->loadModel(elModelResource(kBackgroundModel), false);
    graphics->loadTextureSet(elTextureResource("fe/common/buttons/xbox_buttons"), false);
    // Each driver's model and its four animations load from kModelFolder/<name>.
    for (const gaDriverDef& def : kDrivers_) {
        const std::string folder = std::string(kModelFolder) + "/";
        graphics->loadModel(elModelResource((folder + def.model).c_str()), false);
        for (const char* anim : def.anims) graphics->loadAnimation(elAnimationResource((folder + anim).c_str()), false);
    }
    graphics->loadAnimation(positionsAnim, false);
    graphics->loadAnimation(cameraAnim, false);
}

void gaDriverSelect::deactivate(int32_t value) {
    gaState::deactivate(value);
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    if (graphics) {
        if (positionsAnim.isValid()) graphics->unloadAnimation(positionsAnim);
        if (cameraAnim.isValid()) graphics->unloadAnimation(cameraAnim);
    }
    positionsAnim = elAnimationResource();
    cameraAnim = elAnimationResource();
    releaseScreen();
    fixedUi.end();
    // With no device, only the colour texture handle is cleared.
    if (!graphics) {
        driverColourTexture = elTextureResource();
        return;
    }
    graphics->setEnvironmentName("fe");
    graphics->unloadTextureSet(elTextureResource("Common/DriverLicense"));
    graphics->unloadTextureSet(elTextureResource(kUISheet));
    // The set loaded by activate, whatever the event's colour is now.
    if (driverColourTexture.isValid()) graphics->unloadTextureSet(driverColourTexture);
    driverColourTexture = elTextureResource();
    graphics->unloadModel(elModelResource(kBackgroundModel), true);
    graphics->unloadTextureSet(elTextureResource("fe/common/buttons/xbox_buttons"));
    for (const gaDriverDef& def : kDrivers_) {
        const std::string folder = std::string(kModelFolder) + "/";
        graphics->unloadModel(elModelResource((folder + def.model).c_str()), false);
        for (const char* anim : def.anims) graphics->unloadAnimation(elAnimationResource((folder + anim).c_str()));
    }
}

void gaDriverSelect::triggerVoiceOver() {
    // Counts every voice-over played, including the one enter triggers.
    ++voiceOversPlayed;
    if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->triggerEvent(driverDef(currentDriver).voiceOverEvent);
}

void gaDriverSelect::enter(int32_t previousId) {
    gaSaveGame* save = gaSaveGame::instance();
    if (save) {
        save->currentProfile = 0;
        save->profileActive = 1;
        // The settings chunk is only marked dirty the first time it is put in use.
        if (!save->settings.inUse) {
            save->settings.inUse = 1;
            save->settings.dirty = 1;
        }
    }
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->applyVolumeSettings();
    // Coming back from the pop-up, the screen is still intact because exit skipped it for the
    // confirm state, so only the purchase is settled.
    if (previousId == kStateConfirm) {
        finishPurchase();
        return;
    }
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->setEnvironmentName("fe");
    view.reset();
    if (gaGame* game = gaGame::instance()) view = game->getView(0);
    sceneView = view;
    elUIManager* ui = elUIManager::instance();
    // The screen uses layer 100. buildLicence and buildScreen add their items to it, so it must
    // exist before them.
    screen = new elUIScreen(ui ? ui->getUIView() : nullptr, 100, nullptr);
    setUpStage();
    // The phase stays kFadingIn until this fade ends and update moves it to kChoosing.
    gaGameHost::current().startFade(0, 0.0f, kFadeSeconds);

    fixedUi.begin();
    // Set before the builds below, which place their items from the screen size.
    screenSize = getUIScreenSize(false);
    promptRowY = 0.9f * screenSize.y;
    activatedItem = -1;
    for (int32_t& node : driverNodes) node = -1;
    targetAngle = currentAngle = spin = transition = positionsLength = positionsTime = 0.0f;
    transitionOut = nearTarget = stickLeftHeld = stickRightHeld = 0;
    currentDriver = 0;
    previousDriver = 3;
    phase = kFadingIn;
    enterFocus[0] = 3.1194329f;
    enterFocus[1] = 0.019433022f;
    enterFocus[2] = 4.269433f;
    leaveRequested = 0;
    purchaseDriver = 0;
    voPending = 0.0f;
    buildLicence();
    buildDrivers();
    buildScreen();

    // Straight to the remembered driver, without sounds or animations; an index
    // outside 0..3 would turn for ever and counts as 0.
    gaPlayerSetup* players = gaPlayerSetup::instance();
    const int32_t remembered = clampDriver(players ? players->driverIndex : 0);
    // Each pass steps one driver right, as turn does, without sound or animation. For a remembered
    // driver 2 this takes two passes: the angle goes to -180 and positionsTime to half of
    // positionsLength.
    while (currentDriver != remembered) {
        previousDriver = currentDriver;
        currentDriver = (currentDriver + 1) % kDrivers;
        currentAngle = targetAngle = currentAngle - 90.0f;
        positionsTime = positionsLength * wrapDegrees(currentAngle) / 360.0f;
    }
    for (int32_t d = 0; d < kDrivers; ++d) drivers[d].colourIndex = d;
    startIdles();
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    // With no unlock manager every driver counts as unlocked.
    for (int32_t d = 0; d < kDrivers; ++d)
        drivers[d].locked = unlocks && unlocks->isLocked(elName(driverDef(d).unlockItem)) ? 1 : 0;
    updatePurchasePrompts();
    placeDriversAndCamera();
    refreshLicence();
    applyViewSettings();
    switchDepthOfField(true);
    if (drivers[currentDriver].pip) drivers[currentDriver].pip->setFrame(driverDef(currentDriver).pipFrame);
    triggerVoiceOver();
}

void gaDriverSelect::buildScreen() {
    const float W = screenSize.x, H = screenSize.y;
    // Fallback pip row on a 1280 by 720 screen: (640, 576).
    const elVec2 pips = layoutAt("ds_pips", elVec2(0.5f * W, 0.8f * H));
    for (int32_t i = 0; i < kDrivers; ++i) {
        elSSP<elVisual2d> pip(new elVisual2d(elTextureResource(kUISheet), elTextureResource("page_pips")));
        pip->setFrameGrid(1, 5);
        pip->setFrame(kUnselectedPip);
        pip->anchor = 4;
        pip->renderOrder = 5;
        // Drivers 0 to 3 sit at -1.5, -0.5, 0.5 and 1.5 pip spacings from the row's centre.
        pip->setPosition(pips.x + (float(i) - 2.0f + 0.5f) * kPipSpacing, pips.y);
        pip->setVisible(true);
        if (view) view->addVisual(pip.get());
        drivers[i].pip = pip;
    }

    // The accept prompt.
    const bool keyboard = isKeyboardPromptMode();
    const float whole[4] = {0, 0, 1, 1};
    acceptBar.iconDef1.setFromCorners("fe/common/buttons/xbox_buttons", "confirm_button", 32, 32, whole, whole, whole,
                                      whole);
    elUIManager* ui = elUIManager::instance();
    if (!keyboard && ui) {
        acceptBar.icon1 = ui->createSpriteFromEntry(elVec2(0.93f * W, promptRowY), &acceptBar.iconDef1, 4, kPromptSelectId);
        acceptBar.icon1->layer = 20;
        screen->addItem(acceptBar.icon1);
    }
    const char* accept = localisedText("AcceptButtonText");
    if (keyboard) accept = formatKeyPrompt(accept, 1);
    acceptBar.label = elUIItemText::create(accept, 0.9f * W - 0.0001f * W, promptRowY, kTextFont, 2, 1, 608.0f, -1.0f);
    acceptBar.label->setColour(elColour(1, 1, 1, 1));
    acceptBar.label->id = kPromptSelectId;
    // Every player's input can activate the prompt.
    acceptBar.label->playerMask = 0xFFFFFFFFu;
    acceptBar.label->flags &= uint8_t(~elUIItem::kFocusable);
    acceptBar.label->layer = 20;
    screen->addItem(acceptBar.label);

    // The purchase row, right to left from the safe frame's edge.
    const float rowY = 0.83f * H;
    // All three purchase-row items share kMenuFirstEntryId, so activating any of them counts as
    // buy in update.
    auto rowText = [&](const char* text) {
        elSSP<elUIItemText> t = elUIItemText::create(text, 0.7f * W - 50.0f, rowY, kTextFont, 2, 1, 608.0f, -1.0f);
        t->setColour(kPointsColour);
        t->id = kMenuFirstEntryId;
        t->layer = 20;
        t->playerMask = 0xFFFFFFFFu;
        t->flags &= uint8_t(~elUIItem::kFocusable);
        screen->addItem(t);
        return t;
    };
    purchasePressText = rowText(localisedText("TitleScreenPress"));
    float gap = 0.0f;
    if (keyboard) {
        // In keyboard mode the icon is a text holding the key prompt, with a 5-unit gap on each
        // side.
        purchaseBar.icon1 = rowText(formatKeyPrompt(nullptr, 8));
        gap = 5.0f;
    } else if (ui) {
        purchaseBar.iconDef1.setFromCorners("fe/common/buttons/xbox_buttons", "fourth_button", 48, 48, whole, whole,
                                            whole, whole);
        purchaseBar.icon1 = ui->createSpriteFromEntry(elVec2(0, rowY), &purchaseBar.iconDef1, 5, kMenuFirstEntryId);
        purchaseBar.icon1->layer = 20;
        screen->addItem(purchaseBar.icon1);
    }
    purchaseText = rowText(localisedText("driverPurchaseSpecial"));
    // Placed right to left. E.g. with W = 1280 the text is at 1184; with a text 200 wide and no
    // gap, the icon goes at 984, and with a 48-wide icon the press text goes at 936.
    const float right = 0.925f * W;
    purchaseText->setPosition(elVec2(right, rowY));
    float x = right - (purchaseText->size.x + gap);
    if (purchaseBar.icon1) {
        purchaseBar.icon1->setPosition(elVec2(x, rowY));
        x -= purchaseBar.icon1->size.x + gap;
    }
    purchasePressText->setPosition(elVec2(x, rowY));
}

void gaDriverSelect::updatePurchasePrompts() {
    // The row shows only while the driver in front is locked; icon2 and icon3 are only touched
    // when set.
    const bool show = drivers[clampDriver(currentDriver)].locked != 0;
    if (purchasePressText) purchasePressText->setVisible(show);
    if (purchaseText) purchaseText->setVisible(show);
    for (elSSP<elUIItem>* icon : {&purchaseBar.icon1, &purchaseBar.icon2, &purchaseBar.icon3})
        if (*icon) (*icon)->setVisible(show);
}

void gaDriverSelect::turn(bool right) {
    playMenuSound(kCycleSound);
    previousDriver = currentDriver;
    if (right) {
        // Turning right moves to the next driver and 90 degrees lower; turning left does the
        // reverse, wrapping 0 to 3.
        currentDriver = (currentDriver + 1) % kDrivers;
        targetAngle -= 90.0f;
    } else {
        currentDriver = (currentDriver + kDrivers - 1) % kDrivers;
        targetAngle += 90.0f;
    }
    // Spin grows by 1 per turn while it is under 3, so quick repeated turns speed the carousel;
    // turnCarousel sets it back to 0 when the carousel stops.
    if (spin < 3.0f) spin += 1.0f;
    if (drivers[previousDriver].pip) drivers[previousDriver].pip->setFrame(kUnselectedPip);
    if (drivers[currentDriver].pip) drivers[currentDriver].pip->setFrame(driverDef(currentDriver).pipFrame);
    updatePurchasePrompts();
    // The voice-over waits kVoiceDelay; update fires it once voDelay drops below 0.
    voPending = 1.0f;
    voDelay = kVoiceDelay;
    // Starts the licence fly-out. turnCarousel refreshes the page for the new driver before flying
    // back in.
    transitionOut = 1;
}

void gaDriverSelect::turnCarousel() {
    float a = wrapDegrees(currentAngle), t = wrapDegrees(targetAngle);
    // Handles the 0/360 seam. E.g. from 0 towards -90 the target wraps to 270, so a becomes 360; a
    // target of 0 seen from 180 or above counts as 360.
    if (t == 270.0f && a == 0.0f) a = 360.0f;
    if (t == 0.0f && a >= 180.0f) t = 360.0f;
    const int32_t anim = drivers[currentDriver].currentAnim;
    // Once angle and target share a 90-degree quarter, the driver in front plays forward when the
    // target is lower and reverse when it is higher, unless that move or the accept is already
    // playing.
    if (int32_t(a / 90.0f) == int32_t(t / 90.0f) && phase != kAccepted) {
        if (t < a && anim != kForward && anim != kAccept) playDriverAnim(currentDriver, kForward);
        if (t > a && anim != kReverse && anim != kAccept) playDriverAnim(currentDriver, kReverse);
    }
    if (transitionOut) {
        // At full fly-out the page waits until the carousel has come within 45 degrees of its
        // target before refreshing and letting the fly-in start.
        if (transition >= 1.0f) {
            if (nearTarget) {
                refreshLicence();
                transitionOut = nearTarget = 0;
            }
        } else {
            transition = std::min(1.0f, transition + kOutRate * stepTimeScaled);
            layoutLicence(true);
        }
    } else if (transition > 0.0f) {
        transition = std::max(0.0f, transition - kInRate * stepTimeScaled);
        layoutLicence(false);
    }
    if (spin > 0.0f) {
        positionsTime = positionsLength * a / 360.0f;
        const float d = std::fabs(t - a);
        float v = spin * kSpinDegrees;
        // Within 45 degrees the speed eases linearly toward 0.18. E.g. spin 1 gives 180, and at d
        // = 22.5 that gives 0.18 + 179.82 * 0.5 = 90.09.
        if (d < 45.0f) {
            nearTarget = 1;
            v = 0.18f + (v - 0.18f) * d / 45.0f;
        }
        if (d < 0.25f) {
            currentAngle = targetAngle;
        } else {
            const float stepDegrees = v * stepTimeScaled;
            // The step uses the unwrapped angles, so it never overshoots the target.
            if (std::fabs(targetAngle - currentAngle) <= stepDegrees)
                currentAngle = targetAngle;
            else
                currentAngle += targetAngle > currentAngle ? stepDegrees : -stepDegrees;
        }
        // A stopped carousel has spin 0, which lets purchase() run again.
        if (currentAngle == targetAngle) spin = 0.0f;
        placeDriversAndCamera();
    }
    if (phase != kLeaving && phase != kFadingOut) {
        for (int32_t d = 0; d < kDrivers; ++d) {
            // While accepted, the fade-out starts as soon as any driver's current animation is the
            // accept.
            if (phase == kAccepted && drivers[d].currentAnim == kAccept) {
                phase = kFadingOut;
                gaGameHost::current().startFade(0, -1.0f, kFadeSeconds);
                break;
            }
            // The idle follows a move once it has finished; the accept stays.
            if (drivers[d].currentAnim != kAccept && !moveStillPlaying(d)) playDriverAnim(d, kIdle);
        }
    }
}

void gaDriverSelect::update() {
    applyViewSettings();
    for (gaDriverSlot& slot : drivers)
        if (slot.animator) slot.animator->update(stepTimeScaled);
    gaGameHost& host = gaGameHost::current();
    const bool fading = host.isFading();
    // Phases only advance once the fade has ended.
    if (!fading) {
        if (phase == kFadingIn) phase = kChoosing;
        if (phase == kFadingOut) phase = kLeaving;
    }
    // A queued state change waits out any fade, then runs and ends the frame's work.
    if (change.pending) {
        if (fading) return;
        change.perform();
        return;
    }
    turnCarousel();

    // The id of the item activated this frame, or -1 with no screen.
    activatedItem = screen ? screen->update(stepTimeUnscaled) : -1;
    // Kept as is: back has no action here, so there is no way back to the title.
    if (phase == kChoosing) {
        elInputDevice* pad = player0();
        const elVec2 stick = pad ? pad->getStick(0) : elVec2(0, 0);
        // The held flags make a held stick turn once, until it is released.
        const bool right = stick.x >= kStickThreshold, left = stick.x <= -kStickThreshold;
        const bool confirm = (pad && pad->wasPressed(elButtonA)) || activatedItem == kPromptSelectId;
        const bool buy = (pad && pad->wasPressed(elButtonY)) || activatedItem == kMenuFirstEntryId;
        const bool turnRight = (pad && pad->wasPressed(elButtonRight)) || (right && !stickRightHeld);
        const bool turnLeft = (pad && pad->wasPressed(elButtonLeft)) || (left && !stickLeftHeld);
        stickRightHeld = right ? 1 : 0;
        stickLeftHeld = left ? 1 : 0;
        // Left and right in the same frame turn there and back, ending on the same driver.
        if (turnLeft) turn(false);
        if (turnRight) turn(true);
        if (confirm) {
            playMenuSound(kAcceptSound);
            drivers[currentDriver].currentAnim = -1;
            playDriverAnim(currentDriver, kAccept);
            phase = kAccepted;
        }
        if (buy) purchase();
        // The countdown runs every choosing frame; the voice-over fires once, after voDelay has
        // gone below 0.
        if (voPending != 0.0f && voDelay < 0.0f) {
            triggerVoiceOver();
            voPending = 0.0f;
            voDelay = 0.0f;
        } else {
            voDelay -= stepTimeScaled;
        }
    }

    // leaveRequested makes this run once, after the fade-out ends.
    if (phase == kLeaving && !leaveRequested) {
        leaveRequested = 1;
        if (gaPlayerSetup* players = gaPlayerSetup::instance()) {
            players->driverIndex = currentDriver;
            players->setSinglePlayer();
            gaSaveGame* save = gaSaveGame::instance();
            int32_t v = save ? save->settings.chosenVehicle[currentDriver] : 0;
            // A chosen vehicle outside the colour's six counts as the first.
            if (v < 0 || v > 5) v = 0;
            if (gaEventSetup* setup = gaEventSetup::instance()) setup->setupHub(currentDriver);
            players->setVehicle(elName(vehicleIdsByColour[currentDriver][v]));
        }
        // Goes through the load/save state on to the vehicle select.
        change.viaLoadSave = 1;
        change.loadSaveParameter = 5;
        change.loadSaveMode = 0;
        change.nextStateId = kStateVehicleSelect;
        change.loadSaveFlag = 1;
        change.makeNext = 1;
        change.perform();
    }
}

void gaDriverSelect::releaseScreen() {
    // The licence, drivers and pips leave the view before the screen drops its items and detaches,
    // and the screen pointer and views are cleared last.
    releaseLicence();
    releaseDrivers();
    for (gaDriverSlot& d : drivers) {
        if (view && d.pip) view->removeVisual(d.pip.get());
        d.pip.reset();
    }
    acceptBar.release(screen.get());
    purchaseBar.release(screen.get());
    purchasePressText.reset();
    purchaseText.reset();
    if (screen) {
        screen->removeAllItems();
        screen->detachView();
    }
    screen.reset();
    view.reset();
    sceneView.reset();
}

void gaDriverSelect::exit(int32_t nextId) {
    // The pop-up shows over this screen, which stays as it is.
    if (nextId == kStateConfirm) return;
    releaseScreen();
    fixedUi.end();
    switchDepthOfField(false);
}

// False with no animator or when the current animation is the idle or below; otherwise true while
// that animation's layer is playing.
bool gaDriverSelect::moveStillPlaying(int32_t driver) const {
    const gaDriverSlot& slot = drivers[driver];
    if (!slot.animator || slot.currentAnim <= kIdle) return false;
    const elAnimLayer* layer = slot.animator->layer(slot.animLayers[slot.currentAnim]);
    return layer && layer->playing;
}
