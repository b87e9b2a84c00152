/*
 * Each update polls the pad, or polls only now and then while restricted polling finds it absent.
 * Buttons, scaled sticks and triggers are copied from the new reading only when the pad's packet
 * number changed. The result is pushed into the owning wsInput as engine button bits, sticks and
 * trigger axes. A pad that goes missing has its state zeroed once. Vibration is a timed pair of
 * motor speeds, sent to the pad when marked changed and cleared when its time runs out.
 */
#include "platform/win/input/inputx360.h"

#include "platform/host/pad/pad.h"
#include "platform/win/input/input.h"

namespace {

// Pad button word bit -> engine bit. The left stick press and the shoulders
// have no engine bit; readers ask the pad for them.
const struct {
    uint32_t pad;
    uint32_t engine;
} kButtonMap[] = {
    {hostpad::kA, elButtonA},
    {hostpad::kB, elButtonB},
    {hostpad::kX, elButtonX},
    {hostpad::kY, elButtonY},
    {hostpad::kStart, elButtonStart},
    {hostpad::kBack, elButtonBack},
    {hostpad::kDpadUp, elButtonUp},
    {hostpad::kDpadDown, elButtonDown},
    {hostpad::kDpadLeft, elButtonLeft},
    {hostpad::kDpadRight, elButtonRight},
    {hostpad::kRightThumb, elButtonRightStick},
};

}  // namespace

wsInputX360::wsInputX360(wsInput* owner, int padIndex) : owner_(owner), padIndex_(padIndex) {
    // Both flags start from this single poll.
    connectedAtStart_ = connected_ = poll();
}

float wsInputX360::scaleAxis(int v, int deadZone) {
    float r;
    if (v > deadZone) {
        // With dead zone 7849, a reading of 32767 gives 24918 / 24918 = 1.
        r = float(v - deadZone) / float(32767 - deadZone);
    } else if (v < -deadZone) {
        // The +1 lets -32768 reach -1: (-32768 + 7849 + 1) / 24918 = -1.
        r = float(v + deadZone + 1) / float(32767 - deadZone);
    } else {
        return 0.0f;
    }
    // Clamping matters for triggers, whose scaled input can pass 32767.
    if (r > 1.0f) return 1.0f;
    if (r < -1.0f) return -1.0f;
    return r;
}

bool wsInputX360::poll() {
    hostpad::PadState state;
    // On failure the previously polled values stay untouched.
    if (!hostpad::getState(padIndex_, state)) return false;
    polledPacket_ = state.packet;
    polledButtons_ = state.buttons;
    polledThumbs_[0] = state.thumbLX;
    polledThumbs_[1] = state.thumbLY;
    polledThumbs_[2] = state.thumbRX;
    polledThumbs_[3] = state.thumbRY;
    polledTriggers_[0] = state.leftTrigger;
    polledTriggers_[1] = state.rightTrigger;
    return true;
}

void wsInputX360::update(float seconds) {
    // Saved first so that wasPressed and wasReleased compare against the last update's word even
    // when nothing new is read.
    previousPadButtons_ = padButtons_;

    // A restricted pad that was absent is still looked for now and then, so
    // a pad plugged in after start is found.
    bool ok = false;
    bool mayPoll = true;
    if (skipPolling_ && !connected_) {
        // With restriction on and no pad, 29 updates skip the poll, and the 30th polls and resets
        // the count.
        mayPoll = ++skippedPolls_ >= kRestrictedPollInterval;
        if (mayPoll) skippedPolls_ = 0;
    }
    if (mayPoll) ok = poll();
    if (!ok) {
        if (connected_) {
            // Zeroed only on the update that loses the pad, so a missing pad reports nothing held.
            padButtons_ = 0;
            sticks_[0] = sticks_[1] = elVec2(0.0f, 0.0f);
            triggers_[0] = triggers_[1] = 0.0f;
        }
        connected_ = false;
    } else {
        connected_ = true;
    }

    vibrationStep(seconds);

    // An unchanged packet number means no new input, so the old values stay; a lastPacket_ of zero
    // forces the first read.
    if (connected_ && (polledPacket_ != lastPacket_ || lastPacket_ == 0)) {
        lastPacket_ = polledPacket_;
        padButtons_ = polledButtons_;
        sticks_[0] = elVec2(scaleAxis(polledThumbs_[0], kLeftStickDeadZone), scaleAxis(polledThumbs_[1], kLeftStickDeadZone));
        sticks_[1] = elVec2(scaleAxis(polledThumbs_[2], kRightStickDeadZone), scaleAxis(polledThumbs_[3], kRightStickDeadZone));
        // Trigger readings are 0..255, and multiplying by 129 brings them near the stick range.
        // 255 gives 32895, which is clamped to 1, and only a raw 0 falls inside the dead zone of
        // 30.
        triggers_[0] = scaleAxis(polledTriggers_[0] * 129, kTriggerDeadZone);
        triggers_[1] = scaleAxis(polledTriggers_[1] * 129, kTriggerDeadZone);
    }

    uint32_t engine = 0;
    for (const auto& m : kButtonMap) {
        if (padButtons_ & m.pad) engine |= m.engine;
    }
    // The engine button word is replaced here, not merged.
    owner_->buttons_ = engine;
    owner_->sticks_[0] = sticks_[0];
    owner_->sticks_[1] = sticks_[1];
    owner_->axes_[0] = triggers_[0];
    owner_->axes_[1] = triggers_[1];
}

void wsInputX360::vibrationStep(float seconds) {
    // Once the time is used up the motors are set to zero and marked for sending, so a vibrate
    // call with zero seconds ends before it reaches the pad.
    if (vibrationTimeLeft_ <= 0.0f) {
        vibrationTimeLeft_ = 0.0f;
        motorLeft_ = motorRight_ = 0;
        vibrationDirty_ = true;
    }
    // Sent only while connected; the flag is cleared either way.
    if (connected_ && vibrationDirty_) hostpad::setVibration(padIndex_, motorLeft_, motorRight_);
    vibrationDirty_ = false;
    if (vibrationTimeLeft_ > 0.0f) vibrationTimeLeft_ -= seconds;
}

elInputDevice* wsInputX360::getOwner() { return owner_; }

elVec2 wsInputX360::getStick(int index) { return (index == 0 || index == 1) ? sticks_[index] : elVec2(); }

float wsInputX360::getTrigger(int index) { return (index == 0 || index == 1) ? triggers_[index] : 0.0f; }

void wsInputX360::vibrate(unsigned short left, unsigned short right, float seconds) {
    // Requests made while vibration is disabled are ignored entirely.
    if (!vibrationEnabled_) return;
    motorLeft_ = left;
    motorRight_ = right;
    vibrationTimeLeft_ = seconds;
    vibrationDirty_ = true;
}

void wsInputX360::setVibrationEnabled(bool on) {
    vibrationEnabled_ = on;
    if (!on) {
        // Disabling silences the motors on the next update, while the remaining time still runs
        // down.
        motorLeft_ = motorRight_ = 0;
        vibrationDirty_ = true;
    }
}

int wsInputX360::getBatteryLevel() {
    hostpad::BatteryInfo info;
    if (!hostpad::getBattery(padIndex_, info)) return 4;
    // A failed query, a wired pad or a level above 3 all read as 4.
    if (info.type == hostpad::kBatteryWired || info.level > 3) return 4;
    return info.level;
}
