/*
 * Checks the gaVehiclePhys record itself: constructor defaults, stepUpdate with simulation off,
 * wrecked riders, air-control arming, and the lean spring and run-time state that
 * resetContactState restores. It also covers the read-only queries and the body-on-ground test.
 * Contact sums count only for the step whose number m_stepStamp holds, so tests set the stamp
 * relative to gaPhysicsStepCounter to make the sums fresh or stale. The wrap test puts the counter
 * back afterwards.
 */
#include <cmath>

#include "game/vehicle/handling/vehicleengine.h"
#include "game/vehicle/vehiclefixture.h"

namespace {

// Reverse and one forward gear over 1000 to 7000 rpm, enough for an engine that drives in gear 1.
gaCarParams plainParams() {
    gaCarParams p;
    p.buildKeyTable();
    p.mass = 1000;
    p.wheelTravelPhys = 0.4f;
    p.wheelTravelBot = -0.1f;
    p.steerOnset = 0.5f;
    p.gearTime[0] = 2;
    p.gearTopSpeedMph[0] = 20;
    p.gearTime[1] = 3;
    p.gearTopSpeedMph[1] = 40;
    p.rpmMin = 1000;
    p.rpmMax = 7000;
    p.derive();
    return p;
}

// Controls with only the steering axis set; everything else keeps its default.
gaVehicleControls steering(float axis) {
    gaVehicleControls c;
    c.steerAxis = axis;
    return c;
}

using VehicleRecordTest = VehicleWorldTest;

}  // namespace

TEST_F(VehicleRecordTest, ConstructionDefaults) {
    TestOwner owner(1);
    gaVehiclePhys v(&owner);
    EXPECT_EQ(v.player, &owner);
    EXPECT_EQ(v.gravityDir, elVec3(0, -1, 0));
    EXPECT_EQ(v.magicNormal, elVec3(0, 1, 0));
    EXPECT_EQ(v.simulated, 1);
    EXPECT_EQ(v.steerEnabled, 1);
    EXPECT_EQ(v.ebrakeEnabled, 1);
    EXPECT_EQ(v.speedScale, 1.0f);
    EXPECT_EQ(v.steerRate, 10000.0f);  // kept as is for a record never set up
    // cosLimits hold cosines: cos 60 degrees is 0.5, and the radians below are 40 and 8 degrees.
    EXPECT_NEAR(v.cosLimits[0], 0.5f, 1e-6f);
    EXPECT_NEAR(v.cosLimits[1], std::cos(0.69813174f), 1e-6f);
    EXPECT_NEAR(v.cosLimits[2], std::cos(0.13962634f), 1e-6f);
    EXPECT_EQ(v.steerPoseSpring.stiffness, 250.0f);
    EXPECT_EQ(v.steerPoseSpring.damping, springDampingForStiffness(250.0f));
    EXPECT_EQ(v.engine, nullptr);
    // With no engine, the record answers 900 rpm and gear 0.
    EXPECT_EQ(v.getRpm(), 900.0f);
    EXPECT_EQ(v.getGear(), 0);
    // Hit lists are reserved up front: 4 for wheel rays and 3 for sweeps.
    EXPECT_EQ(v.wheelHits[0].capacity(), 4u);
    EXPECT_EQ(v.sweepHits[7].capacity(), 3u);
}

TEST_F(VehicleRecordTest, UnsimulatedStepStoresItsFlagsAndRunsOnlyTheWarmStart) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(plainParams(), 0, placeAt(0, -0.05f, 0));
    const elMatrix43 before = v->prevTransform;
    v->setControlInput(steering(1.0f));
    v->setSimulationEnabled(false);
    // Turning simulation off disables the body in the physics world.
    EXPECT_EQ(v->rigidBody()->getActivationState(), DISABLE_SIMULATION);
    gaVehicleGame.raceStatus = 1;
    // On a first step with a race status of 1 the warm start runs: the wheels find the ground and
    // gravity is zeroed. Controls are not shaped, the contact timer does not advance and
    // prevTransform stays.
    v->stepUpdate(true, false);
    EXPECT_EQ(v->firstStep, 1);
    EXPECT_EQ(v->lastStep, 0);
    EXPECT_EQ(v->wheelsOnGround, 4);  // the warm start's wheel phase ran
    EXPECT_EQ(v->getGravity(), elVec3());
    EXPECT_EQ(v->steer, 0.0f);        // no control shaping
    EXPECT_EQ(v->timeSinceContact, 0.0f);
    EXPECT_EQ(v->prevTransform, before);

    // Without the race's status word, or on a later step, no warm start.
    gaVehiclePhys* w = vehicle(plainParams(), 0, placeAt(5, -0.05f, 0));
    const elVec3 gravity = w->getGravity();
    w->setSimulationEnabled(false);
    // A later step, or a zero race status, skips the warm start: no wheels on the ground and
    // gravity left as it was.
    w->stepUpdate(false, true);
    EXPECT_EQ(w->wheelsOnGround, 0);
    EXPECT_EQ(w->getGravity(), gravity);
    gaVehicleGame.raceStatus = 0;
    w->stepUpdate(true, true);
    EXPECT_EQ(w->wheelsOnGround, 0);

    v->setSimulationEnabled(true);
    EXPECT_EQ(v->simulated, 1);
    // Turning simulation back on leaves the body sleeping rather than disabled.
    EXPECT_EQ(v->rigidBody()->getActivationState(), ISLAND_SLEEPING);
}

