// The driver colours' scoring rules and special moves, run by the stunt tracker
// after its detectors: green's speed streak, blue's drift chain and spin, the
// yellow combo rule and power ram, red's combo bonus and air-trick inputs.
#include <cmath>

#include "game/stunts/stunthost.h"
#include "game/stunts/stuntshared.h"
#include "game/stunts/stunttracker.h"

namespace {

constexpr int32_t kVoicePowerReady = 14;
constexpr int32_t kVoiceSpecial = 15;
constexpr int32_t kPromptIdle = 0;
constexpr int32_t kPromptArmed = 3;
constexpr float kTrickWindow = 0.25f;
constexpr float kTrickHold = 0.5f;

}  // namespace

// Checks tricks in the order 1, 0, 2, 3 and returns the first one requested, or -1. Tricks 0 and 1
// count only after the shared trickHoldTime has passed kTrickHold (0.5 s). Tricks 2 and 3 are
// decided by their own checks.
int32_t gaStuntTracker::requestedTrick() const {
    auto requested = [this](int32_t k) { return trickRequested[k] != 0 && trickHoldTime > kTrickHold; };
    if (requested(1)) return 1;
    if (requested(0)) return 0;
    if (isTrick2Requested()) return 2;
    if (isTrick3Requested()) return 3;
    return -1;
}

// Clears the drift and the speed streak and starts both cooldowns. The drift cooldown is
// driftEnded plus one second: 1 s normally, or 2 s once blue's grace has run out and set
// driftEnded to 1.0. This reset leaves driftEnded as it is.
void gaStuntTracker::resetColourState() {
    driftStarted = 0;
    driftValue = driftTime = driftSecond = 0.0f;
    speedTime = speedValue = 0.0f;
    speedStreakOn = 0;
    driftCooldown = driftEnded + 1.0f;
    speedCooldown = 1.0f;
}

// Every chain end goes through here, so ending a chain always restarts the colour cooldowns too.
void gaStuntTracker::endChain(int32_t flag) {
    gaStuntHost::current().endChain(flag);
    resetColourState();
}

void gaStuntTracker::countArmed() { gaStuntHost::current().countSpecialArmed(); }

// True only on the frame the power kind turns to a new nonzero value, because lastPowerKind is
// stored after the colour rules have run. A drop to 0 never counts.
bool gaStuntTracker::powerKindChanged(const gaStuntCar& car) const {
    return car.powerKind != 0 && car.powerKind != lastPowerKind;
}

// These are the steps every colour's special shares when it fires. playSound is false for blue,
// which plays its sound only when its score message goes through.
void gaStuntTracker::fireSpecial(const char* sound, int32_t achievement, bool playSound) {
    gaStuntHost& host = gaStuntHost::current();
    host.voice(kVoiceSpecial);
    if (playSound) host.playSound(sound);
    host.setPromptState(kPromptIdle);
    host.award(achievement);
    host.countSpecialUsed();
}

// Sets the multiplier from a points total. Event 7 gives one step per 1000 of total 0 (2500 → 3),
// and event 27 does the same on total 1. Event 28 gives one step per 250 of total 2 (600 → 3). Any
// other event holds the multiplier at 1. The host is called only when the value changes.
void gaStuntTracker::yellowComboRule() {
    gaStuntHost& host = gaStuntHost::current();
    int32_t wanted = 1;
    switch (host.eventType()) {
    case 7: wanted = host.pointsTotal(0) / 1000 + 1; break;
    case 27: wanted = host.pointsTotal(1) / 1000 + 1; break;
    case 28: wanted = host.pointsTotal(2) / 250 + 1; break;
    default: break;
    }
    if (wanted != host.comboMultiplier()) host.setComboMultiplier(wanted);
}

