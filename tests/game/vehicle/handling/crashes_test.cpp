/*
 * Tests crash handling in gaVehiclePhys: wrecking a rider stood on its nose or tail, a repeated
 * wreck, ghosted vehicles skipping their steps, the hop on the last sub-step, the roll-over timer
 * and its damage levels, and the impact path. The impact tests fill the summed impulse, weighted
 * normal and point, and strongest partner by hand, stamped with gaPhysicsStepCounter. Then they
 * call handleImpacts, so no real collision is needed. The counts the expectations read come from
 * the owner records returned by ownerOf.
 */
#include <cmath>

#include "game/vehicle/vehiclefixture.h"

namespace {

gaCarParams crashParams() {
    gaCarParams p;
    p.buildKeyTable();
    // A mass of 200 lets the impact tests write an impulse as 200 times the wanted change of
    // speed.
    p.mass = 200;
    p.wheelTravelPhys = 0.4f;
    p.collisionSensitivity = 5.0f;
    p.airCollisionSensitivity = 3.0f;
    p.hopStrength = 6.0f;
    p.derive();
    return p;
}

using CrashTest = VehicleWorldTest;

// A body whose description gives vehicles that hit it a damage factor.
class DescribedBody : public gaPhys {
public:
    DescribedBody(int32_t kind, float factor) : gaPhys(kind, "partner"), factor(factor) {}
    // This is the factor the flash rule compares against 0.51 for props.
    float impactDamageFactor() const override { return factor; }
    float factor;
};

}  // namespace

// Pitching kinds 1 and 5 a right angle nose up or down while touching wrecks them and gives their
// owner one wreck. A pitch of 1.2 rad is not enough, and kind 7 at level pitch stays whole.
TEST_F(CrashTest, StandingOnTheNoseOrTailWrecksARider) {
    struct Case {
        int32_t kind;
        float pitch;
        bool wrecked;
    } cases[] = {{1, 1.5707964f, true}, {5, -1.5707964f, true}, {1, 1.2f, false}, {7, 0.0f, false}};
    for (const Case& c : cases) {
        gaVehiclePhys* v = vehicle(crashParams(), c.kind, placeAt(0, 50, 0));
        elMatrix43 t;
        t.setRotationX(c.pitch);
        // The position is carried over, so only the orientation changes.
        t.row[3] = v->m_transform.row[3];
        v->resetTransform(t, false);
        v->m_contactFlag = true;
        v->checkCrash();
        EXPECT_EQ(v->wrecked, c.wrecked ? 1 : 0) << c.kind << " " << c.pitch;
        EXPECT_EQ(ownerOf(owners.size() - 1).wrecks, c.wrecked ? 1 : 0);
    }
}

// The first wreck keeps its impulse and its count of one; a second call changes neither, and
// resetContactState clears wrecked.
TEST_F(CrashTest, SecondWreckChangesNothing) {
    gaVehiclePhys* v = vehicle(crashParams(), 1, placeAt(0, 50, 0));
    v->wreck(elVec3(1, 2, 3));
    v->wreck(elVec3(9, 9, 9));
    EXPECT_EQ(v->wreckImpulse, elVec3(1, 2, 3));
    EXPECT_EQ(ownerOf(0).wrecks, 1);
    v->resetContactState();
    EXPECT_EQ(v->wrecked, 0);
}

// Ghosting changes the broadphase filter mask from 103 to 98. While ghosted, ten steps leave the
// steer at 0 despite full input; one step after unghosting moves it.
TEST_F(CrashTest, GhostedVehiclesAreNotStepped) {
    gaVehiclePhys* v = vehicle(crashParams(), 0, placeAt(0, 50, 0));
    gaVehicleControls c;
    c.steerAxis = 1.0f;
    v->setControlInput(c);
    v->setGhosted(true);
    EXPECT_EQ(v->rigidBody()->getBroadphaseHandle()->m_collisionFilterMask, 98);
    for (int i = 0; i < 10; ++i) v->stepUpdate(true, true);
    EXPECT_EQ(v->steer, 0.0f);
    v->setGhosted(false);
    EXPECT_EQ(v->rigidBody()->getBroadphaseHandle()->m_collisionFilterMask, 103);
    v->stepUpdate(true, true);
    EXPECT_NE(v->steer, 0.0f);
}

// Kind 3 sits 0.05 below the ground at 0, so it is in contact. The first call leaves the upward
// speed under 1, and the call with the second flag set adds more than 5.
TEST_F(CrashTest, HopReadsTheActionButtonOnTheLastStepOnly) {
    flatGround(0.0f);
    gaVehiclePhys* v = vehicle(crashParams(), 3, placeAt(0, -0.05f, 0));
    gaVehicleControls c;
    c.actionButton = 1;
    v->setControlInput(c);
    v->stepUpdate(true, false);
    EXPECT_LT(linearVelocity(*v).y, 1.0f);
    v->stepUpdate(false, true);
    EXPECT_GT(linearVelocity(*v).y, 5.0f);
}

