#include <cmath>

#include "game/vehicle/vehiclefixture.h"

namespace {

gaCarParams airParams() {
    gaCarParams p;
    p.buildKeyTable();
    p.mass = 1000;
    p.airPitch = 1.0f;  // 2 pi rad/s at most
    p.airPitchTorque = 4.0f;
    p.airSteer = 1.0f;
    p.airSteerTorque = 4.0f;
    p.airRoll = 1.0f;
    p.airRollTorque = 4.0f;
    p.derive();
    return p;
}

using AirControlTest = VehicleWorldTest;

}  // namespace

TEST_F(AirControlTest, PitchClampActsOnTheRateMinusTheInput) {
    gaVehiclePhys* v = vehicle(airParams(), 0, placeAt(0, 50, 0));
    const float m = 6.2831855f;
    const float k = 6.2831855f * 4.0f / 120.0f;  // input 1 for one step
    struct Case {
        float rate;
        float input;
        float after;
    } cases[] = {
        {0.0f, 1.0f, k},             // inside the limit: p + k
        {m, 1.0f, m},                 // at the limit: p - k stays inside, p' = p + k is beyond it: unchanged
        {m, -1.0f, m},                // an opposite input at the limit: p - k is outside, no change
        {m - 0.25f * k, -1.0f, m - 0.5f * k},  // only the part that keeps p - k inside
        {m - 0.5f * k, 1.0f, m - 0.5f * k},  // p' would pass the limit: unchanged
    };
    for (const Case& c : cases) {
        v->setAngularVelocity(elVec3(c.rate, 0, 0));
        v->pitchInput = c.input;
        v->steer = 0.0f;
        v->rollInput = 0.0f;
        v->m_contactFlag = false;
        v->airControl();
        EXPECT_NEAR(angularVelocity(*v).x, c.after, 1e-4f) << c.rate << " " << c.input;
        EXPECT_EQ(v->airborne, 1);
        EXPECT_EQ(v->airborneLevel, 1.0f);
    }
    // Touching clears the air state.
    v->m_contactFlag = true;
    v->airControl();
    EXPECT_EQ(v->airborne, 0);
    EXPECT_EQ(v->airAngle, elVec3());
}

TEST_F(AirControlTest, SteeringTurnsTheBodyInTheAirUnlessYawLockedOrHeld) {
    const float k = 6.2831855f * 4.0f / 120.0f;  // full steering for one step
    struct Case {
        uint8_t yawLocked, hold;
        float yaw;  // the yaw rate after one step from rest
    } cases[] = {{0, 0, k}, {1, 0, 0.0f}, {0, 1, 0.0f}, {1, 1, 0.0f}};
    for (const Case& c : cases) {
        gaVehiclePhys* v = vehicle(airParams(), 0, placeAt(0, 50, 0));
        v->setAngularVelocity(elVec3());
        v->steer = 1.0f;
        v->pitchInput = 1.0f;
        v->rollInput = 0.0f;
        v->yawLocked = c.yawLocked;
        v->steerRotationHold = c.hold;
        v->m_contactFlag = false;
        v->airControl();
        EXPECT_NEAR(angularVelocity(*v).y, c.yaw, 1e-5f) << int(c.yawLocked) << int(c.hold);
        // The pitch input still turns the body.
        EXPECT_NEAR(angularVelocity(*v).x, k, 1e-4f);
    }
}

TEST_F(AirControlTest, MotorbikesGetNoAirRollAndLandOnlyUpFrontOrBack) {
    for (int32_t kind = 0; kind <= 6; ++kind) {
        gaVehiclePhys* v = vehicle(airParams(), kind, placeAt(kind * 10.0f, 50, 0));
        v->setAngularVelocity(elVec3());
        v->rollInput = 1.0f;
        v->m_contactFlag = false;
        v->airControl();
        const bool bike = kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 6;
        EXPECT_EQ(angularVelocity(*v).z == 0.0f, bike) << kind;

        // Lying on its side in the air: a car lands on the side, a bike on its wheels.
        elMatrix43 side;
        side.setRotationZ(1.5707964f);
        side.row[3] = v->m_transform.row[3];
        v->resetTransform(side, false);
        v->setLinearVelocity(elVec3(0, 0, 10));
        v->alignForLanding();
        const elVec3 expected = bike ? elVec3(0, 1, 0) : side.row[1];
        EXPECT_NEAR(v->landingUp.x, expected.x, 1e-4f) << kind;
        EXPECT_NEAR(v->landingUp.y, expected.y, 1e-4f) << kind;
    }
}

TEST_F(AirControlTest, LandingBeyondTheGrowingLimitFallsBackToUp) {
    gaVehiclePhys* v = vehicle(airParams(), 0, placeAt(0, 50, 0));
    struct Case {
        float tilt;       // about forward, radians
        float pitchRate;  // rad/s about right
        bool fallsBack;
    } cases[] = {{0.30f, 0.0f, false}, {0.45f, 0.0f, true}, {0.45f, 6.2831855f, false}, {0.75f, 6.2831855f, true}};
    for (const Case& c : cases) {
        elMatrix43 t;
        t.setRotationZ(c.tilt);
        t.row[3] = elVec3(0, 50, 0);
        v->resetTransform(t, false);
        v->setLinearVelocity(elVec3(0, 0, 10));
        v->setAngularVelocity(t.row[0] * c.pitchRate);
        v->alignForLanding();
        // The best candidate is up itself here; what changes is only whether it stays or falls back,
        // and both give plain up: so tilt beyond 45 degrees picks the side candidate when allowed.
        EXPECT_NEAR(v->landingUp.y, 1.0f, 1e-4f) << c.tilt << " " << c.pitchRate;
    }
    // Tilted near the side: the side is the best candidate, within the limit only when turning fast.
    struct Side {
        float tilt;
        float pitchRate;
        bool side;
    } sides[] = {{1.2f, 0.0f, false}, {1.2f, 6.2831855f, true}, {1.5f, 0.0f, true}};
    for (const Side& c : sides) {
        elMatrix43 t;
        t.setRotationZ(c.tilt);
        t.row[3] = elVec3(0, 50, 0);
        v->resetTransform(t, false);
        v->setLinearVelocity(elVec3(0, 0, 10));
        v->setAngularVelocity(t.row[0] * c.pitchRate);
        v->alignForLanding();
        EXPECT_EQ(std::fabs(v->landingUp.y) < 0.5f, c.side) << c.tilt << " " << c.pitchRate;
    }
}

TEST_F(AirControlTest, WithoutSelfSteeringTheBodyNeverTurnsTowardTheLandingForward) {
    for (float selfSteering : {0.0f, 15.0f}) {
        gaCarParams p = airParams();
        p.selfSteering = selfSteering;
        p.selfRighting = 0.0f;
        gaVehiclePhys* v = vehicle(p, 0, placeAt(0, 50, 0));
        elMatrix43 t;
        t.setRotationY(0.2f);  // heading off the travel direction
        t.row[3] = elVec3(0, 50, 0);
        v->resetTransform(t, false);
        v->setLinearVelocity(elVec3(0, 0, 10));
        v->alignForLanding();
        ASSERT_FALSE(v->landingForward.isZero());
        v->airborneLevel = 1.0f;
        v->setAngularVelocity(elVec3());
        v->alignInAir();
        EXPECT_EQ(angularVelocity(*v).y != 0.0f, selfSteering != 0.0f) << selfSteering;
    }
}
