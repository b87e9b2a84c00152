/*
 * Watches the first local player's car each frame and scores air stunts: jump distance and
 * landing, quarter-turn rotations and their combinations, held nose dives, clean or inverted
 * landings, and a brief slow motion after an air stunt. reset clears the state and reads the
 * event's values (slow-down air time, chain rates, button locks) that later updates use. update
 * reads the car once through the installed host and runs the detectors in a fixed order, which
 * matters because they share airTime, diveSecond, diveSpinCount and slowMotionTimer.
 * updateRotations runs before updateJump, so it sees the air time as it stood before this frame's
 * step.
 */
#include "game/stunts/stunttracker.h"

#include <cmath>

#include "game/stunts/specialsrecord.h"
#include "game/stunts/stunthost.h"
#include "game/stunts/stuntshared.h"

namespace {

// An axis accumulator counts as a quarter turn once it passes a right angle less 0.122 rad, about
// 1.449 rad.
constexpr float kQuarterTurnAngle = kHalfTurn / 2.0f - 0.12217305f;
constexpr float kAirborneMinimum = 0.1f;
// Yards per metre times three gives feet per metre.
constexpr float kFeetPerMetre = 1.0936133f * 3.0f;
// 0.1745 rad is ten degrees; it is the tolerance for upright and for nose-down.
constexpr float kDiveCone = 0.17453294f;
// Multiplies m/s into mph.
constexpr float kMph = 2.2369363f;
constexpr int32_t kNoMessage = -1;
constexpr int32_t kEventTypeDrag = 14;
const elVec3 kWorldUp(0.0f, 1.0f, 0.0f);

// The message of an axis for its new quarter-turn count (2, 4, 6, 8, 12).
int32_t turnMessage(uint32_t turns, int32_t first) {
    switch (turns) {
    case 2: return first;
    case 4: return first + 1;
    case 6: return first + 2;
    case 8: return first + 3;
    case 12: return first + 4;
    default: return kNoMessage;
    }
}

}  // namespace

// The drift grace timer is given the address of this tracker's specialGrace.
gaStuntTracker::gaStuntTracker() : graceTimer(std::make_unique<gaBlueDriverDriftGraceTimer>(&specialGrace)) {}

gaStuntTracker::~gaStuntTracker() = default;

void gaStuntTracker::clearState() {
    jumpDistance = jumpFeet = airTime = lastAirTime = landingGrace = 0.0f;
    takeoff = elVec3();
    jumpAwarded50 = jumpAwarded75 = 0;
    tookOffForward = 1;
    // Zeroes both the current and the previous quarter-turn counts of all three axes.
    for (int i = 0; i < 3; ++i) quarterTurns[i] = previousQuarterTurns[i] = 0;
    reverseRoll = 0;
    diveSpinCount = 0;
    landingAirTime = cleanLandingGrace = landedAirTime = 0.0f;
    wasInverted = 0;
    diveState = 0;
    diveTime = 0.0f;
    diveSecond = 0;
    groundState = previousGroundState = 6;
    groundStateTime = groundTime = wheelieTime = stoppieTime = 0.0f;
    heading = elVec3();
    standTurn = 0.0f;
    standTurnSign = 0;
    sideForward = sideBackward = sideRight = sideLeft = sideSteeringLeft = sideSteeringRight = 0;
    sidePlain = sideSteerLeft = sideSteerRight = 0.0f;
    spinAngle = turnAngle = 0.0f;
    spinDirection = 0;
    jTurnState = 0;
    jTurnTime = 0.0f;
    jTurnHeading = elVec3();
    wheelieClock = wheelieRepeat = wheelieValue = wheelieDistance = 0.0f;
    stoppieClock = stoppieRepeat = stoppieValue = stoppieDistance = 0.0f;
    wheelieStart = stoppieStart = elVec3();
    slowMotionTimer = 0.0f;
    timeScale = 1.0f;
    lastPowerKind = 0;
    greenArmed = 0;
    greenTimerA = greenTimerB = 0.0f;
    yellowState = 0;
    blueSpinAngle = blueSpinTime = 0.0f;
    blueSpinDirection = 1.0f;
    blueArmed = redArmed = 0;
    trickPrevA = trickPrevB = 0;
    trickWindowKind = 0;
    trickWindowTime = 0.0f;
    for (uint8_t& t : trickRequested) t = 0;
    trickHoldTime = 0.0f;
    driftTime = driftSecond = driftValue = driftEnded = driftCooldown = 0.0f;
    driftStarted = 0;
    speedTime = speedValue = speedCooldown = 0.0f;
    speedStreakOn = 0;
    specialGrace = 0.0f;
}