// While falling, the 2 s timer runs down and the damage level rises by 0.25 at 1.5, 1.0 and 0.5,
// ending at 0.99 rather than 1 at 0. The loop records each change of rollOverDamageLevel; a body
// moving up at 0.5 ends the timer in one call.
TEST_F(CrashTest, RollOverStopsWhenTheBodyStopsFalling) {
    gaVehiclePhys* v = vehicle(crashParams(), 0, placeAt(0, 50, 0));
    v->rollOverTimer = 2.0f;
    v->rollOverDir = 1.0f;
    ownerOf(0).healthValue = 10.0f;  // a tenth of the maximum
    // Falling: the timer runs and the damage steps come at 1.5, 1.0, 0.5 and 0.
    float levels[4] = {};
    int marks = 0;
    float lastLevel = 0.0f;
    for (int i = 0; i < 300 && v->rollOverTimer > 0.0f; ++i) {
        // The speed is set before every check so each one sees the body falling.
        v->setLinearVelocity(elVec3(0, -1, 0));
        v->checkRollOver();
        if (v->rollOverDamageLevel != lastLevel) {
            if (marks < 4) levels[marks] = v->rollOverDamageLevel;
            ++marks;
            lastLevel = v->rollOverDamageLevel;
        }
    }
    EXPECT_EQ(marks, 4);
    EXPECT_EQ(levels[0], 0.25f);
    EXPECT_EQ(levels[1], 0.5f);
    EXPECT_EQ(levels[2], 0.75f);
    EXPECT_EQ(levels[3], 0.99f);
    // Not falling: it ends at once.
    v->rollOverTimer = 1.0f;
    v->setLinearVelocity(elVec3(0, 0.5f, 0));
    v->checkRollOver();
    EXPECT_EQ(v->rollOverTimer, 0.0f);
}

// An 8 m/s change against a wall (kind 2) with event type 0 counts one chain end and one crash,
// and takes health below 100. With event type 7, the same impulse queues voice event 11 and adds
// no crash.
TEST_F(CrashTest, HardImpactsScoreAndCrash) {
    gaVehiclePhys* v = vehicle(crashParams(), 0, placeAt(0, 50, 0));
    gaPhys wall(2, "wall");
    v->m_stepStamp = gaPhysicsStepCounter;
    v->m_strongestPartner = &wall;
    v->m_impulseSum = 200.0f * 8.0f;  // a change of 8 m/s
    v->m_weightedNormalSum = elVec3(0, 0, -1) * v->m_impulseSum;
    // Weighting the body's own position makes the mean contact point the body position.
    v->m_weightedPointSum = v->m_transform.row[3] * v->m_impulseSum;
    gaVehicleGame.eventType = 0;
    v->handleImpacts();
    EXPECT_EQ(ownerOf(0).chainEnds, 1);
    EXPECT_EQ(ownerOf(0).crashes, 1);
    EXPECT_LT(ownerOf(0).healthValue, 100.0f);
    gaVehicleGame.eventType = 7;
    v->handleImpacts();
    ASSERT_EQ(ownerOf(0).voiceEvents.size(), 1u);
    EXPECT_EQ(ownerOf(0).voiceEvents[0], 11);
    EXPECT_EQ(ownerOf(0).crashes, 1);  // no crash in the crash course
}

// After the damage, the car of a local player flashes where it hit: on a
// change of speed above 0.5, against anything but car parts and pickups
// (kinds 6, 7), and against a prop (kind 5) only when its damage factor is
// above 0.51.
TEST_F(CrashTest, ImpactFlashForLocalPlayersByPartner) {
    struct Case {
        const char* what;
        int32_t kind;
        float factor;
        float change;
        bool local;
        bool flash;
    };
    const Case cases[] = {
        {"a wall", 2, 1.0f, 8.0f, true, true},
        {"a soft touch", 2, 1.0f, 0.4f, true, false},
        {"a car part", 6, 1.0f, 8.0f, true, false},
        {"a pickup", 7, 1.0f, 8.0f, true, false},
        {"a heavy prop", 5, 1.0f, 8.0f, true, true},
        {"a light prop", 5, 0.5f, 8.0f, true, false},
        {"a hazard", 12, 1.0f, 8.0f, true, true},
        {"someone else's car", 2, 1.0f, 8.0f, false, false},
    };
    gaVehiclePhys* v = vehicle(crashParams(), 0, placeAt(0, 50, 0));
    gaCar& car = *cars.back();
    // The light gives the flash something to show, and its shown flag is cleared before each case.
    car.bodyLight = new elVisualLight();
    gaVehicleGame.eventType = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DescribedBody partner(c.kind, c.factor);
        ownerOf(0).local = c.local;
        car.bodyLight->shown = 0;
        v->setLinearVelocity(elVec3(10, 0, 0));
        v->m_stepStamp = gaPhysicsStepCounter;
        v->m_strongestPartner = &partner;
        v->m_impulseSum = 200.0f * c.change;
        v->m_weightedNormalSum = elVec3(0, 0, -1) * v->m_impulseSum;
        v->m_weightedPointSum = v->m_transform.row[3] * v->m_impulseSum;
        v->handleImpacts();
        EXPECT_EQ(car.bodyLight->shown != 0, c.flash);
        // partner goes out of scope at the end of each iteration, so the pointer is cleared to
        // keep it from dangling.
        v->m_strongestPartner = nullptr;
    }
}
