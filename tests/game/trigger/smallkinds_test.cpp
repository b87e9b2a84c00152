// The small trigger kinds made by their factories, registered with a real
// trigger manager and driven through by a car: air circle, bloom, death
// plane, drag-race end and parachute zone, drift points, reverb, scene,
// snapshot and the prop volume.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/base/steptime.h"
#include "game/level/levelenvironment.h"
#include "game/trigger/kinds/propkinds.h"
#include "game/trigger/kinds/smallkinds.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerkindtest.h"
#include "support/triggerracedouble.h"

namespace {

// A plate across the road at z (rectangle kinds) or a box round it.
elMatrix43 smallAt(float z, float size = 10.0f) {
    // Every axis is scaled by size, so a rectangle kind reads this as a plate across the road and
    // a box kind as a cube centred at z.
    return elMatrix43(elVec3(size, 0, 0), elVec3(0, size, 0), elVec3(0, 0, size), elVec3(0, 0, z));
}

// Runs each kind through its factory into a live trigger manager, using the race double from
// TriggerKindTest.
class SmallKinds : public TriggerKindTest<> {
protected:
    // reverbZoneCount is static, so zones left from an earlier test would otherwise carry over.
    void SetUp() override {
        TriggerKindTest::SetUp();
        gaTriggerReverb::reverbZoneCount = 0;
    }
};

// Each case starts from a penalty of 99 so that any write is visible. A master plane with no key
// sets 0, and the old spelling TimePenality is read like TimePenalty. A non-master with a key
// leaves the master's 5, but one without a key resets the penalty to 0.
TEST_F(SmallKinds, DeathPlanePenaltyFollowsTheKeysOfEachPlane) {
    struct Case {
        const char* what;
        std::vector<std::pair<bool, const char*>> planes;  // (master, penalty key or null)
        float expected;
    } cases[] = {
        {"master plane only, no key", {{true, nullptr}}, 0.0f},
        {"master with TimePenalty", {{true, "TimePenalty"}}, 5.0f},
        {"old spelling", {{true, "TimePenality"}}, 5.0f},
        {"non-master with a key keeps the master's", {{true, "TimePenalty"}, {false, "TimePenalty"}}, 5.0f},
        {"non-master without keys after a master set one", {{true, "TimePenalty"}, {false, nullptr}}, 0.0f},
    };
    for (const Case& c : cases) {
        gaTriggerDeathPlane::deathTimePenalty = 99.0f;
        for (auto [master, key] : c.planes) {
            gaTriggerPropertyList p;
            if (!master) p.add("isMaster", 0.0f);
            // Masters carry 5 and others carry 7, so the final penalty shows which plane wrote it.
            if (key) p.add(key, master ? 5.0f : 7.0f);
            EXPECT_EQ(make("DeathPlane", "d", smallAt(10), p), 0);
        }
        EXPECT_EQ(gaTriggerDeathPlane::deathTimePenalty, c.expected) << c.what;
    }
}

// A master plane only records its translation's y, here -30, as the kill height and adds no
// trigger. A non-master plane at z 20 kills a remote car exactly once as it drives from 0 to 28 in
// steps of 2.
TEST_F(SmallKinds, MasterPlaneSetsTheKillHeightAndNonMasterKillsOnEntry) {
    gaLevelEnvironment::create();
    gaTriggerPropertyList master;
    make("DeathPlane", "master", elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1), elVec3(0, -30, 0)),
         master);
    EXPECT_EQ(gaLevelEnvironment::instance()->killHeight, -30.0f);
    EXPECT_TRUE(gaTriggerManager::instance()->general.empty()) << "a master plane is no trigger";
    gaLevelEnvironment::destroy();

    gaTriggerPropertyList plane;
    plane.add("isMaster", 0.0f);
    make("DeathPlane", "pit", smallAt(20), plane);
    race.addCar(elVec3(), false);
    gaTriggerManager::instance()->resetForRace();
    for (float z = 0; z < 30; z += 2) drive(0, z);
    EXPECT_EQ(race.count("deathPlane 0"), 1) << "any car dies in it";
}

