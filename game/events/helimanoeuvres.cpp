/*
 * Implements the helicopter's manoeuvres, each a small state machine stepped once per frame
 * through gaHeliManoeuvreList. A manoeuvre's step answers false when it is done, and the list then
 * drops it. Move-to keeps its own nested list for the turn it starts, and steps that turn before
 * moving along the model's new forward axis. Face-target and hover interpolate between
 * orthonormalised matrices through quaternions from gaHeliRotationOf. The hover also draws segment
 * lengths, amplitudes and budgets from the bound generator, or uses fixed fallbacks without one.
 */
#include "game/events/helimanoeuvres.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/mathfn.h"

namespace {

// Turns up to this angle use the base step count.
constexpr float kHeliThirtyDegrees = 0.5235988f;
// A hover pose within this angle of the anchor, and within 1.0 unit of it, pauses instead of
// returning.
constexpr float kHeliHoverAngle = kPi / 16.0f;
const elVec3 kHeliUp(0.0f, 1.0f, 0.0f);

// Index 0 gives x, 1 gives y, and any other index gives z.
float heliComponent(const elVec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

elVec3 heliForwardOf(const elMatrix43& m) {
    // The third row is the nose direction; a zero row falls back to +z.
    const elVec3 f = m.row[2].normalised();
    return f.length() > 0.0f ? f : elVec3(0.0f, 0.0f, 1.0f);
}

// The rotation rows of a unit quaternion; the position is kept.
void heliSetRotation(elMatrix43& m, const elQuat& q) {
    elQuat n = q;
    n.normalise();
    elQuat::toMatrix(n, m);
}

// The angle between two unit rotations.
float heliAngleBetween(const elQuat& a, const elQuat& b) {
    // The absolute value makes q and -q count as the same rotation. The min keeps rounding above 1
    // out of acos. For example, a dot of 1 gives 0 and a dot of 0 gives pi.
    const float d = std::fabs(elQuat::dot(a, b));
    return 2.0f * std::acos(std::min(1.0f, d));
}

}  // namespace

elQuat gaHeliRotationOf(const elMatrix43& m) {
    // m's rows hold the rotation R with R[i][j] = row i, component j.
    const float r00 = m.row[0].x, r11 = m.row[1].y, r22 = m.row[2].z;
    const float trace = r00 + r11 + r22;
    elQuat q;
    // The divisor is taken from the largest of the four components, so s never gets small. For the
    // identity matrix the trace is 3, s = sqrt(4)*2 = 4 and w = 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = elQuat((heliComponent(m.row[2], 1) - heliComponent(m.row[1], 2)) / s,
                   (heliComponent(m.row[0], 2) - heliComponent(m.row[2], 0)) / s,
                   (heliComponent(m.row[1], 0) - heliComponent(m.row[0], 1)) / s, 0.25f * s);
    } else if (r00 > r11 && r00 > r22) {
        const float s = std::sqrt(1.0f + r00 - r11 - r22) * 2.0f;
        q = elQuat(0.25f * s, (heliComponent(m.row[0], 1) + heliComponent(m.row[1], 0)) / s,
                   (heliComponent(m.row[0], 2) + heliComponent(m.row[2], 0)) / s,
                   (heliComponent(m.row[2], 1) - heliComponent(m.row[1], 2)) / s);
    } else if (r11 > r22) {
        const float s = std::sqrt(1.0f + r11 - r00 - r22) * 2.0f;
        q = elQuat((heliComponent(m.row[0], 1) + heliComponent(m.row[1], 0)) / s, 0.25f * s,
                   (heliComponent(m.row[1], 2) + heliComponent(m.row[2], 1)) / s,
                   (heliComponent(m.row[0], 2) - heliComponent(m.row[2], 0)) / s);
    } else {
        const float s = std::sqrt(1.0f + r22 - r00 - r11) * 2.0f;
        q = elQuat((heliComponent(m.row[0], 2) + heliComponent(m.row[2], 0)) / s,
                   (heliComponent(m.row[1], 2) + heliComponent(m.row[2], 1)) / s, 0.25f * s,
                   (heliComponent(m.row[1], 0) - heliComponent(m.row[0], 1)) / s);
    }
    q.normalise();
    return q;
}

