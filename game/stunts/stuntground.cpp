// The stunt tracker's detectors on the ground: the ground state of the body,
// wheelie and stoppie chains, two-wheel runs, swings and full spins while
// drifting, and J-turns.
#include <cmath>

#include "game/stunts/stunthost.h"
#include "game/stunts/stuntshared.h"
#include "game/stunts/stunttracker.h"

namespace {

constexpr float kTailCone = 0.34906587f;
constexpr float kFlatCone = 0.17453294f;
constexpr float kWheelieCone = 1.0471976f;
constexpr float kLeanMin = 0.5235988f;
constexpr float kLeanMax = 1.0471976f;
constexpr float kJTurnAngle = 2.8274334f;
constexpr float kOneMph = 0.44704f;

// Upright means touching the ground with the dot product of up and the contact normal at least
// 0.75.
bool upright(const gaStuntCar& car) { return car.onGround && elVec3::dot(car.up, car.contactNormal) >= 0.75f; }

}  // namespace

// The tests run in a fixed order and the first match wins. Forward along the normal gives 2 and
// against it 3. Up along or against gives 0 or 1, and right along or against gives 4 or 5. An
// airborne car, or one matching none of these, gets 6.
void gaStuntTracker::updateGroundStates(const gaStuntCar& car, float dt) {
    previousGroundState = groundState;
    if (!car.onGround) {
        groundState = 6;
    } else {
        const elVec3& n = car.contactNormal;
        if (angleBetween(car.forward, n) <= kTailCone) groundState = 2;
        else if (angleBetween(car.forward, -n) <= kTailCone) groundState = 3;
        else if (angleBetween(car.up, n) <= kFlatCone) groundState = 0;
        else if (angleBetween(car.up, -n) <= kFlatCone) groundState = 1;
        else if (angleBetween(car.right, n) <= kFlatCone) groundState = 4;
        else if (angleBetween(car.right, -n) <= kFlatCone) groundState = 5;
        else groundState = 6;
    }
    // Time in the current state, restarted at 0 on any change.
    groundStateTime = groundState == previousGroundState ? groundStateTime + dt : 0.0f;
    if (!car.onGround) return;
    groundTime += dt;
    const elVec3& n = car.contactNormal;
    // Wheelie time needs wheels 2 and 3 down with forward within kWheelieCone of the normal.
    // Stoppie time needs wheels 0 and 1 down with forward within the cone of the opposite. Any
    // motion along the car's up clears both.
    if (angleBetween(car.forward, n) <= kWheelieCone && car.wheelDown[2] && car.wheelDown[3]) wheelieTime += dt;
    if (angleBetween(car.forward, -n) <= kWheelieCone && car.wheelDown[0] && car.wheelDown[1]) stoppieTime += dt;
    if (elVec3::dot(car.velocity, car.up) > 0.0f) wheelieTime = stoppieTime = 0.0f;
    // A loop, so one long frame can score several seconds: 2.3 s of stoppie time scores 88 twice
    // and keeps 0.3.
    while (stoppieTime >= 1.0f) {
        stoppieTime -= 1.0f;
        scoreStunt(88, 0.0f);
    }
    // Standing turns on the tail or the nose: the heading change, per direction.
    const elVec3 flat(car.up.x, 0.0f, car.up.z);
    if ((groundState == 2 || groundState == 3) && flat.lengthSquared() > 0.0f) {
        const elVec3 now = flat.normalised();
        if (heading.lengthSquared() > 0.0f) {
            // The signed angle from the last heading to this one. A change of sign restarts the
            // sum, so standTurn holds only the turn made in one direction.
            const float turn = std::atan2(heading.z * now.x - heading.x * now.z, elVec3::dot(heading, now));
            const uint8_t sign = turn < 0.0f ? 1 : 0;
            if (sign != standTurnSign) standTurn = 0.0f;
            standTurnSign = sign;
            standTurn += std::fabs(turn);
        }
        heading = now;
    } else {
        // Any other state, or an up with no horizontal part, forgets the heading so the next stand
        // starts fresh.
        heading = elVec3();
        standTurn = 0.0f;
    }
}

