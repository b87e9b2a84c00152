// What the air circles, bloom volumes, camera triggers, exit plates, slalom and
// elimination gates and pickups read and set on the running game, on the drag
// strip loaded by the real loader with its one local car.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/camera/cameracontroller.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/base/steptime.h"
#include "game/level/levelenvironment.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/level/path/nodemanager.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/race/racemanager.h"
#include "game/stats/datatracker.h"
#include "game/stats/racestats.h"
#include "game/stunts/specialsrecord.h"
#include "game/trigger/cullingvolume.h"
#include "game/trigger/gates/forgetmagic.h"
#include "game/trigger/gates/slalom.h"
#include "game/trigger/kinds/exittrigger.h"
#include "game/trigger/kinds/smallkinds.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "stripfixture.h"

namespace {

// Fixture that loads the strip and keeps its first local player and that player's car index. It
// fixes the step time and resets the shared specials record around every test.
class TriggerPlayerState : public StripLevelTest {
protected:
    void SetUp() override {
        StripLevelTest::SetUp();
        loader.begin();
        loader.load();
        gaPlayerList* list = gaPlayerList::instance();
        ASSERT_TRUE(list && !list->localPlayers.empty());
        player = list->localPlayers.front();
        car = player->index;
        race = gaTriggerRace::instance();
        ASSERT_NE(nullptr, race);
        ASSERT_NE(nullptr, player->getVehicle());
        // Sets both the scaled and the unscaled step to 1/60 s, so that any timed code these tests
        // reach sees one fixed frame length.
        stepTimeScaled = stepTimeUnscaled = 1.0f / 60.0f;
        // The specials record is shared by every test, so it is reset both here and in TearDown.
        gaSpecialsRecord::current().reset();
    }
    void TearDown() override {
        gaSpecialsRecord::current().reset();
        loader.unload();
        StripLevelTest::TearDown();
    }
    // Claims the car's stats slot and then fetches it. Returns null when there is no data tracker.
    gaRaceStats* claimedStats() {
        gaDataTracker* tracker = gaDataTracker::instance();
        if (!tracker) return nullptr;
        tracker->claimStats(car);
        return tracker->getPlayerStats(car);
    }
    gaLoaderBE loader;
    gaPlayerLocal* player = nullptr;
    int32_t car = -1;
    gaTriggerRace* race = nullptr;
};

// Table-driven trace of the circle grace. Entering gives 1 s; the 5 s spent inside leave the grace
// at 0 but keep the bonus open; leaving gives a fresh 1 s; 0.4 s leaves 0.6 s; the next 0.7 s
// would give -0.1 s, which is held at 0 and closes the bonus.
TEST_F(TriggerPlayerState, AnAirCircleOpensTheCircleBonusUntilItsGraceRunsOut) {
    gaSpecialsRecord& record = gaSpecialsRecord::current();
    gaTriggerAirCircle circle("circle", elMatrix43(), nullptr);
    // Each step performs one action and then states the expected inside flag, remaining grace and
    // open state.
    struct Step {
        const char* what;
        int action;  // 0 enter, 1 leave, 2 count down
        float seconds;
        bool inside;
        float grace;
        bool open;
    };
    const Step steps[] = {
        {"entering sets the flag and a full second", 0, 0.0f, true, 1.0f, true},
        {"time inside keeps it open", 2, 5.0f, true, 0.0f, true},
        {"leaving starts a fresh second", 1, 0.0f, false, 1.0f, true},
        {"part of the second left", 2, 0.4f, false, 0.6f, true},
        {"the rest runs out, never below 0", 2, 0.7f, false, 0.0f, false},
    };
    for (const Step& s : steps) {
        if (s.action == 0) circle.onEnter(car, elVec3());
        if (s.action == 1) circle.onExit(car);
        // update advances the record's timers by the seconds given.
        if (s.action == 2) record.update(s.seconds);
        EXPECT_EQ(s.inside, record.inCircle != 0) << s.what;
        EXPECT_NEAR(s.grace, record.circleGrace, 1e-5f) << s.what;
        EXPECT_EQ(s.open, record.circleBonusOpen()) << s.what;
    }
    // Any car counts, and a grace that is no number gives none.
    race->setAirCircle(99, false, std::nanf(""));
    EXPECT_FALSE(record.circleBonusOpen());
    circle.onEnter(car, elVec3());
    // reset clears the inside flag even though the circle was just entered.
    record.reset();
    EXPECT_FALSE(record.circleBonusOpen()) << "a new race starts outside every circle";
}

// Each bloom volume adds one to the count in the local player's slot while the car is inside. The
// count never drops below 0.
TEST_F(TriggerPlayerState, BloomVolumesCountTheLocalPlayerInside) {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    ASSERT_NE(nullptr, env);
    // The count is indexed by the local slot, not by the car index.
    const int32_t slot = player->getLocalIndex();
    ASSERT_GE(slot, 0);
    int32_t& count = env->bloomVolumeCount[slot];
    count = 0;
    gaTriggerBloom first("bloomA", elMatrix43());
    gaTriggerBloom second("bloomB", elMatrix43());
    first.onEnter(car, elVec3());
    second.onEnter(car, elVec3());
    EXPECT_EQ(2, count) << "overlapping volumes both count";
    // Respawning inside a volume lowers nothing until the car leaves it.
    first.onCarRespawn(car, player->transform);
    // Neither the respawn nor the volume reset lowers the count; only onExit does.
    first.reset();
    EXPECT_EQ(2, count);
    first.onExit(car);
    second.onExit(car);
    EXPECT_EQ(0, count);
    // This extra leave has no entry to match, and the count stays at 0 instead of going negative.
    second.onExit(car);
    EXPECT_EQ(0, count) << "a leave without its entry stops at none";
    // Cars that are not local players change nothing.
    race->changeBloomCount(99, 1);
    race->changeBloomCount(-1, 1);
    // After the calls for invalid cars, every slot must still be 0.
    for (int32_t v : env->bloomVolumeCount) EXPECT_EQ(0, v);
}

// A positive camera hold time blocks camera triggers. Zero and negative hold times do not.
TEST_F(TriggerPlayerState, CameraTriggersWaitWhileTheCameraBlockRuns) {
    const struct {
        float holdTime;
        bool blocked;
    } cases[] = {{0.0f, false}, {0.5f, true}, {-1.0f, false}};
    for (const auto& c : cases) {
        player->cameraHoldTime = c.holdTime;
        EXPECT_EQ(c.blocked, race->cameraBlocked(car)) << c.holdTime;
    }
    // A hold of 0.3 would block the player's own car, yet car 99 still reports false.
    player->cameraHoldTime = 0.3f;
    EXPECT_FALSE(race->cameraBlocked(99)) << "a car the race does not have is never blocked";
}

// The plate counts a car as busy when either the forced-stop flag or the skid-out flag is set. The
// exiting flag stays until a race reset.
TEST_F(TriggerPlayerState, TheExitPlateSeesForcedStopsSkidOutsAndItsOwnShot) {
    const struct {
        uint8_t forcedStop, skidOut;
        bool busy;
    } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {1, 1, true}};
    for (const auto& c : cases) {
        player->forcedStop = c.forcedStop;
        player->skidOut = c.skidOut;
        EXPECT_EQ(c.busy, race->inForcedStopOrSkidOut(car)) << int(c.forcedStop) << int(c.skidOut);
    }
    // Clears both flags so the exiting checks below are not affected by the last case.
    player->forcedStop = player->skidOut = 0;

