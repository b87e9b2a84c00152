/*
 * Checks what building a vehicle from its parameters produces: wheel radii and places by owner
 * kind and model name, suspension sag, the body box, steering rate and engine gears, parked wheel
 * bodies, speed scaling, push strength and the power ram. Each test makes a vehicle through the
 * fixture's vehicle(), which sets it up from a gaCarParams and a car record. Some tests then
 * change carParams and call setUpVehicle again to see what is rebuilt and what is kept. The event
 * type lives in the shared gaVehicleGame, which the fixture resets before and after each test.
 */
#include <cmath>

#include "game/vehicle/handling/vehicleengine.h"
#include "game/vehicle/handling/vehiclepowerram.h"
#include "vehiclefixture.h"

namespace {

// buildKeyTable comes before the fields are set and derive after them, because derive fills the
// derived values. A stiffness of 0 gives no sag, and the travel of 0.5 equals top 0.2 less bottom
// -0.3.
gaCarParams setupParams(float stiffness = 0.0f) {
    gaCarParams p;
    p.buildKeyTable();
    p.mass = 1000;
    p.suspStiffness = stiffness;
    p.wheelTravelPhys = 0.5f;
    p.wheelTravelTop = 0.2f;
    p.wheelTravelBot = -0.3f;
    p.derive();
    return p;
}

using SetUpTest = VehicleWorldTest;

}  // namespace

// Kind 4 gives 0.12 m wheels and a rear axle at z -2.9 whatever the model, as the "vent" case
// shows. The empty and unknown model names both fall back to 0.49 m front and 0.5 m rear wheels.
TEST_F(SetUpTest, WheelRadiiAndPlacesByKindAndModel) {
    struct Case {
        int32_t kind;
        const char* model;
        float front;
        float rear;
        float rearZ;
    } cases[] = {
        {0, "quontel", 0.4f, 0.4f, -2.0f}, {4, "quontel", 0.12f, 0.12f, -2.9f}, {5, "quontel", 0.31f, 0.33f, -2.0f},
        {6, "quontel", 0.29f, 0.27f, -2.0f}, {0, "", 0.49f, 0.5f, -2.0f},     {4, "vent", 0.49f, 0.5f, -2.9f},
        {0, "ventso", 0.49f, 0.5f, -2.0f},
    };
    // Every pass adds another vehicle; the fixture keeps them all until TearDown.
    for (const Case& c : cases) {
        gaVehiclePhys* v = vehicle(setupParams(), c.kind, placeAt(0, 0, 0), c.model);
        ASSERT_EQ(v->wheels.size(), 4u);
        EXPECT_FLOAT_EQ(v->wheels[0]->radius, c.front) << c.kind << c.model;
        EXPECT_FLOAT_EQ(v->wheels[1]->radius, c.front) << c.kind << c.model;
        EXPECT_FLOAT_EQ(v->wheels[2]->radius, c.rear) << c.kind << c.model;
        EXPECT_FLOAT_EQ(v->wheels[3]->radius, c.rear) << c.kind << c.model;
        EXPECT_FLOAT_EQ(v->wheels[2]->attachPoint.z, c.rearZ) << c.kind << c.model;
        EXPECT_FLOAT_EQ(v->wheels[0]->attachPoint.z, 2.0f);
        EXPECT_FLOAT_EQ(v->wheels[0]->attachPoint.x, 1.3f);
        EXPECT_FLOAT_EQ(v->wheels[1]->attachPoint.x, -1.3f);
        EXPECT_FLOAT_EQ(v->wheels[3]->attachPoint.x, -1.3f);
        EXPECT_EQ(v->wheels[0]->travel, 0.5f);
        EXPECT_EQ(v->wheels[0]->travelTop, 0.2f);
        EXPECT_EQ(v->wheels[0]->travelBottom, -0.3f);
    }
}

