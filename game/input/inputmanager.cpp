/*
 * Builds each local player's gaPlayerControls record once per step. A pad is mapped first and the
 * keyboard only when no pad is connected. Then, on a touch device, the panel's steering, brake,
 * handbrake and trick stick are read, with touch steering and the trick stick replacing values
 * already set. update opens the pause screen on Start, a pause tap or a minimised window, and
 * mirrors steering in a reverse race. Pausing and restarting go through gaInputServices: a restart
 * asked for by a button is only flagged, and restartEvent(true) performs it.
 */
#include "game/input/inputmanager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/curve.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicepc.h"
#include "engine/input/inputdevicetouch.h"
#include "engine/input/inputdevicex360.h"
#include "engine/input/inputmanager.h"
#include "engine/physics/physworld.h"
#include "game/input/inputservices.h"
#include "game/input/touchcontrols.h"

namespace {

// Pad button word bits read directly from the pad.
constexpr unsigned kPadLeftShoulder = 0x0100;
constexpr unsigned kPadRightShoulder = 0x0200;

constexpr float kInner = 0.1f;
constexpr int kReverseRaceEvent = 9;
constexpr int kPauseHudReason = 3;
constexpr int kHudPauseFlag = 1;
constexpr int kAllAudioGroups = 0;
constexpr float kPauseAudioFade = 0.5f;
constexpr float kRestartViewFade = 0.5f;
constexpr int kRestartViewFadeMode = 1;

// The touch trick stick: decay per second toward rest, the hold radius and time.
constexpr float kTrickStickDecay = 250.0f;
constexpr float kTrickHoldSeconds = 0.2f;

// The steering response curve; its exponent of 1 leaves the value unchanged.
float steeringResponse(float d) { return d; }

}  // namespace

// One label per control key index.
const char* const gaInputManager::kKeyLabels[kControlKeys] = {
    "accelerateLabel",
    "brakeLabel",
    "genControllerConfigLabelLeft",
    "genControllerConfigLabelRight",
    "changeCamLabel",
    "resetLabel",
    "driftLabel",
    "actionLabel",
    "pitchFwdLabel",
    "pitchBackLabel",
    "rollLeftLabel",
    "rollRightLabel",
    "trick1Label",
    "trick2Label",
    "leanControlLabel",
    "menuBackLabel",
    "menuButton2Label",
    "menuButton3Label",
    "pauseLabel",
    "lbLabel",
    "rbLabel",
};

gaInputManager::gaInputManager() {
    // The control scheme and every key binding are loaded from the stored profile.
    clearRecords();
    gaInputServices& services = gaGetInputServices();
    controlScheme = services.profileControlScheme();
    for (int k = 0; k < kControlKeys; ++k) controlKeys_[k] = services.profileControlKey(k);
}

gaInputManager::~gaInputManager() = default;

void gaInputManager::clearRecords() {
    for (gaPlayerControls& c : controls_) c = gaPlayerControls{};
}

void gaInputManager::resetControls() {
    clearRecords();
    restartRequested = 0;
    // Reverse steering is decided once per reset from the event type, not on every step.
    reverseRace = gaGetInputServices().eventType() == kReverseRaceEvent ? 1 : 0;
}