    EXPECT_FALSE(race->isExiting(car));
    race->setExiting(car);
    EXPECT_TRUE(race->isExiting(car));
    player->resetForRace(true);
    EXPECT_FALSE(race->isExiting(car)) << "a race reset clears the exiting flag";
    // setExiting on car 99 stores nothing, so isExiting for that car stays false.
    race->setExiting(99);
    EXPECT_FALSE(race->isExiting(99));
}

// A stopped car entering an exit plate with skid-outs allowed gets the fixed shot and loses its
// controls, and the race is marked finished. The next update ends the race, and the result is
// invalid only when the event's exitTriggersFail is on.
TEST_F(TriggerPlayerState, ASlowCarTakesTheExitShotAndTheRunEndsFailedWhenTheEventSaysSo) {
    gaEventSetup* setup = gaEventSetup::instance();
    ASSERT_NE(nullptr, setup);
    gaRaceStats* stats = claimedStats();
    ASSERT_NE(nullptr, stats);
    gaCameraController* controller = race->cameraController(car);
    ASSERT_NE(nullptr, controller);
    // The same pass runs once with exitTriggersFail off and once with it on.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "exitTriggersFail on" : "exitTriggersFail off");
        setup->event.exitTriggersFail = fails ? 1 : 0;
        stats->resultInvalid = 0;
        // Each pass resets the player and stops the car, so it is below any skid-out speed.
        player->resetForRace(true);
        player->getVehicle()->setLinearVelocity(elVec3());
        gaRaceManager* manager = gaRaceManager::instance();
        ASSERT_NE(nullptr, manager);
        // Clears the manager's flags so the values checked below come from this pass only.
        manager->raceOver = manager->goToResults = manager->finished = 0;
        // Makes the chase camera current, so that switching to the fixed camera can be seen.
        controller->requestSwitch(gaCameraIdChase, true);
        ASSERT_FALSE(controller->getCamera(gaCameraIdFixed)->active);
        gaTriggerExitTrigger exit("exit", player->transform);
        exit.allowSkidOuts = true;
        // With a delay of 0, the first update after the entry sets raceOver.
        exit.delay = 0.0f;
        exit.onEnter(car, elVec3());
        EXPECT_EQ(1, player->exiting) << "a car below the skid-out speed gets the fixed shot";
        EXPECT_EQ(0, player->controlsEnabled);
        EXPECT_TRUE(controller->getCamera(gaCameraIdFixed)->active);
        EXPECT_EQ(1, manager->finished);
        exit.update();
        EXPECT_EQ(1, manager->raceOver);
        EXPECT_EQ(fails ? 1 : 0, stats->resultInvalid);
        // Resets the plate before the next pass.
        exit.reset();
    }
}

