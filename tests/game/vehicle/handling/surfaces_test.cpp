/*
 * Checks the surface pass of gaVehiclePhys on small test tracks built with the VehicleWorldTest
 * fixture. It covers drag from slow surfaces, magic-surface grip and its gravity reset, gravel
 * jolts, hazard throws, boost pads, air-time totals, body friction, the roof-stuck respawn and the
 * postStep guard against passing through thin walls. Most tests place a car and call
 * updateWheelRays before updateSurfaces whenever the car moves, so the surface pass sees what lies
 * under the car's current position. Several tests move the car with resetTransform instead of
 * stepping the world, so only the surface pass changes state. Per-owner results such as pickups,
 * air time and respawns are read back through ownerOf(0).
 */
#include <cmath>

#include "engine/physics/collision/surfacekind.h"
#include "game/vehicle/vehiclefixture.h"

namespace {

// Car set-up for the surface tests. Slot kind-1 of each per-surface table holds that kind's value,
// so dirt gets a slow factor of 2 and gravel a bump of 0.4. derive() runs after every field is
// set, so its derived values see them.
gaCarParams surfaceParams() {
    gaCarParams p;
    p.buildKeyTable();
    p.mass = 1000;
    p.wheelTravelPhys = 0.4f;
    p.wheelTravelBot = -0.1f;
    p.surfaceSlow[SURFACE_DIRT - 1] = 2.0f;
    p.surfaceBump[SURFACE_GRAVEL - 1] = 0.4f;
    p.derive();
    return p;
}

using SurfaceTest = VehicleWorldTest;

// Marks a surface kind as magic by OR-ing in COLLISION_FLAG_MAGIC, narrowed to the 16 bits a
// per-triangle kind is passed as here.
uint16_t magic(int32_t kind) { return uint16_t(kind | COLLISION_FLAG_MAGIC); }

}  // namespace