void gaStuntTracker::updateWheelieChains(const gaStuntCar& car, float dt) {
    gaStuntHost& host = gaStuntHost::current();
    const bool chain = host.messageChainFlag();
    if (car.wheelieState == 2) {
        const float before = wheelieClock;
        wheelieClock += dt;
        // The wheelie counts only after 0.5 s. On the frame it crosses, the start point is taken
        // and the tracked message is posted with a pointer to wheelieValue.
        if (before <= 0.5f && wheelieClock > 0.5f) {
            wheelieStart = car.position;
            if (chain) {
                host.scoreMessage(55, 0, 0.0f);
                host.postMessage(54, &wheelieValue);
            }
        }
        if (wheelieClock > 0.5f) {
            const float held = wheelieClock - 0.5f;
            wheelieValue = float(host.messagePoints(55, held));
            wheelieRepeat += dt;
            // If the event's per-second rate is 0, the combo is never extended.
            if (wheelieChainPerSec > 0.0f && wheelieRepeat >= wheelieChainPerSec) {
                wheelieRepeat = 0.0f;
                if (chain) host.extendCombo(55);
            }
            wheelieDistance = elVec3::distance(wheelieStart, car.position);
            // Achievement 30 is awarded on every frame past 30 s in total.
            if (held + 0.5f > 30.0f) host.award(30);
        }
        return;
    }
    if (car.wheelieState == 3) {
        const float before = stoppieClock;
        stoppieClock += dt;
        // Stoppies follow the same steps with a 0.4 s threshold and messages 57 and 58.
        if (before <= 0.4f && stoppieClock > 0.4f) {
            stoppieStart = car.position;
            if (chain) {
                host.scoreMessage(58, 0, 0.0f);
                host.postMessage(57, &stoppieValue);
            }
        }
        if (stoppieClock > 0.4f) {
            const float held = stoppieClock - 0.4f;
            stoppieValue = float(host.messagePoints(58, held));
            stoppieRepeat += dt;
            if (stoppieChainPerSec > 0.0f && stoppieRepeat >= stoppieChainPerSec) {
                stoppieRepeat = 0.0f;
                if (chain) host.extendCombo(58);
            }
            stoppieDistance = elVec3::distance(stoppieStart, car.position);
            if (held + 0.4f > 30.0f) host.award(30);
        }
        return;
    }
    // Leaving both states scores the run. A wheelie that moved takes precedence and scores 56 at
    // ten points per unit of distance (12.3 → 123). Otherwise a stoppie that moved scores 59 at
    // fifteen points per unit. A run that never passed its threshold has no distance and scores
    // nothing.
    if (wheelieDistance > 0.0f) {
        if (chain) {
            host.freezeTrackedValue(&wheelieValue);
            host.scoreFixedMessage(56, int32_t(wheelieDistance * 10.0f));
            host.commitCombo(host.comboMultiplier() > 1);
        }
        // The longest-time record uses the full clock, threshold included.
        host.recordLongestWheelie(wheelieClock);
    } else if (stoppieDistance > 0.0f) {
        if (chain) {
            host.freezeTrackedValue(&stoppieValue);
            host.scoreFixedMessage(59, int32_t(stoppieDistance * 15.0f));
            host.commitCombo(host.comboMultiplier() > 1);
        }
        host.recordLongestStoppie(stoppieClock);
    }
    wheelieClock = wheelieRepeat = wheelieValue = wheelieDistance = 0.0f;
    stoppieClock = stoppieRepeat = stoppieValue = stoppieDistance = 0.0f;
}

void gaStuntTracker::updateTwoWheels(const gaStuntCar& car, float dt) {
    gaStuntHost& host = gaStuntHost::current();
    const bool upsideDown = elVec3::dot(car.up, car.contactNormal) < 0.0f;
    const float speed = car.velocity.length();
    // The unit direction of travel, or zero for a standing car.
    const elVec3 d = speed > 0.0f ? car.velocity * (1.0f / speed) : elVec3();
    const bool forwardNow = elVec3::dot(d, car.forward) > 0.0f;
    const float rightAngle = angleBetween(-car.right, car.contactNormal);
    const float leftAngle = angleBetween(car.right, car.contactNormal);
    // A right lean needs the angle between the car's left and the contact normal within kLeanMin
    // to kLeanMax; a left lean uses the car's right. Both also need ground contact.
    const bool leanRight = car.onGround && rightAngle >= kLeanMin && rightAngle <= kLeanMax;
    const bool leanLeft = car.onGround && leftAngle >= kLeanMin && leftAngle <= kLeanMax;
    const bool running = sideRight || sideLeft;
    bool ends = false;
    if (running) {
        // A run ends on leaving the ground, turning over, reversing its travel direction, slowing
        // below kOneMph or losing the lean it started on.
        ends = !car.onGround || upsideDown || (forwardNow ? 1 : 0) != sideForward || speed < kOneMph ||
               (sideRight && !leanRight) || (sideLeft && !leanLeft) || (!leanRight && !leanLeft);
    }
    if (running && !ends) {
        // Steering right adds to both the plain and the right-steer time. Steering left adds only
        // to the left-steer time.
        if (car.steering > 0.1f) {
            sideSteerRight += dt;
            sidePlain += dt;
        } else if (car.steering < -0.1f) {
            sideSteerLeft += dt;
        } else {
            sidePlain += dt;
        }
    }
    if (running && ends) {
        // Plain time over 0.5 s scores by travel direction and side. Steering time over 1 s scores
        // 83 or 84, with the pair swapped between sides, so steering left on the right side scores
        // 83.
        if (sidePlain > 0.5f) scoreStunt(sideForward ? (sideRight ? 91 : 92) : (sideRight ? 93 : 94), sidePlain);
        if (sideSteerLeft > 1.0f) scoreStunt(sideRight ? 83 : 84, sideSteerLeft);
        if (sideSteerRight > 1.0f) scoreStunt(sideRight ? 84 : 83, sideSteerRight);
        // The longest two-wheel time is offered only when the car leans to neither side on the
        // ending frame, which includes leaving the ground.
        if (!leanRight && !leanLeft) host.offerTwoWheelTime(std::fmax(sidePlain, std::fmax(sideSteerLeft, sideSteerRight)));
        sideForward = sideBackward = sideRight = sideLeft = sideSteeringLeft = sideSteeringRight = 0;
        sidePlain = sideSteerLeft = sideSteerRight = 0.0f;
    }
    // Runs after the end check, so a run that ended by reversing direction can restart the other
    // way on the same frame. If both leans hold, right is picked.
    if (!(sideRight || sideLeft) && car.onGround && !upsideDown && speed >= kOneMph && (leanRight || leanLeft)) {
        sideRight = leanRight ? 1 : 0;
        sideLeft = leanRight ? 0 : 1;
        sideForward = forwardNow ? 1 : 0;
        sideBackward = forwardNow ? 0 : 1;
        host.startTwoWheelRun();
    }
}