// Cars above the plate's skid-out speed get no fixed shot. After an update, the plate presses the
// action button and steers fully; it brakes fully at 50 and not at all at 40.
TEST_F(TriggerPlayerState, AFastCarSkidsOutWithTheExitsBrakeAndSteering) {
    gaVehiclePhys* v = player->getVehicle();
    const elVec3 forward = player->transform.row[2];
    const struct {
        float speed;
        float brake;
    } cases[] = {{50.0f, 1.0f}, {40.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        player->resetForRace(true);
        // The speed is given along the car's own forward axis.
        v->setLinearVelocity(forward * c.speed);
        // Clears the controls so that every value checked after the update was set by the plate.
        v->controls = gaVehicleControls();
        gaTriggerExitTrigger exit("exit", player->transform);
        exit.allowSkidOuts = true;
        exit.reqSkidOutSpeed = 35.7632f;
        exit.delay = 5.0f;
        exit.onEnter(car, elVec3());
        EXPECT_EQ(0, player->exiting) << "no fixed shot above the skid-out speed";
        exit.update();
        EXPECT_EQ(1, v->controls.actionButton);
        EXPECT_FLOAT_EQ(c.brake, v->controls.brake);
        // fabs accepts full steering in either direction.
        EXPECT_FLOAT_EQ(1.0f, std::fabs(v->controls.steerAxis));
        exit.reset();
    }
    // Ghosts and unknown cars have no controls to override.
    race->overrideControls(99, 1.0f, 1.0f);
}

// The exit call sets one-way and height on the wall manager. The wall counts as waiting while its
// elapsed time is below its start delay.
TEST_F(TriggerPlayerState, TheWallOfDeathHearsOfTheExitAndHoldsItUntilItsRunStarts) {
    gaWallOfDeathManager* wall = gaWallOfDeathManager::instance();
    ASSERT_NE(nullptr, wall);
    race->setWallOfDeathExit(true, 12.5f);
    EXPECT_EQ(1, wall->exitOneWay);
    EXPECT_FLOAT_EQ(12.5f, wall->exitHeight);
    // The one-way flag passed here is not checked; only the ignored height is.
    race->setWallOfDeathExit(false, std::nanf(""));
    EXPECT_FLOAT_EQ(12.5f, wall->exitHeight) << "a height that is no number is ignored";
    wall->elapsed = 0.0f;
    EXPECT_TRUE(race->wallOfDeathWaiting());
    // An elapsed time equal to the start delay is no longer waiting.
    wall->elapsed = wall->startDelay;
    EXPECT_FALSE(race->wallOfDeathWaiting());
}

// The race's path length and start distance come from the node manager. Slalom gates are measured
// from the start line and wrapped into a single path length.
TEST_F(TriggerPlayerState, SlalomGatesAreMeasuredAlongTheLevelsPathFromTheStartLine) {
    gaNodeManager* nodes = gaNodeManager::instance();
    ASSERT_TRUE(nodes && !nodes->nodes().empty());
    EXPECT_GT(race->pathLength(), 0.0f);
    EXPECT_FLOAT_EQ(nodes->pathLength(), race->pathLength());
    // The race's start distance is the node manager's finish distance.
    EXPECT_FLOAT_EQ(nodes->finishDistance(), race->startDistance());
    // Each node lies at its own distance along the path.
    for (const gaPathNode& node : nodes->nodes()) {
        if (!node.hasDistance()) continue;
        float d = -1.0f;
        // trackDistance reports success through its return value and writes the distance through
        // its second argument.
        ASSERT_TRUE(race->trackDistance(node.position, d));
        EXPECT_NEAR(nodes->getTrackDistance(node.position), d, 1e-3f);
    }
    // Two gates made out of order are sorted along the path, each measured from
    // the start line and wrapped into one path length.
    gaSlalomManager* slalom = gaSlalomManager::instance();
    gaTriggerManager* triggers = gaTriggerManager::instance();
    ASSERT_TRUE(slalom && triggers);
    // Collects only main-branch nodes that have a distance, so both gates sit on the same branch.
    std::vector<const gaPathNode*> main;
    for (const gaPathNode& node : nodes->nodes())
        if (node.hasDistance() && node.branchId == 0) main.push_back(&node);
    ASSERT_GE(main.size(), 3u);
    // The later gate is added before the earlier one, so sortGates has to swap them.
    const gaPathNode* late = main[main.size() - 2];
    const gaPathNode* early = main[1];
    for (const gaPathNode* node : {late, early}) {
        elMatrix43 at;
        at.row[3] = node->position;
        // The gates are handed to the trigger manager and are not deleted in this test.
        triggers->addTrigger(new gaTriggerSlalom("gate", at, kTriggerRectangle, 0));
    }
    slalom->sortGates();
    ASSERT_EQ(2u, slalom->gates.size());
    const float length = race->pathLength();
    for (gaTriggerSlalom* gate : slalom->gates) {
        // Example: with the gate at 10, the start at 300 and a length of 400, 10 minus 300 is
        // -290, and adding 400 gives 110.
        float expected = nodes->getTrackDistance(gate->position()) - race->startDistance();
        if (expected < 0.0f) expected += length;
        EXPECT_NEAR(expected, gate->startDistance, 1e-2f);
        EXPECT_GE(gate->startDistance, 0.0f);
        EXPECT_LT(gate->startDistance, length);
    }
    // After sorting, the gates are in ascending start distance.
    EXPECT_LE(slalom->gates[0]->startDistance, slalom->gates[1]->startDistance);
}

// Only the player's own car has a HUD, and a place can be stored for it. Car 99 reads -1. Closing
// the throttle channel is undone by a race reset.
TEST_F(TriggerPlayerState, TheEliminationGateStopsTheLocalCarAndRecordsItsPlaceOnce) {
    gaRaceStats* stats = claimedStats();
    ASSERT_NE(nullptr, stats);
    EXPECT_TRUE(race->hasHud(car));
    EXPECT_FALSE(race->hasHud(99));
    EXPECT_EQ(-1, race->eliminationPosition(car)) << "no place recorded at first";
    race->setEliminationPosition(car, 2);
    EXPECT_EQ(2, race->eliminationPosition(car));
    EXPECT_EQ(-1, race->eliminationPosition(99));

    // The throttle channel is closed: the player's record reaches the car without it.
    race->disableThrottle(car);
    EXPECT_EQ(0, player->channelEnabled[0]);
    player->resetForRace(true);
    EXPECT_EQ(1, player->channelEnabled[0]) << "a race reset opens it again";

    // The event's per-ghost values, and 1.0 past the fourth ghost.
    gaEventSetup* setup = gaEventSetup::instance();
    ASSERT_NE(nullptr, setup);
    // Fills row 0 of the event's opponent multipliers, which eliminationMultiplier reads by ghost
    // index.
    const float rows[4] = {0.8f, 0.9f, 1.1f, 1.2f};
    for (int32_t j = 0; j < 4; ++j) setup->event.opponentMultipliers[0][j] = rows[j];
    for (int32_t j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(rows[j], race->eliminationMultiplier(j)) << j;
    // Index 4 and index -1 both fall outside the row and give 1.0.
    EXPECT_FLOAT_EQ(1.0f, race->eliminationMultiplier(4));
    EXPECT_FLOAT_EQ(1.0f, race->eliminationMultiplier(-1));
    // The strip's drag race has no ghosts: nothing to slow.
    EXPECT_EQ(0, race->ghostCount());
    // With no ghosts on the strip, this call has nothing to change, and nothing is checked after
    // it.
    race->setGhostMultiplier(0, 0.5f);
}

// Speed checks add up: 62 plus 71 is 133. A NaN speed and car 99 add nothing.
TEST_F(TriggerPlayerState, SpeedCheckGatesAddUpTheSpeedsTheyShowed) {
    gaRaceStats* stats = claimedStats();
    ASSERT_NE(nullptr, stats);
    EXPECT_FLOAT_EQ(0.0f, stats->speedCheckTotal);
    race->addSpeedCheck(car, 62.0f);
    race->addSpeedCheck(car, 71.0f);
    race->addSpeedCheck(car, std::nanf(""));
    race->addSpeedCheck(99, 80.0f);
    EXPECT_FLOAT_EQ(133.0f, stats->speedCheckTotal);
    stats->reset();
    EXPECT_FLOAT_EQ(0.0f, stats->speedCheckTotal) << "a new race starts from 0";
}

// Showing the finish camera sets the player's finishCamera flag, and a race reset clears it.
TEST_F(TriggerPlayerState, TheDragRaceEndsFixedShotMarksThePlayerUntilTheReset) {
    ASSERT_NE(nullptr, race->cameraController(car));
    EXPECT_EQ(0, player->finishCamera);
    ASSERT_TRUE(race->showFinishCamera(car));
    EXPECT_EQ(1, player->finishCamera);
    player->resetForRace(true);
    EXPECT_EQ(0, player->finishCamera);
}

// The target count starts at the level's one universal pickup and rises by one for each extra
// placement. Collections count only for cars in the race.
TEST_F(TriggerPlayerState, UniversalPickupsAreCountedPlacedAndCollected) {
    gaDataTracker* tracker = gaDataTracker::instance();
    gaRaceStats* stats = claimedStats();
    ASSERT_TRUE(tracker && stats);
    EXPECT_EQ(1, tracker->universalPickupTarget) << "the strip places one universal pickup";
    race->countUniversalPickupPlaced();
    EXPECT_EQ(2, tracker->universalPickupTarget);
    stats->universalPickups = 0;
    race->addUniversalPickup(car);
    EXPECT_EQ(1, stats->universalPickups);
    race->addUniversalPickup(99);
    EXPECT_EQ(1, stats->universalPickups);
    // A new load counts its own level's pickups.
    loader.unload();
    loader.begin();
    loader.load();
    EXPECT_EQ(1, gaDataTracker::instance()->universalPickupTarget);
}

// The car is drifting when driftValue is above its handling's driftThreshold; values 0.01 on
// either side of the threshold test both results.
TEST_F(TriggerPlayerState, DriftZonesSeeTheCarDriftPastItsThreshold) {
    gaVehiclePhys* v = player->getVehicle();
    const float threshold = v->carParams.driftThreshold;
    v->driftValue = threshold - 0.01f;
    EXPECT_FALSE(race->isDrifting(car));
    v->driftValue = threshold + 0.01f;
    EXPECT_TRUE(race->isDrifting(car));
    EXPECT_FALSE(race->isDrifting(99));
}

// The plate clears onMagicSurface only for a car the race has.
TEST_F(TriggerPlayerState, TheForgetMagicPlateLetsTheLocalCarGoOfTheMagicSurface) {
    gaVehiclePhys* v = player->getVehicle();
    gaTriggerForgetMagic plate("forget", player->transform);
    v->onMagicSurface = 1;
    plate.onEnter(99, elVec3());
    EXPECT_EQ(1, v->onMagicSurface) << "a car the race does not have changes nothing";
    plate.onEnter(car, elVec3());
    EXPECT_EQ(0, v->onMagicSurface);
}

// A culling volume adds one to the count of the car's view while the car is inside. It adds to the
// second view as well only when views were created with a reflection view.
TEST_F(TriggerPlayerState, CullingVolumesAlsoCullTheReflectionViewWhenTheGameHasOne) {
    gaTriggerManager* manager = gaTriggerManager::instance();
    ASSERT_NE(nullptr, manager);
    const int32_t view = race->cameraView(car);
    ASSERT_EQ(0, view);
    struct Case {
        const char* what;
        bool reflection;
        int32_t secondViewCount;
    };
    const Case cases[] = {
        {"no reflection view: only the player's view counts", false, 0},
        {"a reflection view counts the volume too", true, 1},
    };
    for (const Case& c : cases) {
        // The second argument decides whether a reflection view is created.
        game->createViews(1, c.reflection, false, false);
        EXPECT_EQ(c.reflection, race->hasSecondView()) << c.what;
        // Baselines are read first, so only this volume's change is compared.
        const int32_t before0 = manager->viewVolumeCount[0];
        const int32_t before1 = manager->viewVolumeCount[1];
        gaTriggerCullingVolume volume("cullA", elMatrix43(), nullptr);
        volume.onEnter(car, elVec3());
        EXPECT_EQ(before0 + 1, manager->viewVolumeCount[0]) << c.what;
        EXPECT_EQ(before1 + c.secondViewCount, manager->viewVolumeCount[1]) << c.what;
        // Leaving the volume brings both counts back to their baselines.
        volume.onExit(car);
        EXPECT_EQ(before0, manager->viewVolumeCount[0]) << c.what;
        EXPECT_EQ(before1, manager->viewVolumeCount[1]) << c.what;
    }
}

}  // namespace