// Stiffness 25 sinks the front attach point by 0.25, while zero and negative stiffness give no sag
// at all. The isfinite check confirms a zero stiffness still yields a finite height.
TEST_F(SetUpTest, StaticSagAndTheBodyBox) {
    struct Case {
        float stiffness;
        float sag;
    } cases[] = {{25.0f, 0.25f}, {0.0f, 0.0f}, {-10.0f, 0.0f}};
    for (const Case& c : cases) {
        gaVehiclePhys* v = vehicle(setupParams(c.stiffness));
        // Front offset y 0.4 + axle reference -0.6 - sag.
        EXPECT_FLOAT_EQ(v->wheels[0]->attachPoint.y, -0.2f - c.sag) << c.stiffness;
        EXPECT_TRUE(std::isfinite(v->wheels[0]->attachPoint.y));
    }
    // The wheel base of 4 runs from the front axle at z 2 to the rear at z -2. The diagonal
    // squares the half extents, 1 + 0.25 + 4 = 5.25, then doubles the root. gravityNow picks up
    // the 25 from the fixture's SetUp.
    gaVehiclePhys* v = vehicle(setupParams(25.0f));
    EXPECT_EQ(v->wheelBase, 4.0f);
    EXPECT_EQ(v->bodyHalfExtents, elVec3(1.0f, 0.5f, 2.0f));
    EXPECT_FLOAT_EQ(v->cornerFrontRight.x, 1.45f);
    EXPECT_FLOAT_EQ(v->cornerFrontRight.y, -0.35f);
    EXPECT_FLOAT_EQ(v->cornerFrontRight.z, 2.4f);
    EXPECT_FLOAT_EQ(v->cornerFrontLeft.x, -1.45f);
    EXPECT_FLOAT_EQ(v->cornerRearRight.z, -2.4f);
    EXPECT_EQ(v->roofPoint, elVec3(0, 1, 0));
    EXPECT_FLOAT_EQ(v->bodyDiagonal, 2.0f * std::sqrt(5.25f));
    EXPECT_EQ(v->gravityNow, 25.0f);
}

// With the onset raised to 0.01, the steer rate is 1 / 0.01 = 100. Zeroing the onset behind
// derive's back still gives a finite 10000.
TEST_F(SetUpTest, SteerRateAndTheEngineComeFromTheParameters) {
    gaCarParams p = setupParams();
    p.steerOnset = 0.0f;  // the derive step raises it to 0.01
    p.gearTime[0] = 2;
    p.gearTopSpeedMph[0] = 20;
    p.gearTime[1] = 3;
    p.gearTopSpeedMph[1] = 40;
    p.rpmMax = 7000;
    p.derive();
    gaVehiclePhys* v = vehicle(p);
    EXPECT_FLOAT_EQ(v->steerRate, 100.0f);
    v->carParams.steerOnset = 0.0f;
    v->setUpVehicle();
    EXPECT_FLOAT_EQ(v->steerRate, 10000.0f);
    ASSERT_NE(v->engine, nullptr);
    gaVehicleEngine* engine = v->engine;
    EXPECT_EQ(engine->gearCount(), 2);
    // Two gear entries gave two gears; a third entry plus derive gives three, on the same engine
    // object.
    v->carParams.gearTime[2] = 4;
    v->carParams.gearTopSpeedMph[2] = 80;
    // derive runs again here and raises the zeroed onset back to 0.01, so the next set-up brings
    // steerRate back to 100.
    v->carParams.derive();
    v->setUpVehicle();
    EXPECT_EQ(v->engine, engine);  // kept and re-initialised
    EXPECT_EQ(engine->gearCount(), 3);
    // The same model and car again: no new set-up.
    EXPECT_FLOAT_EQ(v->steerRate, 100.0f);
    v->carParams.steerOnset = 1.0f;
    // The same model and car skip set-up, so an onset of 1.0 leaves the rate untouched.
    v->setVehicleModel(elName("quontel"), cars.back().get());
    EXPECT_FLOAT_EQ(v->steerRate, 100.0f);
}