void gaStuntTracker::updateColourRules(const gaStuntCar& car, float dt) {
    gaStuntHost& host = gaStuntHost::current();
    // The power-ready voice is triggered on each frame that power 2 is usable, not only when it
    // becomes usable.
    if (car.canUsePower(2)) host.voice(kVoicePowerReady);
    switch (host.driverColour()) {
    case 0: greenRules(car, dt); break;
    case 1: blueRules(car, dt); break;
    case 2: yellowRules(car); break;
    case 3:
        redRules(car);
        airTrickInputs(dt);
        // For red, a car in grace has its grace cleared, the special disarmed and the chain ended,
        // and an armed prompt falls back to idle.
        if (car.inGrace) {
            host.clearInGrace();
            redArmed = 0;
            endChain(0);
            if (host.promptState() == kPromptArmed) host.setPromptState(kPromptIdle);
        }
        break;
    default: break;
    }
    // Stored last, so the next frame's powerKindChanged compares against this frame.
    lastPowerKind = car.powerKind;
}

void gaStuntTracker::greenRules(const gaStuntCar& car, float dt) {
    gaStuntHost& host = gaStuntHost::current();
    // The speed streak: driving faster than the car's start speed. A car whose
    // parameters give it no start speed has nothing to beat, and a standing car
    // is no streak.
    if (speedCooldown > 0.0f) {
        speedCooldown -= dt;
    } else if (car.startSpeed > 0.0f && car.velocity.length() >= 1.1f * car.startSpeed) {
        speedTime += dt;
        if (!speedStreakOn) {
            // Posted once per streak with a pointer to speedValue, so the log reads the value as
            // it grows.
            host.postMessage(103, &speedValue);
            speedStreakOn = 1;
        }
        speedValue = float(host.messagePoints(103, 1.0f)) * speedTime;
        // speedValue / 100 is the multiplier the streak has earned. At 350 points that is 3, so a
        // multiplier of 2 is extended, and extended again on each frame it stays below.
        if (host.comboMultiplier() < int32_t(speedValue / 100.0f)) host.extendCombo(103);
    } else {
        // Off the pace, specialGrace counts down while positive. The streak is frozen and cleared
        // only once the grace has gone below zero.
        if (specialGrace > 0.0f) specialGrace -= dt;
        if (specialGrace < 0.0f && speedStreakOn) {
            host.freezeTrackedValue(&speedValue);
            speedTime = speedValue = 0.0f;
            speedStreakOn = 0;
        }
    }
    // The special: never while the event's start value is set.
    if (host.eventStart() != 0) return;
    if (!buttonLocked[0] && powerKindChanged(car)) {
        greenArmed = 1;
        countArmed();
    }
    // With a points log present, an armed special is lost once no chain is showing and the combo
    // timer has run out.
    if (host.hasPointsLog() && !host.chainShowing() && host.chainExpired()) greenArmed = 0;
    if (greenArmed && host.buttons().special) {
        greenArmed = 0;
        fireSpecial("greenSpecial", 20, true);
        greenTimerA = 3.0f;
        greenTimerB = 2.0f;
        host.scoreMessageWithVoice(98, 0.0f, kVoiceSpecial);
        host.setSpecialValue(3.0f);
    }
    // Being armed only lifts an idle prompt, so other prompt states are left alone. Being unarmed
    // always forces idle.
    if (!greenArmed) host.setPromptState(kPromptIdle);
    else if (host.promptState() == kPromptIdle) host.setPromptState(kPromptArmed);
}

