/*
 * Tests gaVehiclePhys input shaping: reverse under the brake, rate-limited steer and throttle, the
 * e-brake drift latch, speed-dependent steering lock, the visual lean spring, and the mapping from
 * the player record to the vehicle record. Each test feeds a gaVehicleControls through
 * setControlInput, then calls shapeControls or updateVisualLean once per simulated step. The
 * expectations assume a 1/120 s step. controlParams supplies round numbers so the expected values
 * can be worked out by hand.
 */
#include <cmath>

#include "game/input/playercontrols.h"
#include "game/vehicle/vehiclefixture.h"

namespace {

// derive runs after every field is set. The release time is a parameter because the e-brake test
// needs both 0 and a nonzero value.
gaCarParams controlParams(float ebrakeRelease = 0.3f) {
    gaCarParams p;
    p.buildKeyTable();
    p.mass = 1000;
    p.steerOnset = 0.25f;  // 4 units per second
    p.steerAt20 = 30;
    p.steerAt100 = 10;
    p.steerDriftExtra = 8;
    p.ebrakeOnset = 0.1f;
    p.ebrakeRelease = ebrakeRelease;
    p.fakeRollFactor = 1000;  // shown roll = spring position
    p.derive();
    return p;
}

using ControlsTest = VehicleWorldTest;

}  // namespace

// With separateReverse and full brake, the throttle pushes against the motion. It is -1 while
// moving forward at 5 and +1 while moving backward at 5. A speed of 0.05 counts as standing still
// and gives 0.
TEST_F(ControlsTest, SeparateReverseBrakesTowardStandstill) {
    struct Case {
        float forward;  // signed speed along the body's forward axis
        float throttle;
    } cases[] = {{5.0f, -1.0f}, {-5.0f, 1.0f}, {0.05f, 0.0f}};
    for (const Case& c : cases) {
        gaVehiclePhys* v = vehicle(controlParams(), 0, placeAt(0, 50, 0));
        v->setLinearVelocity(elVec3(0, 0, c.forward));
        // The body velocity and the stored forwardSpeed are both set, so whichever one
        // shapeControls reads agrees.
        v->forwardSpeed = c.forward;
        gaVehicleControls ctl;
        ctl.separateReverse = 1;
        ctl.brake = 1.0f;
        v->setControlInput(ctl);
        v->shapeControls();
        EXPECT_EQ(v->throttle, c.throttle) << c.forward;
    }
}

// Under full brake, kinds 1, 2, 3, 5 and 6 get zero throttle unless the car sets reverseAllowed;
// the other kinds reverse at -1. Thirty steps give the rate-limited throttle time to reach its
// final value.
TEST_F(ControlsTest, RidersCannotReverseUnlessTheCarAllowsIt) {
    for (int32_t kind = 0; kind <= 7; ++kind) {
        for (uint8_t allowed : {0, 1}) {
            gaVehiclePhys* v = vehicle(controlParams(), kind, placeAt(0, 50, 0));
            cars.back()->reverseAllowed = allowed;
            gaVehicleControls ctl;
            ctl.brake = 1.0f;
            v->setControlInput(ctl);
            for (int i = 0; i < 30; ++i) v->shapeControls();
            const bool cut = (kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 6) && !allowed;
            EXPECT_EQ(v->throttle, cut ? 0.0f : -1.0f) << kind << " " << int(allowed);
        }
    }
}

// A steer onset of 0.25 s means 4 per second, so one step moves steer 4/120. The throttle's first
// step of 6.6666665/120 is a rate of about 6.67 per second. Roll and pitch inputs pass straight
// through.
TEST_F(ControlsTest, ShapedInputsFollowThePlayerAtTheirRates) {
    gaVehiclePhys* v = vehicle(controlParams(), 0, placeAt(0, 50, 0));
    gaVehicleControls ctl;
    ctl.steerAxis = 0.5f;
    ctl.stickY = -0.25f;
    ctl.accelerate = 0.6f;
    ctl.rollAxis = 0.7f;
    v->setControlInput(ctl);
    v->shapeControls();
    EXPECT_NEAR(v->steer, 4.0f / 120.0f, 1e-6f);
    EXPECT_NEAR(v->throttle, 6.6666665f / 120.0f, 1e-6f);
    EXPECT_EQ(v->rollInput, 0.7f);
    EXPECT_EQ(v->pitchInput, -0.25f);
    // Half a second is ample: steer needs 0.5 / 4 = 0.125 s and throttle needs 0.6 / 6.67, about
    // 0.09 s.
    for (int i = 0; i < 60; ++i) v->shapeControls();
    // Without an assist the shaped values end exactly on the player's own.
    EXPECT_EQ(v->steer, 0.5f);
    EXPECT_EQ(v->lean, -0.25f);
    EXPECT_EQ(v->throttle, 0.6f);
    EXPECT_EQ(v->rawSteer, 0.5f);
    // The cut zeroes the throttle in a single step instead of ramping it down.
    v->throttleCut = 1;
    v->shapeControls();
    EXPECT_EQ(v->throttle, 0.0f);
    // With steering disabled, steer returns to 0 within half a second.
    v->steerEnabled = 0;
    for (int i = 0; i < 60; ++i) v->shapeControls();
    EXPECT_EQ(v->steer, 0.0f);
}

