// The local player on a real vehicle: its control filters, idle time,
// respawn fade, camera impacts and sounds, top speed and time since the last
// placement; crashes, forced stops and skid-outs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/flow/loaders/trackground.h"
#include "game/hud/goals/huditemgoalsplittime.h"
#include "game/hud/hudmanager.h"
#include "game/input/inputmanager.h"
#include "game/level/levelenvironment.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/props/propconfig.h"
#include "game/props/propfactory.h"
#include "game/props/propservices.h"
#include "game/race/race.h"
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/stats/racestats.h"
#include "game/trigger/triggerbase.h"
#include "game/trigger/triggermanager.h"
#include "game/vehicle/handling/collbox.h"
#include "game/vehicle/vehiclefixture.h"
#include "support/flowworld.h"

namespace {

class RecordingEffects : public gaPlayerLocal::Effects {
public:
    void playSound(const char* name) override { sounds.push_back(name); }
    void impactSound(int32_t kind, const elVec3&, float strength) override {
        sounds.push_back("impact " + std::to_string(kind));
    }
    void cameraImpact(int32_t, const elVec3&, float strength, float) override { impacts.push_back(strength); }
    void viewFade(int32_t, float level, float seconds) override { fades.push_back(level); }
    std::vector<std::string> sounds;
    std::vector<float> impacts;
    std::vector<float> fades;
};

class LocalPlayerTest : public VehicleWorldTest {
protected:
    void SetUp() override {
        VehicleWorldTest::SetUp();
        gaGameHost::install(&host);
        gaEventSetup::create();
        gaEventSetup::instance()->event.goals[0].type = 14;
        gaPlayerLocal::installEffects(&effects);
        makeGround();
        sampleManager();
        race = gaRaceManager::create();
        raceClock = 1.0f;
    }
    void TearDown() override {
        delete player;
        player = nullptr;
        gaCollManager::destroy();
        gaRaceManager::destroy();
        gaPlayerLocal::installEffects(nullptr);
        destroyGameWorld();
        gaGameHost::install(nullptr);
        VehicleWorldTest::TearDown();
    }
    // A flat landscape mesh; a fixture may give another ground.
    virtual void makeGround() { flatGround(0.0f, 0, 500.0f); }
    // A local player with a sample car standing on the ground.
    gaPlayerLocal& makePlayer(const char* car = "quontel") {
        player = new gaPlayerLocal(0);
        player->setVehicleInfo(elName(car), 0, 0);
        player->createVehicle();
        player->resetForRace(true);
        for (int i = 0; i < 60; ++i) step();
        return *player;
    }
    // One game sub-step of the vehicles and the player.
    void step(float dt = 1.0f / 60.0f) {
        stepTimeScaled = dt;
        for (gaVehiclePhys* v : manager->vehicles) v->postStep();
        manager->stepSimulation();
        player->update(dt);
    }
    recordingHost host;
    RecordingEffects effects;
    gaRaceManager* race = nullptr;
    gaPlayerLocal* player = nullptr;
};

TEST_F(LocalPlayerTest, StandsOnItsWheelsAtTheGrid) {
    gaPlayerLocal& p = makePlayer();
    EXPECT_EQ(4, p.vehicle->wheelsOnGround);
    EXPECT_LT(p.speed(), 0.2f);
}

TEST_F(LocalPlayerTest, ClearedChannelsZeroTheirInputsButSteeringPasses) {
    gaPlayerLocal& p = makePlayer();
    for (uint8_t& c : p.channelEnabled) c = 0;
    gaPlayerControls in;
    in.accelerate = 1.0f;
    in.brake = 1.0f;
    in.spareValue = 1.0f;
    in.drift = 1;
    in.steer = 0.5f;
    // No input manager: the record is set directly and filtered.
    p.controls = in;
    p.applyControls(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(0.0f, p.controls.accelerate);
    EXPECT_FLOAT_EQ(0.0f, p.controls.brake);
    EXPECT_FLOAT_EQ(0.0f, p.controls.spareValue);
    EXPECT_EQ(0, p.controls.drift);
    EXPECT_FLOAT_EQ(0.5f, p.controls.steer);
    EXPECT_FLOAT_EQ(0.5f, p.vehicle->controls.steerAxis);
    EXPECT_FLOAT_EQ(0.0f, p.vehicle->controls.accelerate);
}

TEST_F(LocalPlayerTest, IdleTimeGrowsWhileOnlyOtherButtonsAreHeld) {
    gaPlayerLocal& p = makePlayer();
    struct Case {
        const char* what;
        void (*set)(gaPlayerControls&);
        bool idle;
    } cases[] = {
        {"nothing", [](gaPlayerControls&) {}, true},
        {"drift button", [](gaPlayerControls& c) { c.drift = 1; }, true},
        {"action button", [](gaPlayerControls& c) { c.action = 1; }, true},
        {"button 4", [](gaPlayerControls& c) { c.trick1 = 1; }, false},
        {"steering", [](gaPlayerControls& c) { c.steer = -0.2f; }, false},
        {"throttle", [](gaPlayerControls& c) { c.accelerate = 0.3f; }, false},
    };
    for (const Case& c : cases) {
        p.idleTime = 1.0f;
        p.controls = gaPlayerControls();
        c.set(p.controls);
        p.applyControls(0.5f);
        EXPECT_FLOAT_EQ(c.idle ? 1.5f : 0.0f, p.idleTime) << c.what;
    }
}

TEST_F(LocalPlayerTest, SecondRespawnRequestDuringTheFadeIsIgnored) {
    gaPlayerLocal& p = makePlayer();
    effects.fades.clear();
    p.requestRespawn(true);
    EXPECT_FLOAT_EQ(0.4f, p.fadeTime);
    EXPECT_EQ(std::vector<float>{-1.0f}, effects.fades);
    step(0.1f);
    p.requestRespawn(true);
    EXPECT_NEAR(0.3f, p.fadeTime, 1e-5f);
    EXPECT_EQ(std::vector<float>{-1.0f}, effects.fades);
    // When the fade has run out the player respawns, and may be asked again.
    for (int i = 0; i < 4; ++i) step(0.1f);
    EXPECT_FLOAT_EQ(0.0f, p.fadeTime);
    EXPECT_EQ(0, p.respawnRequested);
    p.requestRespawn(true);
    EXPECT_FLOAT_EQ(0.4f, p.fadeTime);
}

TEST_F(LocalPlayerTest, CarHitMovesTheCameraWithNoStrengthButIsHeard) {
    gaPlayerLocal& p = makePlayer();
    p.collisionBox->hitCount = 1;
    p.collisionBox->contactWeight = 5.0f;
    p.collisionBox->contactNormalSum = elVec3(5.0f, 0.0f, 0.0f);
    p.updateTimers(1.0f / 60.0f);
    EXPECT_EQ(std::vector<float>{0.0f}, effects.impacts);
    EXPECT_EQ(std::vector<std::string>{"impact 0"}, effects.sounds);
    // A weak hit moves the camera but is not heard.
    effects.sounds.clear();
    p.collisionBox->contactWeight = 1.5f;
    raceClock += 1.0f;
    p.updateTimers(1.0f / 60.0f);
    EXPECT_TRUE(effects.sounds.empty());
}

TEST_F(LocalPlayerTest, NoTopSpeedInTheFreeRoamTypesOrInTheAir) {
    struct Case {
        int32_t type;
        bool airborne;
        bool recorded;
    } cases[] = {{14, false, true}, {25, false, false}, {31, false, false}, {14, true, false}};
    for (const Case& c : cases) {
        gaEventSetup::instance()->event.goals[0].type = c.type;
        gaPlayerLocal& p = makePlayer();
        p.topSpeed = 0.0f;
        p.vehicle->setLinearVelocity(elVec3(0.0f, 0.0f, 10.0f));
        if (c.airborne) {
            elMatrix43 up = p.vehicle->m_transform;
            up.row[3].y += 20.0f;
            p.vehicle->resetTransform(up, true);
            p.vehicle->setLinearVelocity(elVec3(0.0f, 0.0f, 10.0f));
            step();
        }
        p.update(1.0f / 60.0f);
        EXPECT_EQ(c.recorded, p.topSpeed > 5.0f) << c.type << " " << c.airborne;
        delete player;
        player = nullptr;
    }
}

TEST_F(LocalPlayerTest, TimeSinceResetStopsAt999) {
    gaPlayerLocal& p = makePlayer();
    EXPECT_LT(p.timeSinceReset, 2.0f);
    p.timeSinceReset = 998.9f;
    p.update(0.5f);
    EXPECT_FLOAT_EQ(999.0f, p.timeSinceReset);
    p.update(0.5f);
    EXPECT_FLOAT_EQ(999.0f, p.timeSinceReset);
}

TEST_F(LocalPlayerTest, StandstillCrashHasNoSpinButPlaysItsSoundAndStartsTheTimer) {
    gaPlayerLocal& p = makePlayer();
    p.vehicle->setLinearVelocity(elVec3());
    p.vehicle->setAngularVelocity(elVec3());
    p.crash(true);
    EXPECT_EQ(1, p.crashed);
    EXPECT_FLOAT_EQ(0.0f, p.crashTimer);
    EXPECT_LT(p.vehicle->angularVelocity().length(), 1e-6f);
    ASSERT_EQ(1u, effects.sounds.size());
    EXPECT_TRUE(effects.sounds[0] == "Driving/Crash/crash_01" || effects.sounds[0] == "Driving/Crash/crash_02")
        << effects.sounds[0];
    // The control bit of the player is off while it crashes.
    EXPECT_FALSE(race->isControlEnabled(0));
    // A second crash does nothing.
    p.crashTimer = 0.7f;
    p.crash(true);
    EXPECT_FLOAT_EQ(0.7f, p.crashTimer);
    EXPECT_EQ(1u, effects.sounds.size());
    // The timer asks for a respawn only after 1.5 s.
    p.crashTimer = 1.49f;
    p.updateCrashTimer(0.01f);
    EXPECT_FLOAT_EQ(0.0f, p.fadeTime);
    p.updateCrashTimer(0.01f);
    EXPECT_FLOAT_EQ(-1.0f, p.crashTimer);
    EXPECT_FLOAT_EQ(0.4f, p.fadeTime);
}

TEST_F(LocalPlayerTest, ZeroLengthForcedStopEndsOnTheFirstGroundedFrameAndNeverInTheAir) {
    gaPlayerLocal& p = makePlayer();
    // Airborne: the stop waits.
    elMatrix43 up = p.vehicle->m_transform;
    up.row[3].y += 30.0f;
    p.vehicle->resetTransform(up, true);
    p.vehicle->setLinearVelocity(elVec3(0.0f, 0.0f, 20.0f));
    step();
    ASSERT_FALSE(p.vehicle->contactFlag());
    p.forceToStop(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(1.0f, p.stopProgress);
    p.forcedStopStep(1.0f / 60.0f);
    EXPECT_GT(p.speed(), 10.0f);
    EXPECT_FALSE(p.isForcedStopDone());
    // Grounded: stopped at once.
    for (int i = 0; i < 300 && !p.vehicle->contactFlag(); ++i) step();
    ASSERT_TRUE(p.vehicle->contactFlag());
    p.forcedStopStep(1.0f / 60.0f);
    const elVec3 v = p.vehicle->linearVelocity();
    EXPECT_LT(std::fabs(v.x) + std::fabs(v.z), 1e-4f);
}

TEST_F(LocalPlayerTest, SkidSideAtZeroYawIsPlusOneForFiftyOfOneHundredAndOneDraws) {
    gaPlayerLocal& p = makePlayer();
    p.vehicle->lateralSpeed = 0.0f;
    // Over many draws of the generator the share is 50 / 101.
    int plus = 0;
    const int draws = 101 * 200;
    for (int i = 0; i < draws; ++i) {
        p.setSkidOut(true);
        plus += p.skidSide;
    }
    EXPECT_NEAR(50.0 / 101.0, double(plus) / draws, 0.02);
    p.vehicle->lateralSpeed = -1.0f;
    p.setSkidOut(true);
    EXPECT_EQ(1, p.skidSide);
    p.vehicle->lateralSpeed = 1.0f;
    p.setSkidOut(true);
    EXPECT_EQ(0, p.skidSide);
}

TEST_F(LocalPlayerTest, ExplosionPushesOnlyInsideItsOuterRadiusAndFullyInsideTheInnerOne) {
    gaPlayerLocal& p = makePlayer();
    gaPlayerList& list = *gaPlayerList::create();
    list.allPlayers.push_back(&p);
    p.visible = true;
    const elMatrix43 grid = p.vehicle->m_transform;
    // Centre offset along x from the car -> pushed, damage, impact.
    struct Case {
        float offset;
        bool pushed;
        float damage;
        uint8_t impact;
    } cases[] = {{10.0f, false, 0.0f, 0}, {12.0f, false, 0.0f, 0}, {1.0f, true, 0.8f, 0}, {6.0f, true, 20.0f * (1.0f - 32.0f / 96.0f), 1}};
    for (const Case& c : cases) {
        p.vehicle->resetTransform(grid, true);
        p.lastExplosionDamage = 0.0f;
        p.lastExplosionWasImpact = 0;
        const elVec3 before = p.vehicle->linearVelocity();
        const elVec3 centre = p.position() - elVec3(c.offset, 0.0f, 0.0f);
        list.applyExplosion(centre, 2.0f, 10.0f, 50.0f);
        const elVec3 gained = p.vehicle->linearVelocity() - before;
        if (c.pushed) {
            // Away from the centre and upward.
            EXPECT_GT(gained.x, 0.0f) << c.offset;
            EXPECT_GT(gained.y, 0.0f) << c.offset;
        } else {
            EXPECT_LT(gained.length(), 1e-5f) << c.offset;
        }
        EXPECT_NEAR(c.damage, p.lastExplosionDamage, 1e-3f) << c.offset;
        EXPECT_EQ(c.impact, p.lastExplosionWasImpact) << c.offset;
    }
    // The list does not own the test's player.
    list.allPlayers.clear();
    gaPlayerList::destroy();
}

// Each exploding sample prop (a record with a blast impulse: the mine and both
// barrels) going off right beside each sample vehicle, through the level's
// explosion as a prop's explode calls it, pops the vehicle at a sane speed.
TEST_F(LocalPlayerTest, EachExplodingSamplePropGoingOffBesideEachSampleVehiclePopsItAtASaneSpeed) {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/data/config/props.lua");
    std::stringstream table;
    table << in.rdbuf();
    files.add("config/props.luac", table.str());
    std::vector<gaPropConfig> records;
    gaLoadPropTable("config/props", -25.0f, records);
    std::vector<const gaPropConfig*> exploding;
    std::vector<std::string> names;
    for (const gaPropConfig& r : records)
        if (r.explosionImpulse > 0.0f) {
            exploding.push_back(&r);
            names.push_back(r.name.c_str());
        }
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"boombarrel", "laserbarrel", "proxmine"}), names);
    gaInstallPropWiring();
    gaLevelEnvironment* level = gaLevelEnvironment::create();
    ASSERT_NE(level, nullptr);
    for (const gaPropConfig* prop : exploding)
        for (const char* vehicle : {"quontel", "skyvrolt", "trusk"}) {
            gaPlayerLocal& p = makePlayer(vehicle);
            gaPlayerList& list = *gaPlayerList::create();
            list.allPlayers.push_back(&p);
            p.visible = true;
            const elVec3 before = p.vehicle->linearVelocity();
            level->explode(p.position() + elVec3(1.0f, 0.0f, 0.0f), prop->explosionImpulseInner,
                           prop->explosionImpulseOuter, prop->explosionImpulse);
            const float gained = (p.vehicle->linearVelocity() - before).length();
            EXPECT_GT(gained, 0.5f) << prop->name.c_str() << " beside " << vehicle;
            EXPECT_LT(gained, 30.0f) << prop->name.c_str() << " beside " << vehicle;
            list.allPlayers.clear();
            gaPlayerList::destroy();
            delete player;
            player = nullptr;
        }
    gaLevelEnvironment::destroy();
    gaLevelEnvironment::explosionHook = nullptr;
    gaPropServices::levelExplosion = nullptr;
}

