// The rotational phases of the handling model: rate steering in the air,
// the rotation done in the air, the landing orientation and the turn toward
// it, and on the ground the body-lean tricks, the tilt assist and the
// balance help. Each changes only the rigid body's angular velocity.

#include <cmath>

#include "engine/core/math/curve.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"
#include "game/vehicle/vehicleframe.h"

namespace {

// A full turn in radians. The air limits and torques in carParams are multiplied by it, so they
// are given in turns.
constexpr float kTurn = 6.2831855f;

// Turns v about the unit axis by the angle.
elVec3 turnedAbout(const elVec3& v, const elVec3& axis, float angle) {
    // A rotation matrix about the axis. The callers pass a unit axis.
    elMatrix43 r;
    r.setRotationAxisAngle(axis, angle);
    return v.rotatedBy(r);
}

}  // namespace

elVec3 gaVehiclePhys::worldUp() const {
    // Opposite to gravity, or +Z when no gravity is set.
    return gravityDir.isZero() ? elVec3(0, 0, 1) : -gravityDir.normalised();
}

void gaVehiclePhys::airControl() {
    // On the ground, the airborne state and the accumulated air rotation reset every step.
    if (contactFlag()) {
        airborne = 0;
        airborneLevel = 0.0f;
        airAngle = elVec3();
        return;
    }
    airborne = 1;
    // Without a rigid body, airborne is set but nothing is steered or accumulated.
    if (!m_rigidBody) return;
    const float dt = stepTime();
    const elMatrix43& t = m_transform;
    elVec3 w = angularVelocity();
    // The negated comparison is also true when airTime is not a number.
    if (onMagicSurface || !(airTime < 0.0f)) {
        const gaCarParams& p = carParams;
        // Pitch: kept as is, the clamp acts on p - k.
        const elVec3& r = t.row[0];
        const float pitch = elVec3::dot(r, w);
        const float k = kTurn * p.airPitchTorque * pitchInput * dt;
        const float m = p.airPitch * kTurn;
        const float q = clampFloat(pitch - k, -m, m);
        // The new pitch rate is 2*pitch - q, which is pitch + k while unclamped. It is applied
        // only when it stays within ±m. For example, pitch 1, k 0.5 and m 3 give q 0.5 and a new
        // pitch rate of 1.5.
        if (std::fabs(2.0f * pitch - q) <= m) w -= r * (q - pitch);
        // Yaw, from the steering: not while the yaw is locked or the steering's
        // turn of the body is held (a car an aligner pad handed back).
        if (!yawLocked && !steerRotationHold) {
            const elVec3& u = t.row[1];
            const float y = elVec3::dot(u, w);
            const float limit = p.airSteer * kTurn;
            // The yaw rate is stepped by the steering torque and clamped. For example, a limit of
            // 3 with y 2.8 and a step of 0.5 gives 3.
            const float next = clampFloat(y + kTurn * p.airSteerTorque * steer * dt, -limit, limit);
            w += u * (next - y);
        }
        // Roll, never for the motorbikes.
        if (!gaVehicleOwner::isMotorbikeKind(vehicleKind())) {
            const elVec3& f = t.row[2];
            const float r0 = elVec3::dot(f, w);
            const float limit = p.airRoll * kTurn;
            const float next = clampFloat(r0 + kTurn * p.airRollTorque * rollInput * dt, -limit, limit);
            w += f * (next - r0);
        }
        setAngularVelocity(w);
    }
    airborneLevel = 1.0f;
    // Accumulates the angle turned about each body axis in radians, with body X, Y and Z in x, y
    // and z.
    airAngle += elVec3(elVec3::dot(w, t.row[0]), elVec3::dot(w, t.row[1]), elVec3::dot(w, t.row[2])) * dt;
}

void gaVehiclePhys::consumeQuarterTurn(int axis) {
    // Takes a quarter turn off the chosen axis toward zero. For example, 2.0 becomes 0.429 and
    // -1.6 becomes -0.029.
    float* angle = axis == 0 ? &airAngle.x : axis == 1 ? &airAngle.y : &airAngle.z;
    *angle -= signFloat(*angle) * 1.5707964f;
}