// With no release time, a 0.1 s tap while steering left latches autoDriftSide at +1. It holds the
// drift level, and the e-brake, at the throttle's 0.8 long after the button level has fallen to 0.
TEST_F(ControlsTest, EbrakeLatchHoldsTheDriftUntilItTurnsTheOtherWay) {
    gaVehiclePhys* v = vehicle(controlParams(0.0f), 0, placeAt(0, 50, 0));
    gaVehicleControls ctl;
    ctl.steerAxis = -1.0f;  // toward -x, the left
    ctl.accelerate = 0.8f;
    ctl.ebrakeButton = 1;
    v->setControlInput(ctl);
    for (int i = 0; i < 12; ++i) v->shapeControls();  // a tap of 0.1 s
    EXPECT_EQ(v->autoDriftSide, 1.0f);
    ctl.ebrakeButton = 0;
    v->setControlInput(ctl);
    for (int i = 0; i < 120; ++i) v->shapeControls();
    EXPECT_EQ(v->ebrakeButtonLevel, 0.0f);
    EXPECT_NEAR(v->autoDriftLevel, 0.8f, 1e-6f);
    EXPECT_NEAR(v->ebrake, 0.8f, 1e-6f);
    // Sliding the other way ends the latch; the drift level falls at 20 per second.
    v->lateralAccel = 1.5f;
    v->shapeControls();
    EXPECT_EQ(v->autoDriftSide, 0.0f);
    // At 20 per second the level drops 1/6 per step, so 0.8 needs 4.8 steps and six are enough.
    for (int i = 0; i < 6; ++i) v->shapeControls();
    EXPECT_EQ(v->ebrake, 0.0f);

    // With a release time the button alone sets the e-brake.
    gaVehiclePhys* w = vehicle(controlParams(0.5f), 0, placeAt(5, 50, 0));
    ctl.ebrakeButton = 1;
    w->setControlInput(ctl);
    // The 0.1 s onset is 12 steps, so 13 reach a full e-brake.
    for (int i = 0; i < 13; ++i) w->shapeControls();
    EXPECT_EQ(w->ebrake, 1.0f);
    EXPECT_EQ(w->autoDriftSide, 0.0f);
    ctl.ebrakeButton = 0;
    w->setControlInput(ctl);
    for (int i = 0; i < 30; ++i) w->shapeControls();
    // With this release of 0.5, thirty steps is 0.25 s at 2 per second.
    EXPECT_NEAR(w->ebrake, 0.5f, 0.01f);  // 2 per second down
    // Disabled, the e-brake stays at whatever value it holds.
    w->ebrakeEnabled = 0;
    w->ebrake = 0.25f;
    w->shapeControls();
    EXPECT_EQ(w->ebrake, 0.25f);
}

// The lock is 30 degrees up to 20 mph and falls linearly to 10 degrees at 100 mph. It keeps
// falling beyond that: at 500 mph it is a quarter of the 100 mph lock. The factors convert mph to
// m/s and degrees to radians.
TEST_F(ControlsTest, SteeringLockShrinksWithSpeed) {
    gaVehiclePhys* v = vehicle(controlParams(), 0, placeAt(0, 50, 0));
    const float at20 = 30 * 0.017453293f, at100 = 10 * 0.017453293f, extra = 8 * 0.017453293f;
    // A counter-steering slide beside the speeds: adds only above 20 mph.
    v->wheelsOnGround = 4;
    v->lateralAccel = 2.0f;
    v->lateralSpeed = -12.0f;
    struct Case {
        float mph;
        float lock;
    } cases[] = {{0, at20}, {20, at20}, {60, at20 + (at100 - at20) * 0.5f + extra}, {100, at100 + extra},
                 {500, at100 * 0.25f + extra}};
    for (const Case& c : cases) EXPECT_NEAR(v->steerLimit(c.mph * 0.44704f), c.lock, 1e-5f) << c.mph;
    v->lateralAccel = 0.0f;
    EXPECT_NEAR(v->steerLimit(60 * 0.44704f), at20 + (at100 - at20) * 0.5f, 1e-5f);
    EXPECT_NEAR(v->steerLimit(-60 * 0.44704f), at20 + (at100 - at20) * 0.5f, 1e-5f);
}