void gaStuntTracker::reset() {
    gaStuntHost& host = gaStuntHost::current();
    clearState();
    gaSpecialsRecord::current().reset();
    slowMotionAirTime = host.airSlowdownTime();
    wheelieChainPerSec = host.wheelieChainPerSec();
    stoppieChainPerSec = host.stoppieChainPerSec();
    static const char* const kUnlockKeys[4] = {"AM_GreenStuntBtn", "AM_BlueStuntBtn", "AM_YellowStuntBtn",
                                               "AM_RedStuntBtn"};
    // Lock flags follow the key order: green, blue, yellow, red.
    for (int i = 0; i < 4; ++i) buttonLocked[i] = host.isLocked(kUnlockKeys[i]) ? 1 : 0;
    driftGraceSeconds = 7.0f;
    // Passes the cleared spin and the stopped grace to the vehicles at once.
    host.shareDriftGrace(blueSpinAngle, specialGrace > 0.0f);
    // A chain left unfinished from before is ended, and the HUD is hidden and shown again with
    // reason 3.
    if (host.chainUnfinished()) {
        endChain(0);
        host.hideAndShowHud(3);
    }
}

void gaStuntTracker::update() {
    gaStuntHost& host = gaStuntHost::current();
    // When the race is halted or there is no car, nothing advances, not even the specials' grace
    // time.
    if (host.raceHalted()) return;
    gaStuntCar car;
    if (!host.stuntCar(car)) return;
    const float dt = host.frameTime();
    // The air-trick circles' grace time.
    gaSpecialsRecord::current().update(dt);
    updateRotations(car, dt);
    updateJump(car, dt);
    updateNoseDive(car, dt);
    if (host.driverColour() == 2) yellowComboRule();
    updateWheelieChains(car, dt);
    updateGroundStates(car, dt);
    updateTwoWheels(car, dt);
    updateSpins(car, dt);
    updateJTurn(car, dt);
    updateLanding(car, dt);
    updateSlowMotion();
    if (!host.inHub() && host.eventMode() != 2) updateColourRules(car, dt);
    host.shareDriftGrace(blueSpinAngle, specialGrace > 0.0f);
}

void gaStuntTracker::forgetJump() {
    jumpDistance = jumpFeet = 0.0f;
    jumpAwarded50 = jumpAwarded75 = 0;
    landingGrace = 0.0f;
}

void gaStuntTracker::updateJump(const gaStuntCar& car, float dt) {
    gaStuntHost& host = gaStuntHost::current();
    if (host.eventType() == kEventTypeDrag) return;
    if (!car.onGround) {
        // The takeoff direction is fixed only on the first airborne frame, while airTime is still
        // exactly 0.
        if (airTime == 0.0f) tookOffForward = elVec3::dot(car.velocity, car.forward) >= 0.0f ? 1 : 0;
        // While the flight is at most 0.1 s old, the takeoff point keeps following the car, so the
        // distance is measured from where it was after that.
        if (airTime <= kAirborneMinimum) takeoff = car.position;
        airTime += dt;
        const float dx = car.position.x - takeoff.x, dz = car.position.z - takeoff.z;
        // Only horizontal distance counts; a fall straight down scores nothing.
        jumpDistance = std::sqrt(dx * dx + dz * dz);
        jumpFeet = jumpDistance * kFeetPerMetre;
        host.recordLongestJump(jumpFeet);
        // Each threshold pays out once per jump; the 50 m flag also gates the landing bonus below.
        if (jumpDistance >= 50.0f && !jumpAwarded50) {
            jumpAwarded50 = 1;
            host.scoreFixedMessage(41, 1000);
            host.postMessage(40, &jumpDistance);
        }
        if (jumpDistance >= 75.0f && !jumpAwarded75) {
            jumpAwarded75 = 1;
            host.scoreFixedMessage(42, 2000);
        }
        return;
    }
    // Only flights longer than 0.1 s open a 0.2 s window in which all four wheels must touch down.
    if (airTime > kAirborneMinimum) {
        lastAirTime = airTime;
        airTime = 0.0f;
        landingGrace = 0.2f;
        host.freezeTrackedValue(&jumpDistance);
        host.addAirTime(lastAirTime);
    }
    if (landingGrace > 0.0f) {
        const bool allDown = car.wheelDown[0] && car.wheelDown[1] && car.wheelDown[2] && car.wheelDown[3];
        if (allDown) {
            landingGrace = 0.0f;
            // An active player whose car broke up loses the landing bonus.
            if (car.playerActive && car.brokenUp) jumpAwarded50 = 0;
            if (jumpAwarded50) {
                // The landing bonus scales with distance; for example, 60 m gives 60 / 75 * 5000 =
                // 4000 points.
                host.scoreFixedMessage(43, int32_t(jumpDistance / 75.0f * 5000.0f));
            }
            forgetJump();
        } else {
            landingGrace -= dt;
            if (landingGrace <= 0.0f) forgetJump();
        }
    } else {
        // A hop no longer than 0.1 s is dropped without any landing check.
        airTime = 0.0f;
    }
}

