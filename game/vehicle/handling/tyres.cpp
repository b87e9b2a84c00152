// The drift and handling phase of the handling model: each wheel's contact
// becomes suspension, lateral grip and drive forces on the body; the front
// wheels steer; grip blends between normal, drift, braking, lift-off and
// donut values; the drift angle is limited, the drift speeds up, and the
// slide is measured for the statistics and the car's effects.

#include <cmath>
#include <cstdio>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math/curve.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehicleengine.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"
#include "game/vehicle/vehicleframe.h"

namespace {

// Turns each wheel's contact into forces on the body for one physics step, then measures what
// those forces did. updateTyres first records the body's accumulated force and torque, decays the
// yaw-release levels, and refreshes donutAmount and the front steer angle. Each wheel then gets a
// suspension force, a lateral grip force and a drive force. Bodies under the wheel are pushed
// back, and the drive is split by wheelLateralGrip's blends. The step's added force and torque
// then give lateralAccel and tyreAngularAccel, which limitDrift and skidSpeedup use at once.
// wheelLateralGrip only sees them on the next step.
elVec3 toVec(const btVector3& v) { return elVec3(float(v.x()), float(v.y()), float(v.z())); }

}  // namespace

// Optional line sink for the drift debug text; limitDrift writes to it only when it is set and
// drawDrift is non-zero.
void (*gaVehicleDebugText)(const char* line) = nullptr;

float gaVehiclePhys::engineDriveLevel() const { return engine ? engine->throttle : 0.0f; }
float gaVehiclePhys::engineBrakeLevel() const { return engine ? engine->brake : 0.0f; }

// Only ever raises the two levels; updateTyres decays the fast one toward zero at 5 per second and
// the slow one at 1 per second.
void gaVehiclePhys::raiseYawRelease(float fast, float slow) {
    yawReleaseFast = maxFloat(yawReleaseFast, fast);
    yawReleaseSlow = maxFloat(yawReleaseSlow, slow);
}

// Takes the angle, in degrees, between the sliding and rolling directions and folds it, so 170
// counts as 10. Grip grows linearly up to the cone: with gripSlipCone 20, 10 degrees gives 0.5. A
// zero cone always gives full grip.
float gaVehiclePhys::coneGripFactor(float a) const {
    if (a > 90.0f) a = 180.0f - a;
    if (carParams.gripSlipCone == 0.0f) return 1.0f;
    return minFloat(a / carParams.gripSlipCone, 1.0f);
}

// Wheels 2 and 3 are the rear axle. Each blend below only runs when the grip is above its target,
// so it can only lower the grip. For example, g 2 toward h 1 with ebrake 0.5 gives 1.5. The
// counter-steer aid is the one step that can raise it, capped at 999. counterSteering reads
// lateralAccel from the previous step.
float gaVehiclePhys::wheelLateralGrip(int32_t i) const {
    const gaCarParams& p = carParams;
    const bool rear = i == 2 || i == 3;
    float g = rear ? p.latGripB : p.latGripF;
    // An index outside the wheel list gives kind -1, which leaves the grip unscaled by surface.
    const int32_t kind = i >= 0 && size_t(i) < wheels.size() ? wheels[size_t(i)]->surfaceKind : -1;
    if (kind >= 1 && kind <= gaCarParams::kSurfaceEntries) g *= p.surfaceGrip[kind - 1];
    const bool counterSteering = wheelsOnGround > 0 && lateralAccel * steer < 0.0f;
    float h = p.latGripDriftF;
    // The rear drift target moves toward latGripDriftR with steering, and less so as the drift
    // limiter engages.
    if (rear && ebrake != 0.0f && !counterSteering)
        h += (p.latGripDriftR - h) * std::fabs(steer) * (1.0f - driftLimitAmount);
    if (g > h) g += (h - g) * ebrake;
    if (g > p.gripBrake) g += (p.gripBrake - g) * maxFloat(engineBrakeLevel(), 0.0f);
    // The lift-off target applies while steering with the e-brake off and the drive below full.
    if (g > p.gripLiftOff)
        g += (p.gripLiftOff - g) * std::fabs(steer) * (1.0f - ebrake) * minFloat(1.0f - engineDriveLevel(), 1.0f);
    if (rear && counterSteering) g = minFloat(g * p.counterSteerAid, 999.0f);
    const float m = rear ? p.gripDonut * 0.4f : p.gripDonut;
    if (g > m) g += (m - g) * donutAmount;
    return g;
}