// Steer -1 leans toward +20. For kind 1 the target is 20 at 60 mph (26.8224 m/s) and above, and 10
// at 30 mph (13.4112 m/s). For kind 0 at 30 m/s the lateral acceleration sets the target: 35 is
// capped at 20, while -8 passes through.
TEST_F(ControlsTest, RollTargetStopsAtTwentyFromSixtyMph) {
    struct Case {
        int32_t kind;
        float forward;
        float lateralAccel;
        float target;
    } cases[] = {{1, 26.8224f, 0, 20}, {1, 40.0f, 0, 20}, {1, 13.4112f, 0, 10}, {0, 30.0f, 35.0f, 20},
                 {0, 30.0f, -8.0f, -8}};
    for (const Case& c : cases) {
        gaVehiclePhys* v = vehicle(controlParams(), c.kind, placeAt(0, 50, 0));
        v->steer = -1.0f;
        v->forwardSpeed = c.forward;
        v->lateralAccel = c.lateralAccel;
        v->wheelsOnGround = 2;
        v->updateVisualLean();
        // From rest one step moves the spring by target x stiffness x dt².
        const float dt = 1.0f / 120.0f;
        EXPECT_NEAR(v->leanSpring.position, c.target * v->leanSpring.stiffness * dt * dt, 1e-5f) << c.kind;
        EXPECT_NEAR(v->visualRoll, v->leanSpring.position, 1e-7f);
    }
}

// The left timer blocks the +20 lean and counts down one step per call. The right timer does not
// block this side.
TEST_F(ControlsTest, StopTimersBlockTheirSideOfTheLean) {
    gaVehiclePhys* v = vehicle(controlParams(), 1, placeAt(0, 50, 0));
    v->steer = -1.0f;  // lean target +20
    v->forwardSpeed = 30.0f;
    v->wheelsOnGround = 2;
    v->stopLeftTimer = 0.5f;
    v->updateVisualLean();
    EXPECT_EQ(v->leanSpring.position, 0.0f);
    EXPECT_NEAR(v->stopLeftTimer, 0.5f - 1.0f / 120.0f, 1e-6f);
    v->stopLeftTimer = 0.0f;
    v->stopRightTimer = 0.5f;
    v->updateVisualLean();
    EXPECT_GT(v->leanSpring.position, 0.0f);
}

// fromPlayer maps the fields across under new names. spareValue goes to reverse, spareFlag to
// separateReverse, drift to ebrakeButton, trick1 to secondButton, keyboardControlled to assistFlag
// and leanPitch to groundPitchAxis. gearRequest and the vehicle-side spareValue stay 0. With false
// as the second argument, accelerate and ebrakeButton come out 0.
TEST_F(ControlsTest, PlayerRecordMapsOntoTheVehicleRecord) {
    gaPlayerControls pc;
    pc.accelerate = 0.9f;
    pc.brake = 0.1f;
    pc.spareValue = 0.3f;
    pc.spareFlag = 1;
    pc.steer = -0.4f;
    pc.pitch = 0.2f;
    pc.drift = 1;
    pc.trick1 = 1;
    pc.action = 1;
    pc.keyboardControlled = 1;
    pc.leanPitch = -0.6f;
    pc.roll = 0.7f;
    const gaVehicleControls c = gaVehicleControls::fromPlayer(pc, true);
    EXPECT_EQ(c.accelerate, 0.9f);
    EXPECT_EQ(c.brake, 0.1f);
    EXPECT_EQ(c.reverse, 0.3f);
    EXPECT_EQ(c.separateReverse, 1);
    EXPECT_EQ(c.steerAxis, -0.4f);
    EXPECT_EQ(c.stickY, 0.2f);
    EXPECT_EQ(c.ebrakeButton, 1);
    EXPECT_EQ(c.secondButton, 1);
    EXPECT_EQ(c.actionButton, 1);
    EXPECT_EQ(c.assistFlag, 1);
    EXPECT_EQ(c.rollAxis, 0.7f);
    EXPECT_EQ(c.groundPitchAxis, -0.6f);
    EXPECT_EQ(c.gearRequest, 0);
    EXPECT_EQ(c.spareValue, 0.0f);
    const gaVehicleControls off = gaVehicleControls::fromPlayer(pc, false);
    EXPECT_EQ(off.accelerate, 0.0f);
    EXPECT_EQ(off.ebrakeButton, 0);
}
