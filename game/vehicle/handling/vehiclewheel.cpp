/*
 * Holds each wheel's per-step contact results, written by the ray phase, and a sphere body that
 * follows the wheel so other objects can hit the tyre. reset clears the contact state before
 * set-up. setCompression and extend write the compression and keep it within plus or minus half
 * the travel. updateVisual smooths the compression for display and moves the body. createBody and
 * destroyBody pair up, so a wheel owns at most one body, and that body is taken out of the world
 * before it is deleted.
 */
#include "game/vehicle/handling/vehiclewheel.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/math/curve.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"

gaVehicleWheel::gaVehicleWheel() = default;

gaVehicleWheel::~gaVehicleWheel() { destroyBody(); }

void gaVehicleWheel::reset() {
    onGround = false;
    contactNormal = elVec3(0, 1, 0);
    contactPoint = elVec3();
    hitIndex = 0;
    load = 0.0f;
    compression = smoothCompression = shownCompression = rawCompression = 0.0f;
    spinAngle = 0.0f;
    contactBody = nullptr;
    surfaceFlags = 0;
    surfaceMaterial = 0;
    compressionOverride = 0.0f;
    surfaceKind = -1;
    if (wheelBody) wheelBody->resetContactState();
    wheelTransform = elMatrix43();
}

void gaVehicleWheel::setCompression(float c) {
    rawCompression = c;
    // A travel of 0.4 clamps to [-0.2, 0.2]. rawCompression keeps the unclamped value, which the
    // edge rays compare against.
    compression = clampFloat(c, -travel / 2.0f, travel / 2.0f);
}

void gaVehicleWheel::extend() {
    onGround = false;
    setCompression(-travel / 2.0f);
    contactBody = nullptr;
}

elVec3 gaVehicleWheel::worldAttachPoint(const elMatrix43& body, float xShift) const {
    return elVec3(attachPoint.x + xShift, attachPoint.y, attachPoint.z).transformedBy(body);
}

void gaVehicleWheel::updateVisual(float dt) {
    // Rises ten times faster than it falls, so the shown wheel follows a bump at once and sinks
    // back slowly. Any nonzero override replaces the shown value.
    if (compression > smoothCompression)
        approachValue(smoothCompression, compression, dt * 10.0f);
    else
        approachValue(smoothCompression, compression, dt);
    shownCompression = compressionOverride != 0.0f ? compressionOverride
                                                   : clampFloat(smoothCompression, travelBottom, travelTop);
    if (wheelBody) wheelBody->moveTo(wheelTransform);
}

void gaVehicleWheel::createBody(const elMatrix43& transform) {
    destroyBody();
    wheelTransform = transform;
    // The body starts at this fixed point, away from the vehicle, until updateVisual moves it.
    wheelTransform.row[3] = elVec3(-55.0f, 59.3f, 9.45f);
    wheelBody = new gaPhys(0, "Wheel");
    wheelBody->createSphereBody(radius, wheelTransform, 400.0f, elVec3(1, 1, 1), elVec3());
    if (btRigidBody* rb = wheelBody->rigidBody()) {
        rb->setFriction(4.0f);
        rb->setRestitution(1.0f);
        // Gravity is zeroed so the sphere goes only where the wheel transform puts it.
        wheelBody->setGravity(elVec3());
        wheelBody->resetTransform(wheelTransform);
        if (elPhysWorld* world = elPhysWorld::instance()) world->addBody(wheelBody, 1, 118);
    }
}

void gaVehicleWheel::destroyBody() {
    if (!wheelBody) return;
    // The body is removed from the world only when it is in it, but it is deleted either way.
    if (wheelBody->isInWorld())
        if (elPhysWorld* world = elPhysWorld::instance()) world->removeBody(wheelBody);
    delete wheelBody;
    wheelBody = nullptr;
}