TEST_F(SurfaceTest, DragSumsAQuarterPerWheel) {
    // Dirt under the left wheels (x > 0 is wheels 0 and 2), tarmac under the right.
    trackMesh({0, 0, -10, 0, 0, 10, 10, 0, 10, 10, 0, -10, -10, 0, -10, -10, 0, 10, 0, 0, 10, 0, 0, -10},
              {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, {SURFACE_DIRT, SURFACE_DIRT, SURFACE_TARMAC, SURFACE_TARMAC});
    // Two wheels are on dirt, and each wheel adds a quarter of the slow factor: 2 x 2 / 4 = 1.0.
    gaVehiclePhys* two = vehicle(surfaceParams(), 0, placeAt(0, -0.05f, 0));
    two->updateWheelRays();
    two->updateSurfaces();
    EXPECT_FLOAT_EQ(two->surfaceDrag, 1.0f);
    // Removes the split mesh so the second car sees only the all-dirt ground, where four wheels
    // give 4 x 2 / 4 = 2.0.
    tracks.clear();
    flatGround(0.0f, SURFACE_DIRT);
    gaVehiclePhys* four = vehicle(surfaceParams(), 0, placeAt(20, -0.05f, 0));
    four->updateWheelRays();
    four->updateSurfaces();
    EXPECT_FLOAT_EQ(four->surfaceDrag, 2.0f);
    EXPECT_TRUE(four->contactFlag());
    // Kinds outside 1..15 add nothing.
    for (int32_t kind : {-1, 0, 16, 255}) {
        // Zeroed first so the assert sees only what addSurfaceDrag adds.
        four->surfaceDrag = 0.0f;
        four->addSurfaceDrag(kind);
        EXPECT_EQ(four->surfaceDrag, 0.0f);
    }
}

TEST_F(SurfaceTest, MagicGripHoldsAndLeavingTheLoopResetsGravity) {
    // A loop section standing upright in the plane x = 0, its surface facing -x.
    const float h = 20.0f;
    trackMesh({0, -h, -h, 0, -h, h, 0, h, h, 0, h, -h}, {0, 1, 2, 0, 2, 3},
              {magic(SURFACE_TARMAC), magic(SURFACE_TARMAC)});
    // The car on it, its up axis along -x, pressed 5 cm into it.
    elMatrix43 along;
    along.setRotationZ(1.5707964f);
    along.row[3] = elVec3(0.05f, 0, 0);
    gaVehiclePhys* v = vehicle(surfaceParams(), 0, along);
    // Three passes in a row give the same values, so staying on the magic surface does not push
    // grip time past 0.001 or the pull past 1.
    for (int i = 0; i < 3; ++i) {
        v->updateWheelRays();
        v->updateSurfaces();
        EXPECT_EQ(v->magicGripTime, 0.001f);
        EXPECT_EQ(v->magicPull, 1.0f);
        EXPECT_TRUE(v->onMagicSurface);
    }
    // The stored normal follows the wall rather than world up, whose y is 1.
    EXPECT_LT(v->magicNormal.y, 0.5f);
    // Off the loop.
    v->resetTransform(v->modelToBodyTransform(placeAt(0, 200, 0)), false);
    // Sets a sideways gravity like the one the loop leaves behind. The first pass off the magic
    // surface zeroes it, and the next pass leaves a restored world gravity alone, so the reset
    // happens once per leaving.
    v->gravityDir = elVec3(-1, 0, 0);
    v->updateWheelRays();
    v->updateSurfaces();
    EXPECT_EQ(v->magicGripTime, 0.0f);
    EXPECT_EQ(v->gravityDir, elVec3());  // zeroed once
    v->gravityDir = elVec3(0, -1, 0);
    v->updateWheelRays();
    v->updateSurfaces();
    EXPECT_EQ(v->gravityDir, elVec3(0, -1, 0));
}

TEST_F(SurfaceTest, BumpyGroundJoltsOncePerMetre) {
    flatGround(0.0f, SURFACE_GRAVEL);
    gaVehiclePhys* v = vehicle(surfaceParams(), 0, placeAt(0, -0.05f, 0));
    v->updateWheelRays();
    int jolts = 0;
    float largest = 0.0f;
    for (int i = 0; i < 120; ++i) {  // 10 m at 10 m/s
        // Both velocities are reset every step, so any angular velocity read after updateSurfaces
        // comes from that pass's jolt alone.
        v->setLinearVelocity(elVec3(0, 0, 10));
        v->setAngularVelocity(elVec3());
        v->updateSurfaces();
        const elVec3 w = angularVelocity(*v);
        // A jolt tilts about x or z and never about y. Over the 10 m there is about one per metre,
        // each at most 0.2.
        if (w.x != 0.0f || w.z != 0.0f) {
            ++jolts;
            largest = std::fmax(largest, std::fmax(std::fabs(w.x), std::fabs(w.z)));
            EXPECT_EQ(w.y, 0.0f);
        }
    }
    EXPECT_NEAR(jolts, 10, 1);
    EXPECT_LE(largest, 0.2f);
    // The bump amount is the gravel entry set in surfaceParams.
    EXPECT_FLOAT_EQ(v->surfaceBump, 0.4f);
}

TEST_F(SurfaceTest, HazardThrowsRidersOffButNotCars) {
    flatGround(0.0f, SURFACE_HAZARD);
    // Kinds 1 to 8 are thrown: they are marked wrecked and given an upward velocity, while kinds 0
    // and 9 are left alone. Each car stands 6 m further along x, 35 cm into the ground, so the
    // cars do not overlap.
    for (int32_t kind : {0, 1, 4, 8, 9}) {
        gaVehiclePhys* v = vehicle(surfaceParams(), kind, placeAt(kind * 6.0f, -0.35f, 0));
        v->updateWheelRays();
        v->updateSurfaces();
        const bool thrown = kind >= 1 && kind <= 8;
        EXPECT_EQ(v->wrecked, thrown ? 1 : 0) << kind;
        EXPECT_EQ(linearVelocity(*v).y > 0.0f, thrown) << kind;
    }
}

TEST_F(SurfaceTest, BoostPadPushesAndCountsOnePickupAfterLeaving) {
    flatGround(0.0f, SURFACE_BOOST, 5.0f);
    gaVehiclePhys* v = vehicle(surfaceParams(), 0, placeAt(0, -0.05f, 0));
    // While the car is on the pad, the amount stays at 100 on every pass and no pickup is counted
    // yet.
    for (int i = 0; i < 3; ++i) {
        v->updateWheelRays();
        v->updateSurfaces();
        EXPECT_EQ(v->boostSurfaceAmount, 100.0f);
    }
    EXPECT_EQ(ownerOf(0).pickups, 0);
    // Moving 50 m away ends the pad contact: the amount drops to 0 and one pickup is counted, and
    // a further pass off the pad adds none.
    v->resetTransform(v->modelToBodyTransform(placeAt(50, 0, 0)), false);
    v->updateWheelRays();
    v->updateSurfaces();
    EXPECT_EQ(v->boostSurfaceAmount, 0.0f);
    EXPECT_EQ(ownerOf(0).pickups, 1);
    v->updateSurfaces();
    EXPECT_EQ(ownerOf(0).pickups, 1);
}

TEST_F(SurfaceTest, AirTimeCountsWholeFlightsAndKeepsTheLongest) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(surfaceParams(), 0, placeAt(0, 30, 0));
    // Flights of 60, 120 and 30 passes at 1/120 s last 0.5, 1 and 0.25 s, so the total is 210/120
    // = 1.75 s and the longest is 1 s.
    const int flights[] = {60, 120, 30};
    for (int steps : flights) {
        // Each flight restarts 30 m up and ends with one pass on the ground, which closes the
        // flight and clears airTime.
        v->resetTransform(v->modelToBodyTransform(placeAt(0, 30, 0)), false);
        for (int i = 0; i < steps; ++i) {
            v->updateWheelRays();
            v->updateSurfaces();
        }
        v->resetTransform(v->modelToBodyTransform(placeAt(0, -0.05f, 0)), false);
        v->updateWheelRays();
        v->updateSurfaces();
    }
    EXPECT_NEAR(ownerOf(0).totalAir, 210.0f / 120.0f, 1e-4f);
    EXPECT_NEAR(ownerOf(0).longestAir, 1.0f, 1e-4f);
    EXPECT_EQ(v->airTime, 0.0f);
}

