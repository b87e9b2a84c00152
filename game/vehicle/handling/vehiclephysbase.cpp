/*
 * Holds the parts of the handling body shared by all vehicles: the transform hand-over, the reset
 * of the slide values, the debug box and the building of the collision body. storeTransform
 * derives the visible model transform from the body transform by adding the centre-of-mass offset,
 * which buildCollisionBody computes from the wheel offsets. modelToBodyTransform removes that
 * offset again, so buildCollisionBody must have run before the two transforms agree.
 */
#include "game/vehicle/handling/vehiclephysbase.h"

#include <cmath>
#include <cstdio>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collision/collisionmodel.h"
#include "engine/physics/drawsink.h"
#include "engine/physics/physworld.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclegame.h"

namespace {

elVec3 rotated(const elVec3& v, const elMatrix43& m) {
    elVec3 r = v;
    r.rotateBy(m);
    return r;
}

// A mass or inertia component the physics library can invert: a value that
// is not finite (a huge reference box), or so small that its inverse is not
// (a denormal), counts as 0, which the library takes as immovable.
float invertible(float m) { return std::isfinite(m) && std::isfinite(1.0f / m) ? m : 0.0f; }

}  // namespace

gaVehiclePhysBase::gaVehiclePhysBase() : gaPhys(0, "vehicle") {}

gaVehiclePhysBase::~gaVehiclePhysBase() = default;

void gaVehiclePhysBase::storeTransform(const elMatrix43& m) {
    m_transform = m;
    modelTransform = m;
    // The offset is rotated into the body's frame before it is added; modelToBodyTransform
    // subtracts the same rotated offset and leaves the rotation as it is.
    modelTransform.row[3] = m.row[3] + rotated(centreOfMassOffset, m);
    // While the drift grace turn is non-zero, the visible model also turns by it about its own
    // normalised up axis; the body's transform does not turn.
    if (gaVehicleGame.driftGraceAngle != 0.0f) {
        elVec3 up = modelTransform.row[1].normalised();
        modelTransform.rotateAboutAxis(up, gaVehicleGame.driftGraceAngle);
    }
}

void gaVehiclePhysBase::resetContactState() {
    gravityScale = 1.0f;
    decayingLevel = 0.0f;
    wheelSpinAngle = 0.0f;
    lateralSpeed = 0.0f;
    forwardSpeed = 0.0f;
    driftValue = 0.0f;
    wheelSpinLevel = 0.0f;
    skidLevel = 0.0f;
    // The base record's own reset runs last, after these values are cleared.
    gaPhys::resetContactState();
}

elMatrix43 gaVehiclePhysBase::modelToBodyTransform(const elMatrix43& m) const {
    elMatrix43 body = m;
    body.row[3] = m.row[3] - rotated(centreOfMassOffset, m);
    return body;
}

float gaVehiclePhysBase::getSlideAmount() const {
    // Example: drift 0.7 plus wheel spin 0.5 plus skid 0 gives 1.2, which is clamped to 1.
    return clampFloat(driftValue + wheelSpinLevel + skidLevel, 0.0f, 1.0f);
}

void gaVehiclePhysBase::decay() {
    // Falls by 0.3 per second of sub-step time down to 0. Example: 0.6 takes 2 seconds.
    if (decayingLevel != 0.0f) decayingLevel = maxFloat(decayingLevel - 0.3f * stepTimeScaled, 0.0f);
    if (carParams.drawRIBox > 0) {
        if (elPhysDrawSink* sink = elPhysDrawSink::get()) {
            elMatrix43 box = m_transform;
            box.row[0] *= carParams.riBoxWidth;
            box.row[1] *= carParams.riBoxHeight;
            box.row[2] *= carParams.riBoxLength;
            // The box's twelve edges, corners at plus and minus half of each scaled axis.
            elVec3 c[8];
            // Bits 0, 1 and 2 of i pick the sign of the half extent along width, height and
            // length.
            for (int i = 0; i < 8; ++i) {
                const float sx = (i & 1) ? 0.5f : -0.5f;
                const float sy = (i & 2) ? 0.5f : -0.5f;
                const float sz = (i & 4) ? 0.5f : -0.5f;
                c[i] = box.row[3] + box.row[0] * sx + box.row[1] * sy + box.row[2] * sz;
            }
            sink->setColour(elColour(1, 1, 0, 1));
            // Each corner draws a line to every corner that differs from it in one clear bit, so
            // each of the 12 edges (8 corners times 3 bits, halved) is drawn once.
            for (int i = 0; i < 8; ++i)
                for (int bit = 1; bit < 8; bit <<= 1)
                    if (!(i & bit)) sink->line(c[i], c[i | bit]);
        }
    }
}