// A zero or negative Points value scores nothing, and neither does a remote car. Only 250 points
// for a local car shows the score message.
TEST_F(SmallKinds, DriftPointsScoreOnlyAboveZeroAndOnlyForLocalCars) {
    race.messagesAllowed = true;
    struct Case {
        float points;
        bool local;
        int scores;
    } cases[] = {{0, true, 0}, {-5, true, 0}, {250, false, 0}, {250, true, 1}};
    for (const Case& c : cases) {
        gaTriggerPropertyList p;
        p.add("Points", c.points).add("TimeGained", 2.0f);
        ASSERT_EQ(make("DriftPoints", "dp", smallAt(10), p), 0);
        race.cars.clear();
        race.log.clear();
        race.addCar(elVec3(), c.local);
        gaTriggerManager::instance()->resetForRace();
        for (float z = 0; z < 20; z += 2) drive(0, z);
        EXPECT_EQ(race.count("messageScore 39 " + std::to_string(int(c.points))), c.scores) << c.points;
        // The manager is rebuilt so the next case's car meets only its own trigger.
        gaTriggerManager::destroy();
        gaTriggerManager::create();
    }
}

// Each bad entity is refused with a result of 1. It raises the diagnostic count by one, and the
// message names both the kind and the offending key. Missing keys, NaN, out-of-range numbers,
// prefixed, absolute, parent-climbing or 70-character scene paths, and a prefixed model path are
// all refused.
TEST_F(SmallKinds, RequiredKeysAndBadNumbersRefuseTheEntity) {
    struct Case {
        const char* type;
        gaTriggerPropertyList props;
        const char* key;
    } cases[] = {
        {"DriftPoints", gaTriggerPropertyList().add("TimeGained", 1.0f), "Points"},
        {"DriftPoints", gaTriggerPropertyList().add("Points", 10.0f), "TimeGained"},
        {"DriftPoints", gaTriggerPropertyList().add("Points", std::nanf("")).add("TimeGained", 1.0f), "Points"},
        {"DriftPoints", gaTriggerPropertyList().add("Points", 3e9f).add("TimeGained", 1.0f), "Points"},
        {"Reverb", gaTriggerPropertyList(), "Intensity"},
        {"Scene", gaTriggerPropertyList().add("Button", "Action"), "FilePath"},
        {"Scene", gaTriggerPropertyList().add("FilePath", "scenes/a"), "Button"},
        {"Scene", gaTriggerPropertyList().add("FilePath", "raw:scenes/a").add("Button", "x"), "FilePath"},
        {"Scene", gaTriggerPropertyList().add("FilePath", "/etc/passwd").add("Button", "x"), "FilePath"},
        {"Scene", gaTriggerPropertyList().add("FilePath", "c:\\a").add("Button", "x"), "FilePath"},
        {"Scene", gaTriggerPropertyList().add("FilePath", "scenes/../../a").add("Button", "x"), "FilePath"},
        {"Scene", gaTriggerPropertyList().add("FilePath", std::string(70, 'a').c_str()).add("Button", "x"), "FilePath"},
        {"AirCircle", gaTriggerPropertyList().add("ResourcePath", "hst:model"), "ResourcePath"},
    };
    for (const Case& c : cases) {
        const uint32_t before = gaTriggerDiagnostics::count;
        EXPECT_EQ(make(c.type, "bad", smallAt(0), c.props), 1) << c.type << " " << c.key;
        EXPECT_EQ(gaTriggerDiagnostics::count, before + 1);
        EXPECT_NE(gaTriggerDiagnostics::last.find(c.key), std::string::npos) << gaTriggerDiagnostics::last;
        EXPECT_NE(gaTriggerDiagnostics::last.find(c.type), std::string::npos) << gaTriggerDiagnostics::last;
    }
    // None of the refused entities left a trigger behind.
    EXPECT_TRUE(gaTriggerManager::instance()->general.empty());
}

// A ring with no ResourcePath gets the default model. The model is shown while any view link is
// live: links 0 and 2 come on, and when 0 goes off, 2 keeps it shown.
TEST_F(SmallKinds, AirCircleModelShownWhileAnyViewIsLive) {
    gaTriggerPropertyList none;
    make("AirCircle", "ring", smallAt(10), none);
    auto* ring = static_cast<gaTriggerAirCircle*>(last());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->model, gaTriggerAirCircle::kDefaultModel);
    EXPECT_FALSE(ring->modelShown());
    ring->onLinkChanged(0, true);
    ring->onLinkChanged(2, true);
    ring->onLinkChanged(0, false);
    EXPECT_TRUE(ring->modelShown());
    ring->onLinkChanged(2, false);
    EXPECT_FALSE(ring->modelShown());
    // The model faces the other way along Z.
    EXPECT_NEAR(ring->modelMatrix.row[2].z, -1.0f, 1e-6f);

    race.addCar(elVec3(), true);
    gaTriggerManager::instance()->resetForRace();
    drive(0, 0);
    drive(0, 10);
    // Entering sets inCircle and a grace of 1. Leaving clears inCircle but leaves the grace at 1.
    EXPECT_TRUE(race.inCircle);
    EXPECT_EQ(race.circleGrace, 1.0f);
    drive(0, 30);
    EXPECT_FALSE(race.inCircle);
    EXPECT_EQ(race.circleGrace, 1.0f);
}

