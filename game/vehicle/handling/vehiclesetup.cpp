// Set-up of the handling model from the car parameters and the car's wheel
// geometry, the speed scale, and the power ram of the push events.

#include <cmath>
#include <cstring>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math/curve.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehicleengine.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclepowerram.h"
#include "game/vehicle/handling/vehiclewheel.h"

namespace {

// Gives a function-local static default car when none is set, so set-up and the power ram can read
// the body extent without a null check. The fallback is built once, on first use, and every
// vehicle without a car shares it.
const gaCar& carOrDefault(const gaCar* car) {
    static const gaCar fallback;
    return car ? *car : fallback;
}

// True only for a non-null body whose kind is 5, 6, 8 or 9. powerRamPush uses it to decide whether
// the strongest contact partner should be pushed.
bool isPushPartner(const elPhysBody* body) {
    if (!body) return false;
    const int32_t k = body->kind();
    return k == 5 || k == 6 || k == 8 || k == 9;
}

}  // namespace

// Returns early when neither the model name nor the car changed, so repeated calls do not rebuild
// the wheels and the collision body. A null car keeps the current one. A name containing "grumbo"
// sets isGrumbo, which turns on the edge rays in updateWheelRays; this call only ever sets the
// flag.
void gaVehiclePhys::setVehicleModel(const elName& model, gaCar* newCar) {
    if (model == modelName && newCar == car) return;
    modelName = model;
    if (newCar) car = newCar;
    if (std::strstr(modelName.c_str(), "grumbo")) isGrumbo = 1;
    setUpVehicle();
}