void gaVehiclePhys::alignForLanding() {
    const gaCarParams& p = carParams;
    const elMatrix43& t = m_transform;
    const int32_t kind = vehicleKind();
    const elVec3 c0 = onMagicSurface ? magicNormal : worldUp();
    landingUp = c0;
    landingForward = elVec3();
    // The travel direction, flattened onto the landing plane.
    const elVec3 travel = linearVelocity().normalised();
    const elVec3 ahead = t.row[3] + travel * 10.0f;
    // Projects the point ten units along the travel direction onto the plane through the car with
    // normal c0.
    const elVec3 onPlane = ahead - c0 * elVec3::dot(ahead - t.row[3], c0);
    const elVec3 c2 = (onPlane - t.row[3]).normalised();
    landingCandidates[0] = c0;
    landingCandidates[1] = -c0;
    landingCandidates[2] = c2;
    landingCandidates[3] = -c2;
    // Candidates 4 and 5 are the flattened travel direction turned a quarter turn either way about
    // c0.
    landingCandidates[4] = turnedAbout(c2, c0, 1.5707964f);
    landingCandidates[5] = turnedAbout(c2, c0, -1.5707964f);
    const bool bike = gaVehicleOwner::isMotorbikeKind(kind);

    const elVec3 w = angularVelocity();
    float best = -1.0f;
    landingUp = c0;
    for (int i = 0; i < 6; ++i) {
        // Motorbikes may land only on up, travel or reverse travel. Kind 4 may not use travel or
        // reverse travel.
        if (bike && (i == 1 || i == 4 || i == 5)) continue;
        if (kind == 4 && (i == 2 || i == 3)) continue;
        const float d = elVec3::dot(landingCandidates[i], t.row[1]);
        if (d > best) {
            best = d;
            landingUp = landingCandidates[i];
        }
    }
    const float pitchLimit = p.airPitch * kTurn;
    // The allowed miss grows from 20° to 40° with the pitch rate's share of its limit. For
    // example, half the limit gives 30°.
    const float upLimit = 0.34906587f + (0.69813174f - 0.34906587f) *
                                            clampFloat(pitchLimit > 1e-6f ? std::fabs(elVec3::dot(w, t.row[0])) / pitchLimit : 0.0f, 0.0f, 1.0f);
    // A best candidate beyond the allowed miss falls back to plain up.
    if (safeAcos(best) > upLimit) landingUp = c0;

    best = -1.0f;
    // The forward choice is made over all six candidates, with no kind filter.
    for (int i = 0; i < 6; ++i) {
        const float d = elVec3::dot(landingCandidates[i], t.row[2]);
        if (d > best) {
            best = d;
            landingForward = landingCandidates[i];
        }
    }
    const float yawLimit = p.airSteer * kTurn;
    // With no yaw limit, the nearest candidate is kept however far it is.
    if (yawLimit > 1e-6f) {
        const float limit = 0.34906587f + (0.69813174f - 0.34906587f) *
                                              clampFloat(std::fabs(elVec3::dot(w, t.row[1])) / yawLimit, 0.0f, 1.0f);
        // A zero landingForward switches off self-steering in alignInAir.
        if (safeAcos(best) > limit) landingForward = elVec3();
    }
}

void gaVehiclePhys::alignInAir() {
    if (rollOverTimer > 0.0f || !m_rigidBody) return;
    const gaCarParams& p = carParams;
    const float dt = stepTime();
    const elMatrix43& t = m_transform;
    if (landingUp.isZero()) landingUp = onMagicSurface ? magicNormal : worldUp();
    // On the ground, airborneLevel is 0, so only the landingUp default is refilled.
    if (airborneLevel == 0.0f) return;
    float s = 0.0f;
    // Righting acts only while the landing up lies within 90° of the body up.
    if (elVec3::dot(landingUp, t.row[1]) > 0.0f)
        s = maxFloat(mathSqrt(airborneLevel) * (onMagicSurface ? 40.0f : p.selfRighting), 0.0f);
    float s2 = 0.0f;
    if (!landingForward.isZero() && elVec3::dot(landingForward, t.row[2]) > 0.0f) s2 = p.selfSteering;
    // In event type 26, righting is weakened when steer and roll differ in sign. For example, a
    // roll input of 0.6 scales it by 0.4.
    if (gaVehicleGame.eventInfoFlag && gaVehicleGame.eventType == 26)
        s *= signFloat(steer) == signFloat(rollInput) ? 1.0f : clampFloat(1.0f - std::fabs(rollInput), 0.0f, 1.0f);
    elVec3 w = angularVelocity();
    if (s != 0.0f) {
        // A spring toward landingUp damped by sqrt(s). Only its pitch and roll parts are kept,
        // each weighted by its enable parameter.
        const elVec3 a = elVec3::cross(t.row[1], landingUp) * s - w * mathSqrt(s);
        w += (t.row[0] * (elVec3::dot(t.row[0], a) * p.enablePitchSRT) +
              t.row[2] * (elVec3::dot(t.row[2], a) * p.enableRollSRT)) *
             dt;
    }
    // The steering spring acts on the full angular velocity, with no per-axis weighting.
    if (s2 != 0.0f) w += (elVec3::cross(t.row[2], landingForward) * s2 - w * mathSqrt(maxFloat(s2, 0.0f))) * dt;
    setAngularVelocity(w);
}