// The respawn and reset happen while the car is inside. Moving from 10 to 11 is not a second
// entry, so the count stays at 1, and only driving out to 40 drops it to 0.
TEST_F(SmallKinds, BloomCountKeptThroughRespawnUntilTheCarLeaves) {
    gaTriggerPropertyList none;
    make("Bloom", "glow", smallAt(10), none);
    race.addCar(elVec3(0, 0, -20), true);
    gaTriggerManager::instance()->resetForRace();
    drive(0, -20);
    drive(0, 10);
    EXPECT_EQ(race.bloomCount[0], 1);
    gaTriggerManager::instance()->notifyCarRespawn(0, race.cars[0].transform);
    gaTriggerManager::instance()->resetForRace();
    drive(0, 11);
    EXPECT_EQ(race.bloomCount[0], 1) << "respawned inside: still counted once";
    drive(0, 40);
    EXPECT_EQ(race.bloomCount[0], 0);
}

// Each case gets a fresh manager, so dragRaceEndLine is the line just made. A remote car logs
// nothing. A local car with view 0 gets the finish camera, and one with view -1 gets only the
// finish timer. TargetType 1 wipes the car out.
TEST_F(SmallKinds, DragRaceEndFinishesLocalPlayersOnly) {
    struct Case {
        float target;
        bool local;
        int32_t view;
        const char* expected;  // null: nothing logged
    } cases[] = {
        {0, false, 0, nullptr},             // a ghost crossing the line
        {0, true, 0, "finishCamera 0"},
        {0, true, -1, "finishTimer 0"},     // no camera controller: no shot
        {1, true, 0, "wipeOut 0"},
    };
    for (const Case& c : cases) {
        gaTriggerManager::destroy();
        gaTriggerManager::create();
        gaTriggerPropertyList p;
        p.add("TargetType", c.target);
        make("DragRaceEnd", "end", smallAt(20), p);
        EXPECT_EQ(gaTriggerManager::instance()->dragRaceEndLine, last());
        race.cars.clear();
        race.log.clear();
        race.dragRaceFinished = false;
        race.addCar(elVec3(), c.local).view = c.view;
        gaTriggerManager::instance()->resetForRace();
        for (float z = 0; z < 30; z += 2) drive(0, z);
        if (!c.expected) {
            EXPECT_TRUE(race.log.empty());
            EXPECT_FALSE(race.dragRaceFinished);
            continue;
        }
        EXPECT_TRUE(race.logged(c.expected)) << c.expected;
        EXPECT_TRUE(race.dragRaceFinished);
        if (c.view < 0) EXPECT_FALSE(race.logged("finishCamera 0"));
    }
}

// Car 0 is remote, yet entering the zone allows the parachute and shows prompt 1 for car 1, the
// first local player. Leaving clears it with prompt 6. While duelStop is set, entering does
// nothing.
TEST_F(SmallKinds, ParachuteZoneActsForTheFirstLocalPlayer) {
    gaTriggerPropertyList none;
    make("DragRaceParachuteZone", "chute", smallAt(20), none);
    race.addCar(elVec3(), false);
    race.addCar(elVec3(), true);
    gaTriggerManager::instance()->resetForRace();
    drive(0, 0);
    drive(0, 20);
    EXPECT_TRUE(race.parachuteAllowed) << "any car opens it for the first local player";
    EXPECT_EQ(race.prompt, 1);
    drive(0, 60);
    EXPECT_FALSE(race.parachuteAllowed);
    EXPECT_EQ(race.prompt, 6);
    EXPECT_TRUE(race.logged("parachuteCleared 1"));
    race.duelStop = true;
    race.prompt = 0;
    drive(0, 20);
    EXPECT_FALSE(race.parachuteAllowed);
    EXPECT_EQ(race.prompt, 0);
}