// Can be run again on the same vehicle. An existing engine is reinitialised rather than replaced,
// the wheel list is topped up to four, each wheel is reset, and a wheel body is created only where
// one is missing. Corner points are derived last because they depend on the final wheel attach
// points and radii.
void gaVehiclePhys::setUpVehicle() {
    const gaCarParams& p = carParams;
    const gaCar& k = carOrDefault(car);

    if (engine)
        engine->initFromParams(p);
    else
        engine = new gaVehicleEngine(p, this);

    // The onset is clamped to 0.0001, so a zero or negative onset gives a rate of 10000 instead of
    // a division by zero; an onset of 0.25 gives 4.
    steerRate = 1.0f / maxFloat(p.steerOnset, 0.0001f);
    gravityNow = 25.0f;
    bodyHalfExtents = k.bodyExtent * 0.5f;
    buildCollisionBody();
    elVec3 frontOffset, rearOffset;
    wheelOffsets(frontOffset, rearOffset);
    // The model's z axis points forward, so a front z of 1.4 and a rear z of -1.3 give a wheel
    // base of 2.7.
    wheelBase = frontOffset.z - rearOffset.z;

    // Static sag of the suspension under gravity 25 on four wheels; none for
    // a spring without stiffness (it would be infinite).
    const float sag = p.suspStiffness > 0.0f ? 25.0f / (p.suspStiffness * 4.0f) : 0.0f;
    // Each attach point is the left wheel offset, lowered by the sag, plus its axle reference. For
    // example, a stiffness of 50 gives a sag of 25 / 200 = 0.125. The radii start from the
    // offsets' y, the wheel centre height above the model origin.
    elVec3 front = frontOffset + elVec3(0.0f, -sag, 0.0f) + frontAxleRef;
    elVec3 rear = rearOffset + elVec3(0.0f, -sag, 0.0f) + rearAxleRef;
    float rf = frontOffset.y;
    float rr = rearOffset.y;

    while (wheels.size() < 4) wheels.push_back(new gaVehicleWheel());

    // Kinds 4, 5 and 6 replace the radii, and kind 4 also moves the rear attach point 0.9 back.
    // The tests run in order, so the "ventso" match below wins over any kind.
    const int32_t kind = vehicleKind();
    if (kind == 4) {
        rf = rr = 0.12f;
        rear.z -= 0.9f;
    }
    if (kind == 5) {
        rf = 0.31f;
        rr = 0.33f;
    }
    if (kind == 6) {
        rf = 0.29f;
        rr = 0.27f;
    }
    // Kept as is: any part of "ventso" matches, the empty id of a car
    // without a model included.
    if (std::strstr("ventso", modelName.c_str())) {
        rf = 0.49f;
        rr = 0.5f;
    }

    // Wheels 0 and 1 are front left and right, and 2 and 3 are rear left and right; each right
    // wheel mirrors x. Any wheel past the fourth takes the rear-right slot.
    const elVec3 attach[4] = {front, elVec3(-front.x, front.y, front.z), rear, elVec3(-rear.x, rear.y, rear.z)};
    const float radius[4] = {rf, rf, rr, rr};
    for (size_t i = 0; i < wheels.size(); ++i) {
        gaVehicleWheel& w = *wheels[i];
        w.reset();
        w.travel = p.wheelTravelPhys;
        w.travelBottom = p.wheelTravelBot;
        w.travelTop = p.wheelTravelTop;
        w.rawCompression = 0.0f;
        w.compressionOverride = 0.0f;
        w.attachPoint = attach[i < 4 ? i : 3];
        w.radius = radius[i < 4 ? i : 3];
        // createSphereBody reads the radius set just above, so the order matters. A wheel that
        // already has a body keeps the radius that body was built with.
        if (!w.wheelBody) w.createBody(m_transform);
    }

    const elVec3& h = bodyHalfExtents;
    // Each corner lies 0.15 outside the wheel sideways and one radius past it lengthwise, or 0.2
    // and 0.3 inside the body half-extent, whichever is further out. For example, a front x of 0.8
    // with h.x of 1.0 gives max(0.95, 0.8) = 0.95.
    cornerFrontRight = elVec3(maxFloat(front.x + 0.15f, h.x - 0.2f), front.y + 0.1f, maxFloat(front.z + rf, h.z - 0.3f));
    cornerFrontLeft = elVec3(-cornerFrontRight.x, cornerFrontRight.y, cornerFrontRight.z);
    // The rear lies at negative z, so min picks the further-back of the wheel edge and the body
    // end.
    cornerRearRight = elVec3(maxFloat(rear.x + 0.15f, h.x - 0.2f), rear.y + 0.1f, minFloat(rear.z - rr, -(h.z - 0.3f)));
    cornerRearLeft = elVec3(-cornerRearRight.x, cornerRearRight.y, cornerRearRight.z);
    roofPoint = elVec3(0.0f, 2.0f * h.y, 0.0f);
    bodyDiagonal = 2.0f * h.length();
    autoDriftLevel = 0.0f;
}

void gaVehiclePhys::destroyWheels() {
    for (gaVehicleWheel* w : wheels) delete w;  // the wheel takes its body out of the world
    // Clearing the list leaves no dangling pointers, and the next setUpVehicle allocates four
    // fresh wheels.
    wheels.clear();
}

// Scans from the highest gear slot down and returns the first positive top speed. If there is none
// it returns 1, so callers that divide by the result never divide by zero.
float gaVehiclePhys::getTopGearSpeed() const {
    for (int g = gaCarParams::kGearSlots - 1; g >= 0; --g)
        if (carParams.gearTopSpeedMs[g] > 0.0f) return carParams.gearTopSpeedMs[g];
    return 1.0f;
}

// The velocity is captured only while none is stored (the zero vector), so retargeting in the
// middle of a blend keeps the first capture. The rate is a per-step amount: 0.5 s gives (1/60) /
// 0.5 ≈ 0.033. A non-positive duration makes the rate equal to the target value.
void gaVehiclePhys::setSpeedScale(float target, float seconds) {
    speedScaleTarget = target;
    if (speedScaleVelocity == elVec3() && m_rigidBody) {
        const btVector3& v = m_rigidBody->getLinearVelocity();
        speedScaleVelocity = elVec3(float(v.x()), float(v.y()), float(v.z()));
    }
    // Kept as is: the rate is per physics step, whatever the step rate.
    speedScaleRate = seconds > 0.0f ? (1.0f / 60.0f) / seconds : target;
}