void gaVehiclePhys::tiltAssist() {
    const int32_t kind = vehicleKind();
    if (!gaVehicleOwner::isMotorbikeKind(kind) || !contactFlag() || wrecked || !m_rigidBody) return;
    const float dt = stepTime();
    const elMatrix43& t = m_transform;
    elVec3 a(0, 1, 0);
    // The reference up is the contact normal under magic grip or for kind 4, and world Y
    // otherwise.
    if (magicGripTime > 0.0f || kind == 4) a = m_contactNormal.normalised();
    float k = dt * 3000.0f;
    const elVec3 up = t.row[1].normalised();
    // The axis is whichever of body up and forward lies less along the reference.
    elVec3 axis = elVec3::dot(up, a) < elVec3::dot(t.row[2], a) ? up : t.row[2];
    const float l = elVec3::dot(t.row[0], a);
    const bool pairDown = wheels.size() > 2 && wheels[0]->onGround && wheels[2]->onGround;
    // The tilt factor saturates at a lean of 0.01. For example, l 0.005 gives 0.5 without both
    // wheels 0 and 2 down.
    const float tilt = pairDown ? easeInSine(std::fabs(l)) * 100.0f : std::fabs(l) * 100.0f;
    k *= clampFloat(tilt, 0.0f, 1.0f);
    if (l > 0.0f) axis = -axis;
    elVec3 w = angularVelocity();
    // Near level with both wheels 0 and 2 down, 90% of the spin about the axis is removed first.
    if (pairDown && std::fabs(l) < 0.1f) w -= axis * (0.9f * elVec3::dot(w, axis) / maxFloat(axis.lengthSquared(), 1e-12f));
    // Angular velocity relaxes toward axis*k at a rate of dt per step.
    w += (axis * k - w) * dt;
    setAngularVelocity(w);
}

// Returns true only when it changed the angular velocity.
bool gaVehiclePhys::leanTricks() {
    const int32_t kind = vehicleKind();
    const bool trickKind = kind == 2 || kind == 3 || kind == 6;
    if (!(gaVehicleGame.eventInfoFlag || (gaVehicleGame.inHub && trickKind))) return false;
    if (gaVehicleGame.graceTimerActive || !m_rigidBody) return false;
    const gaCarParams& p = carParams;
    const float dt = stepTime();
    const elMatrix43& t = m_transform;
    const float speed = linearVelocity().length();
    elVec3 w = angularVelocity();
    if (gaVehicleOwner::isMotorbikeKind(kind)) {
        // Motorbikes that are not trick kinds, or that move slower than 0.89408 m/s, get no lean.
        if (!trickKind || speed < 0.89408f) return false;
        const float b = elVec3::dot(t.row[2].normalised(), wheelContactMean.normalised());
        const float g = gaVehicleGame.graceBalance;
        float h = 15.0f;
        // The gain is 15 unless the pitch input leans the same way the body already tilts.
        if ((b >= 0.017f && pitchInput > 0.0f) || (b <= -0.017f && pitchInput < 0.0f)) h = p.leanWeightPitchForward;
        const float G = angleDegrees(worldUp(), t.row[2].normalised());
        if (b >= 0.017f || b <= -0.017f) {
            const bool forwardTilt = b >= 0.017f;
            // Forward tilts use a 35°-55° window around 45°, backward tilts 125°-145° around 135°.
            // Pitching further past an outer edge scales the gain by l, and between the middle and
            // the edge by m. For example, with g 0, G 30 and negative pitch input, h becomes
            // 0.375.
            const float lo = forwardTilt ? 35.0f : 125.0f, hi = forwardTilt ? 55.0f : 145.0f,
                        mid = forwardTilt ? 45.0f : 135.0f;
            const float l = forwardTilt ? g * 0.02f + 0.025f : 0.025f;
            const float m = forwardTilt ? g * 0.02f + 0.12f : 0.12f;
            if ((G < lo && pitchInput < 0.0f) || (G > hi && pitchInput > 0.0f))
                h *= l;
            else if ((G < mid && pitchInput < 0.0f) || (G > mid && pitchInput > 0.0f))
                h *= m;
        }
        // The pitch axis is body right flattened onto world XZ.
        const elVec3 axis = elVec3(t.row[0].x, 0.0f, t.row[0].z).normalised();
        w += axis * (dt * h * pitchInput);
        setAngularVelocity(w);
        return true;
    }
    // c weights the kick terms, and its absolute value counts an upside-down body the same as
    // upright.
    const float c = elVec3::dot(t.row[1], worldUp());
    // The speed is compared in mph. For example, 1 m/s is 2.237 mph and counts as moving.
    const float moving = speed * 2.2369363f >= 2.2352f ? 1.0f : 0.0f;
    elVec3 pitchAxis, rollAxis;
    float P = 0.0f, R = 0.0f;
    if (pitchInput > 0.0f) {
        pitchAxis = t.row[2];
        P = p.leanWeightPitchForward +
            std::fabs(c) * p.leanWeightKickPitchForward * (controls.separateReverse ? controls.reverse : controls.brake);
    } else if (pitchInput < 0.0f) {
        pitchAxis = -t.row[2];
        P = p.leanWeightPitchBackward + std::fabs(c) * p.leanWeightKickPitchBackward * controls.accelerate;
    }
    if (rollInput > 0.0f) {
        rollAxis = -t.row[0];
        R = p.leanWeightRollLeft + std::fabs(c) * p.leanWeightKickRollLeft *
                                       (controls.steerAxis >= 0.0f ? std::fabs(controls.steerAxis) : 0.0f) * moving;
    } else if (rollInput < 0.0f) {
        rollAxis = t.row[0];
        R = p.leanWeightRollRight + std::fabs(c) * p.leanWeightKickRollRight *
                                        (controls.steerAxis < 0.0f ? std::fabs(controls.steerAxis) : 0.0f) * moving;
    }
    // The stronger of pitch and roll sets the spring. With neither input there is no change and
    // false is returned.
    const float S = maxFloat(P, R);
    if (S == 0.0f) return false;
    // The target direction mixes the pitch and roll axes by input size.
    const elVec3 d = (pitchAxis * std::fabs(pitchInput) + rollAxis * std::fabs(rollInput)).normalised();
    w += (elVec3::cross(d, t.row[1]) * S - w * mathSqrt(maxFloat(S, 0.0f))) * dt;
    setAngularVelocity(w);
    return true;
}