TEST_F(LocalPlayerTest, AFullBurnoutMeterEndsTheRaceWithTheClockAndTheCarSkidsOut) {
    gaPlayerLocal& p = makePlayer();
    gaEventSetup::instance()->event.goals[0].type = 13;
    gaDataTracker::create()->claimStats(0);
    gaPlayerList& list = *gaPlayerList::create();
    list.allPlayers.push_back(&p);
    list.localPlayers.push_back(&p);
    raceClock = 33.0f;
    gaRace state;
    // The first player's HUD holds the gauge (item 5).
    gaHUDManager::s_instance = new gaHUDManager(1, elVec2(1280.0f, 720.0f), false, gaHUDEventInfo{1, 13, false});
    gaPlayerBase* first = &p;
    gaHUDManager::s_instance->build(&first, 1);
    ASSERT_TRUE(gaRace::gaugeItem());
    // Below 100 the meter falls while the wheels grip and the gauge shows the clock.
    p.burnoutMeter = 50.0f;
    state.burnoutRule();
    EXPECT_NEAR(50.0f - 1.5f / 60.0f, p.burnoutMeter, 1e-4f);
    EXPECT_FLOAT_EQ(33.0f, gaRace::gaugeItem()->value);
    EXPECT_EQ(0, race->raceOver);
    // Full: the result is the clock, locked; the stats get the gauge's value.
    p.burnoutMeter = 100.5f;
    raceClock = 34.0f;
    state.burnoutRule();
    EXPECT_FLOAT_EQ(34.0f, p.result);
    EXPECT_EQ(1, p.resultLocked);
    EXPECT_FLOAT_EQ(33.0f, gaDataTracker::instance()->getPlayerStats(0)->finishValue);
    EXPECT_EQ(1, state.finishedFlag);
    EXPECT_EQ(1, race->raceOver);
    EXPECT_EQ(1, p.skidOut);
    EXPECT_GE(p.crashTimer, 0.0f);
    // Once finished the rule does nothing more.
    p.burnoutMeter = 10.0f;
    state.burnoutRule();
    EXPECT_FLOAT_EQ(10.0f, p.burnoutMeter);
    gaHUDManager::s_instance->release();
    delete gaHUDManager::s_instance;
    list.allPlayers.clear();
    list.localPlayers.clear();
    gaPlayerList::destroy();
}

}  // namespace