void gaHeliManoeuvreList::step(float dt) {
    for (size_t i = 0; i < entries.size();) {
        const gaHeliManoeuvre m = entries[i];
        // An entry without a step function is removed without being called. The index advances
        // only for kept entries, so after an erase the next entry is stepped in the same pass.
        if (m.step && m.step(m.object, dt))
            ++i;
        else
            entries.erase(entries.begin() + std::ptrdiff_t(i));
    }
}

float gaHeliSpring::step(float dt) {
    // Velocity is updated first, then value from the new velocity. The rest point is value ==
    // stiffness. Example for bob (20, 8) at dt 1/60: velocity 6.667, value 0.111, answer 0.0056. A
    // stiffness of zero answers 0.
    velocity += dt * (stiffness * (stiffness - value) - damping * velocity);
    value += dt * velocity;
    const float r = stiffness != 0.0f ? value / stiffness : 0.0f;
    return std::clamp(r, -1.0f, 1.0f);
}

void gaHeliTurn::start(const elVec3& target, int32_t steps) {
    if (!model) return;
    current = heliForwardOf(model->transform);
    targetDirection = (target - model->transform.row[3]).normalised();
    // A target at the model's own position gives no direction, so +z is used.
    if (!(targetDirection.length() > 0.0f)) targetDirection = elVec3(0.0f, 0.0f, 1.0f);
    working = current;
    const float angle = std::acos(std::clamp(elVec3::dot(targetDirection, current), -1.0f, 1.0f));
    stepsAllowed = steps;
    // Beyond 30 degrees, the step count is multiplied by the number of whole 30-degree sectors.
    // For example, 90 degrees gives floor(3) = 3, so 45*3 = 135 steps of pi/270 each. Angles from
    // 30 to 60 degrees keep the base count.
    if (angle > kHeliThirtyDegrees) stepsAllowed = steps * int32_t(std::floor(angle * 6.0f / kPi));
    if (stepsAllowed < 1) stepsAllowed = 1;
    anglePerStep = angle / float(stepsAllowed);
    stepsDone = 0;
    active = 1;
}

bool gaHeliTurn::step(float) {
    if (!model || !active) return false;
    ++stepsDone;
    const bool reached = working.rotateTowards(targetDirection, anglePerStep);
    if (reached || stepsDone >= stepsAllowed) {
        active = 0;
        return false;
    }
    const elVec3 position = model->transform.row[3];
    // The up axis is always world y, so the turn never rolls the model.
    model->transform.setPositionAndLookDirection(position, working, kHeliUp);
    return true;
}

void gaHeliMoveTo::start(const elVec3& to, float speed, float frameTime) {
    if (!model) return;
    // The current speed is truncated to whole units. A speed of 29.7 against 30 compares as 29 <
    // 30 and accelerates.
    const float s0 = std::trunc(velocity.length());
    turns.clear();
    position = model->transform.row[3];
    forward = heliForwardOf(model->transform);
    target = to;
    distanceLeft = (target - position).length();
    // Speeds are stored per frame. Example: from rest to 30 at frameTime 1/60 gives startSpeed 0
    // and endSpeed 0.5. Cruise leaves startSpeed unchanged.
    if (s0 < speed) {
        mode = kAccelerate;
        ramp = 0.0f;
        startSpeed = s0 * frameTime;
        endSpeed = speed * frameTime;
        desiredSpeed = speed;
    } else if (s0 > speed) {
        mode = kSlowDown;
        ramp = 1.0f;
        startSpeed = s0 * frameTime;
        endSpeed = speed * frameTime;
        desiredSpeed = speed;
    } else {
        mode = kCruise;
        ramp = 1.0f;
        desiredSpeed = s0;
        endSpeed = s0 * frameTime;
    }
    active = 1;
    turn.model = model;
    // The turn runs in moveTo's own list, which moveTo.step drives, not the flight's list.
    turn.start(target, 45);
    turns.add(turn);
}

