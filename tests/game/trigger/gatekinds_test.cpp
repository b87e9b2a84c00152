// Elimination gate, speed-check gate, forget-magic plate, model loader,
// bullet-object updater and roaming drone.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/base/steptime.h"
#include "game/trigger/bulletobjectupdater.h"
#include "game/trigger/cullingvolume.h"
#include "game/trigger/gates/finishline.h"
#include "game/trigger/gates/forgetmagic.h"
#include "game/trigger/gates/gateelimination.h"
#include "game/trigger/gates/gatespeedcheck.h"
#include "game/trigger/gates/roamingdrone.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerracedouble.h"

namespace {

// The x row sets the plate width, y is 4 and z is 1, at the origin; the elimination test below
// reads a width of 8 back as halfWidth 4.
elMatrix43 gatePlate(float width) { return elMatrix43(elVec3(width, 0, 0), elVec3(0, 4, 0), elVec3(0, 0, 1), elVec3()); }

// Car 0 is the only local car and leads; ranking lists cars best first.
TEST(EliminationGate, LeadingLocalPlayerEliminatesTheLastCarEachLap) {
    TriggerRaceDouble race;
    stepTimeScaled = 1.0f / 60.0f;
    for (int i = 0; i < 3; ++i) race.addCar(elVec3(), i == 0);
    race.ranking = {0, 1, 2};
    gaTriggerGateElimination gate("e", gatePlate(4), "", kFinishImmediate, 0.0f);
    gate.reset();
    race.cars[0].laps = 1;
    // Passing on lap 1 hides car 2, the last one, which is logged as "visible 2 0".
    gate.onEnter(0, elVec3());
    EXPECT_TRUE(race.logged("visible 2 0"));
    gate.onEnter(0, elVec3());  // same lap: ignored
    EXPECT_EQ(race.count("visible 2 0"), 1);
    // With car 2 out and the ranking down to two, the lap-2 pass hides car 1, ends the race and
    // sets a 2.7 s countdown.
    race.cars[2].racing = false;
    race.ranking = {0, 1};
    race.cars[0].laps = 2;
    gate.onEnter(0, elVec3());
    EXPECT_TRUE(race.logged("visible 1 0"));
    EXPECT_TRUE(race.raceEnded);
    EXPECT_FLOAT_EQ(race.endRaceCountdown, 2.7f);
}

// Car 2 is the only local car and is last.
TEST(EliminationGate, LastLocalPlayerBlinksThenTurnsRedAndEndsItsRace) {
    TriggerRaceDouble race;
    stepTimeScaled = 0.0625f / 2;
    for (int i = 0; i < 3; ++i) race.addCar(elVec3(), i == 2);
    race.ranking = {0, 1, 2};
    race.ghosts = 2;
    gaTriggerGateElimination gate("e", gatePlate(4), "", kFinishImmediate, 0.0f);
    gate.reset();
    float t = 0.0f;
    while (!gate.nodes.red() && t < 1.0f) {
        gate.update();
        t += stepTimeScaled;
    }
    // 0.1875 s is six steps of 0.03125 s before the nodes turn red.
    EXPECT_NEAR(t, 0.1875f, 1e-4f);
    race.cars[2].laps = 1;
    gate.onEnter(2, elVec3());
    // After the local car's lap-1 pass, car 1 entering logs elimination at place 2 once, cuts car
    // 2's throttle, sets a 3 s countdown and logs ghost multiplier 1.
    gate.onEnter(1, elVec3());  // the car directly ahead
    EXPECT_EQ(race.count("eliminationPosition 2 2"), 1);
    EXPECT_TRUE(race.logged("disableThrottle 2"));
    EXPECT_FLOAT_EQ(race.endRaceCountdown, 3.0f);
    EXPECT_TRUE(race.logged("ghostMultiplier 1"));
}

TEST(EliminationGate, PassesThatChangeNothing) {
    TriggerRaceDouble race;
    // Car 1 is the only local car.
    for (int i = 0; i < 4; ++i) race.addCar(elVec3(), i == 1);
    race.ranking = {0, 1, 2, 3};
    gaTriggerGateElimination gate("e", gatePlate(4), "", kFinishImmediate, 0.0f);
    gate.reset();
    gate.onEnter(0, elVec3());  // a ghost neither last nor just ahead... car 0 is just ahead
    // The log is cleared so that only car 2's pass is checked.
    race.log.clear();
    gate.onEnter(2, elVec3());  // behind the local player, not last
    EXPECT_TRUE(race.log.empty());
    // Under g3_event with car 1 at lap 0, each of the two passes logs "visible 3 0", so the repeat
    // pass is not skipped as the same-lap pass was in the first test.
    race.event = "g3_event";
    race.cars[1].laps = 0;
    gate.onEnter(1, elVec3());
    gate.onEnter(1, elVec3());
    EXPECT_EQ(race.count("visible 3 0"), 2);
}

TEST(EliminationGate, NodesBindIgnoringCaseAndAZeroWidthModelKeepsThePlate) {
    gaGateEliminationNodes nodes;
    // The first match wins regardless of case: GREENMAIN at 0 binds before greenmain at 1, and
    // NoEntry binds at 2.
    nodes.bindNodes({"GREENMAIN", "greenmain", "NoEntry", "other"});
    EXPECT_EQ(nodes.node[gaGateEliminationNodes::kGreenMain], 0);
    EXPECT_EQ(nodes.node[gaGateEliminationNodes::kNoEntry], 2);
    TriggerRaceDouble race;
    // A model width of 0 keeps the plate: halfWidth is half of 8 and widthScale stays 1.
    gaTriggerGateElimination zero("z", gatePlate(8), "", kFinishImmediate, 0.0f);
    EXPECT_FLOAT_EQ(zero.halfWidth, 4.0f);
    EXPECT_FLOAT_EQ(zero.nodes.widthScale, 1.0f);
    // A plate of 8 with a model of 4 gives widthScale 2 (8 / 4) and an open offset of length 2.
    gaTriggerGateElimination wide("w", gatePlate(8), "", kFinishImmediate, 4.0f);
    EXPECT_FLOAT_EQ(wide.nodes.widthScale, 2.0f);
    EXPECT_FLOAT_EQ(wide.nodes.openOffset.length(), 2.0f);
    // A plate of 2 with a model of 4 gives halfWidth 2, half the model width rather than half the
    // plate's.
    gaTriggerGateElimination narrow("n", gatePlate(2), "", kFinishImmediate, 4.0f);
    EXPECT_FLOAT_EQ(narrow.halfWidth, 2.0f);
}

TEST(SpeedCheckGate, DigitsAndTheirPlaces) {
    struct Case {
        float target;
        std::vector<int32_t> digits;
    };
    // 99.9 shows 9, 9 with the fraction dropped; 1500 is held at 9, 9, 9; -5 shows 0, 0; only
    // three-digit values show the third digit.
    const Case cases[] = {{60, {6, 0}}, {120, {1, 2, 0}}, {99.9f, {9, 9}}, {1500, {9, 9, 9}}, {-5, {0, 0}}};
    for (const Case& c : cases) {
        gaSpeedDigits d;
        d.show(c.target, true);
        ASSERT_EQ(d.count, static_cast<int32_t>(c.digits.size())) << c.target;
        for (size_t k = 0; k < c.digits.size(); ++k) EXPECT_EQ(d.value[k], c.digits[k]) << c.target;
        EXPECT_EQ(d.shown[2], c.digits.size() == 3) << c.target;
    }
    gaSpeedDigits two, three;
    // Digits are 18 apart around a centre of -10.5: two digits at -19.5 and -1.5, three at -28.5,
    // -10.5 and 7.5.
    two.layout(60, 1.0f);
    three.layout(120, 1.0f);
    EXPECT_EQ(two.step, 18.0f);
    EXPECT_FLOAT_EQ(two.x[0], -19.5f);
    EXPECT_FLOAT_EQ(two.x[1], -1.5f);
    EXPECT_FLOAT_EQ(three.x[0], -28.5f);
    EXPECT_FLOAT_EQ(three.x[1], -10.5f);
    EXPECT_FLOAT_EQ(three.x[2], 7.5f);
}

TEST(SpeedCheckGate, DoorFollowsTheSpeedAndAShutDoorEndsTheRace) {
    struct Case {
        float mph;
        bool wipeOut;
    };
    for (const Case& c : {Case{25, false}, Case{40, true}}) {
        TriggerRaceDouble race;
        stepTimeScaled = 0.5f;
        // The mph value times 0.44704 gives metres per second.
        race.addCar(elVec3(), true).speed = c.mph * 0.44704f;
        gaTriggerGateSpeedCheck gate("s", gatePlate(4), "", 60.0f);
        gate.reset();
        EXPECT_EQ(gate.doorTarget, -1.0f);
        // Both 25 and 40 mph are below the 60 target, so a single 0.5 s update shuts the door.
        gate.update();
        EXPECT_TRUE(gate.doorShut);
        gate.onEnter(0, elVec3());
        EXPECT_EQ(race.logged("wipeOut 0"), c.wipeOut);
        EXPECT_TRUE(race.finished);
        // The race has not ended two updates (1 s) after the pass but has after four (2 s).
        gate.update();
        gate.update();
        EXPECT_FALSE(race.raceEnded);
        gate.update();
        gate.update();
        EXPECT_TRUE(race.raceEnded);
    }
}

TEST(SpeedCheckGate, ExactTargetOpensAndAGhostFreezesTheDoor) {
    TriggerRaceDouble race;
    stepTimeScaled = 1.0f / 60.0f;
    // 60 / 2.2369363 m/s is 60 mph, exactly the target.
    race.addCar(elVec3(), true).speed = 60.0f / 2.2369363f;
    race.addCar(elVec3(), false);
    gaTriggerGateSpeedCheck gate("s", gatePlate(4), "", 60.0f);
    gate.reset();
    // A shown speed equal to the target keeps the door open.
    gate.shownSpeed = 60.0f;
    gate.update();
    EXPECT_FALSE(gate.doorShut);
    // Car 1, the non-local car, passing sets passed; after that the door stays open even when the
    // local car stops.
    gate.onEnter(1, elVec3());
    EXPECT_TRUE(gate.passed);
    race.cars[0].speed = 0.0f;
    gate.update();
    EXPECT_FALSE(gate.doorShut);
    // On exit, the ghost's speedCheck takes the shown speed and the tally sound is logged.
    gate.onExit(1);
    EXPECT_FLOAT_EQ(race.cars[1].speedCheck, gate.shownSpeed);
    EXPECT_TRUE(race.logged("sound UI/MenuNav/Tally_Blit"));
}

TEST(GateSmallKinds, ForgetMagicModelLoaderAndUpdater) {
    TriggerRaceDouble race;
    race.addCar(elVec3(), false);
    race.addCar(elVec3(), true);
    gaTriggerForgetMagic plateTrigger("f", gatePlate(4));
    EXPECT_EQ(plateTrigger.flags, 0x13);
    // Only car 1, the local car, has its magic cleared.
    plateTrigger.onEnter(0, elVec3());
    EXPECT_FALSE(race.logged("clearMagic 0"));
    plateTrigger.onEnter(1, elVec3());
    EXPECT_TRUE(race.logged("clearMagic 1"));

    gaTriggerManager::create();
    // The 50-unit culling volume around the origin contains the loader at the origin; two race
    // resets in a row still leave the loader shown.
    auto* volume = new gaTriggerCullingVolume("V", elMatrix43(elVec3(50, 0, 0), elVec3(0, 50, 0), elVec3(0, 0, 50), elVec3()), "");
    gaTriggerManager::instance()->addCullingVolume(volume);
    auto* loader = new gaTriggerModelLoader("m", gatePlate(2), "misc/model");
    gaTriggerManager::instance()->addTrigger(loader);
    gaTriggerManager::instance()->onScenesLoaded();
    EXPECT_TRUE(loader->shown);
    gaTriggerManager::instance()->resetForRace();
    gaTriggerManager::instance()->resetForRace();
    EXPECT_TRUE(loader->shown);
    gaTriggerManager::destroy();
}

// One object, "door" at index 0, with two parts, "frame" and "HINGE_left", both at identity;
// setPartTransform keeps the last matrix and counts calls.
class Objects : public gaTriggerBulletObjects {
public:
    int32_t findObject(const char* name) const override { return std::string(name) == "door" ? 0 : -1; }
    int32_t partCount(int32_t) const override { return 2; }
    const char* partName(int32_t, int32_t part) const override { return part == 0 ? "frame" : "HINGE_left"; }
    elMatrix43 partTransform(int32_t, int32_t) const override { return elMatrix43(); }
    void setPartTransform(int32_t, int32_t part, const elMatrix43& m) override {
        moved = m;
        ++moves;
    }
    void resetPhysicsPairCache() override {}
    elMatrix43 moved;
    int moves = 0;
};

TEST(GateSmallKinds, BulletObjectUpdaterTargets) {
    Objects objects;
    gaTriggerBulletObjects::setInstance(&objects);
    struct Case {
        const char* target;
        const char* attribute;
        bool resolved;
    };
    // Only "hing" with "RotateY" resolves, against part HINGE_left; "hinge" with "rotatey" and
    // "gate" stay unresolved.
    const Case cases[] = {{"hing", "RotateY", true}, {"hinge", "rotatey", false}, {"gate", "RotateY", false}};
    for (const Case& c : cases) {
        gaTriggerBulletObjectUpdater u("u", gatePlate(2));
        u.actions[0].designTarget = "door";
        u.actions[0].bulletTarget = c.target;
        u.actions[0].attribute = c.attribute;
        u.actions[0].value = 90.0f;
        u.resolveTargets();
        EXPECT_EQ(u.actions[0].targetObject >= 0 && u.actions[0].axis >= 0, c.resolved) << c.target << c.attribute;
    }
    gaTriggerBulletObjectUpdater u("u", gatePlate(2));
    u.actions[0].designTarget = "door";
    u.actions[0].bulletTarget = "hing";
    u.actions[0].attribute = "RotateY";
    u.actions[0].value = 90.0f;
    u.resolveTargets();
    u.onEnter(0, elVec3());
    const elMatrix43 once = objects.moved;
    // A second entry leaves the moved matrix unchanged, so the rotation is applied only once.
    u.onEnter(0, elVec3());
    EXPECT_EQ(objects.moved, once);
    // 90 degrees about the part's own Y axis, left-handed as every engine rotation.
    EXPECT_NEAR(once.row[0].z, -1.0f, 1e-5f);

    gaTriggerManager::create();
    auto factories = makeTriggerFactories();
    for (auto& e : factories) {
        if (std::string(e.type) != "BulletObjectUpdater") continue;
        elMatrix43 at;
        gaTriggerPropertyList props;
        // Only index 3 is given, and the updater built from it has no action with a design target.
        props.add("DesignTarget_3", "door").add("BulletTarget_3", "hing").add("Attribute_3", "RotateY").add("Value_3", 1.0f);
        EXPECT_EQ(e.factory->create(e.type, "u", &at, &props), 0);
        // The updater just created is taken as the last entry in general.
        auto* made = static_cast<gaTriggerBulletObjectUpdater*>(gaTriggerManager::instance()->general.back());
        for (const auto& a : made->actions) EXPECT_TRUE(a.designTarget.empty());
    }
    gaTriggerManager::destroy();
    // The instance is cleared because it points at a stack object that goes away when this test
    // ends.
    gaTriggerBulletObjects::setInstance(nullptr);
}

TEST(RoamingDrone, SilentWithoutEntryAndAttitudeLimits) {
    TriggerRaceDouble race;
    stepTimeScaled = 1.0f / 30.0f;
    race.addCar(elVec3(0, 0, 20), true);
    // The drone has no drone entry at this point, so it is built silent.
    gaTriggerRoamingDrone drone("d", elMatrix43(elVec3(20, 0, 0), elVec3(0, 6, 0), elVec3(0, 0, 20), elVec3()), "");
    EXPECT_FALSE(drone.sound);
    // 3000 steps of 1/30 s make 100 s of roaming, with pitch and roll held within 0.5235989 rad
    // and the position finite.
    for (int i = 0; i < 3000; ++i) {
        drone.update();
        ASSERT_LE(std::fabs(drone.pitch), 0.5235989f);
        ASSERT_LE(std::fabs(drone.roll), 0.5235989f);
        ASSERT_TRUE(std::isfinite(drone.placement.row[3].x));
    }
    // With a drone entry, the drone has sound, and one update sets the loop placement once.
    race.hasDroneEntry = true;
    gaTriggerRoamingDrone loud("l", elMatrix43(), "");
    EXPECT_TRUE(loud.sound);
    loud.update();
    EXPECT_EQ(race.loopPlacements, 1);
}

TEST(RoamingDrone, TwoHoveringDronesAdvanceTheBobTwice) {
    TriggerRaceDouble race;
    stepTimeScaled = 0.1f;
    gaTriggerRoamingDrone a("a", elMatrix43(), "");
    gaTriggerRoamingDrone b("b", elMatrix43(), "");
    // A large waitTimer keeps both drones hovering.
    a.waitTimer = b.waitTimer = 100.0f;
    gaTriggerRoamingDrone::droneBobPhase = 0.0f;
    a.update();
    b.update();
    // The bob phase is shared, so each update adds 0.1 * pi * 0.2 and two drones give about
    // 0.1257.
    EXPECT_NEAR(gaTriggerRoamingDrone::droneBobPhase, 2 * 0.1f * kPi * 0.2f, 1e-6f);
}

TEST(RoamingDrone, AttitudeLagsByTheFrameTime) {
    TriggerRaceDouble race;
    stepTimeScaled = 0.25f;
    gaTriggerRoamingDrone d("d", elMatrix43(), "");
    d.yaw = 1.0f;
    d.applyAttitude();
    // atan2 of the forward row's x and z gives the heading reached.
    const float turned = std::atan2(d.placement.row[2].x, d.placement.row[2].z);
    // With a 0.25 s step, the heading moves partway toward yaw 1, to between 0.1 and 0.5 rad.
    EXPECT_GT(turned, 0.1f);
    EXPECT_LT(turned, 0.5f);
}

TEST(RoamingDrone, LongModelPathIsRefused) {
    TriggerRaceDouble race;
    gaTriggerManager::create();
    auto factories = makeTriggerFactories();
    for (auto& e : factories) {
        if (std::string(e.type) != "RoamingDrone") continue;
        elMatrix43 at;
        gaTriggerPropertyList longPath;
        // This path is 32 characters long and create returns 1; the shorter path returns 0.
        longPath.add("ResourcePath", "misc/drone/a_model_path_of_32_ch");
        EXPECT_EQ(e.factory->create(e.type, "d", &at, &longPath), 1);
        gaTriggerPropertyList okPath;
        okPath.add("ResourcePath", "misc/drone/drone");
        EXPECT_EQ(e.factory->create(e.type, "d", &at, &okPath), 0);
    }
    gaTriggerManager::destroy();
}

}  // namespace