// Every wheel body waits in the world at one fixed spot, in filter group 1, with no gravity and
// friction 4. destroyWheels then empties the list.
TEST_F(SetUpTest, WheelBodiesWaitParkedInTheirGroup) {
    gaVehiclePhys* v = vehicle(setupParams());
    for (gaVehicleWheel* w : v->wheels) {
        ASSERT_NE(w->wheelBody, nullptr);
        EXPECT_TRUE(w->wheelBody->isInWorld());
        EXPECT_EQ(w->wheelBody->m_transform.row[3], elVec3(-55.0f, 59.3f, 9.45f));
        EXPECT_EQ(w->wheelBody->rigidBody()->getBroadphaseHandle()->m_collisionFilterGroup, 1);
        EXPECT_EQ(w->wheelBody->rigidBody()->getBroadphaseHandle()->m_collisionFilterMask, 118);
        EXPECT_EQ(w->wheelBody->getGravity(), elVec3());
        EXPECT_FLOAT_EQ(float(w->wheelBody->rigidBody()->getFriction()), 4.0f);
    }
    v->destroyWheels();
    EXPECT_TRUE(v->wheels.empty());
}

TEST_F(SetUpTest, SpeedScaleSlowsOverTimeAndComesBackAtOnce) {
    gaVehiclePhys* v = vehicle(setupParams(), 0, placeAt(0, 50, 0));
    v->setLinearVelocity(elVec3(10, 0, 0));
    v->setSpeedScale(0.5f, 1.0f);
    EXPECT_EQ(v->speedScaleVelocity, elVec3(10, 0, 0));
    // 1/60 per step: half speed after 30 steps (to within the float steps'
    // rounding, which may leave the last ulp for a 31st).
    for (int i = 0; i < 29; ++i) v->applySpeedScale();
    EXPECT_NEAR(v->speedScale, 0.5f + 1.0f / 60.0f, 1e-5f);
    v->applySpeedScale();
    EXPECT_NEAR(v->speedScale, 0.5f, 1e-6f);
    v->applySpeedScale();
    EXPECT_EQ(v->speedScale, 0.5f);
    EXPECT_EQ(linearVelocity(*v), elVec3(5, 0, 0));
    // The body turned meanwhile; coming back keeps the new heading at the captured speed.
    v->setLinearVelocity(elVec3(0, 0, 3));
    // A rate of 0 snaps the scale straight back to 1. The captured speed of 10 is put along the
    // new heading (0, 0, 3), giving (0, 0, 10), and the capture is then cleared.
    v->setSpeedScale(1.0f, 0.0f);
    v->applySpeedScale();
    EXPECT_EQ(v->speedScale, 1.0f);
    const elVec3 back = linearVelocity(*v);
    EXPECT_NEAR(back.z, 10.0f, 1e-5f);
    EXPECT_NEAR(back.x, 0.0f, 1e-6f);
    EXPECT_EQ(v->speedScaleVelocity, elVec3());

    // Held still: (0, 0) from full speed restores once, then holds at zero.
    v->setSpeedScale(0.0f, 0.0f);
    EXPECT_EQ(v->speedScaleRate, 0.0f);
    v->applySpeedScale();
    EXPECT_EQ(v->speedScale, 1.0f);
}

// Event 27 falls in a line from 100 at speed 0 to 0 at 15, so 7.5 gives 50, and it turns negative
// beyond 15. Event 28 falls from 20 to 0 at 50. Other events give 0.
TEST_F(SetUpTest, PushStrengthByEventType) {
    gaVehiclePhys* v = vehicle(setupParams(), 0, placeAt(0, 50, 0));
    struct Case {
        int32_t eventType;
        float speed;
        float strength;
    } cases[] = {{27, 0, 100}, {27, 15, 0}, {27, 7.5f, 50}, {28, 0, 20}, {28, 50, 0}, {0, 5, 0}, {7, 0, 0}};
    for (const Case& c : cases) {
        gaVehicleGame.eventType = c.eventType;
        EXPECT_NEAR(v->pushStrength(c.speed), c.strength, 1e-4f) << c.eventType << " " << c.speed;
    }
    gaVehicleGame.eventType = 27;
    EXPECT_LT(v->pushStrength(20.0f), 0.0f);
}