void gaStuntTracker::blueRules(const gaStuntCar& car, float dt) {
    gaStuntHost& host = gaStuntHost::current();
    const bool drifting =
        car.driftValue > car.driftThreshold && airTime < 0.1f && !(car.driftLimitValue > 0.9f);
    // 1. The grace after a drift: the chain ends when it runs out.
    if (graceTimer) {
        if (!drifting && specialGrace > 0.0f) {
            specialGrace -= dt;
            // The chain ends ten frames' worth of time early: at dt 0.02 the grace is cut once it
            // falls below 0.2. Setting driftEnded here makes the cooldown that endChain starts 2
            // s.
            if (specialGrace - 10.0f * dt < 0.0f) {
                specialGrace = 0.0f;
                driftEnded = 1.0f;
                endChain(0);
            }
        }
        graceTimer->notifyObservers();
    }
    // 2.-4. Drift scoring.
    if (driftCooldown > 0.0f) {
        driftCooldown -= dt;
    } else {
        if (drifting) {
            driftTime += dt;
            driftSecond += dt;
            // Refreshed on every drifting frame. The extra 10 * dt makes up for the early cut
            // above, so the full driftGraceSeconds remains after the drift stops.
            specialGrace = 10.0f * dt + driftGraceSeconds;
            if (!driftStarted) {
                driftStarted = 1;
                host.postMessage(0, &driftValue);
            }
            driftValue = float(host.messagePoints(0, 1.0f)) * driftTime;
            // The combo grows once per second of drifting, with the partial second carried across
            // frames in driftSecond.
            if (driftSecond >= 1.0f) {
                driftSecond = 0.0f;
                host.extendCombo(0);
            }
        }
        if (specialGrace <= 0.0f && driftStarted) {
            host.freezeTrackedValue(&driftValue);
            driftStarted = 0;
            driftValue = driftTime = driftSecond = 0.0f;
        }
    }
    // The spin, or arming.
    if (blueSpinAngle != 0.0f) {
        blueSpinTime += 0.9f * dt;
        // An eased turn: the cosine curve starts and ends slowly, scaled by kFullTurn and signed
        // by direction. Spin time runs at 0.9 per second, so the spin stops after at most one
        // second, or sooner if it reaches a full turn.
        blueSpinAngle = (0.5f - 0.5f * std::cos(kHalfTurn * blueSpinTime)) * kFullTurn * blueSpinDirection;
        if (std::fabs(blueSpinAngle) >= kFullTurn || blueSpinTime >= 0.9f) blueSpinAngle = 0.0f;
        host.setPromptState(kPromptIdle);
    } else {
        // Armed again, and counted again, on every frame its trigger holds.
        if (!buttonLocked[1] && car.canUsePower(4)) {
            blueArmed = 1;
            countArmed();
        }
        if (host.hasPointsLog() && !host.chainShowing() && host.chainExpired()) blueArmed = 0;
        if (blueArmed && host.buttons().special) {
            blueArmed = 0;
            fireSpecial("blueSpecial", 18, false);
            const float speed = car.velocity.length();
            const elVec3 along = speed > 0.0f ? car.velocity * (1.0f / speed) : elVec3();
            // The spin goes against the sideways part of the motion: moving toward the car's right
            // gives -1. A standing car has no direction and spins with +1.
            blueSpinDirection = elVec3::dot(along, car.right) > 0.0f ? -1.0f : 1.0f;
            // A tiny nonzero angle marks the spin as running from the next frame on.
            blueSpinAngle = 0.001f;
            blueSpinTime = 0.0f;
            // The sound that fireSpecial skipped plays only when the score message returns
            // nonzero.
            if (host.scoreMessageWithVoice(99, 0.0f, kVoiceSpecial) != 0) host.playSound("blueSpecial");
            specialGrace = driftGraceSeconds;
        }
        if (!blueArmed) host.setPromptState(kPromptIdle);
        else if (host.promptState() == kPromptIdle) host.setPromptState(kPromptArmed);
    }
    // In grace, unless blue is locked, the special is disarmed and the chain ends with flag 1.
    if (!buttonLocked[1] && car.inGrace) {
        host.clearInGrace();
        blueArmed = 0;
        endChain(1);
    }
}

