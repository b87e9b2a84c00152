/*
 * Tests the forces gaVehiclePhys applies on the ground: braking that stops exactly instead of
 * passing zero, how brake deceleration adds up its sources, gravity switching on contact, the
 * boost's gain per step, revs following road speed, and wheel spin. forceParams gives gravity 10,
 * brake 12 and e-brake 6, with three gears topping out at 20, 40 and 80 mph. Most tests place the
 * car 0.05 below flat ground at 0 and call updateWheelRays so its wheels touch.
 */
#include <cmath>

#include "game/vehicle/handling/vehicleengine.h"
#include "game/vehicle/vehiclefixture.h"

namespace {

gaCarParams forceParams() {
    gaCarParams p;
    p.buildKeyTable();
    p.mass = 1000;
    p.gravity = 10;
    p.brakeSlow = 12;
    p.ebrakeSlow = 6;
    p.wheelTravelPhys = 0.4f;
    p.wheelTravelBot = -0.1f;
    p.rpmMin = 1000;
    p.rpmMax = 7000;
    p.gearTime[0] = 2;
    p.gearTopSpeedMph[0] = 20;
    p.gearTime[1] = 3;
    p.gearTopSpeedMph[1] = 40;
    p.gearTime[2] = 4;
    p.gearTopSpeedMph[2] = 80;
    p.boostPercent = 0.5f;
    p.derive();
    return p;
}

using GroundForceTest = VehicleWorldTest;

}  // namespace

// At 0.1 m/s per step, a speed of ±0.05 ends at exactly 0 instead of changing sign, while ±1 drops
// to ±0.9.
TEST_F(GroundForceTest, BrakingBelowOneStepsDecelerationStopsExactly) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(forceParams(), 0, placeAt(0, -0.05f, 0));
    v->updateWheelRays();
    v->groundForward = elVec3(0, 0, 1);
    v->engine->brake = 1.0f;  // 12 m/s² x 1/120 s = 0.1 m/s per step
    struct Case {
        float speed;
        float after;
    } cases[] = {{0.05f, 0.0f}, {-0.05f, 0.0f}, {1.0f, 0.9f}, {-1.0f, -0.9f}};
    for (const Case& c : cases) {
        v->setLinearVelocity(elVec3(0, 0, c.speed));
        v->forwardSpeed = c.speed;
        v->engine->throttle = 1.0f;  // no rolling resistance
        v->applyGravityAndGround();
        EXPECT_NEAR(linearVelocity(*v).z, c.after, 1e-5f) << c.speed;
    }
}

// With nothing applied the deceleration is 0 and an open parachute gives 10. Half brake adds 0.5 ×
// 12 = 6 for 16. Full e-brake with donut 0.5 adds 3 for 19, and reversing with surface drag 2
// raises the total to 39.
TEST_F(GroundForceTest, BrakeDecelerationAddsItsSources) {
    gaVehiclePhys* v = vehicle(forceParams(), 0, placeAt(0, 50, 0));
    v->engine->brake = 0.0f;
    EXPECT_EQ(v->brakeDecel(), 0.0f);
    v->parachuteOpen = 1;
    EXPECT_EQ(v->brakeDecel(), 10.0f);
    v->engine->brake = 0.5f;
    EXPECT_EQ(v->brakeDecel(), 16.0f);
    v->ebrake = 1.0f;
    v->donutAmount = 0.5f;
    EXPECT_EQ(v->brakeDecel(), 19.0f);
    v->forwardSpeed = -10.0f;
    v->surfaceDrag = 2.0f;
    EXPECT_EQ(v->brakeDecel(), 39.0f);
}

// In the air the parameter's 10 applies; touching switches to 25, and gravityScale 0.5 halves what
// reaches the body. A direction set by hand moves 2/120 in one step.
TEST_F(GroundForceTest, TouchingSwitchesGravityToTwentyFive) {
    gaVehiclePhys* v = vehicle(forceParams(), 0, placeAt(0, 50, 0));
    v->m_contactFlag = false;
    v->applyGravityAndGround();
    EXPECT_EQ(v->gravityNow, 10.0f);
    EXPECT_NEAR(v->getGravity().y, -10.0f, 1e-5f);
    v->m_contactFlag = true;
    v->applyGravityAndGround();
    EXPECT_EQ(v->gravityNow, 25.0f);
    EXPECT_NEAR(v->getGravity().y, -25.0f, 1e-5f);
    v->gravityScale = 0.5f;
    v->applyGravityAndGround();
    EXPECT_NEAR(v->getGravity().y, -12.5f, 1e-5f);
    // A new direction is approached at 2 per second.
    v->gravityDir = elVec3(1, 0, 0);
    v->applyGravityAndGround();
    EXPECT_NEAR((v->gravityDir - elVec3(1, 0, 0)).length(), 2.0f / 120.0f, 1e-5f);
}

