#include <cmath>

#include "engine/physics/collision/surfacekind.h"
#include "game/vehicle/vehiclefixture.h"

namespace {

// A car whose wheels rest exactly at their rest points on ground at y = 0
// when its model stands at y = 0: no static sag, no travel limits.
gaCarParams restParams(float travelBottom = -0.1f) {
    gaCarParams p;
    p.buildKeyTable();
    p.mass = 1000;
    p.wheelTravelPhys = 0.4f;
    p.wheelTravelBot = travelBottom;
    p.wheelTravelTop = 0.2f;
    p.derive();
    return p;
}

using WheelRayTest = VehicleWorldTest;

}  // namespace

TEST_F(WheelRayTest, TyreAtItsRestPointTouchesWithoutCounting) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(restParams(-0.1f));
    v->updateWheelRays();
    EXPECT_EQ(v->rayReach, 0.75f);
    for (gaVehicleWheel* w : v->wheels) {
        EXPECT_NEAR(w->compression, 0.0f, 1e-5f);
        EXPECT_TRUE(w->onGround);
        EXPECT_EQ(w->surfaceKind, SURFACE_TARMAC);
        EXPECT_NEAR(w->contactNormal.y, 1.0f, 1e-5f);
    }
    EXPECT_EQ(v->wheelsOnGround, 0);
    EXPECT_NEAR(v->m_contactNormal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(v->m_contactNormalW, 0.0f, 1e-4f);

    // Lowered by 5 cm, every wheel is compressed and counts.
    v->resetTransform(v->modelToBodyTransform(placeAt(0, -0.05f, 0)), true);
    v->updateWheelRays();
    EXPECT_EQ(v->wheelsOnGround, 4);
    EXPECT_NEAR(v->wheels[0]->compression, 0.05f, 1e-4f);
    EXPECT_GT(v->meanHitDistance, 0.0f);
}

TEST_F(WheelRayTest, MagicHitWinsOverANearerPlainOne) {
    // The ray runs 1.25 m down from 0.75 above the rest point (y = 0):
    // fraction 0.5 lies at y = 0.125, fraction 0.55 at y = 0.0625.
    flatGround(0.125f, SURFACE_DIRT);
    flatGround(0.0625f, uint16_t(int32_t(SURFACE_ICE) | int32_t(COLLISION_FLAG_MAGIC)));
    gaVehiclePhys* v = vehicle(restParams());
    v->updateWheelRays();
    gaVehicleWheel& w = *v->wheels[0];
    EXPECT_EQ(w.surfaceFlags, COLLISION_FLAG_MAGIC);
    EXPECT_EQ(w.surfaceKind, SURFACE_ICE);
    EXPECT_NEAR(w.compression, 0.75f - 0.55f * 1.25f, 1e-4f);
    EXPECT_NEAR(w.contactPoint.y, 0.0625f, 1e-4f);
}

TEST_F(WheelRayTest, HitAboveTheBodyLeavesTheWheelExtendedExceptForTheSnowBike) {
    // The body's centre is at y = 10.6; a surface at 10.65 lies above it but
    // within the rays' reach.
    flatGround(10.65f);
    for (int32_t kind : {0, 1, 4}) {
        gaVehiclePhys* v = vehicle(restParams(), kind, placeAt(0, 10, 0));
        v->updateWheelRays();
        for (gaVehicleWheel* w : v->wheels) {
            if (kind == 4) {
                EXPECT_TRUE(w->onGround) << kind;
            } else {
                EXPECT_FALSE(w->onGround) << kind;
                EXPECT_EQ(w->compression, -0.2f) << kind;
            }
        }
    }
}

TEST_F(WheelRayTest, TiltedKerbDropsOutOfTheGroundNormalForCars) {
    flatGround(0.0f);
    // A kerb under wheel 0 (x = 1.3, z = 2), tilted 20 degrees about z.
    const float t = std::tan(0.34906585f);
    trackMesh({0.8f, 0.05f - 0.5f * t, 1.5f, 0.8f, 0.05f - 0.5f * t, 2.5f, 1.8f, 0.05f + 0.5f * t, 2.5f,
               1.8f, 0.05f + 0.5f * t, 1.5f},
              {0, 1, 2, 0, 2, 3}, {0, 0});
    struct Case {
        int32_t kind;
        bool keepsKerb;
    } cases[] = {{0, false}, {1, true}, {7, false}};
    for (const Case& c : cases) {
        gaVehiclePhys* v = vehicle(restParams(), c.kind, placeAt(0, -0.05f, 0));
        v->updateWheelRays();
        ASSERT_EQ(v->wheelsOnGround, 4) << c.kind;
        const elVec3 kerb = v->wheels[0]->contactNormal;
        EXPECT_LT(kerb.y, 0.95f);
        const elVec3 expected = c.keepsKerb ? (kerb + elVec3(0, 3, 0)) / 4.0f : elVec3(0, 1, 0);
        EXPECT_NEAR(v->m_contactNormal.x, expected.x, 1e-4f) << c.kind;
        EXPECT_NEAR(v->m_contactNormal.y, expected.y, 1e-4f) << c.kind;
    }
}