// Speed factor is 1 up to 13.4112 m/s and 0 from 22.352 m/s. At 17.8816 m/s it is 0.5, so full
// steer, e-brake and drive give donutAmount 0.5. Reverse drive counts as zero.
void gaVehiclePhys::updateDonutAmount() {
    const float speed = linearVelocity().length();
    const float drive = engineDriveLevel();
    donutAmount = std::fabs(clampFloat(steer, -1.0f, 1.0f)) *
                  clampFloat(1.0f - (speed - 13.4112f) / (22.352f - 13.4112f), 0.0f, 1.0f) * ebrake *
                  (drive >= 0.0f ? drive : 0.0f);
}

// Each wheel the car reports broken adds +0.8 (indices 0 and 2) or -0.8 to the steer before
// clamping. Steer 0.5 with wheel 0 broken becomes 1.3, clamped to 1, then scaled by the
// speed-dependent steer limit.
void gaVehiclePhys::steerFrontWheels() {
    float bias = 0.0f;
    if (car) {
        for (size_t i = 0; i < wheels.size(); ++i)
            if (car->findBrokenWheel(static_cast<int32_t>(i)) >= 0) bias += (i == 0 || i == 2) ? 0.8f : -0.8f;
    }
    frontSteerAngle = clampFloat(steer + bias, -1.0f, 1.0f) * steerLimit(std::fabs(forwardSpeed));
}

// Needs two wheels down. m is taken only while the lateral acceleration opposes the sideways
// speed, so grip that slows a slide feeds a push along forward. a is 0 while the motion is within
// |right·e| 0.2 of straight and 1 fully sideways; 0.6 gives 0.5.
void gaVehiclePhys::skidSpeedup(const elVec3& forward) {
    if (wheelsOnGround <= 1) return;
    const float m = lateralAccel * lateralSpeed <= 0.0f ? std::fabs(lateralAccel) : 0.0f;
    const elVec3 v = linearVelocity();
    const elVec3 e = v.lengthSquared() >= 1.0f ? v.normalised() : m_transform.row[2];
    const float a = clampFloat((std::fabs(elVec3::dot(m_transform.row[0], e)) - 0.2f) / 0.8f, 0.0f, 1.0f);
    const float strength = a * carParams.skidSpeedup * m * carParams.mass;
    if (strength != 0.0f && m_rigidBody) applyForce(forward * strength, elVec3());
}