// Both boxes are 20 deep, centred at 10 and 20. At 5 only the loud zone holds the car, and it sets
// intensity 1.0. At 15 the car is in both, but the reverb was set only once. It stays on until the
// car has left both, and the zone count returns to 0.
TEST_F(SmallKinds, OverlappingReverbZonesKeepTheFirstIntensityUntilTheLastExit) {
    gaTriggerPropertyList loud, soft;
    loud.add("Intensity", 10.0f);
    soft.add("Intensity", 1.0f);
    make("Reverb", "a", elMatrix43(elVec3(10, 0, 0), elVec3(0, 10, 0), elVec3(0, 0, 20), elVec3(0, 0, 10)), loud);
    make("Reverb", "b", elMatrix43(elVec3(10, 0, 0), elVec3(0, 10, 0), elVec3(0, 0, 20), elVec3(0, 0, 20)), soft);
    race.addCar(elVec3(0, 0, -20), true);
    gaTriggerManager::instance()->resetForRace();
    drive(0, -20);
    drive(0, 5);
    EXPECT_TRUE(race.reverbOn);
    EXPECT_FLOAT_EQ(race.reverbIntensity, 1.0f);
    drive(0, 15);  // in both
    EXPECT_FLOAT_EQ(race.reverbIntensity, 1.0f);
    EXPECT_EQ(race.reverbCalls, 1);
    drive(0, 25);  // left the first
    EXPECT_TRUE(race.reverbOn);
    drive(0, 50);
    EXPECT_FALSE(race.reverbOn);
    EXPECT_EQ(gaTriggerReverb::reverbZoneCount, 0u);
}

// The remote car changes nothing. With two local cars inside, the reverb stays on until the second
// leaves.
TEST_F(SmallKinds, ReverbHeldByTwoCarsAndReleasedByARestart) {
    gaTriggerPropertyList p;
    p.add("Intensity", 5.5f);
    make("Reverb", "hall", smallAt(10), p);
    race.addCar(elVec3(0, 0, -20), true);
    race.addCar(elVec3(0, 0, -20), true);
    race.addCar(elVec3(0, 0, -20), false);
    gaTriggerManager::instance()->resetForRace();
    drive(2, 10);
    EXPECT_FALSE(race.reverbOn) << "a remote car changes nothing";
    drive(0, 10);
    drive(1, 10);
    EXPECT_FLOAT_EQ(race.reverbIntensity, 0.5f);
    drive(0, 40);
    EXPECT_TRUE(race.reverbOn) << "on until both leave";
    drive(1, 40);
    EXPECT_FALSE(race.reverbOn);

    drive(0, 10);
    EXPECT_TRUE(race.reverbOn);
    // Restarting while inside turns the reverb off. Because the car is still inside at 11, that is
    // no new entry, so the reverb stays off until it leaves and enters again.
    gaTriggerManager::instance()->resetForRace();  // restart inside
    EXPECT_FALSE(race.reverbOn);
    drive(0, 11);
    EXPECT_FALSE(race.reverbOn) << "comes on again only on a new entry";
    drive(0, 40);
    EXPECT_EQ(gaTriggerReverb::reverbZoneCount, 0u);
    drive(0, 10);
    EXPECT_TRUE(race.reverbOn);
}

// Button "None" makes a walk-in rectangle and "Action" a press box. Lowercase "action" is not
// matched and also makes a rectangle.
TEST_F(SmallKinds, SceneTriggersAskTheSwapperOnce) {
    gaTriggerPropertyList walk, press, lower, second;
    walk.add("FilePath", "scenes/hub_a").add("Button", "None");
    press.add("FilePath", "scenes/hub_b").add("Button", "Action");
    lower.add("FilePath", "scenes/hub_c").add("Button", "action");
    make("Scene", "walk", smallAt(10), walk);
    EXPECT_EQ(last()->kind, kTriggerRectangle);
    make("Scene", "press", smallAt(100), press);
    EXPECT_EQ(last()->kind, kTriggerOrientedBox);
    make("Scene", "lower", smallAt(200), lower);
    EXPECT_EQ(last()->kind, kTriggerRectangle) << "\"action\" is a walk-in plate";

    race.addCar(elVec3(), false);  // any car
    gaTriggerManager::instance()->resetForRace();
    for (float z = 0; z < 20; z += 2) drive(0, z);
    EXPECT_EQ(race.pendingScene, "scenes/hub_a");
    // The walk-in at 200 does not replace the pending path that the first plate set.
    for (float z = 190; z < 210; z += 2) drive(0, z);
    EXPECT_EQ(race.pendingScene, "scenes/hub_a") << "a pending path is kept";

    race.pendingScene.clear();
    // In the press box, nothing happens until pressed is set while the car is still inside.
    drive(0, 100);
    drive(0, 100.5f);
    EXPECT_TRUE(race.pendingScene.empty()) << "no press, no switch";
    race.pressed = 1;
    drive(0, 101);
    EXPECT_EQ(race.pendingScene, "scenes/hub_b");
}