TEST_F(WheelRayTest, SpinningLengthensTheRaysAtOnceAndTheyShrinkSlowly) {
    struct Case {
        const char* model;
        float reach;
    } cases[] = {{"quontel", 1.5f}, {"grumbo", 2.25f}};
    for (const Case& c : cases) {
        gaVehiclePhys* v = vehicle(restParams(), 0, placeAt(0, 50, 0), c.model);
        v->setAngularVelocity(elVec3(0, 7, 0));
        v->updateWheelRays();
        EXPECT_FLOAT_EQ(v->rayReach, c.reach) << c.model;
        v->setAngularVelocity(elVec3());
        for (int i = 0; i < 60; ++i) v->updateWheelRays();
        EXPECT_NEAR(v->rayReach, c.reach - 0.5f, 1e-4f) << c.model;
        for (int i = 0; i < 120; ++i) v->updateWheelRays();
        EXPECT_FLOAT_EQ(v->rayReach, c.reach - 0.75f) << c.model;
    }
}

TEST_F(WheelRayTest, GrumboWheelWithoutGroundAtItsFrontEdgeIsOffTheGround) {
    // Ground only up to z = 2.2: the front wheels' suspension rays (z = 2)
    // and rear edges (z = 1.64) hit, their front edges (z = 2.36) do not.
    trackMesh({-20, 0, -20, -20, 0, 2.2f, 20, 0, 2.2f, 20, 0, -20}, {0, 1, 2, 0, 2, 3}, {0, 0});
    gaVehiclePhys* v = vehicle(restParams(), 0, placeAt(0, -0.05f, 0), "grumbo");
    ASSERT_TRUE(v->isGrumbo);
    v->updateWheelRays();
    for (int w = 0; w < 2; ++w) {
        EXPECT_FALSE(v->wheels[size_t(w)]->onGround) << w;
        EXPECT_EQ(v->wheels[size_t(w)]->compression, -0.2f) << w;
    }
    for (int w = 2; w < 4; ++w) EXPECT_TRUE(v->wheels[size_t(w)]->onGround) << w;
    EXPECT_FALSE(v->sweepHits[0].empty());  // wheel 0's rear edge
    EXPECT_TRUE(v->sweepHits[1].empty());   // wheel 0's front edge
}

TEST_F(WheelRayTest, WheelsWithoutGroundExtendAndKeepThePlane) {
    gaVehiclePhys* v = vehicle(restParams(), 0, placeAt(0, 100, 0));
    v->m_contactNormal = elVec3(0, 0.8f, 0.6f);
    v->updateWheelRays();
    EXPECT_EQ(v->wheelsOnGround, 0);
    for (gaVehicleWheel* w : v->wheels) {
        EXPECT_FALSE(w->onGround);
        EXPECT_EQ(w->compression, -0.2f);
        EXPECT_EQ(w->contactBody, nullptr);
    }
    EXPECT_EQ(v->m_contactNormal, elVec3(0, 0.8f, 0.6f));
    EXPECT_EQ(v->meanHitDistance, 0.0f);
}

TEST_F(WheelRayTest, BrokenWheelRidesOnItsHub) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(restParams());
    cars.back()->wheelDamageVisuals.resize(4);
    cars.back()->wheelDamageVisuals[1].broken = 1;
    v->updateWheelRays();
    // The broken wheel's rest point is half a radius (0.2) higher, so the
    // ground lies 0.2 below it and that corner sinks onto its hub.
    EXPECT_NEAR(v->wheels[1]->compression, -0.2f, 1e-4f);
    EXPECT_NEAR(v->wheels[0]->compression, 0.0f, 1e-4f);
}