void gaHeliMoveTo::moveAlongForward(float distance, float dt) {
    const elVec3 before = model->transform.row[3];
    model->transform.setPositionAndLookDirection(position + forward * distance, forward, kHeliUp);
    // Velocity comes from the actual displacement over dt, which the next start reads as the speed
    // to ramp from.
    if (dt > 0.0f) velocity = (model->transform.row[3] - before) * (1.0f / dt);
}

bool gaHeliMoveTo::step(float dt) {
    if (!model || !active) return false;
    position = model->transform.row[3];
    turns.step(dt);
    // Forward is re-read after the turn has stepped, so this frame's move follows the turned nose.
    forward = heliForwardOf(model->transform);
    switch (mode) {
    case kAccelerate:
        if (ramp < 1.0f) {
            // Cosine ease-in over 60 steps (ramp grows by 1/60). At ramp 0.5 it moves 0.293 of the
            // way, which is 0.146 per frame for a 0 to 0.5 ramp.
            const float v = startSpeed + (1.0f - std::cos(ramp * kPi / 2.0f)) * (endSpeed - startSpeed);
            moveAlongForward(v, dt);
            ramp += 1.0f / 60.0f;
        }
        if (ramp >= 1.0f) {
            distanceLeft = (target - model->transform.row[3]).length();
            mode = kCruise;
        }
        break;
    case kCruise: {
        const elVec3 d = (target - position).normalised();
        // A correction turn of 20 steps starts when the nose is off by more than about 8.1 degrees
        // (cos 0.99) and no turn is running.
        if (1.0f - elVec3::dot(forward, d) > 0.01f && turns.empty()) {
            turn.start(target, 20);
            turns.add(turn);
        }
        // There is no arrival test here: cruise keeps flying until active is cleared from outside.
        moveAlongForward(endSpeed, dt);
        break;
    }
    case kSlowDown:
        if (ramp > 0.0f) {
            // Sine ease-out over 30 steps (ramp drops by 1/30), from startSpeed down to endSpeed.
            const float v = endSpeed + std::sin(ramp * kPi / 2.0f) * (startSpeed - endSpeed);
            moveAlongForward(v, dt);
            ramp = std::max(0.0f, ramp - 1.0f / 30.0f);
        }
        if (ramp <= 0.0f) mode = kCruise;
        break;
    default:
        break;
    }
    return active != 0;
}

void gaHeliFaceTarget::start(elVisual3d* heli, const elVec3& target, int32_t frames, elRandomMT& random) {
    model = heli;
    if (!model) return;
    startMatrix = model->transform;
    endMatrix = model->transform;
    elVec3 level = target;
    level.y = model->transform.row[3].y;
    // The end pose looks horizontally at the target, because the target's y is replaced with the
    // helicopter's own height. orthonormalise then rebuilds the other rows. The position stays the
    // same.
    endMatrix.row[2] = level - model->transform.row[3];
    startMatrix.orthonormalise();
    endMatrix.orthonormalise();
    startRotation = gaHeliRotationOf(startMatrix);
    endRotation = gaHeliRotationOf(endMatrix);
    framesTotal = framesLeft = frames;
    // With kFaceFrames of 120, the pause is drawn between 30 and 90.
    pauseFrames = random.nextIntRange(30, 30 + frames / 2);
    active = 1;
    mode = kTurning;
}

bool gaHeliFaceTarget::step(float) {
    if (!model || !active) return false;
    if (mode == kTurning) {
        if (framesLeft > 0) {
            // For example, 120 frames at framesLeft 60 give t = 0.5. heliSetRotation keeps the
            // position.
            const float t = framesTotal > 0 ? float(framesTotal - framesLeft) / float(framesTotal) : 1.0f;
            elQuat q;
            elQuat::slerp(startRotation, endRotation, t, q);
            heliSetRotation(model->transform, q);
            --framesLeft;
        }
        if (framesLeft <= 0) {
            framesLeft = pauseFrames;
            mode = kPausing;
        }
        return true;
    }
    if (--framesLeft <= 0) {
        active = 0;
        return false;
    }
    return true;
}

// Without a generator every draw is 0.5; with one the draw is held below 1.0.
float gaHeliHover::unit() { return random ? std::min(random->nextUnit(), 0.99999994f) : 0.5f; }