// A remote car driving through the plate asks for no snapshot. The local car asks exactly once.
TEST_F(SmallKinds, SnapshotPlateAsksForALocalCar) {
    gaTriggerPropertyList none;
    make("SnapShot", "pic", smallAt(10), none);
    EXPECT_EQ(last()->flags, 0x13);
    race.addCar(elVec3(), false);
    race.addCar(elVec3(), true);
    gaTriggerManager::instance()->resetForRace();
    for (float z = 0; z < 20; z += 2) drive(0, z);
    EXPECT_FALSE(race.logged("snapshot 9"));
    for (float z = 0; z < 20; z += 2) drive(1, z);
    EXPECT_EQ(race.count("snapshot 9"), 1);
}

// A standing car is knocked at speed 10 with at least 4 sideways. At speed 5 the sideways minimum
// of 3.5 comes from 5 before the speed is raised to 10. At 40 there is no minimum, and the
// sideways part is 40 × 0.3 × 0.01 = 0.12.
TEST(PropTrigger, KnockHasAMinimumSpeedAndSideways) {
    struct Case {
        elVec3 velocity;
        float side;
        float speed;
        float minSideways;  // |sideways part| at least
    } cases[] = {
        {elVec3(), 0.01f, 10.0f, 4.0f},             // standing car: speed 10, |side| >= 4
        {elVec3(0, 0, 5), -0.01f, 10.0f, 3.5f},    // minimum from the speed before raising it
        {elVec3(0, 0, 40), 0.01f, 40.0f, 0.0f},     // at 40: no minimum
    };
    for (const Case& c : cases) {
        float speed = 0;
        elVec3 v;
        gaTriggerProp::knockVelocity(c.velocity, elVec3(1, 0, 0), c.side, 1.0f, speed, v);
        EXPECT_FLOAT_EQ(speed, c.speed);
        EXPECT_GE(std::fabs(v.x), c.minSideways);
        if (c.minSideways == 0.0f) EXPECT_NEAR(std::fabs(v.x), 40 * 0.3f * 0.01f, 1e-4f);
        EXPECT_TRUE(std::isfinite(v.z));
    }
}

// A record of code 0 makes a sphere raised by half its height, 2 / 2 = 1. A shape without one
// makes a dome.
TEST(PropTrigger, ShapeFromTheRecordAndOneKnockPerRace) {
    TriggerRaceDouble race;
    gaTriggerManager::create();
    gaTriggerProp::Shape sphere;
    sphere.hasRecord = sphere.hasModel = true;
    sphere.code = 0;
    sphere.size = elVec3(4, 2, 4);
    gaTriggerProp::Shape none;
    int knocks = 0;
    // The callback lambda captures nothing, so it reaches the local counter through this static
    // pointer.
    static int* s_knocks;
    s_knocks = &knocks;
    gaTriggerProp::knockProp = [](gaPropBase*, int32_t, const elVec3& dir, float speed, const elVec3&) {
        ++*s_knocks;
        EXPECT_NEAR(dir.length(), 1.0f, 1e-5f);
        EXPECT_GE(speed, 10.0f);
    };
    // The prop pointer only needs to be non-null, because the callback ignores its prop argument.
    auto* ball = new gaTriggerProp("ball", reinterpret_cast<gaPropBase*>(&race), smallAt(10, 1), sphere);
    EXPECT_EQ(ball->kind, kTriggerSphere);
    EXPECT_FLOAT_EQ(ball->position().y, 1.0f) << "raised by half its height";
    auto* dome = new gaTriggerProp("cone", nullptr, smallAt(50, 1), none);
    EXPECT_EQ(dome->kind, kTriggerDome);
    gaTriggerManager::instance()->addTrigger(ball);
    gaTriggerManager::instance()->addTrigger(dome);
    race.addCar(elVec3(), true);
    gaTriggerManager::instance()->resetForRace();
    // Steps of 0.5 give many updates inside the ball, yet it knocks once and then disables itself
    // until the next race reset.
    for (float z = 0; z < 20; z += 0.5f) {
        race.place(0, elVec3(0, 0, z));
        gaTriggerManager::instance()->update();
    }
    EXPECT_EQ(knocks, 1);
    EXPECT_FALSE(ball->isEnabled());
    gaTriggerManager::instance()->resetForRace();
    EXPECT_TRUE(ball->isEnabled());
    race.place(0, elVec3(0, 0, 50));
    gaTriggerManager::instance()->update();
    EXPECT_FALSE(dome->isEnabled()) << "without a prop it only switches itself off";
    // knockProp is static, so it is cleared here to keep the counter pointer from reaching later
    // tests.
    gaTriggerProp::knockProp = nullptr;
    gaTriggerManager::destroy();
}

}  // namespace