void gaVehiclePhys::balanceAssist(float x) {
    if (!(gaVehicleGame.eventInfoFlag || gaVehicleGame.inHub)) return;
    if (wrecked || gaVehicleOwner::isMotorbikeKind(vehicleKind()) || !m_rigidBody) return;
    const gaCarParams& p = carParams;
    const float dt = stepTime();
    const elMatrix43& t = m_transform;
    const elVec3 W = worldUp();
    const elVec3 f = t.row[2].normalised(), r = t.row[0].normalised();
    elVec3 axis;
    float help = 0.0f;
    // A nose or tail stand within 20° of world up gets the stand help.
    if (angleDegrees(W, -f) <= 20.0f) {
        axis = -elVec3::cross(-f, W);
        help = p.noseTailStandHelpAmount;
    } else if (angleDegrees(W, f) <= 20.0f) {
        axis = -elVec3::cross(f, W);
        help = p.noseTailStandHelpAmount;
    } else if (linearVelocity().length() >= 2.2352f && elVec3::dot(t.row[1], W) >= 0.0f) {
        const float right = angleDegrees(W, r), left = angleDegrees(W, -r);
        if (right >= 30.0f && right <= 60.0f) {
            axis = right < 45.0f ? -f : f;
            help = p.skiiHelpAmount;
        } else if (left >= 30.0f && left <= 60.0f) {
            axis = left > 45.0f ? -f : f;
            help = p.skiiHelpAmount;
        } else {
            return;
        }
    } else {
        return;
    }
    elVec3 w = angularVelocity();
    // Angular velocity relaxes toward axis*x*help.
    w += (axis * (x * help) - w) * dt;
    setAngularVelocity(w);
}

void gaVehiclePhys::applyTrickInput(float x, float z, bool positive) {
    const int32_t kind = vehicleKind();
    // Kinds 1 to 6 take trick input only while off the ground.
    if (kind >= 1 && kind <= 6 && contactFlag()) return;
    if (!m_rigidBody) return;
    const float L = elVec3(x, z, 0.0f).length();
    if (L == 0.0f) return;
    const float s = positive ? 1.0f : -1.0f;
    const elVec3 d = elVec3(x, 0.0f, z) / L;
    const elVec3 g = m_transform.row[2].normalised() * s;
    elVec3 w = angularVelocity();
    // cross(g, g + d) equals cross(g, d), since cross(g, g) is zero. For example, x 1 and z 0 give
    // L 1 and d (1,0,0), adding cross(g, d)*dt.
    w += elVec3::cross(g, g + d) * (L * stepTime());
    setAngularVelocity(w);
}