void gaInputManager::mapPad(elInputDevice& device, gaPlayerControls& c) {
    elInputDeviceX360* pad = device.getX360Pad();
    const elVec2 left = device.getStick(0);
    const elVec2 right = device.getStick(1);

    // The stick's X is negated; a held d-pad overrides the stick, with left as 1 and right as -1.
    c.steer = -steeringResponse(applyDeadZone(left.x, kInner, 1.0f));
    c.pitch = applyDeadZone(left.y, kInner, 1.0f);
    if (device.isDown(elButtonLeft)) {
        c.steer = 1.0f;
    } else if (device.isDown(elButtonRight)) {
        c.steer = -1.0f;
    }
    if (device.isDown(elButtonUp)) {
        c.pitch = 1.0f;
    } else if (device.isDown(elButtonDown)) {
        c.pitch = -1.0f;
    }
    c.leanPitch = applyDeadZone(right.y, kInner, 1.0f);
    c.roll = applyDeadZone(right.x, kInner, 1.0f);
    c.action = device.wasPressed(elButtonA);
    // Back only flags a restart here, since restartEvent(false) does nothing else.
    if (device.wasPressed(elButtonBack)) restartEvent(false);

    // pad is non-null here because update calls mapPad only with a pad. Scheme 0 puts throttle and
    // brake on the two axes; scheme 1 accelerates on X and drifts when axis 1, passed through
    // applyDeadZone with 0.75 as its last argument, reads above 0.5.
    switch (controlScheme) {
        case 0:
            c.accelerate = applyDeadZone(device.getAxis(1), kInner, 1.0f);
            c.brake = applyDeadZone(device.getAxis(0), kInner, 1.0f);
            c.drift = device.isDown(elButtonX);
            c.trick1 = device.isDown(elButtonY);
            c.changeCamera = pad->wasPressed(kPadLeftShoulder);
            break;
        case 1:
            c.accelerate = device.isDown(elButtonX) ? 1.0f : 0.0f;
            c.brake = applyDeadZone(device.getAxis(0), kInner, 1.0f);
            c.drift = applyDeadZone(device.getAxis(1), kInner, 0.75f) > 0.5f;
            c.trick1 = pad->isDown(kPadRightShoulder);
            c.trick2 = pad->isDown(kPadLeftShoulder);
            c.changeCamera = device.wasPressed(elButtonY);
            break;
        default:  // no other scheme maps anything
            break;
    }
}

void gaInputManager::mapKeyboard(elInputDevice& device, gaPlayerControls& c) {
    elInputDevicePC& pc = *device.getPCInput();
    auto held = [&](int k) { return pc.isDown(controlKeys_[k]); };
    auto pressed = [&](int k) { return pc.wasPressed(controlKeys_[k]); };

    // Axis values are set only while their keys are held; the button fields at the end are
    // assigned on every step.
    c.keyboardControlled = 1;
    if (held(keyAccelerate)) c.accelerate = 1.0f;
    if (held(keyBrake)) c.brake = 1.0f;
    // With the lean key held, the steer and pitch keys drive roll and lean pitch instead, and the
    // roll keys are ignored.
    if (held(keyLean)) {
        if (held(keySteerLeft)) {
            c.roll = -1.0f;
        } else if (held(keySteerRight)) {
            c.roll = 1.0f;
        }
        if (held(keyPitchForward)) {
            c.leanPitch = 1.0f;
        } else if (held(keyPitchBack)) {
            c.leanPitch = -1.0f;
        }
    } else {
        if (held(keySteerLeft)) {
            c.steer = 1.0f;
        } else if (held(keySteerRight)) {
            c.steer = -1.0f;
        }
        if (held(keyPitchForward)) {
            c.pitch = 1.0f;
        } else if (held(keyPitchBack)) {
            c.pitch = -1.0f;
        }
        if (held(keyRollLeft)) {
            c.roll = -1.0f;
        } else if (held(keyRollRight)) {
            c.roll = 1.0f;
        }
    }
    if (pressed(keyReset)) restartEvent(false);
    c.changeCamera = pressed(keyChangeCamera);
    c.drift = held(keyDrift);
    c.action = pressed(keyAction);
    c.trick1 = held(keyTrick1);
    c.trick2 = held(keyTrick2);
}