// At forward speed 5 the gain is (1/120) x (1 - 5/15) x 100, about 0.556. At 20 the strength is
// negative, yet the vehicle gets no backward push.
TEST_F(SetUpTest, PushDrivesIntoAPushableBodyOnlyForward) {
    gaVehicleGame.eventType = 27;
    gaVehiclePhys* v = vehicle(setupParams(), 0, placeAt(0, 50, 0));
    gaPhys crate(5, "crate");
    struct Case {
        float forward;
        float gain;
    } cases[] = {{5.0f, (1.0f / 120.0f) * (1.0f - 5.0f / 15.0f) * 100.0f}, {20.0f, 0.0f}};
    for (const Case& c : cases) {
        v->setLinearVelocity(elVec3());
        v->forwardSpeed = c.forward;
        v->wheelsOnGround = 4;
        // The partner and the step stamp are set by hand on every pass, as a contact in the
        // current step would leave them.
        v->m_stepStamp = gaPhysicsStepCounter;
        v->m_strongestPartner = &crate;
        v->powerRamPush();
        EXPECT_NEAR(linearVelocity(*v).z, c.gain, 1e-4f) << c.forward;
    }
    // Not every wheel down: no push.
    v->setLinearVelocity(elVec3());
    v->forwardSpeed = 5.0f;
    v->wheelsOnGround = 3;
    v->powerRamPush();
    EXPECT_EQ(linearVelocity(*v), elVec3());
}

// The ram is kinematic, never deactivates, and sits in filter group 2. Its offset of (0, 0.5, 2)
// is carried along the body's up and forward rows by storeTransform.
TEST_F(SetUpTest, PowerRamRidesInFrontOfTheVehicle) {
    gaVehiclePhys* v = vehicle(setupParams(), 0, placeAt(0, 50, 0));
    v->enablePowerRam();
    ASSERT_NE(v->powerRam, nullptr);
    btRigidBody* rb = v->powerRam->rigidBody();
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->isKinematicObject());
    EXPECT_EQ(rb->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_EQ(rb->getBroadphaseHandle()->m_collisionFilterGroup, 2);
    EXPECT_EQ(rb->getBroadphaseHandle()->m_collisionFilterMask, 242);
    EXPECT_EQ(v->powerRam->offset, elVec3(0, 0.5f, 2.0f));
    elMatrix43 t;
    t.setRotationY(1.5707964f);
    t.row[3] = elVec3(10, 1, 0);
    v->storeTransform(t);
    const elVec3 expected = t.row[3] + t.row[1] * 0.5f + t.row[2] * 2.0f;
    EXPECT_NEAR(v->powerRam->m_transform.row[3].x, expected.x, 1e-5f);
    EXPECT_NEAR(v->powerRam->m_transform.row[3].z, expected.z, 1e-5f);
    // Switched off through its contact response: it stays where it was.
    rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    v->storeTransform(placeAt(0, 0, 0));
    EXPECT_NEAR(v->powerRam->m_transform.row[3].x, expected.x, 1e-5f);
    v->enablePowerRam();
    EXPECT_FALSE(rb->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// The result comes from the positive top-speed entries: 40 when both are set, 20 once index 3 is
// negative, and 1 when none is set.
TEST_F(SetUpTest, TopGearSpeedFallsBackToOne) {
    gaVehiclePhys* v = vehicle(setupParams());
    EXPECT_EQ(v->getTopGearSpeed(), 1.0f);
    v->carParams.gearTopSpeedMs[3] = 40.0f;
    v->carParams.gearTopSpeedMs[1] = 20.0f;
    EXPECT_EQ(v->getTopGearSpeed(), 40.0f);
    v->carParams.gearTopSpeedMs[3] = -1.0f;
    EXPECT_EQ(v->getTopGearSpeed(), 20.0f);
}
