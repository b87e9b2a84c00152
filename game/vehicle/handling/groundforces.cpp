// The ground phases of the handling model: the wheel spin angle, gravity
// with the grip of Magic surfaces, braking and rolling resistance, and the
// engine drive with the pushes of players, boost surfaces and boosts. Every
// velocity change goes through the rigid body as an impulse at the centre of
// mass scaled by "Mass".

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math/curve.h"
#include "game/vehicle/handling/vehicleengine.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"

elVec3 gaVehiclePhys::linearVelocity() const {
    if (!m_rigidBody) return elVec3();
    const btVector3& v = m_rigidBody->getLinearVelocity();
    return elVec3(float(v.x()), float(v.y()), float(v.z()));
}

elVec3 gaVehiclePhys::angularVelocity() const {
    if (!m_rigidBody) return elVec3();
    const btVector3& v = m_rigidBody->getAngularVelocity();
    return elVec3(float(v.x()), float(v.y()), float(v.z()));
}

void gaVehiclePhys::addVelocity(const elVec3& change) {
    if (m_rigidBody) applyImpulse(change * carParams.mass, elVec3());
}

void gaVehiclePhys::spinWheels() {
    const float dt = stepTime();
    // No wheels, or a first wheel without a radius, spin nothing.
    if (!wheels.empty() && wheels[0]->radius > 0.0f) {
        const float angle = wheelSpinAngle + forwardSpeed / wheels[0]->radius * dt;
        if (std::isfinite(angle)) wheelSpinAngle = fmodPositive(angle, 6.2831855f);
    }
    const elVec3& up = m_transform.row[1];
    for (gaVehicleWheel* w : wheels) {
        // The wheel body follows the wheel centre: the attachment point
        // raised by the compression.
        w->wheelTransform = m_transform;
        w->wheelTransform.row[3] = w->worldAttachPoint(m_transform, 0.0f) + up * w->compression;
        w->updateVisual(dt);
    }
}

float gaVehiclePhys::brakeDecel() const {
    float b = 0.0f;
    if (engine && engine->brake > 0.0f) b = engine->brake * carParams.brakeSlow;
    if (ebrake > 0.0f) b += carParams.ebrakeSlow * ebrake * (1.0f - donutAmount);
    if (parachuteOpen) b += 10.0f;
    return std::fabs(forwardSpeed) * surfaceDrag + b;
}

void gaVehiclePhys::applyGravityAndGround() {
    const float dt = stepTime();
    const gaCarParams& p = carParams;
    const elMatrix43& t = m_transform;
    const elVec3 n = m_contactNormal;
    elVec3 v = linearVelocity();

    // 1. Speeds along the body and the ground.
    lateralSpeed = elVec3::dot(v, elVec3::projectOntoPlane(t.row[0], n));
    forwardSpeed = elVec3::dot(v, t.row[2]);
    const elVec3 groundVelocity = elVec3::projectOntoPlane(v, n);

    // 2.-3. Gravity: down, or toward the Magic surface while it grips.
    elVec3 g(0, -1, 0);
    if (magicGripTime != 0.0f) {
        const float s = groundVelocity.length();
        const float span = p.magicGripSpeedFullMs - p.magicGripSpeedOffMs;
        const float r = clampFloat(span == 0.0f ? 1.0f : (s - p.magicGripSpeedOffMs) / span, 0.0f, 1.0f);
        g = elVec3::lerp(g, -n, r * r);
    }
    // 4.
    checkRollOver();
    // 5. Parked on a slope: gravity into the slope, so the car does not creep.
    if (wheelsOnGround > 1 && forwardSpeed < 0.2f && groundVelocity.lengthSquared() < 0.04f &&
        elVec3::dot(n, g) < -0.8f && !(rollOverTimer > 0.0f))
        g = -n;
    // 6.-8.
    gravityNow = contactFlag() ? 25.0f : p.gravity;
    moveVec3Towards(gravityDir, g, 2.0f * dt);
    const elVec3 bodyGravity = gravityDir * (gravityNow * gravityScale);
    if (m_rigidBody) m_rigidBody->setGravity(btVector3(bodyGravity.x, bodyGravity.y, bodyGravity.z));
    // 9.-10.
    notUpright = elVec3::dot(t.row[1], gravityDir) >= -0.35f ? 1 : 0;
    const elVec3 direction = v.normalised();

    if (wheelsOnGround > 0) {
        // 11. Braking stops the body exactly rather than reversing it.
        const float d = brakeDecel() * dt;
        float e;
        if (forwardSpeed >= d)
            e = -d;
        else if (forwardSpeed < -d)
            e = d;
        else
            e = -forwardSpeed;
        addVelocity(groundForward * e);
        // Rolling resistance, less with the throttle open.
        const float a = engine ? engine->throttle : 0.0f;
        if (a < 1.0f) {
            const float speed = v.length();
            const float k = (1.0f - a) * dt * (p.groundSlowMs + speed * p.groundSlowInc);
            elVec3 change = direction * -k;
            if (change.length() > speed) change = direction * -speed;
            addVelocity(change);
        }
    } else if (onMagicSurface && magicNormal.y == 0.0f) {
        // 12. Just off a Magic wall: pulled back toward it, never past it.
        const elVec3 back(-direction.x, 0.0f, -direction.z);
        v = linearVelocity();
        elVec3 next = v + back * (20.0f * dt);
        if (elVec3::dot(back, next) > 0.0f) next.x = next.z = 0.0f;
        setLinearVelocity(next);
    }
}

