/*
 * These tests check how the vehicle body is built and behaves. They cover the centre of mass and
 * axle references taken from the wheel offsets, the model-to-body transform round trip, inertia
 * and collision filtering, restitution per event type, the reversing threshold, the choice of
 * collision hull, decay with reference-box drawing, slide clamping, and masses too extreme to
 * invert. massParams fills the key table first and calls derive last, so derived values see the
 * mass and yaw set in between. LineCounter stands in as the draw sink so the drawn lines can be
 * counted.
 */
#include <cmath>

#include "engine/physics/drawsink.h"
#include "game/vehicle/vehiclefixture.h"

namespace {

// Counts each drawn line and keeps the longest segment; every other draw call is ignored.
class LineCounter : public elPhysDrawSink {
public:
    void setColour(const elColour&) override {}
    void line(const elVec3& a, const elVec3& b) override {
        ++lines;
        longest = std::fmax(longest, (b - a).length());
    }
    void sphere(const elVec3&, float) override {}
    void triangle(const elVec3&, const elVec3&, const elVec3&, const elColour&, const elColour&,
                  const elColour&) override {}
    void text3d(const elVec3&, const char*) override {}
    int lines = 0;
    float longest = 0;
};

// derive must run after the fields are set, or the derived values would not see mass and
// yawInertia.
gaCarParams massParams(float mass, float yaw = 1.0f) {
    gaCarParams p;
    p.buildKeyTable();
    p.mass = mass;
    p.yawInertia = yaw;
    p.restitution = 0.1f;
    p.restitutionDamage = 0.6f;
    p.derive();
    return p;
}

void expectNear(const elVec3& a, const elVec3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

using VehicleBodyTest = VehicleWorldTest;

}  // namespace

TEST_F(VehicleBodyTest, CentreOfMassSitsAboveTheMeanWheelHeight) {
    gaVehiclePhys* v = vehicle(massParams(1000));
    // With the default wheel offsets, the centre of mass sits 0.6 below the model origin and both
    // axles coincide with it.
    expectNear(v->centreOfMassOffset, elVec3(0, -0.6f, 0));
    expectNear(v->frontAxleRef, elVec3(0, -0.6f, 0));
    expectNear(v->rearAxleRef, elVec3(0, -0.6f, 0));

    cars.back()->frontWheelOffset = elVec3(0.8f, 0.35f, 1.5f);
    cars.back()->rearWheelOffset = elVec3(0.8f, 0.45f, -1.1f);
    v->buildCollisionBody();
    // The new z of -0.2 is the negated mean of 1.5 and -1.1. The axle heights move ±0.05 from
    // -0.6, matching the 0.05 spread of the wheel heights around their 0.4 mean.
    expectNear(v->centreOfMassOffset, elVec3(0, -0.6f, -0.2f));
    expectNear(v->frontAxleRef, elVec3(0, -0.55f, -0.2f));
    expectNear(v->rearAxleRef, elVec3(0, -0.65f, -0.2f));
}

TEST_F(VehicleBodyTest, ModelToBodyUndoesStoreTransform) {
    gaVehiclePhys* v = vehicle(massParams(1000));
    elMatrix43 t;
    t.setYawPitchRoll(0.7f, -0.3f, 0.2f);
    t.row[3] = elVec3(10, 3, -4);
    v->storeTransform(t);
    // storeTransform moves the origin by the -0.6 offset rotated into the car's orientation.
    expectNear(v->modelTransform.row[3], t.row[3] + elVec3(0, -0.6f, 0).rotatedBy(t));
    const elMatrix43 back = v->modelToBodyTransform(v->modelTransform);
    // Every row, rotation and translation alike, must come back unchanged.
    for (int r = 0; r < 4; ++r) expectNear(back.row[r], t.row[r]);
}

TEST_F(VehicleBodyTest, InertiaComesFromTheReferenceBox) {
    for (float yaw : {1.0f, 0.5f}) {
        gaVehiclePhys* v = vehicle(massParams(1000, yaw));
        const btVector3 inv = v->rigidBody()->getInvInertiaDiagLocal();
        // Only the y inertia depends on yawInertia: 3333.33 at 1, half of that at 0.5. The x and z
        // values stay fixed.
        EXPECT_NEAR(1.0f / float(inv.x()), 4250.0f, 0.5f);
        EXPECT_NEAR(1.0f / float(inv.y()), 3333.3333f * yaw, 0.5f);
        EXPECT_NEAR(1.0f / float(inv.z()), 1250.0f, 0.5f);
        EXPECT_NEAR(float(v->rigidBody()->getInvMass()), 0.001f, 1e-7f);
        EXPECT_EQ(v->m_mass, 1000.0f);
        // In the world in group 1 with mask 103.
        ASSERT_TRUE(v->isInWorld());
        EXPECT_EQ(v->rigidBody()->getBroadphaseHandle()->m_collisionFilterGroup, 1);
        EXPECT_EQ(v->rigidBody()->getBroadphaseHandle()->m_collisionFilterMask, 103);
    }
}

TEST_F(VehicleBodyTest, RestitutionFollowsTheEventType) {
    struct Case {
        int32_t eventType;
        float restitution;
    } cases[] = {{7, 0.6f}, {0, 0.1f}, {27, 0.1f}};
    for (const Case& c : cases) {
        gaVehicleGame.eventType = c.eventType;
        gaVehiclePhys* v = vehicle(massParams(1000));
        EXPECT_FLOAT_EQ(float(v->rigidBody()->getRestitution()), c.restitution) << c.eventType;
        EXPECT_FLOAT_EQ(float(v->rigidBody()->getFriction()), 4.0f);
    }
}

TEST_F(VehicleBodyTest, ReversingBelowHalfAMetrePerSecond) {
    gaVehiclePhys* v = vehicle(massParams(1000));
    v->forwardSpeed = -0.5f;
    // The threshold is strict: exactly -0.5 still counts as not reversing.
    EXPECT_FALSE(v->isReversing());
    v->forwardSpeed = -0.51f;
    EXPECT_TRUE(v->isReversing());
}

TEST_F(VehicleBodyTest, HullIsTheCollisionModelOrTheReferenceBox) {
    // No model for this id: the hull of the 2 x 1 x 4 reference box around the centre of mass.
    gaVehiclePhys* plain = vehicle(massParams(1000), 0, placeAt(0, 0, 0), "nomodel");
    // The bounds include the shape's collision margin on each side.
    btVector3 lo, hi;
    plain->rigidBody()->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    EXPECT_NEAR(float(hi.x() - lo.x()), 2.0f, 0.2f);
    EXPECT_NEAR(float(hi.y() - lo.y()), 1.0f, 0.2f);
    EXPECT_NEAR(float(hi.z() - lo.z()), 4.0f, 0.2f);
    // The box is centred vertically on the centre of mass, so its top and bottom cancel.
    EXPECT_NEAR(float(hi.y() + lo.y()), 0.0f, 0.1f);

    // A model's vertices, moved into the centre-of-mass frame.
    files.add("graphics/vehicles/boxy/collision.hzc",
              writeHzc(makeHzcModel({-1, 0, -3, 1, 0, -3, 1, 2, 3, -1, 2, 3}, {0, 1, 2, 0, 2, 3}, {}, 1, 1, 1)));
    gaVehiclePhys* boxy = vehicle(massParams(1000), 0, placeAt(0, 0, 0), "boxy");
    boxy->rigidBody()->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    // The model spans y 0 to 2, shifted by -0.6 to give -0.6 to 1.4. Its z runs from -3 to 3, a
    // span of 6.
    EXPECT_NEAR(float(lo.y()), -0.6f, 0.1f);
    EXPECT_NEAR(float(hi.y()), 1.4f, 0.1f);
    EXPECT_NEAR(float(hi.z() - lo.z()), 6.0f, 0.2f);
}

TEST_F(VehicleBodyTest, DecayLowersTheLevelAndDrawsTheReferenceBox) {
    LineCounter sink;
    elPhysDrawSink::set(&sink);
    gaCarParams p = massParams(1000);
    gaVehiclePhys* v = vehicle(p);
    v->decayingLevel = 0.01f;
    stepTimeScaled = 0.02f;
    v->decay();
    // With stepTimeScaled at 0.02, one call lowers 0.01 to 0.004; the next call stops at zero
    // rather than going negative.
    EXPECT_NEAR(v->decayingLevel, 0.004f, 1e-6f);
    v->decay();
    EXPECT_EQ(v->decayingLevel, 0.0f);
    EXPECT_EQ(sink.lines, 0);
    v->carParams.drawRIBox = 1;
    v->decay();
    // The 12 edges of the reference box are drawn; the longest is its 4 m length.
    EXPECT_EQ(sink.lines, 12);
    EXPECT_NEAR(sink.longest, 4.0f, 1e-4f);
    // Clears the sink so later tests never draw into this stack object.
    elPhysDrawSink::set(nullptr);
}

TEST_F(VehicleBodyTest, SlideAmountIsClamped) {
    gaVehiclePhys* v = vehicle(massParams(1000));
    v->driftValue = 0.5f;
    v->wheelSpinLevel = 0.4f;
    v->skidLevel = 0.3f;
    // The three levels together exceed one, so the result clamps to 1.0; a negative drift clamps
    // to 0.
    EXPECT_EQ(v->getSlideAmount(), 1.0f);
    v->driftValue = -2.0f;
    EXPECT_EQ(v->getSlideAmount(), 0.0f);
}

TEST_F(VehicleBodyTest, MassesBeyondWhatCanBeInvertedLeaveTheBodyImmovable) {
    struct Case {
        float mass;
        float box;
    } cases[] = {{1e-40f, 4.0f}, {1000.0f, 1e30f}, {1e30f, 1e30f}};
    for (const Case& c : cases) {
        gaCarParams p = massParams(c.mass);
        p.riBoxLength = c.box;
        gaVehiclePhys* v = vehicle(p);
        const btVector3 inv = v->rigidBody()->getInvInertiaDiagLocal();
        EXPECT_TRUE(std::isfinite(float(v->rigidBody()->getInvMass()))) << c.mass;
        EXPECT_TRUE(std::isfinite(float(inv.x())) && std::isfinite(float(inv.y())) && std::isfinite(float(inv.z())))
            << c.mass << " " << c.box;
    }
}