TEST_F(VehicleRecordTest, WreckedRidersSkipTheirControlsButStillStep) {
    flatGround(0.0f);
    for (int32_t kind = 0; kind <= 8; ++kind) {
        gaVehiclePhys* v = vehicle(plainParams(), kind, placeAt(kind * 5.0f, -0.05f, 0));
        v->wrecked = 1;
        v->setControlInput(steering(1.0f));
        v->m_transform.row[3].y += 0.001f;  // the step records where the body is
        v->stepUpdate(true, true);
        // Kinds 1 to 6 ignore steering while wrecked, while 0, 7 and 8 still steer. Every kind
        // here runs the wheel phase (ray reach 0.75), copies the moved transform into
        // prevTransform and advances the contact timer by one 1/120 s step.
        const bool held = kind >= 1 && kind <= 6;
        EXPECT_EQ(v->steer != 0.0f, !held) << kind;
        EXPECT_EQ(v->rayReach, 0.75f) << kind;  // the wheel phase ran
        EXPECT_EQ(v->prevTransform, v->m_transform) << kind;
        EXPECT_NEAR(v->timeSinceContact, 1.0f / 120.0f, 1e-7f) << kind;
    }
}

TEST_F(VehicleRecordTest, ReleasingTheSticksInTheAirDisarmsAtOnce) {
    gaVehiclePhys* v = vehicle(plainParams(), 0, placeAt(0, 50, 0));
    v->airTime = 0.5f;  // in the air for a while
    // Steering plus a stick tilt after half a second in the air arms air control.
    gaVehicleControls c = steering(0.8f);
    c.stickY = -0.3f;
    v->setControlInput(c);
    v->stepUpdate(true, true);
    EXPECT_EQ(v->airArmed, 1);
    EXPECT_EQ(v->airControlActive, 1);
    // Neutral controls disarm in the same step, zero the raw inputs and leave a landing pending,
    // which the next postStep clears.
    v->setControlInput(gaVehicleControls());
    v->stepUpdate(true, true);
    EXPECT_EQ(v->rawSteer, 0.0f);
    EXPECT_EQ(v->rawLean, 0.0f);
    EXPECT_EQ(v->airArmed, 0);
    EXPECT_EQ(v->airControlActive, 0);
    EXPECT_EQ(v->landingPending, 1);
    v->postStep();
    EXPECT_EQ(v->landingPending, 0);
}

TEST_F(VehicleRecordTest, RollSpringAfterResetFollowsTheKind) {
    for (int32_t kind = 0; kind <= 12; ++kind) {
        TestOwner owner(kind);
        gaVehiclePhys v(&owner);
        v.leanSpring.position = 3.0f;
        v.resetContactState();
        // Kinds 1, 2, 3, 5 and 6 get the softer 22 spring with its matching damping. The other
        // kinds from 0 to 12, and a record with no owner, get 50 and 4.7. The position is zeroed
        // either way.
        const bool bike = kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 6;
        EXPECT_EQ(v.leanSpring.stiffness, bike ? 22.0f : 50.0f) << kind;
        EXPECT_EQ(v.leanSpring.damping, bike ? springDampingForStiffness(22.0f) : 4.7f) << kind;
        EXPECT_EQ(v.leanSpring.position, 0.0f);
    }
    gaVehiclePhys unowned(nullptr);
    unowned.resetContactState();
    EXPECT_EQ(unowned.leanSpring.stiffness, 50.0f);
    EXPECT_EQ(unowned.leanSpring.damping, 4.7f);
}