void gaVehiclePhys::driveEngine() {
    const float dt = stepTime();
    const gaCarParams& p = carParams;
    const elMatrix43& t = m_transform;

    // 1. Mean normal of the wheels in contact.
    elVec3 sum;
    int32_t touching = 0;
    for (const gaVehicleWheel* w : wheels) {
        if (w->compression >= 0.0f) {
            sum += w->contactNormal;
            ++touching;
        }
    }
    wheelContactMean = touching > 0 ? sum / static_cast<float>(touching) : elVec3(0, 1, 0);

    // 2. The gearbox, with the speed signed along the forward axis.
    const elVec3 v = linearVelocity();
    const float signedSpeed = elVec3::dot(v, t.row[2]) < 0.0f ? -v.length() : v.length();
    if (engine) engine->update(signedSpeed, throttle, controls.gearRequest);

    // 3.-4. The ground's forward direction and the drive.
    clearContactsOnNewStep();
    const bool bodyTouched = m_mass != 0.0f && m_impulseSum / m_mass > 0.0f;
    if (bodyTouched) {
        groundForward = elVec3::projectOntoPlane(t.row[2], meanContactNormal().normalised());
    } else if (touching == 0) {
        groundForward = elVec3();
    } else {
        // Kept as is: the plane of the unnormalised mean.
        const elVec3& m = wheelContactMean;
        groundForward = t.row[2] - m * elVec3::dot(t.row[2], m);
    }
    driveForce = (bodyTouched || touching > 0) && engine ? p.mass * engine->driveForce : 0.0f;
    // 5.-6. The revs follow the road while the wheels grip, else the throttle.
    if (touching > 0 && ebrake <= 0.5f && timeSinceContact >= 0.23f)
        revSpeed = forwardSpeed;
    else
        revSpeed += (clampFloat(throttle, 0.0f, 1.0f) * 80.0f - revSpeed) * dt * 3.0f;

    // 7.-8. The player's push and boost surfaces.
    const float push = player ? player->pushStrength() : 0.0f;
    if (push > 0.0f) addVelocity(groundForward * (push * dt));
    if (boostSurfaceAmount > 0.0f) addVelocity(groundForward * (boostSurfaceAmount * dt));

    // 9. A running boost, its last step included.
    if (boostTime > 0.0f) {
        boostTime -= dt;
        if (boostTime <= 0.0f && player && player->isLocal()) player->onBoostReleased();
        // Without gears the top speed is the fallback of 1.0.
        const float top = p.gearCount > 0 ? p.gearTopSpeedMs[p.gearCount - 1] : 1.0f;
        setLinearVelocity(linearVelocity() + groundForward * (top * p.boostPercent * dt));
    }
}