void gaStuntTracker::updateRotations(const gaStuntCar& car, float) {
    gaStuntHost& host = gaStuntHost::current();
    if (car.onGround) {
        for (int i = 0; i < 3; ++i) quarterTurns[i] = previousQuarterTurns[i] = 0;
        return;
    }
    // Rotations count only after the first 0.1 s of flight.
    if (!(airTime > kAirborneMinimum)) return;
    bool changed[3] = {false, false, false};
    for (int axis = 0; axis < 3; ++axis) {
        previousQuarterTurns[axis] = quarterTurns[axis];
        // At most one quarter turn per axis is counted per frame.
        if (std::fabs(car.rotation[axis]) > kQuarterTurnAngle) {
            host.consumeQuarterTurn(axis);
            ++quarterTurns[axis];
            changed[axis] = true;
        }
    }
    // A roll counts as reversed when a forward takeoff spins with negative x, or a backward
    // takeoff spins with zero or positive x.
    reverseRoll = (!tookOffForward) != (car.angularVelocity.x < 0.0f) ? 1 : 0;
    const uint32_t q0 = quarterTurns[0], q1 = quarterTurns[1], q2 = quarterTurns[2];
    int32_t m0 = kNoMessage, m1 = kNoMessage, m2 = kNoMessage;
    if (changed[0]) {
        m0 = turnMessage(q0, reverseRoll ? 15 : 9);
        // A full reversed roll after a backward takeoff has its own message.
        if (reverseRoll && q0 == 4 && !tookOffForward) m0 = 71;
    }
    if (changed[1]) m1 = turnMessage(q1, 27);
    if (changed[2]) m2 = turnMessage(q2, 21);
    // At one, two and three full turns (4, 8, 12 quarters), an axis reaching the count while
    // another axis already has it upgrades to a combined message. For example, roll reaching 8
    // with yaw at 9 gives 33, and 81 when the forward axis also has 8.
    const uint32_t combos[3] = {4, 8, 12};
    for (int k = 0; k < 3; ++k) {
        const uint32_t n = combos[k];
        if (changed[2] && q2 == n) {
            if (q0 >= n) m2 = 72 + k;
            if (q0 >= n && q1 >= n) m2 = 80 + k;
        }
        if (changed[0] && q0 == n) {
            if (q2 >= n) m2 = 72 + k;
            if (q1 >= n) m0 = 32 + k;
            if (q1 >= n && q2 >= n) m0 = 80 + k;
        }
        if (changed[1] && q1 == n) {
            if (q0 >= n) m1 = 32 + k;
            if (q0 >= n && q2 >= n) m1 = 80 + k;
        }
    }
    const float horizontalSpeed = std::sqrt(car.velocity.x * car.velocity.x + car.velocity.z * car.velocity.z);
    // A half turn about the up axis, with no roll and below 6 mph, scores 35 instead.
    if (changed[1] && q1 == 2 && q0 == 0 && horizontalSpeed * kMph < 6.0f) m1 = 35;
    // A combined message reached on both roll and yaw is scored once.
    if (m0 != kNoMessage && m0 == m1) m1 = kNoMessage;
    // During a nose dive held past a second, any roll or yaw message spoils the spin count, and
    // the fourth forward-axis message becomes 79.
    if (diveSecond) {
        if (m0 != kNoMessage || m1 != kNoMessage) diveSpinCount = -99999;
        if (m2 != kNoMessage && ++diveSpinCount == 4) m2 = 79;
    }
    scoreStunt(m0, 0.0f);
    scoreStunt(m1, 0.0f);
    scoreStunt(m2, 0.0f);
    const bool any = m0 != kNoMessage || m1 != kNoMessage || m2 != kNoMessage;
    if (any && host.allowAirSlowMotion()) slowMotionTimer = 0.5f;
    // A long flight slows the car down, and it speeds up again after.
    const float scale = host.speedScale();
    // For example, with a slow-down time of 2 s, the car is eased to half speed from 1 s to 3 s of
    // flight, then eased back to full speed.
    if (slowMotionAirTime > 0.0f && airTime > 1.0f && airTime < slowMotionAirTime + 1.0f) {
        if (scale > 0.5f) host.setSpeedScale(0.5f, 1.0f);
    } else if (scale < 1.0f) {
        host.setSpeedScale(1.0f, 1.0f);
    }
}