namespace {

// The sample strip's end line: a rectangle 120 wide and 8 high across the road at z 400.
elMatrix43 endLineTransform() {
    elMatrix43 t;
    t.row[0] = elVec3(120.0f, 0.0f, 0.0f);
    t.row[1] = elVec3(0.0f, 8.0f, 0.0f);
    t.row[2] = elVec3(0.0f, 0.0f, 1.0f);
    t.row[3] = elVec3(0.0f, 2.0f, 400.0f);
    return t;
}

// Creates the trigger manager, holding the sample strip's end line as the drag race's.
void makeDragEndLine() {
    gaTriggerManager* triggers = gaTriggerManager::create();
    auto* line = new gaTriggerBase(kTriggerRectangle, "drag_end", endLineTransform());
    triggers->addTrigger(line);
    triggers->dragRaceEndLine = line;
}

}  // namespace

TEST(DragRaceDistance, MeasuredToTheEndLinePlaneLessTheBoxRadiusInFeet) {
    gaTriggerBase line(kTriggerRectangle, "drag_end", endLineTransform());
    constexpr float kFeetPerMetre = 1.0936133f * 3.0f;
    struct Case {
        bool hasLine;
        float z;
        bool done;
        int32_t mode;
        float feet;
    } cases[] = {
        {false, 100.0f, false, 0, 777.0f * 3.0f},            // no end line: 777 yards
        {true, 100.0f, false, 0, 298.0f * kFeetPerMetre},    // 300 m before the line
        {true, 410.0f, false, 0, 8.0f * kFeetPerMetre},      // past it: the distance either side
        {true, 399.0f, false, 0, -1.0f * kFeetPerMetre},     // the radius reaches over the line
        {true, 100.0f, true, 0, 0.0f},                       // over the line: nothing to go
        {true, 100.0f, true, 1, 298.0f * kFeetPerMetre},     // a ghost-driven car keeps measuring
    };
    for (const Case& c : cases) {
        const float feet = gaPlayerLocal::dragRaceDistanceFeet(c.hasLine ? &line : nullptr,
                                                               elVec3(-6.0f, 0.5f, c.z), 2.0f, c.done, c.mode);
        EXPECT_NEAR(c.feet, feet, 1e-3f * std::fabs(c.feet) + 1e-3f) << c.z << " " << c.done << " " << c.mode;
    }
}