namespace {

// Races missing pieces the gates read: no local player, no statistics, a
// ranking shorter than the racing count. Every gate checks and skips.
TEST(MissingRacePieces, GatesSkipWhatTheRaceDoesNotHave) {
    struct Case {
        bool local;
        bool stats;
        size_t ranked;
        const char* what;
    };
    const Case cases[] = {
        {false, true, 3, "no local player"},
        {true, false, 3, "no statistics"},
        {true, true, 1, "ranking shorter than the racing count"},
        {true, true, 0, "no ranking"},
    };
    for (const Case& c : cases) {
        TriggerRaceDouble race;
        stepTimeScaled = 0.1f;
        for (int i = 0; i < 3; ++i) {
            // Only car 2 is local, and only when the case has a local player.
            auto& car = race.addCar(elVec3(), c.local && i == 2);
            car.stats = c.stats;
            car.laps = 1;
        }
        // The ranking holds the first `ranked` cars, fewer than the three racers in the last two
        // cases.
        for (size_t i = 0; i < c.ranked; ++i) race.ranking.push_back(static_cast<int32_t>(i));
        gaTriggerGateElimination gate("e", gatePlate(4), "", kFinishForceToStop, 0.0f);
        gate.reset();
        for (int i = 0; i < 5; ++i) gate.update();
        for (int32_t car = 0; car < 3; ++car) gate.onEnter(car, elVec3());
        gaTriggerGateSpeedCheck speed("s", gatePlate(4), "", 50.0f);
        speed.reset();
        speed.update();
        speed.onEnter(0, elVec3());
        speed.onExit(0);
        gaTriggerFinishLine line("f", gatePlate(4), kFinishSkidOut);
        line.onEnter(2, elVec3());
        line.update();
        // Neither a hide nor a result is logged for car -1 in any case.
        EXPECT_FALSE(race.logged("visible -1 0")) << c.what;
        EXPECT_FALSE(race.logged("result -1 " + std::to_string(race.clock))) << c.what;
    }
}

}  // namespace