void gaStuntTracker::updateNoseDive(const gaStuntCar& car, float dt) {
    // Only landing resets the dive; a short airborne moment leaves its state alone.
    if (car.onGround || !(airTime > kAirborneMinimum)) {
        if (car.onGround) {
            if (diveState != 0) diveSpinCount = 0;
            diveState = 0;
            diveSecond = 0;
        }
        return;
    }
    diveTime += dt;
    // The dive needs the car upright within ten degrees first, then the nose within ten degrees of
    // straight down; leaving nose-down starts over.
    const bool noseDown = angleBetween(car.forward, -kWorldUp) <= kDiveCone;
    switch (diveState) {
    case 0:
        if (angleBetween(car.up, kWorldUp) <= kDiveCone) {
            diveState = 1;
            diveTime = 0.0f;
        }
        break;
    case 1:
        if (noseDown) {
            diveState = 2;
            diveTime = 0.0f;
        }
        break;
    default:
        if (!noseDown) {
            diveState = 0;
            diveSecond = 0;
            diveSpinCount = 0;
            break;
        }
        if (diveTime >= 1.0f) diveSecond = 1;
        // Scores once, on the frame diveTime crosses 2 s.
        if (diveTime > 2.0f && diveTime - dt <= 2.0f) scoreStunt(75, 1.0f);
        break;
    }
}

void gaStuntTracker::updateLanding(const gaStuntCar& car, float dt) {
    gaStuntHost& host = gaStuntHost::current();
    const float angularSpeed = car.angularVelocity.length();
    // Counts its own air time with no 0.1 s minimum and no drag exemption, separate from the
    // jump's.
    if (!car.onGround) {
        landingAirTime += dt;
        if (elVec3::dot(car.up, kWorldUp) < -0.1f) wasInverted = 1;
        return;
    }
    if (landingAirTime > 0.0f) {
        if (landingAirTime > 1.0f) {
            // After more than a second of air, a landing spinning faster than 9 rad/s shakes the
            // camera; a slower one opens a 0.25 s clean-landing window.
            if (angularSpeed > 9.0f) {
                host.shakeCamera(car.angularVelocity, 1.0f);
            } else {
                cleanLandingGrace = 0.25f;
                landedAirTime = landingAirTime;
            }
        }
        landingAirTime = 0.0f;
        // The inverted flag survives landing only while a clean-landing window is open.
        if (cleanLandingGrace <= 0.0f) wasInverted = 0;
    }
    if (cleanLandingGrace > 0.0f) {
        const bool allDown = car.wheelDown[0] && car.wheelDown[1] && car.wheelDown[2] && car.wheelDown[3];
        bool scored = false;
        if (allDown) {
            // An inverted flight landed below 5 rad/s takes priority and also grants achievement
            // 12; otherwise a near-still landing after more than 2 s scores 96.
            if (angularSpeed < 5.0f && wasInverted) {
                scoreStunt(95, landedAirTime);
                host.award(12);
                scored = true;
            } else if (angularSpeed < 1.0f && landedAirTime > 2.0f) {
                scoreStunt(96, landedAirTime);
                scored = true;
            }
        }
        // A scored landing closes the window at once; otherwise it counts down by the frame time.
        cleanLandingGrace = scored ? 0.0f : cleanLandingGrace - dt;
        if (cleanLandingGrace <= 0.0f) {
            cleanLandingGrace = 0.0f;
            wasInverted = 0;
        }
    }
}

void gaStuntTracker::updateSlowMotion() {
    gaStuntHost& host = gaStuntHost::current();
    // When idle, it returns without calling setTimeScale.
    if (slowMotionTimer == 0.0f && timeScale == 1.0f) return;
    if (slowMotionTimer > 0.0f) {
        // The scale drops 0.1 per frame to a floor of 0.3, about seven frames from 1.0; only after
        // that does the hold count down, in unscaled time.
        if (timeScale > 0.3f) {
            timeScale = std::fmax(0.3f, timeScale - 0.1f);
        } else {
            slowMotionTimer -= host.realFrameTime();
            // A negative timer marks a 0.5 s recovery, timed in real seconds, while the scale
            // climbs 0.1 per frame back to 1.
            if (slowMotionTimer <= 0.0f) slowMotionTimer = -0.5f;
        }
    } else if (slowMotionTimer < 0.0f) {
        timeScale = std::fmin(1.0f, timeScale + 0.1f);
        slowMotionTimer += host.realFrameTime();
        if (slowMotionTimer > 0.0f) slowMotionTimer = 0.0f;
    } else {
        // With the timer at zero but the scale below 1, it only climbs back.
        timeScale = std::fmin(1.0f, timeScale + 0.1f);
    }
    host.setTimeScale(timeScale);
}