TEST_F(LocalPlayerTest, DragRaceKeepsTheDistanceToGoInTheStatisticsUnlessPaused) {
    gaPlayerLocal& p = makePlayer();
    gaDataTracker::create()->claimStats(0);
    makeDragEndLine();
    gaRaceStats* stats = gaDataTracker::instance()->getPlayerStats(0);
    ASSERT_NE(nullptr, stats);
    const float radius = p.collisionBox ? p.collisionBox->radius : 0.0f;
    p.update(1.0f / 60.0f);
    const float expected = (400.0f - p.position().z - radius) * 1.0936133f * 3.0f;
    EXPECT_NEAR(expected, stats->goalDistance, 0.05f);
    // Paused: the readout stays.
    stats->goalDistance = 5.0f;
    race->paused = 1;
    p.update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(5.0f, stats->goalDistance);
    race->paused = 0;
    // Over the line the player has nothing left to go.
    stats->dragRaceFinished = 1;
    p.update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(0.0f, stats->goalDistance);
    // Another event type leaves the statistic alone.
    gaEventSetup::instance()->event.goals[0].type = 13;
    stats->goalDistance = 7.0f;
    p.update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(7.0f, stats->goalDistance);
    gaTriggerManager::destroy();
    gaDataTracker::destroy();
}