// Each step moves speedScale toward its target. While the scale differs from 1, the body's
// velocity is overwritten with the captured velocity times the scale. When it reaches exactly 1,
// the current direction is given the captured speed and the capture is cleared, so the next
// setSpeedScale takes a new one.
void gaVehiclePhys::applySpeedScale() {
    if (!m_rigidBody) return;
    if (speedScale != speedScaleTarget) {
        approachValue(speedScale, speedScaleTarget, speedScaleRate);
        if (speedScale == 1.0f) {
            const btVector3& lv = m_rigidBody->getLinearVelocity();
            elVec3 d(float(lv.x()), float(lv.y()), float(lv.z()));
            d.normalise();
            setLinearVelocity(d * speedScaleVelocity.length());
            speedScaleVelocity = elVec3();
        }
    }
    if (speedScale != 1.0f) setLinearVelocity(speedScaleVelocity * speedScale);
}

// The strength falls linearly with forward speed. Event 27 gives 100 at rest, 50 at 7.5 and 0 at
// 15; event 28 gives 20 at rest and 0 at 50. Above those speeds the result is negative, and
// powerRamPush ignores it. Every other event gives 0.
float gaVehiclePhys::pushStrength(float forward) const {
    if (gaVehicleGame.eventType == 27) return (1.0f - forward / 15.0f) * 100.0f;
    if (gaVehicleGame.eventType == 28) return (1.0f - forward / 50.0f) * 20.0f;
    return 0.0f;
}

// The ram is created once and reused; later calls only clear CF_NO_CONTACT_RESPONSE so it responds
// again. Its half-extents are half the body's width, a quarter of its height and a sixteenth of
// its length. It sits 0.5 up and half the body length forward. Zero mass plus the kinematic flag
// means the body is placed, not simulated.
void gaVehiclePhys::enablePowerRam() {
    if (!powerRam) {
        powerRam = new gaVehiclePowerRam();
        powerRam->m_listens = true;
        const gaCar& k = carOrDefault(car);
        powerRam->offset = elVec3(0.0f, 0.5f, k.bodyExtent.z * 0.5f);
        elMatrix43 at = modelTransform;
        at.translateLocal(powerRam->offset);
        const elVec3 half(k.bodyExtent.x * 0.5f, k.bodyExtent.y * 0.25f, k.bodyExtent.z * 0.0625f);
        powerRam->createBoxBody(half, at, 0.0f, elVec3(1, 1, 1), elVec3());
        if (btRigidBody* rb = powerRam->rigidBody()) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // An existing DISABLE_SIMULATION state is left alone; any other state becomes
            // DISABLE_DEACTIVATION, so the ram keeps reporting contacts while it is not moving.
            const int state = rb->getActivationState();
            if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
                rb->forceActivationState(DISABLE_DEACTIVATION);
            if (elPhysWorld* world = elPhysWorld::instance()) world->addBody(powerRam, 2, 242);
        }
    }
    if (btRigidBody* rb = powerRam->rigidBody())
        rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// The push applies when the vehicle's own strongest partner is a push partner and every wheel is
// on the ground. Otherwise it falls back to the ram's partner, but only while the ram exists and
// responds to contacts. The impulse is mass × step time × strength along the body's forward row:
// mass 1200, dt 1/60 and strength 50 give 1000.
void gaVehiclePhys::powerRamPush() {
    if (!m_rigidBody) return;
    clearContactsOnNewStep();
    bool applies = isPushPartner(m_strongestPartner) && wheelsOnGround == static_cast<int32_t>(wheels.size());
    if (!applies && powerRam && powerRam->rigidBody() &&
        !(powerRam->rigidBody()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) {
        powerRam->clearContactsOnNewStep();
        applies = isPushPartner(powerRam->m_strongestPartner);
    }
    if (!applies) return;
    const float s = pushStrength(forwardSpeed);
    // The push is skipped when the strength is negative or within 1e-6 of zero.
    if (std::fabs(s) < 1e-6f || s < 0.0f) return;
    applyImpulse(m_transform.row[2] * (carParams.mass * stepTime() * s), elVec3());
}