void gaStuntTracker::yellowRules(const gaStuntCar& car) {
    gaStuntHost& host = gaStuntHost::current();
    // Yellow arms only from state 0, with power 2 usable and the combo timer still running.
    if (!buttonLocked[2] && car.canUsePower(2) && yellowState == 0 && !host.chainExpired()) {
        yellowState = kYellowArmed;
        countArmed();
    }
    // With a points log, the armed prompt shows only while a chain is showing. Once none shows,
    // the prompt goes idle. If the chain has also expired, the state returns to 0 and the ram
    // response is turned off.
    if (host.hasPointsLog()) {
        if (host.chainShowing()) {
            if (yellowState == kYellowArmed && host.promptState() == kPromptIdle) host.setPromptState(kPromptArmed);
        } else {
            host.setPromptState(kPromptIdle);
            if (host.chainExpired()) {
                yellowState = 0;
                host.powerRamResponseOff();
            }
        }
    } else if (yellowState == kYellowArmed && host.promptState() == kPromptIdle) {
        host.setPromptState(kPromptArmed);
    }
    if (yellowState == kYellowArmed && host.buttons().special) {
        fireSpecial("yellowSpecial", 21, true);
        yellowState = kYellowInUse;
        // The power ram is enabled only in event 28, but powerRamStep still runs on every in-use
        // frame.
        if (host.eventType() == 28) host.enablePowerRam();
    }
    if (yellowState == kYellowInUse) {
        // While in use, achievement 21 is awarded each frame. In this file, only the expired-chain
        // path above leaves this state.
        host.powerRamStep();
        host.award(21);
    }
    // Grace ends the chain only when yellow is neither armed nor in use.
    if (yellowState == 0 && car.inGrace) {
        host.clearInGrace();
        endChain(0);
    }
}

void gaStuntTracker::redRules(const gaStuntCar& car) {
    gaStuntHost& host = gaStuntHost::current();
    if (!buttonLocked[3] && powerKindChanged(car)) {
        redArmed = 1;
        countArmed();
    }
    // An expired chain under a points log disarms red and ends the chain, which also resets the
    // colour state.
    if (host.hasPointsLog() && !host.chainShowing() && host.chainExpired()) {
        redArmed = 0;
        host.setPromptState(kPromptIdle);
        endChain(0);
    }
    if (redArmed && host.buttons().special) {
        redArmed = 0;
        fireSpecial("redSpecial", 19, true);
        // Firing adds the combo bonus and refills the combo timer to the full chain duration.
        host.addComboBonus();
        host.setComboTimer(host.chainDuration());
    }
    if (redArmed && host.promptState() == kPromptIdle) host.setPromptState(kPromptArmed);
}

void gaStuntTracker::airTrickInputs(float dt) {
    const gaStuntButtons b = gaStuntHost::current().buttons();
    const uint8_t a = b.trickA ? 1 : 0, bb = b.trickB ? 1 : 0;
    // Releasing a button opens a kTrickWindow (0.25 s) window of that button's kind. If both are
    // released on one frame, B's kind is kept.
    if (trickPrevA && !a) {
        trickWindowKind = 1;
        trickWindowTime = kTrickWindow;
    }
    if (trickPrevB && !bb) {
        trickWindowKind = 2;
        trickWindowTime = kTrickWindow;
    }
    trickWindowTime -= dt;
    if (trickWindowTime <= 0.0f) {
        trickWindowTime = 0.0f;
        trickWindowKind = 0;
    }
    // Tricks 0 and 2 are held with A, 1 and 3 with B.
    const uint8_t held[4] = {a, bb, a, bb};
    if (airTime != 0.0f) {
        // A trick is requested in the air when its window is open and its button is held. Trick 0
        // is A released then A held, 1 is B then B, 2 is B released then A held, and 3 is A
        // released then B held. A new request restarts the hold time.
        const int32_t windowFor[4] = {1, 2, 2, 1};
        for (int k = 0; k < 4; ++k) {
            if (!trickRequested[k] && trickWindowKind == windowFor[k] && held[k]) {
                trickRequested[k] = 1;
                trickHoldTime = 0.0f;
            }
        }
    }
    for (int k = 0; k < 4; ++k) {
        // Letting go of a requested trick's button cancels it and restarts the hold time.
        if (trickRequested[k] && !held[k]) {
            trickRequested[k] = 0;
            trickHoldTime = 0.0f;
        } else {
            trickHoldTime += dt;
        }
    }
    trickPrevA = a;
    trickPrevB = bb;
}