TEST_F(VehicleRecordTest, ResetClearsTheRunTimeState) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(plainParams(), 0, placeAt(0, -0.05f, 0));
    v->setControlInput(steering(1.0f));
    // Ten real steps give the run-time state live values before some are overwritten by hand.
    for (int i = 0; i < 10; ++i) physicsStep();
    v->wrecked = 1;
    v->airTime = 2.0f;
    v->speedScale = 0.5f;
    v->speedScaleVelocity = elVec3(1, 2, 3);
    v->boostTime = 1.0f;
    v->gravityDir = elVec3(1, 0, 0);
    v->forwardSpeed = 7.0f;
    v->gravityScale = 0.3f;
    v->engine->gear = 2;
    v->engine->warmUp = 1.0f;
    // Reset restores gear 1, warm-up -0.5 and revs at rpmMin 1000. It also empties the wheel hits
    // and leaves wheels with surface kind -1 and off the ground, while set-up values such as the
    // 0.4 travel from wheelTravelPhys are kept.
    v->resetContactState();
    EXPECT_EQ(v->wrecked, 0);
    EXPECT_EQ(v->airTime, 0.0f);
    EXPECT_EQ(v->speedScale, 1.0f);
    EXPECT_EQ(v->speedScaleVelocity, elVec3());
    EXPECT_EQ(v->boostTime, 0.0f);
    EXPECT_EQ(v->gravityDir, elVec3(0, -1, 0));
    EXPECT_EQ(v->steer, 0.0f);
    EXPECT_EQ(v->controls.steerAxis, 0.0f);
    EXPECT_EQ(v->forwardSpeed, 0.0f);
    EXPECT_EQ(v->gravityScale, 1.0f);
    EXPECT_EQ(v->engine->gear, 1);
    EXPECT_EQ(v->engine->warmUp, -0.5f);
    EXPECT_EQ(v->engine->getRpm(), 1000.0f);
    EXPECT_TRUE(v->wheelHits[0].empty());
    for (gaVehicleWheel* w : v->wheels) {
        EXPECT_EQ(w->surfaceKind, -1);
        EXPECT_FALSE(w->onGround);
        EXPECT_EQ(w->travel, 0.4f);  // set-up values stay
    }
}

TEST_F(VehicleRecordTest, QueriesAnswerFromTheEngineAndContacts) {
    gaVehiclePhys* v = vehicle(plainParams());
    EXPECT_EQ(v->getGear(), 1);
    EXPECT_FALSE(v->isAccelerating());
    // With no fresh contact sums, the mean normal is zero and so is the velocity change.
    EXPECT_EQ(v->meanContactNormal(), elVec3());
    EXPECT_EQ(v->contactDeltaV(), 0.0f);
    // Stamped for the current step, the normal is the weighted sum over the impulse sum: (0, 1000,
    // 0) / 500 = (0, 2, 0). The velocity change is 500 / mass 1000 = 0.5.
    v->m_stepStamp = gaPhysicsStepCounter;
    v->m_impulseSum = 500.0f;
    v->m_weightedNormalSum = elVec3(0, 1000, 0);
    EXPECT_EQ(v->meanContactNormal(), elVec3(0, 2, 0));
    EXPECT_EQ(v->contactDeltaV(), 0.5f);
    ++gaPhysicsStepCounter;  // a new step: stale sums are cleared before reading
    EXPECT_EQ(v->contactDeltaV(), 0.0f);
    // A driftValue of 0.34 counts as drifting, and a magicGripTime of 0.001 as active grip.
    v->driftValue = 0.34f;
    EXPECT_TRUE(v->isDrifting());
    v->magicGripTime = 0.001f;
    EXPECT_TRUE(v->isMagicGripActive());
    // The last step of the race needs raceStep equal to finalStep and lastStep set.
    gaVehicleGame.raceStep = 50;
    gaVehicleGame.finalStep = 50;
    v->lastStep = 1;
    EXPECT_TRUE(v->isLastStepOfRace());
    v->lastStep = 0;
    EXPECT_FALSE(v->isLastStepOfRace());
}

TEST_F(VehicleRecordTest, BodyOnGroundNeedsAFreshUpwardContact) {
    gaVehiclePhys* v = vehicle(plainParams(), 0, placeAt(0, 10, 0));
    // A stamp one step behind the counter, with an upward sum, counts as body contact; two steps
    // behind does not.
    v->m_stepStamp = gaPhysicsStepCounter - 1;
    v->m_weightedNormalSum = elVec3(0, 800, 0);
    v->stepUpdate(true, true);
    EXPECT_EQ(v->bodyOnGround, 1);
    v->m_stepStamp = gaPhysicsStepCounter - 2;
    v->m_weightedNormalSum = elVec3(0, 800, 0);
    v->stepUpdate(true, true);
    EXPECT_EQ(v->bodyOnGround, 0);
    // Only the first step of a frame looks.
    v->m_stepStamp = gaPhysicsStepCounter;
    v->stepUpdate(false, true);
    EXPECT_EQ(v->bodyOnGround, 0);
    // The stamps compare across the counter's wrap.
    gaPhysicsStepCounter = INT32_MIN;
    // The difference INT32_MIN - INT32_MAX wraps to one step, so the contact counts as fresh.
    v->m_stepStamp = INT32_MAX;
    v->m_weightedNormalSum = elVec3(0, 800, 0);
    v->stepUpdate(true, true);
    EXPECT_EQ(v->bodyOnGround, 1);
    // Puts the counter back to a plain value for later tests.
    gaPhysicsStepCounter = 1000;
}