void gaInputManager::update() {
    gaInputServices& services = gaGetInputServices();
    elInputManager* input = elInputManager::instance();
    // Without an input manager no record is stepped, so the values from the last step remain.
    if (!input) return;
    int count = services.localPlayerCount();
    if (count > kPlayers) count = kPlayers;

    for (int i = 0; i < count; ++i) {
        gaPlayerControls& c = controls_[i];
        // clearStep runs before the device check, so a player without a device still has this
        // step's values cleared.
        c.clearStep();
        elInputDevice* device = input->getDevice(i);
        if (!device) continue;

        elInputDeviceX360* pad = device->getX360Pad();
        if (pad) mapPad(*device, c);
        // A pad that is present but disconnected is still mapped, and the keyboard then maps on
        // top of it.
        if ((!pad || !pad->isConnected()) && device->getPCInput()) mapKeyboard(*device, c);

        // The touch panel's pause tap counts as the pause button.
        const bool touchPause = device->getTouchDevice() && readTouchControls(i);

        // The pause screens step the race with the controls read: a key that is
        // both back and pause (Escape by default) must not open the pause again
        // over itself, where it would no longer know it was opened in the hub.
        if (!services.isRacePaused() && services.isControlEnabled(services.playerInputIndex(i))) {
            // Pausing returns at once, so later players are not read this step and this player's
            // reverse-race mirroring is skipped.
            if (device->wasPressed(elButtonStart) || touchPause) {
                pause(i);
                return;
            }
            // Only player 0 checks for a minimised window.
            if (i == 0 && services.isWindowMinimised()) {
                pause(0);
                return;
            }
        }

        // Mirroring comes after every mapper, so pad, keyboard and touch steering are all
        // reversed.
        if (reverseRace) c.steer = -c.steer;
    }
}

bool gaInputManager::readTouchControls(int player) {
    // An out-of-range player or a missing panel reads nothing and reports no pause.
    if (player < 0 || player >= kPlayers) return false;
    gaTouchControls* panel = gaGetInputServices().touchControls();
    if (!panel) return false;
    gaPlayerControls& c = controls_[player];
    const bool paused = panel->pauseTapped();
    elVec2 steer;
    panel->getSteer(steer);
    // Touch steering replaces whatever the pad or keyboard set; brake, drift and the spare flag
    // are only ever switched on here.
    c.steer = steer.x;
    if (panel->brakeHeld()) c.brake = 1.0f;
    if (panel->isHandbrake()) c.drift = 1;
    if (panel->bothSidesHeld()) c.spareFlag = 1;
    readTouchTrickStick(player);
    return paused;
}

void gaInputManager::readTouchTrickStick(int player) {
    if (player < 0 || player >= kPlayers) return;
    gaTouchControls* panel = gaGetInputServices().touchControls();
    elVec2& stick = trickStick_[player];
    // approachValue gets a step of kTrickStickDecay times stepTimeScaled. At a 1/60 step that is
    // about 4.17, more than the clamped stick's whole range.
    const float decay = kTrickStickDecay * stepTimeScaled;
    approachValue(stick.x, 0.0f, decay);
    approachValue(stick.y, 0.0f, decay);
    bool tap = false;
    // Without a trick touch the hold time resets; with one, tap chooses between timing a hold and
    // adding drag.
    if (panel && panel->getTrickTap(tap)) {
        if (tap) {
            // A finger resting in place times a tap-and-hold instead of steering the stick.
            trickHold_[player] += stepTimeScaled;
            // The hold time stops growing at kTrickHoldSeconds.
            if (trickHold_[player] > kTrickHoldSeconds) trickHold_[player] = kTrickHoldSeconds;
        } else {
            trickHold_[player] = 0.0f;
            elVec2 previous, current, start;
            if (panel->getTrickDrag(previous, current, start)) {
                // dy is previous minus current because screen y grows downwards, so dragging up
                // gives positive lean pitch. Only the change since the last step is added, not the
                // change since the touch began.
                const float dx = current.x - previous.x;
                const float dy = previous.y - current.y;
                // A device position that is not a number moves nothing.
                if (std::isfinite(dx) && std::isfinite(dy)) stick += elVec2(dx, dy);
            }
        }
    } else {
        trickHold_[player] = 0.0f;
    }
    // Clamping after the drag keeps roll and lean pitch within [-1,1]: a 0.5 drag on a stick at
    // 0.8 gives 1.
    stick.x = std::clamp(stick.x, -1.0f, 1.0f);
    stick.y = std::clamp(stick.y, -1.0f, 1.0f);
    gaPlayerControls& c = controls_[player];
    // The trick stick replaces any roll and lean pitch from the pad or keyboard.
    c.roll = stick.x;
    c.leanPitch = stick.y;
}