// x is the compression-weighted mean sideways speed of the wheels. driftValue runs from 0 at 4 m/s
// to 1 at 12.5 m/s, so 8.25 gives 0.5. Leaving the drift hands driftTime to the player before both
// timers clear. Near-full donuts keep restarting driftTime but not the total.
void gaVehiclePhys::updateSlideLevels(float x) {
    const float dt = stepTime();
    driftValue = clampFloat((x - 4.0f) / 8.5f, 0.0f, 1.0f);
    wheelSpinLevel = 0.0f;
    skidLevel = 0.0f;
    if (!(driftValue > carParams.driftThreshold)) {
        if (player) player->offerDriftTime(driftTime);
        driftTimeTotal = 0.0f;
        driftTime = 0.0f;
    } else {
        driftTime += dt;
        driftTimeTotal += dt;
        if (donutAmount > 0.9f) driftTime = 0.0f;
    }
    // Airborne steps leave both wheelSpinLevel and skidLevel at zero from the lines above.
    if (wheelsOnGround <= 0) return;
    const float f = forwardSpeed;
    bool ebrakeRule = false;
    if (f < -0.25f) {
        if (throttle < -0.5f)
            wheelSpinLevel = clampFloat((10.0f + f) / 10.0f, 0.0f, 1.0f);
        else if (throttle > -0.5f)
            skidLevel = clampFloat(maxFloat(-f, 0.0f) / 70.0f, 0.0f, 1.0f);
        else
            ebrakeRule = true;
    } else {
        // Forward spin peaks between 2 and 0 m/s and fades by 10 m/s. At f 5 it is 0.5; at f 1.5
        // it is 0.85 × 0.5 = 0.425. Braking skid reaches 0.5 at 35 m/s.
        if (throttle > 0.5f)
            wheelSpinLevel = clampFloat((10.0f - f) / 10.0f, 0.0f, 1.0f) * clampFloat(f - 1.0f, 0.0f, 1.0f);
        else if (throttle < -0.5f)
            skidLevel = clampFloat(maxFloat(f, 0.0f) / 70.0f, 0.0f, 1.0f);
        else
            ebrakeRule = true;
    }
    // Neither branch applied: a held e-brake above 13.4112 m/s counts as a full skid.
    if (ebrakeRule && ebrake > 0.5f && std::fabs(f) > 13.4112f) skidLevel = 1.0f;
}

void gaVehiclePhys::limitDrift(float total, const elVec3& tyreTorque) {
    const float dt = stepTime();
    const gaCarParams& p = carParams;
    const elVec3& right = m_transform.row[0];
    const elVec3& up = m_transform.row[1];

    if (p.drawDrift != 0 && gaVehicleDebugText) {
        char line[64];
        if (driftValue > p.driftThreshold) {
            char amount[32];
            std::snprintf(amount, sizeof amount, "%1.2f", double(driftLimitAmount * 100.0f));
            std::snprintf(line, sizeof line, "DRIFTING LIMIT[%s%%]", amount);
            gaVehicleDebugText(line);
        }
        if (donutAmount == 1.0f) gaVehicleDebugText("DONUTING");
    }

    // The larger of the fast release (capped at 1) and the slow one removes that fraction of the
    // tyres' yaw torque about the body's up axis.
    const float a = minFloat(maxFloat(minFloat(yawReleaseFast, 1.0f), yawReleaseSlow), 1.0f);
    if (a != 0.0f && m_rigidBody) applyTorque(up * (-elVec3::dot(up, tyreTorque) * a));

    driftLimitAmount = 0.0f;
    // A counter-kick, armed below when the slide and lateral force oppose, fires a full fast yaw
    // release once the lateral force swings to the other side. This needs the e-brake button
    // mostly released and no donut. counterKick decays at 1 per second.
    if (p.mobileDriftAng == 0.0f && lateralAccel * counterKick < 0.0f && ebrakeButtonLevel < 0.5f &&
        donutAmount == 0.0f) {
        raiseYawRelease(1.0f, 0.0f);
        counterKick = 0.0f;
    }
    approachValue(counterKick, 0.0f, dt);
    if (wheelsOnGround > 0 && lateralSpeed * lateralAccel < -1.0f && std::fabs(lateralSpeed) > 4.0f)
        counterKick = signFloat(lateralAccel) * 0.3f;

    // With no wheel compression (or a NaN total) the limiter stops and driftLimitAmount stays 0.
    if (!(total >= 0.001f) || !m_rigidBody) return;
    float rate = minFloat(yawReleaseFast, 1.0f) * 5.0f;
    const elVec3 v = linearVelocity();
    const elVec3 e = v.lengthSquared() >= 1.0f ? v.normalised() : m_transform.row[2];
    const float slide = -safeAsin(elVec3::dot(right, e));
    // autoDriftAng is in degrees and converted to radians. slide is the signed sideways angle of
    // travel in radians.
    const float limit = driftAngleLimit(p.autoDriftAng * 0.017453293f, slide);
    elVec3 w = angularVelocity();
    if (limit != 0.0f) {
        // Looks 0.1 s ahead along the yaw rate. The amount is 0 at the limit and 1 at 10 degrees
        // past it: limit 0.5 rad with predicted 0.587 gives about 0.5.
        const float predicted = elVec3::dot(up, w) * 0.1f + slide;
        driftLimitAmount = clampFloat((std::fabs(predicted) - limit) / 0.17453294f, 0.0f, 1.0f);
        if (p.mobileDriftAng == 0.0f) driftLimitAmount *= 1.0f - ebrakeButtonLevel;
        rate += driftLimitAmount * 3.0f;
    }
    // Removes dt × rate of the yaw rate each step. At 60 steps per second and rate 5, about 8%
    // goes per step.
    w = elVec3::lerp(w, w - up * elVec3::dot(up, w), dt * rate);
    // On the ground, a spin about the right axis above π rad/s is damped at 6 per second.
    if (!(airTime > 0.0f) && std::fabs(elVec3::dot(right, w)) > 3.1415927f)
        w = elVec3::lerp(w, w - right * elVec3::dot(right, w), dt * 6.0f);
    setAngularVelocity(w);
}