TEST_F(SurfaceTest, BodyFrictionGripsOnlyLyingDown) {
    gaVehiclePhys* v = vehicle(surfaceParams(), 0, placeAt(0, 50, 0));
    // A recent contact time is set before each pass. Upright, the body's friction is 0.05.
    v->timeSinceContact = 0.1f;
    v->updateSurfaces();
    EXPECT_FLOAT_EQ(float(v->rigidBody()->getFriction()), 0.05f);
    elMatrix43 roof;
    // Half a turn about z puts the car on its roof at the same position, and there the body
    // friction becomes 4.
    roof.setRotationZ(3.1415927f);
    roof.row[3] = v->m_transform.row[3];
    v->resetTransform(roof, false);
    v->timeSinceContact = 0.1f;
    v->updateSurfaces();
    EXPECT_FLOAT_EQ(float(v->rigidBody()->getFriction()), 4.0f);
}

TEST_F(SurfaceTest, StuckOnTheRoofAsksForARespawn) {
    gaVehiclePhys* v = vehicle(surfaceParams(), 0, placeAt(0, 50, 0));
    elMatrix43 roof;
    roof.setRotationZ(3.1415927f);
    roof.row[3] = v->m_transform.row[3];
    v->resetTransform(roof, false);
    v->notUpright = 1;
    // With notUpright set and the contact time reset each pass, 239 passes (just under 2 s at 120
    // per second) ask for no respawn, but three more passes do.
    for (int i = 0; i < 239; ++i) {
        v->timeSinceContact = 0.0f;
        v->updateSurfaces();
    }
    EXPECT_EQ(ownerOf(0).respawns, 0);
    for (int i = 0; i < 3; ++i) {
        v->timeSinceContact = 0.0f;
        v->updateSurfaces();
    }
    EXPECT_EQ(ownerOf(0).respawns, 1);
    // The respawn puts the car back on its wheels: the car is righted.
    EXPECT_EQ(ownerOf(0).rightings, 1);
    // Still turning: the timer waits.
    v->stuckTiltedTime = 2.5f;
    v->setAngularVelocity(elVec3(0, 1, 0));
    v->timeSinceContact = 0.0f;
    v->updateSurfaces();
    EXPECT_EQ(ownerOf(0).respawns, 1);
    EXPECT_GT(v->stuckTiltedTime, 2.5f);
}

TEST_F(SurfaceTest, TunnelGuardPutsTheBodyBackBeforeAThinWall) {
    // A thin wall across z = 10, facing -z.
    trackMesh({-20, -5, 10, -20, 20, 10, 20, 20, 10, 20, -5, 10}, {0, 1, 2, 0, 2, 3}, {0, 0}, 4, 4, 1);
    addToDevice();
    gaVehiclePhys* v = vehicle(surfaceParams(), 0, placeAt(0, 5, 0));
    v->setLinearVelocity(elVec3(0, 0, 30));
    v->postStep();  // remembers where the body is
    elMatrix43 through = v->m_transform;
    // Teleports the body 30 m forward, from z = 0 to z = 30, jumping the wall at z = 10 with no
    // step in between.
    through.row[3].z += 30.0f;
    v->setTransform(through);
    v->postStep();
    // The guard brings the body back to between z = 8 and z = 10, before the wall, and leaves a
    // speed along z of magnitude 2 instead of 30.
    EXPECT_LT(v->m_transform.row[3].z, 10.0f);
    EXPECT_GT(v->m_transform.row[3].z, 8.0f);
    const elVec3 velocity = linearVelocity(*v);
    EXPECT_NEAR(std::fabs(velocity.z), 2.0f, 1e-4f);
}