void gaInputManager::pause(int player) {
    gaInputServices& services = gaGetInputServices();
    services.setRacePaused();
    services.screenEffectsOff();
    services.setHudVisible(false, kPauseHudReason, kHudPauseFlag);
    services.pauseMusic();
    services.fadeAudioGroups(0.0f, kPauseAudioFade, kAllAudioGroups);
    pausingPlayer = player;
    services.notifyHudPaused();
    services.openPauseState();
}

void gaInputManager::restartEvent(bool now) {
    gaInputServices& services = gaGetInputServices();
    // Both refusals are checked before the flag, so a refused restart never sets restartRequested.
    if (services.isHotSeatRunning() || !restartAllowed) return;
    if (!now) {
        restartRequested = 1;
        return;
    }
    // These HUD reasons, including reason 3 that pause hides, are made visible again before the
    // race restarts.
    static const int kShownReasons[] = {3, 5, 2, 7, 11};
    for (int reason : kShownReasons) services.setHudVisible(true, reason, 0);
    const int kind = services.playKind();
    // The first flag is set only for play kinds 1 and 2; the cameras are reset only when both
    // restart flags read false after restartRace.
    services.setRestartFlags(kind == 1 || kind == 2, false);
    services.restartRace();
    // The game views fade only when pendingIndex reports -1.
    if (services.pendingIndex() == -1) services.fadeGameViews(0.0f, kRestartViewFade, kRestartViewFadeMode);
    services.setPauseTint(0, 0, 0, 127);
    services.setTimeFrozen(false);
    if (!services.restartFlag(0) && !services.restartFlag(1)) services.resetCameras();
    services.resumeAudio();
    services.reenterCurrentState();
}

void gaInputManager::setControlOption(int index, int key) {
    // The index may come from a stored profile or a screen table.
    if (index < 0 || index >= kControlKeys) return;
    controlKeys_[index] = key;
    gaInputServices& services = gaGetInputServices();
    // The profile is written only when its stored key differs.
    if (services.profileControlKey(index) != key) services.setProfileControlKey(index, key);

    unsigned bit = 0;
    // Only these five keys are also bound as device buttons; any other index stops after the
    // profile update.
    switch (index) {
        case keyAction: bit = elButtonA; break;
        case keyMenuBack: bit = elButtonB; break;
        case keyMenuButton2: bit = elButtonX; break;
        case keyMenuButton3: bit = elButtonY; break;
        case keyPause: bit = elButtonStart; break;
        default: return;
    }
    // Only codes the device knows are bound (keys, mouse buttons and the two
    // wheel codes); the profile keeps what it was given.
    if (key < 0 || key > kMaxBindableCode) return;
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    elInputDevicePC* pc = device ? device->getPCInput() : nullptr;
    if (pc) pc->setKeyBinding(bit, key);
}

float gaInputManager::getKeyboardTurnAxis() {
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    elInputDevicePC* pc = device ? device->getPCInput() : nullptr;
    if (!pc) return 0.0f;
    // Left is checked first, so holding both keys gives -1; without a keyboard the result is 0.
    if (pc->isDown(controlKeys_[keySteerLeft])) return -1.0f;
    if (pc->isDown(controlKeys_[keySteerRight])) return 1.0f;
    return 0.0f;
}

float gaInputManager::getKeyboardPitchAxis() {
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    elInputDevicePC* pc = device ? device->getPCInput() : nullptr;
    if (!pc) return 0.0f;
    // Forward is checked first, so holding both keys gives 1.
    if (pc->isDown(controlKeys_[keyPitchForward])) return 1.0f;
    if (pc->isDown(controlKeys_[keyPitchBack])) return -1.0f;
    return 0.0f;
}