void gaStuntTracker::updateSpins(const gaStuntCar& car, float dt) {
    // Only while a drift has run for more than one frame, on the ground and upright.
    if (!(driftTime > dt) || !upright(car)) {
        spinAngle = turnAngle = 0.0f;
        spinDirection = 0;
        return;
    }
    // This frame's yaw: angular velocity about the car's up, times dt.
    const float yaw = elVec3::dot(car.angularVelocity, car.up) * dt;
    // Swing: past half a turn one way, then back through straight.
    spinAngle += yaw;
    // A swing is armed once the angle passes half a turn either way. It scores 68 when the angle
    // comes back to zero or crosses it.
    if (spinDirection == 0) {
        if (spinAngle > kHalfTurn) spinDirection = 1;
        else if (spinAngle < -kHalfTurn) spinDirection = -1;
    } else {
        // Beyond a full turn the angle is wrapped by one turn, so the sign test still sees the
        // side the swing is on.
        if (std::fabs(spinAngle) > kFullTurn) spinAngle -= (spinAngle > 0.0f ? kFullTurn : -kFullTurn);
        if (spinDirection > 0 ? spinAngle <= 0.0f : spinAngle >= 0.0f) {
            scoreStunt(68, 1.0f);
            spinAngle = 0.0f;
            spinDirection = 0;
        }
    }
    // Full spin.
    turnAngle += yaw;
    // The full spin keeps its own signed sum. At a full turn either way it scores 70 when moving
    // forward, else 69, and starts again from zero.
    if (std::fabs(turnAngle) >= kFullTurn) {
        turnAngle = 0.0f;
        scoreStunt(elVec3::dot(car.velocity, car.forward) > 0.0f ? 70 : 69, 1.0f);
    }
}

void gaStuntTracker::updateJTurn(const gaStuntCar& car, float dt) {
    // Losing upright at any stage drops the J-turn.
    if (!upright(car)) {
        jTurnState = 0;
        jTurnTime = 0.0f;
        return;
    }
    // State 0 waits for reverse and remembers the heading. State 1 needs 2 s of reverse. State 2
    // needs a turn of at least kJTurnAngle from that heading. State 3 needs 0.25 s of forward
    // drive to score 78.
    switch (jTurnState) {
    case 0:
        if (car.reversing) {
            jTurnState = 1;
            jTurnTime = 0.0f;
            jTurnHeading = car.forward;
        }
        break;
    case 1:
        if (!car.reversing) {
            jTurnState = 0;
            break;
        }
        jTurnTime += dt;
        if (jTurnTime >= 2.0f) jTurnState = 2;
        break;
    case 2:
        if (angleBetween(car.forward, jTurnHeading) >= kJTurnAngle) {
            jTurnState = 3;
            jTurnTime = 0.0f;
        }
        break;
    default:
        // Reversing again cancels the last stage. Forward drive time adds up across frames and is
        // not restarted by frames without drive.
        if (car.reversing) {
            jTurnState = 0;
            break;
        }
        if (car.drivingForward) {
            jTurnTime += dt;
            if (jTurnTime >= 0.25f) {
                gaStuntHost::current().scoreMessage(78, 0, 1.0f);
                jTurnState = 0;
            }
        }
        break;
    }
}