void gaHeliHover::start(const Parameters& p) {
    if (!model) return;
    segmentBase = model->transform;
    segmentBase.orthonormalise();
    // With the event's parameters a sway lasts 30 to 45 frames, and its pause lasts one to three
    // times that.
    segmentLength = int32_t(std::lround(p.lengthMin + unit() * (p.lengthMax - p.lengthMin)));
    pauseLength = random ? random->nextIntRange(segmentLength, 3 * segmentLength) : segmentLength;
    active = 1;
    // Sways spend the idle budget. When a segment no longer fits, the budget is refilled with a
    // multiple of 45 frames and a return is decided. Example: a budget of 90 and segments of 40,
    // 40 and 35 give sway, sway, then decide.
    if (segmentLength < idleBudget) {
        idleBudget -= segmentLength;
        mode = kSway;
        const float sign = unit() < 0.5f ? -1.0f : 1.0f;
        amplitude = sign * (p.amplitudeMin + unit() * (p.amplitudeMax - p.amplitudeMin));
        framesLeft = segmentLength;
        yawAngle = (p.yawMin + unit() * (p.yawMax - p.yawMin)) * kPi / 180.0f;
        // The springs restart from rest, so each sway rises and overshoots anew.
        bob.reset();
        yaw.reset();
        return;
    }
    idleBudget = (random ? random->nextIntRange(1, 4) : 1) * 45;
    mode = kDecide;
}

bool gaHeliHover::step(float dt) {
    if (!model || !active) return false;
    switch (mode) {
    case kSway:
        if (framesLeft > 0) {
            elMatrix43 m = segmentBase;
            // Each frame starts from segmentBase, so the spring's output is an absolute offset:
            // yaw is the ratio times yawAngle, and the bob is vertical.
            m.rotateWorldY(yaw.step(dt) * yawAngle);
            m.row[3] = segmentBase.row[3] + elVec3(0.0f, bob.step(dt) * amplitude, 0.0f);
            model->transform = m;
            --framesLeft;
        }
        if (framesLeft <= 0) {
            framesLeft = pauseLength;
            mode = kPause;
        }
        return true;
    case kDecide: {
        const float angle = heliAngleBetween(gaHeliRotationOf(model->transform), gaHeliRotationOf(anchor));
        const float d = (anchor.row[3] - segmentBase.row[3]).length();
        if (angle < kHeliHoverAngle && d < 1.0f) {
            mode = kPause;
            framesLeft = 20;
            return true;
        }
        // frames = angle*960/pi; for example, pi/8 (22.5 degrees) gives 120. Results under 30
        // become 60.
        int32_t frames = int32_t(std::lround(angle * 4.0f / (kPi / 4.0f) * 60.0f));
        if (frames < 30) frames = 60;
        framesLeft = returnFrames = frames;
        mode = kReturn;
        // Only the magnitude is used in kReturn; the direction comes from the anchor's position.
        amplitude = anchor.row[3].y < segmentBase.row[3].y ? -d : d;
        return true;
    }
    case kReturn:
        if (framesLeft > 0) {
            // The fraction of the way done after this frame.
            const float f = returnFrames > 0 ? float(returnFrames - framesLeft + 1) / float(returnFrames) : 1.0f;
            elQuat q;
            elQuat::slerp(gaHeliRotationOf(segmentBase), gaHeliRotationOf(anchor), f, q);
            elMatrix43 m = segmentBase;
            heliSetRotation(m, q);
            const elVec3 towards = (anchor.row[3] - segmentBase.row[3]).normalised();
            m.row[3] = segmentBase.row[3] + towards * (std::fabs(amplitude) * f);
            // A frame whose nose would point away from the anchor's nose is not written, but still
            // counts.
            if (elVec3::dot(m.row[2], anchor.row[2]) >= 0.0f) model->transform = m;
            --framesLeft;
        }
        if (framesLeft <= 0) {
            framesLeft = pauseLength;
            mode = kPause;
        }
        return true;
    case kPause:
    default:
        // The segment ends here; the flight then starts the next one.
        if (--framesLeft <= 0) {
            active = 0;
            return false;
        }
        return true;
    }
}