// A boost time of 2.5 steps covers two whole steps and part of a third. Each boosted step adds 80
// mph (35.76 m/s) × 0.5 / 120, about 0.149 m/s, from rest. When it ends, the owner records one
// boost release.
TEST_F(GroundForceTest, BoostAddsTopSpeedTimesPercentPerSecondToTheLastStep) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(forceParams(), 0, placeAt(0, -0.05f, 0));
    v->updateWheelRays();
    const float top = 80 * 0.44704f;
    v->boostTime = 2.5f / 120.0f;  // ends within its third step
    int boosted = 0;
    for (int i = 0; i < 5; ++i) {
        v->setLinearVelocity(elVec3());
        v->driveEngine();
        const float gain = linearVelocity(*v).z;
        if (gain > 0.0f) {
            EXPECT_NEAR(gain, top * 0.5f / 120.0f, 1e-4f) << i;
            ++boosted;
        }
    }
    EXPECT_EQ(boosted, 3);
    EXPECT_EQ(ownerOf(0).boostReleases, 1);

    // Without gears the boost uses a top speed of 1.
    gaCarParams none = forceParams();
    // A zero first gear time counts as having no gears, so the gain is 1 × 0.5 / 120.
    none.gearTime[0] = 0;
    none.derive();
    gaVehiclePhys* w = vehicle(none, 0, placeAt(10, -0.05f, 0));
    w->updateWheelRays();
    w->boostTime = 1.0f;
    w->driveEngine();
    EXPECT_NEAR(linearVelocity(*w).z, 0.5f / 120.0f, 1e-5f);
}

// Revs match the road speed of 12 when the e-brake is at most 0.5 and timeSinceContact is above
// 0.2. The (0.5, 0.23) case passes and (0.6, 0.3) and (0, 0.2) fail. Otherwise full throttle
// raises revSpeed from 0 to 80 × 3 / 120 = 2 in one step.
TEST_F(GroundForceTest, RevSpeedFollowsTheRoadOnlyWhileTheWheelsGrip) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(forceParams(), 0, placeAt(0, -0.05f, 0));
    v->updateWheelRays();
    v->forwardSpeed = 12.0f;
    struct Case {
        float ebrake;
        float sinceContact;
        bool follows;
    } cases[] = {{0.0f, 0.3f, true}, {0.5f, 0.23f, true}, {0.6f, 0.3f, false}, {0.0f, 0.2f, false}};
    for (const Case& c : cases) {
        v->ebrake = c.ebrake;
        v->timeSinceContact = c.sinceContact;
        v->throttle = 1.0f;
        v->revSpeed = 0.0f;
        v->driveEngine();
        EXPECT_EQ(v->revSpeed, c.follows ? 12.0f : 80.0f * 3.0f / 120.0f) << c.ebrake << " " << c.sinceContact;
    }
    // In the air the revs follow the throttle.
    gaVehiclePhys* high = vehicle(forceParams(), 0, placeAt(20, 50, 0));
    high->updateWheelRays();
    high->timeSinceContact = 1.0f;
    high->throttle = 0.5f;
    high->driveEngine();
    EXPECT_EQ(high->groundForward, elVec3());
    EXPECT_EQ(high->driveForce, 0.0f);
    // Half throttle gives half the rise: 40 × 3 / 120 = 1.
    EXPECT_NEAR(high->revSpeed, 40.0f * 3.0f / 120.0f, 1e-5f);
}

TEST_F(GroundForceTest, WheelSpinWrapsAndNeedsARadius) {
    gaVehiclePhys* v = vehicle(forceParams(), 0, placeAt(0, 50, 0));
    v->forwardSpeed = 0.4f * 6.2831855f * 120.0f * 0.25f;  // a quarter turn per step
    v->spinWheels();
    EXPECT_NEAR(v->wheelSpinAngle, 6.2831855f * 0.25f, 1e-4f);
    // Five quarter turns make 2.5π in total, which is expected to wrap back into [0, 2π).
    for (int i = 0; i < 4; ++i) v->spinWheels();
    EXPECT_GE(v->wheelSpinAngle, 0.0f);
    EXPECT_LT(v->wheelSpinAngle, 6.2831855f);
    // With a zero radius the spin leaves the angle unchanged.
    v->wheels[0]->radius = 0.0f;
    const float kept = v->wheelSpinAngle;
    v->spinWheels();
    EXPECT_EQ(v->wheelSpinAngle, kept);
    // The wheel bodies follow the wheels.
    EXPECT_LT(elVec3::distance(v->wheels[1]->wheelBody->m_transform.row[3], v->m_transform.row[3]), 3.0f);
}