void gaVehiclePhys::updateTyres() {
    const float dt = stepTime();
    const gaCarParams& p = carParams;
    if (!m_rigidBody) return;
    const elMatrix43& t = m_transform;
    const elVec3& up = t.row[1];

    // 1. What the rigid body holds before the tyres add theirs.
    const elVec3 forceBefore = toVec(m_rigidBody->getTotalForce());
    const elVec3 torqueBefore = toVec(m_rigidBody->getTotalTorque());

    // 2.-3.
    approachValue(yawReleaseFast, 0.0f, 5.0f * dt);
    // donutAmount must be current before the grip blends in the wheel loop. The steer angle must
    // be set before the steered frame is built.
    approachValue(yawReleaseSlow, 0.0f, dt);
    updateDonutAmount();
    steerFrontWheels();

    // 4. The front wheels roll along the steered frame.
    elMatrix43 turn;
    turn.setRotationY(frontSteerAngle);
    const elMatrix43 steered = t.applyToCopy(turn);

    // 5. Drive shares of the wheels pressed onto the ground.
    float share[4] = {0, 0, 0, 0};
    float shareSum = 0.0f;
    // Only compressed wheels whose contact normal is not against the body's up take a share. The
    // front pair splits 1 − rearDrive and the rear pair rearDrive. The sum is floored at 0.5, so
    // one driven wheel on a rear-drive car still gets the whole driveForce (0.5 / 0.5). A sum of
    // zero never divides.
    for (size_t i = 0; i < wheels.size() && i < 4; ++i) {
        const gaVehicleWheel& w = *wheels[i];
        if (w.compression > 0.0f && elVec3::dot(w.contactNormal, up) >= 0.0f) {
            share[i] = i < 2 ? (1.0f - p.rearDrive) * 0.5f : p.rearDrive * 0.5f;
            shareSum += share[i];
        }
    }
    shareSum = maxFloat(shareSum, 0.5f);

    // The point of application, pulled toward the centre while the e-brake
    // loosens the yaw. "YawInertia" is at least its own lower limit here.
    float q = 1.0f;
    if (p.yawInertiaEbrak != 0.0f) {
        const float yaw = maxFloat(p.yawInertia, 0.01f);
        // q divides the application point. With yawInertia 1, yawInertiaEbrak 2 and the button
        // fully held, q is 2 and the forces act at half their lever arm. A near-zero or non-finite
        // q falls back to 1.
        q = (yaw + ebrakeButtonLevel * (p.yawInertiaEbrak - yaw)) / yaw;
        if (!(std::fabs(q) > 1e-6f) || !std::isfinite(q)) q = 1.0f;
    }

    float total = 0.0f;
    float slideSum = 0.0f;
    for (size_t i = 0; i < wheels.size() && i < 4; ++i) {
        gaVehicleWheel& wheel = *wheels[i];
        const bool front = i < 2;
        const elVec3& frameRight = front ? steered.row[0] : t.row[0];
        const elVec3& frameForward = front ? steered.row[2] : t.row[2];
        const float w = maxFloat(wheel.compression, 0.0f);
        total += w;

        // a. The wheel's normal, or the body's when they disagree by over 60 degrees.
        elVec3 n = wheel.contactNormal;
        if (elVec3::dot(n, m_contactNormal) < cosLimits[0]) n = m_contactNormal;
        // b.
        const elVec3 r = wheel.attachPoint.rotatedBy(t);
        // r is the attach point in world orientation about the body's origin; pv is that point's
        // velocity.
        const elVec3 pv = elVec3::cross(angularVelocity(), r) + linearVelocity();
        // c. Suspension.
        const float target = p.suspStiffness * w;
        // Load eases toward stiffness × compression at latSmoothingRate per second. Rate 10 at 60
        // steps per second closes a sixth of the gap per step. Damping against the approach speed
        // along n can cut the push but never makes it pull.
        if (p.latSmoothingRate != 0.0f)
            wheel.load += (target - wheel.load) * p.latSmoothingRate * dt;
        else
            wheel.load = target;
        wheel.load = maxFloat(wheel.load, 0.0f);
        const float f = maxFloat(wheel.load - p.suspDamping * elVec3::dot(pv, n), 0.0f);
        const elVec3 suspension = w > 0.0f ? n * (f * p.mass) : elVec3();
        // d.
        elVec3 rolling = elVec3::projectOntoPlane(frameForward, n).normalised();
        const elVec3 sliding = elVec3::projectOntoPlane(pv, n).normalised();
        // e.-g. Lateral strength.
        const float c = pv.length() <= 0.5f ? 1.0f : coneGripFactor(angleDegrees(sliding, rolling));
        // k is 1 on a contact level with the body, 0.5 at 22.5 degrees, and at least 0.2 from 36
        // degrees on.
        const float k = clampFloat(1.0f - safeAcos(elVec3::dot(up, n)) / 0.7853982f, 0.2f, 1.0f);
        const float e = magicGripTime != 0.0f ? 1.0f : p.latEqualisation * (1.0f - ebrake);
        // Equalisation pulls the load toward 6.25, and magicGripTime makes every wheel use exactly
        // 6.25. Load 10 with e 0.5 gives 8.125 × 0.004 before the other factors. The result is
        // capped at 50.
        float lateral = minFloat((wheel.load + (6.25f - wheel.load) * e) * 0.004f * c * k *
                                     wheelLateralGrip(static_cast<int32_t>(i)),
                                 50.0f);
        // h. Never more than the slide.
        const elVec3 side = elVec3::projectOntoPlane(frameRight, n);
        const float sideSpeed = elVec3::dot(side, pv);
        // Caps the lateral change so it cannot reverse the slide in one step. Lateral 30 at dt
        // 1/60 on 2 wheels removes 1 m/s; a side speed of 0.4 cuts lateral to 12. The sign then
        // opposes the slide.
        const float removed = lateral * dt * static_cast<float>(wheelsOnGround);
        if (removed > std::fabs(sideSpeed) && removed > 1.1920929e-07f) lateral *= std::fabs(sideSpeed) / removed;
        if (sideSpeed > 0.0f) lateral = -lateral;
        const elVec3 lateralForce = side * (lateral * p.mass);
        slideSum += std::fabs(sideSpeed) * w;
        // i. Wall sliding on ground steeper than 60 degrees.
        if (wheel.onGround && magicPull == 0.0f && -elVec3::dot(gravityDir, n) < cosLimits[0]) {
            const elVec3 u = elVec3::projectOntoPlane(elVec3(0, 1, 0), n).normalised();
            elVec3 v = linearVelocity();
            const float climb = elVec3::dot(u, v);
            if (climb > 0.0f) v -= u * (climb * dt * 20.0f);
            v.y -= 45.0f * dt;
            setLinearVelocity(v);
            const float along = elVec3::dot(rolling, u);
            if (along > 0.0f) rolling -= u * along;
        }
        // j. Drive, and the climb on slopes under 40 degrees.
        float drive = share[i] * driveForce / shareSum;
        // On gentler slopes the climb term adds drive against gravity along the rolling direction.
        // It turns negative when the wheel points downhill.
        if (-elVec3::dot(gravityDir, n) > cosLimits[1])
            drive += -elVec3::dot(gravityDir, rolling) * gravityNow * p.mass * p.slopeClimb * share[i] / shareSum;
        // k.
        const elVec3 force = suspension + lateralForce + rolling * drive;
        if (contactFlag() && !warmStart) applyForce(force, r / q);
        // l. What the wheel stands on is pushed back.
        for (const elPhysRayHit& hit : wheelHits[i]) {
            elPhysBody* other = hit.body;
            if (!other || other == this || !other->hasRigidBody()) continue;
            // The offset is the contact point measured from the other body's origin.
            other->applyForce(-suspension, t.row[3] - other->m_transform.row[3] + r);
        }
    }

    // 7. What the tyres did this step.
    const elVec3 forceAdded = toVec(m_rigidBody->getTotalForce()) - forceBefore;
    const elVec3 torqueAdded = toVec(m_rigidBody->getTotalTorque()) - torqueBefore;
    // Differences of the accumulated totals, so these hold only what the wheel loop applied this
    // step.
    lateralAccel = elVec3::dot(t.row[0], linearResponse(forceAdded));
    tyreAngularAccel = angularResponse(torqueAdded);
    // 8.-10.
    if (!warmStart) {
        limitDrift(total, torqueAdded);
        skidSpeedup(t.row[2]);
    }
    updateSlideLevels(floatIsZero(total) ? 0.0f : slideSum / total);
    pushBySpinners();
}