// A drag run stopped on the held brake: full throttle, then the brake held on
// to the end. At the stop the brake selects reverse and the car backs away, but
// its distance to go stays the one it came to rest at, the nearest to the line
// it reached; driven forward again, it is measured again.
TEST_F(LocalPlayerTest, DragRaceDistanceToGoStaysWhereTheCarCameToRestWhileItBacksAway) {
    gaPlayerLocal& p = makePlayer();
    gaDataTracker::create()->claimStats(0);
    makeDragEndLine();
    gaRaceStats* stats = gaDataTracker::instance()->getPlayerStats(0);
    ASSERT_NE(nullptr, stats);
    const float radius = p.collisionBox ? p.collisionBox->radius : 0.0f;
    auto toGo = [&](float z) { return (400.0f - z - radius) * 1.0936133f * 3.0f; };
    p.controls = gaPlayerControls();
    p.controls.accelerate = 1.0f;
    for (int i = 0; i < 180; ++i) step();
    ASSERT_GT(p.forwardSpeed(), 10.0f);
    p.controls.accelerate = 0.0f;
    p.controls.brake = 1.0f;
    float nearest = p.position().z;
    for (int i = 0; i < 600; ++i) {
        step();
        nearest = std::max(nearest, p.position().z);
    }
    // Backing away at speed by now, well behind where it stopped: it came to
    // rest there, though no update saw it standing still.
    ASSERT_LT(p.forwardSpeed(), -5.0f);
    ASSERT_LT(p.position().z, nearest - 10.0f);
    EXPECT_TRUE(p.hasComeToRest());
    // The player measures before it takes the car's new place: a step behind.
    EXPECT_NEAR(toGo(nearest), stats->goalDistance, 0.2f);
    // Driven forward again, the distance is the car's own once more.
    p.controls.brake = 0.0f;
    p.controls.accelerate = 1.0f;
    for (int i = 0; i < 300 && p.forwardSpeed() < 1.0f; ++i) step();
    ASSERT_GE(p.forwardSpeed(), 1.0f);
    EXPECT_FALSE(p.hasComeToRest());
    EXPECT_NEAR(toGo(p.position().z), stats->goalDistance, 0.2f);
    gaTriggerManager::destroy();
    gaDataTracker::destroy();
}