// Uses the same bit layout as the debug box, centred on the origin.
std::vector<elVec3> gaVehiclePhysBase::boxPoints(float w, float h, float l) {
    std::vector<elVec3> points;
    points.reserve(8);
    for (int i = 0; i < 8; ++i)
        points.emplace_back((i & 1) ? w * 0.5f : -w * 0.5f, (i & 2) ? h * 0.5f : -h * 0.5f,
                            (i & 4) ? l * 0.5f : -l * 0.5f);
    return points;
}

void gaVehiclePhysBase::wheelOffsets(elVec3& front, elVec3& rear) const {
    front = elVec3(1.3f, 0.4f, 2.0f);
    rear = elVec3(1.3f, 0.4f, -2.0f);
    // Each wheel keeps its default unless the car gives a non-zero offset for it.
    if (!car) return;
    if (car->frontWheelOffset != elVec3()) front = car->frontWheelOffset;
    if (car->rearWheelOffset != elVec3()) rear = car->rearWheelOffset;
}

void gaVehiclePhysBase::buildCollisionBody() {
    const gaCarParams& p = carParams;
    elVec3 front, rear;
    wheelOffsets(front, rear);
    const float comY = p.centreOfMassY;
    // Example: the default offsets with centreOfMassY 0.2 give midZ 0 and an offset of (0, -0.6,
    // 0). Both axle references get y -0.6 and use midZ, not the axle's own z.
    const float midZ = -(rear.z + front.z) / 2.0f;
    centreOfMassOffset = elVec3(0.0f, -(comY + (rear.y + front.y) / 2.0f), midZ);
    frontAxleRef = elVec3(0.0f, -(front.y + comY), midZ);
    rearAxleRef = elVec3(0.0f, -(rear.y + comY), midZ);

    std::vector<elVec3> points;
    char path[160];
    std::snprintf(path, sizeof path, "vehicles/%s/collision", car ? car->vehicleId.c_str() : "");
    {
        wsCollisionModelHandle model = acquireCollisionModel(elModelResource(path));
        if (model && model->vertexCount() > 0) {
            points.reserve(model->vertexCount());
            // Vertices are shifted by the centre-of-mass offset so the hull sits around the body's
            // origin.
            for (uint32_t i = 0; i < model->vertexCount(); ++i) points.push_back(model->vertex(i) + centreOfMassOffset);
        }
    }
    // Without a collision model the body is the hull of the reference box
    // around the centre of mass, never an empty hull.
    if (points.empty()) points = boxPoints(p.riBoxWidth, p.riBoxHeight, p.riBoxLength);

    const float mass = invertible(p.mass);
    createConvexHullBody(points, m_transform, mass, elVec3(3.0f, 2.0f * p.yawInertia, 3.0f), elVec3());
    m_rigidBody->setFriction(p.bodyFriction);
    // Event type 7 takes restitutionDamage; every other event type takes restitution.
    m_rigidBody->setRestitution(gaVehicleGame.eventType == 7 ? p.restitutionDamage : p.restitution);

    const float w = p.riBoxWidth, h = p.riBoxHeight, l = p.riBoxLength;
    // Box inertia, mass times (b² + c²) / 12 per axis, scaled by 3 on x and z and by 2 ×
    // yawInertia on y. Example: w 2, h 1, l 4, mass 1000 and yawInertia 1 give (4250, 3333.3,
    // 1250).
    const elVec3 inertia(invertible(mass * ((h * h + l * l) / 12.0f * 3.0f)),
                         invertible(mass * ((w * w + l * l) / 12.0f * 2.0f * p.yawInertia)),
                         invertible(mass * ((w * w + h * h) / 12.0f * 3.0f)));
    m_mass = mass;
    m_rigidBody->setMassProps(mass, btVector3(inertia.x, inertia.y, inertia.z));
    // Refreshes the world-space inertia from the new mass properties.
    m_rigidBody->updateInertiaTensor();

    // The body joins the world only if a world exists at build time.
    if (elPhysWorld* world = elPhysWorld::instance()) world->addBody(this, 1, 103);
}