// Each wheel resting on a spinning body with positive strength is pushed along that body's surface
// motion. Only the first matching spinner per wheel is used. The pushing force is spin² × strength
// × radius minus 0.6 of the vehicle's weight. Spin 2, strength 1 and radius 5 give 20 − 0.6 W,
// which pushes backwards once that is negative.
void gaVehiclePhys::pushBySpinners() {
    if (!collectSpinners || !m_rigidBody) return;
    spinnerScratch.clear();
    collectSpinners(spinnerScratch);
    if (spinnerScratch.empty()) return;
    const float weight = (getGravity() * m_mass).length();
    for (gaVehicleWheel* wheel : wheels) {
        if (!wheel->contactBody) continue;
        for (const Spinner& spinner : spinnerScratch) {
            if (spinner.body != wheel->contactBody || !(spinner.strength > 0.0f)) continue;
            // Out from the spinner's axis, level with the ground.
            elVec3 h = wheel->worldAttachPoint(m_transform, 0.0f) - spinner.transform.row[3];
            h.y = 0.0f;
            const float r = h.length();
            h = r > 0.0f ? h * (1.0f / r) : elVec3(0.0f, 0.0f, 1.0f);
            // A quarter turn about the vertical in the spin's direction, then the
            // spinner's own rotation: the way its surface moves under the wheel.
            const float quarter = spinner.spin > 0.0f ? 1.5707964f : -1.5707964f;
            const float c = std::cos(quarter), sn = std::sin(quarter);
            // Rotates about the vertical: h (1,0,0) with a positive spin gives (0,0,−1).
            const elVec3 turned(h.x * c + h.z * sn, h.y, h.z * c - h.x * sn);
            const elMatrix43& m = spinner.transform;
            const elVec3 t = m.row[0] * turned.x + m.row[1] * turned.y + m.row[2] * turned.z;
            applyForce(t * (spinner.spin * spinner.spin * spinner.strength * r - 0.6f * weight), elVec3());
            break;
        }
    }
}