// The car passed through rest between two updates when its velocity, changing
// along a straight line from one to the next, came to rest on the way; a car
// that turns or slides at speed never did, whichever way it then points.
TEST(DragRaceRest, AVelocityPassesThroughRestOnlyWhenItComesToNothingOnTheWay) {
    struct Case {
        const char* what;
        elVec3 from, to;
        bool rest;
    } cases[] = {
        {"braked through a stop into reverse", {0, 0, 0.12f}, {0, 0, -0.05f}, true},
        {"backing away faster", {0, 0, -0.05f}, {0, 0, -0.2f}, false},
        {"slowing down, still going", {0, 0, 0.5f}, {0, 0, 0.2f}, false},
        {"standing", {0, 0, 0}, {0, 0, 0}, true},
        {"moving off from a stand", {0, 0, 0}, {0, 0, 0.1f}, true},
        {"just under the rest speed", {0, 0, 0.009f}, {0, 0, 0.02f}, true},
        {"sliding sideways through the heading's zero", {30.0f, 0, 5.0f}, {31.0f, 0, -4.0f}, false},
        {"reversing the slide, missing rest by a little", {0.3f, 0, 0.02f}, {-0.3f, 0, 0.02f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rest, gaPlayerLocal::passesThroughRest(c.from, c.to)) << c.what;
}

// A drag race's readout of the distance still to go is not the distance driven:
// a car running at 10 m/s for a second while the race counts, some 400 m before
// the end line, adds 10 m to the career's distance travelled (which the career's
// statistics page shows in metres), not the 1300 feet it has still to go.
TEST_F(LocalPlayerTest, TheCareerCountsTheDistanceDrivenNotTheDragRacesDistanceToGo) {
    gaPlayerLocal& p = makePlayer();
    gaDataTracker* tracker = gaDataTracker::create();
    tracker->claimStats(0);
    tracker->recording = 1;
    gaSaveGame* save = gaSaveGame::create();
    makeDragEndLine();
    for (int frame = 0; frame < 60; ++frame) {
        p.vehicle->setLinearVelocity(elVec3(0.0f, 0.0f, 10.0f));
        p.update(1.0f / 60.0f);
    }
    // Paused, nothing is driven.
    race->paused = 1;
    p.update(1.0f / 60.0f);
    race->paused = 0;
    tracker->commitCareerStats(1.0f);
    EXPECT_NEAR(10.0f, save->stats.counters[gaSaveGameChunkStats::STAT_DistTravelled].value, 0.01f);
    gaTriggerManager::destroy();
    gaSaveGame::destroy();
    gaDataTracker::destroy();
}

// The action button deploys the parachute once the drag race's zone armed it, and a
// second press releases it; holding the button does nothing more.
TEST_F(LocalPlayerTest, ActionButtonDeploysThenReleasesTheParachute) {
    gaPlayerLocal& p = makePlayer();
    ASSERT_TRUE(p.car);
    const auto press = [&p](uint8_t action) {
        p.controls = gaPlayerControls();
        p.controls.action = action;
        p.applyControls(1.0f / 60.0f);
    };
    press(1);  // not armed: nothing
    EXPECT_EQ(p.car->parachuteDeployed, 0);
    press(0);
    p.promptActive = 1;
    press(1);
    EXPECT_EQ(p.car->parachuteDeployed, 1);
    EXPECT_EQ(p.promptShown, 1);
    EXPECT_EQ(p.car->parachuteReleased, 0);
    press(1);  // still held: no second press
    EXPECT_EQ(p.car->parachuteReleased, 0);
    press(0);
    press(1);
    EXPECT_EQ(p.car->parachuteReleased, 1);
}

// The handbrake the vehicle gets is the car's pushing flag (its tyres mark tarmac
// and smoke while it is held); a car its player does not drive never pushes.
TEST_F(LocalPlayerTest, TheHandbrakeTheVehicleGetsIsTheCarsPushingFlag) {
    gaPlayerLocal& p = makePlayer();
    ASSERT_TRUE(p.car);
    struct Case {
        const char* what;
        uint8_t handbrake;
        bool channelOn;
        bool controlsDisabled;
        int32_t driveMode;
        uint8_t pushing;
    } cases[] = {
        {"handbrake held", 1, true, false, 0, 1},
        {"handbrake released", 0, true, false, 0, 0},
        {"handbrake channel cleared", 1, false, false, 0, 0},
        {"controls held by the race", 1, true, true, 0, 0},
        {"driven by its ghost", 1, true, false, 1, 0},
        {"parked", 1, true, false, 2, 0},
    };
    for (const Case& c : cases) {
        p.car->pushingFlag = c.pushing ? 0 : 1;  // the opposite, so a missed write shows
        p.controls = gaPlayerControls();
        p.controls.drift = c.handbrake;
        p.channelEnabled[3] = c.channelOn ? 1 : 0;
        p.controlsDisabled = c.controlsDisabled ? 1 : 0;
        p.driveMode = c.driveMode;
        step();
        EXPECT_EQ(c.pushing, p.car->pushingFlag) << c.what;
    }
}

// A level without landscape triangles stands on an endless flat ground: the
// car stands on its four wheels at the same height near the start and far from
// it, as it does on a landscape.
class LocalPlayerOnEmptyLevelTest : public LocalPlayerTest {
protected:
    void makeGround() override { ground.load(); }
    void TearDown() override {
        ground.unload();
        LocalPlayerTest::TearDown();
    }
    gaTrackGround ground;
};

TEST_F(LocalPlayerOnEmptyLevelTest, TheCarStandsOnTheFlatGroundNearAndFarFromTheStart) {
    ASSERT_FALSE(ground.fromModel);
    gaPlayerLocal& p = makePlayer();
    for (const elVec3& at : {elVec3(0, 0, 0), elVec3(0, 0, -1000), elVec3(300, 0, 1900), elVec3(-2500, 0, -2500)}) {
        elMatrix43 m = p.vehicle->m_transform;
        m.row[3] = at + elVec3(0.0f, 0.6f, 0.0f);
        p.vehicle->resetTransform(m, true);
        for (int i = 0; i < 120; ++i) step();
        EXPECT_EQ(4, p.vehicle->wheelsOnGround) << at.x << " " << at.z;
        EXPECT_NEAR(0.0f, p.transform.row[3].y, 0.01f) << at.x << " " << at.z;
    }
}
