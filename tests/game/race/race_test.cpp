// The race state: entering, pending actions behind fades, the scene variants,
// the event-type rules, the time limit and the race's end.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "game/base/raceachievementflags.h"
#include "game/online/achievementmanager.h"
#include "game/ghost/ghost.h"
#include "game/players/playerbase.h"
#include "game/players/playerghost.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/players/playerlist.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/players/playerlocal.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemeliminationcountdown.h"
#include "game/hud/hudmanager.h"
#include "game/input/inputmanager.h"
#include "game/race/race.h"
#include "game/race/racelevel.h"
#include "game/race/sceneswapper.h"
#include "game/stats/datatracker.h"
#include "game/stats/msggroupmanager.h"
#include "racefixture.h"

namespace {

// A player standing at a place with a speed, without a vehicle; `rested`: its
// car came to rest earlier and has not gone forward since.
class StillPlayer : public gaPlayerBase {
public:
    explicit StillPlayer(int32_t index) : gaPlayerBase(index) {}
    float speed() const override { return speedValue; }
    bool hasComeToRest() const override { return rested || gaPlayerBase::hasComeToRest(); }
    float speedValue = 0.0f;
    bool rested = false;
};

// The first local player's HUD, for the race's countdown item (item 23).
class CountdownHud {
public:
    CountdownHud(int32_t type, gaPlayerBase* player) {
        gaHUDManager::s_instance = new gaHUDManager(1, elVec2(1280.0f, 720.0f), false, gaHUDEventInfo{1, type, false});
        gaHUDManager::s_instance->build(&player, 1);
    }
    ~CountdownHud() {
        gaHUDManager::s_instance->release();
        delete gaHUDManager::s_instance;
    }
    gaHUDItemEliminationCountdown& item() { return *gaRace::countdownItem(); }
};

class RaceStateTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        gaStateManager::create();
        gaDataTracker::create()->claimStats(0);
        race = gaRaceManager::create();
        gaPlayerList* list = gaPlayerList::create();
        player = new StillPlayer(0);
        list->allPlayers.push_back(player);
        list->ranking.push_back(player);
    }
    void TearDown() override {
        gaPlayerList::destroy();
        gaSceneSwapper::destroy();
        RaceTest::TearDown();
    }
    // The race under way: started, clocks at the given values.
    void startRace(float clock, float countdown) {
        race->reset();
        race->afterReset();
        race->intro.raceStart();
        raceClock = clock;
        countdownClock = countdown;
        level.take();
    }
    gaRaceManager* race = nullptr;
    StillPlayer* player = nullptr;
};

TEST_F(RaceStateTest, EnteringFromThePauseMenuNeitherRestartsNorResets) {
    gaRace state;
    startRace(12.0f, 30.0f);
    state.enter(20);
    EXPECT_TRUE(level.take().empty());
    EXPECT_FLOAT_EQ(12.0f, raceClock);
    // From the loading screen the race restarts.
    state.enter(27);
    const std::vector<std::string> steps = level.take();
    EXPECT_NE(steps.end(), std::find(steps.begin(), steps.end(), "resetPlayers"));
    EXPECT_FLOAT_EQ(0.0f, raceClock);
    // From the pause menu with a restart asked for, the state restarts.
    race->restartRequested = 1;
    state.enter(20);
    EXPECT_EQ(0, race->restartRequested);
}

TEST_F(RaceStateTest, TheResetKeysRequestRetriesThroughThePause) {
    static std::vector<int32_t> retried;
    retried.clear();
    gaRace::retryFromRequest = [](int32_t id) { retried.push_back(id); };
    gaInputManager keys;
    gaLevelInputManager = &keys;
    gaRaceHoloDeckTest state;
    startRace(3.0f, 30.0f);
    state.update();
    EXPECT_TRUE(retried.empty());
    keys.restartRequested = 1;
    state.update();
    EXPECT_EQ(std::vector<int32_t>{39}, retried);
    EXPECT_EQ(0, keys.restartRequested);
    gaLevelInputManager = nullptr;
    gaRace::retryFromRequest = nullptr;
}

TEST_F(RaceStateTest, PendingActionWaitsForEveryFade) {
    gaRace state;
    startRace(5.0f, 30.0f);
    state.pendingAction = gaRace::kGoToPreResults;
    level.fading = true;
    for (int i = 0; i < 3; ++i) state.update();
    EXPECT_TRUE(level.requests.empty());
    EXPECT_EQ(gaRace::kGoToPreResults, state.pendingAction);
    level.fading = false;
    state.update();
    EXPECT_EQ(std::vector<int32_t>{15}, level.requests);
    EXPECT_EQ(gaRace::kNoAction, state.pendingAction);
}

TEST_F(RaceStateTest, SceneVariantsCycleThroughTheThreeNames) {
    gaSceneSwapper::create();
    gaRace state;
    gaRace::sceneVariantIndex = 0;
    std::vector<std::string> queued;
    for (int i = 0; i < 4; ++i) {
        state.pendingAction = gaRace::kNextSceneVariant;
        EXPECT_TRUE(state.runPendingAction());
        queued.push_back(gaRace::queuedVariant);
    }
    const std::vector<std::string> expected = {"acc_alt1", "acc_alt2", "acc", "acc_alt1"};
    EXPECT_EQ(expected, queued);
    EXPECT_EQ(4, gaSceneSwapper::instance()->swaps);
}

TEST_F(RaceStateTest, GhostDriverScoresNothingFromThirtyFiveMetresOrFacingAway) {
    gaRace state;
    elMatrix43 me;
    elMatrix43 ghost;
    struct Case {
        float distance;
        bool turned;
        bool scores;
    } cases[] = {{0.0f, false, true}, {34.0f, false, true}, {35.0f, false, false},
                 {50.0f, false, false}, {1.0f, true, false}};
    for (const Case& c : cases) {
        ghost = elMatrix43();
        ghost.row[3] = elVec3(c.distance, 0.0f, 0.0f);
        if (c.turned) {
            ghost.row[0] = elVec3(-1, 0, 0);
            ghost.row[2] = elVec3(0, 0, -1);
        }
        EXPECT_EQ(c.scores, state.ghostDriverScore(me, ghost) > 0) << c.distance;
    }
    EXPECT_EQ(100, state.ghostDriverScore(me, elMatrix43()));
}

// A ghost-driver race starts as lost. Every three seconds a player close
// behind the ghost and lined up with it scores for it, and from then on the
// run counts; a player who is never near enough, or whose event does not
// score the following message, keeps the lost run.
TEST_F(RaceStateTest, FollowingTheGhostScoresAndMakesTheGhostDriversRunCount) {
    gaMsgGroupManager* groups = gaMsgGroupManager::create();
    const struct {
        float ghostAhead;  // metres ahead of the player
        bool allowed;      // the event scores the following message
        bool counts;
    } cases[] = {{5.0f, true, true}, {34.0f, true, true}, {40.0f, true, false}, {5.0f, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ghostAhead);
        setType(22, 1);
        groups->clear();
        std::fill(std::begin(groups->enabled), std::end(groups->enabled), uint8_t(0));
        if (c.allowed) groups->addEntry(97, 1, 0, {"b9_event"});
        groups->enableForEvent("b9_event");
        gaRace state;
        startRace(0.0f, 60.0f);
        gaDataTracker* tracker = gaDataTracker::instance();
        tracker->getPlayerStats(0)->owner = -1;
        tracker->claimStats(0);  // a fresh record
        tracker->recording = 1;
        tracker->setResultInvalid(0, true);
        StillPlayer ghost(1);
        ghost.transform.row[3] = elVec3(0.0f, 0.0f, c.ghostAhead);
        gaPlayerList::instance()->ghostPlayers = {&ghost};
        // Just short of three seconds nothing is judged yet.
        for (int i = 0; i < 179; ++i) state.ghostDriverRule(player);
        EXPECT_EQ(1, tracker->getPlayerStats(0)->resultInvalid);
        state.ghostDriverRule(player);
        state.ghostDriverRule(player);
        const gaRaceStats* stats = tracker->getPlayerStats(0);
        EXPECT_EQ(c.counts ? 0 : 1, stats->resultInvalid);
        EXPECT_EQ(c.counts, stats->pending > 0);
        gaPlayerList::instance()->ghostPlayers.clear();
    }
    gaMsgGroupManager::destroy();
}

// Only a ghost still driving its recording can be followed: one whose recording
// has played out stands where its run ended, and one that is not shown cannot
// be seen; a car waiting close behind either, lined up with it, scores nothing.
TEST_F(RaceStateTest, AGhostThatHasEndedItsRunOrIsNotShownScoresNothing) {
    gaMsgGroupManager* groups = gaMsgGroupManager::create();
    const struct {
        bool shown;
        bool playedOut;
        bool scores;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << " played out " << c.playedOut);
        setType(22, 1);
        groups->clear();
        std::fill(std::begin(groups->enabled), std::end(groups->enabled), uint8_t(0));
        groups->addEntry(97, 1, 0, {"b9_event"});
        groups->enableForEvent("b9_event");
        gaRace state;
        startRace(0.0f, 60.0f);
        gaDataTracker* tracker = gaDataTracker::instance();
        tracker->getPlayerStats(0)->owner = -1;
        tracker->claimStats(0);
        tracker->recording = 1;
        gaPlayerGhost ghost(1, 0);
        ghost.ghost = elSSP<gaGhost>(new gaGhost());
        ghost.ghost->finished = c.playedOut ? 1 : 0;
        ghost.visible = c.shown ? 1 : 0;
        ghost.transform.row[3] = elVec3(0.0f, 0.0f, 5.0f);
        gaPlayerList::instance()->ghostPlayers = {&ghost};
        for (int i = 0; i < 181; ++i) state.ghostDriverRule(player);
        EXPECT_EQ(c.scores, tracker->getPlayerStats(0)->pending > 0);
        gaPlayerList::instance()->ghostPlayers.clear();
    }
    gaMsgGroupManager::destroy();
}

TEST_F(RaceStateTest, WheelieEndsTheRaceOnLandingInTypeTwentyFourAndWaitsAgainInTwentyThree) {
    gaRace state;
    for (int32_t type : {24, 23}) {
        startRace(5.0f, 30.0f);
        state.wheeliePhase = gaRace::kWaiting;
        state.wheelieRule(type, 30.0f, false, true, false);  // front wheels up
        EXPECT_EQ(gaRace::kWheelie, state.wheeliePhase) << type;
        EXPECT_EQ(1, race->awardFlag);
        state.wheelieRule(type, 0.0f, true, true, false);  // lands
        EXPECT_EQ(gaRace::kEnded, state.wheeliePhase) << type;
        state.wheelieRule(type, 0.0f, true, true, false);
        if (type == 24) {
            EXPECT_EQ(1, race->raceOver);
            EXPECT_EQ(1, race->goToResults);
        } else {
            EXPECT_EQ(0, race->raceOver);
            EXPECT_EQ(gaRace::kWaiting, state.wheeliePhase);
        }
    }
}

TEST_F(RaceStateTest, WheelieScoreGrowsByTheAngle) {
    gaRace state;
    struct Case {
        float angle;
        float perSecond;
    } cases[] = {{45.0f, 8.0f}, {0.0f, 0.0f}, {90.0f, 0.0f}, {22.5f, 1.0f}};
    for (const Case& c : cases) {
        startRace(5.0f, 30.0f);
        state.wheeliePhase = gaRace::kWheelie;
        state.wheelieScore = 0.0f;
        for (int i = 0; i < 60; ++i) state.wheelieRule(23, c.angle, false, true, false);
        EXPECT_NEAR(c.perSecond, state.wheelieScore, 0.01f) << c.angle;
    }
    // While crashing the score falls by 0.5 a second, not below 0.
    state.wheelieScore = 0.25f;
    for (int i = 0; i < 60; ++i) state.wheelieRule(23, 45.0f, false, true, true);
    EXPECT_FLOAT_EQ(0.0f, state.wheelieScore);
}

TEST_F(RaceStateTest, TimeUpInTireBurnoutFailsAndRecordsTheClock) {
    setType(13, 1);
    gaRace state;
    startRace(42.5f, 0.0f);
    state.checkTimeLimit();
    gaRaceStats* stats = gaDataTracker::instance()->getPlayerStats(0);
    ASSERT_NE(nullptr, stats);
    EXPECT_EQ(1, stats->resultInvalid);
    EXPECT_FLOAT_EQ(42.5f, stats->finishValue);
    EXPECT_EQ(0, stats->resultFlag);
    EXPECT_FLOAT_EQ(42.5f, stats->raceTime);
    EXPECT_EQ(1, race->raceOver);
    EXPECT_EQ(1, race->paused);
    EXPECT_EQ(0, race->controlMask);
    EXPECT_FLOAT_EQ(1.15f, state.postRaceDelay);
    // Any other type waits 0.0001 s; a plain time trial does not fail on the clock.
    setType(14, 1);
    startRace(42.5f, 0.0f);
    stats->resultInvalid = 0;
    state.checkTimeLimit();
    EXPECT_FLOAT_EQ(0.0001f, state.postRaceDelay);
    EXPECT_EQ(0, stats->resultInvalid);
}

TEST_F(RaceStateTest, DragRaceEndsOnceStoppedFromTenSeconds) {
    setType(14, 1);
    gaRace state;
    // A car backing away at speed from where it came to rest (the brake held on
    // at the stop selects reverse) has stopped.
    struct Case {
        float clock;
        float speed;
        bool rested;
        bool ends;
    } cases[] = {{9.99f, 0.0f, false, false}, {10.0f, 0.0f, false, true},  {10.0f, 0.01f, false, false},
                 {30.0f, 0.009f, false, true}, {30.0f, 5.0f, false, false}, {9.99f, 4.0f, true, false},
                 {10.0f, 0.3f, true, true},    {30.0f, 11.176f, true, true}};
    for (const Case& c : cases) {
        startRace(c.clock, 60.0f);
        player->speedValue = c.speed;
        player->rested = c.rested;
        state.applyEventRules();
        EXPECT_EQ(c.ends, race->raceOver != 0) << c.clock << " " << c.speed;
        EXPECT_EQ(c.ends, race->goToResults != 0) << c.clock << " " << c.speed;
    }
    // The end goes through the time-limit check and the post-race delay to 15.
    startRace(12.0f, 60.0f);
    player->speedValue = 0.0f;
    player->rested = false;
    state.pendingAction = gaRace::kNoAction;
    for (int i = 0; i < 4; ++i) state.update();
    EXPECT_EQ(std::vector<int32_t>{15}, level.requests);
}

TEST_F(RaceStateTest, NoWarningWithTheEliminationCountdownOff) {
    for (bool on : {false, true}) {
        gaEventSetup::instance()->event.useEliminationCountDown = on ? 1 : 0;
        gaRace state;
        CountdownHud hud(0, player);
        startRace(20.0f, 3.0f);
        state.checkTimeLimit();
        EXPECT_EQ(on, hud.item().active != 0);
        EXPECT_EQ(on, hud.item().visible != 0);
        // The warning sheet, counting from 5.
        if (on) EXPECT_EQ(hud.item().sheetKind, gaHUDItemEliminationCountdown::kWarningSheet);
        if (on) EXPECT_EQ(hud.item().count, 5);
    }
}

TEST_F(RaceStateTest, BurnoutGainFollowsSpeedAndDriveStateThenFadesAfterThreeSecondsOfSpin) {
    gaRace state;
    // Within the first 3 s of spin: speed in mph x 0.05 plus the drive state's factor.
    struct Case {
        float speed;
        int32_t driveState;
        float gain;
    } cases[] = {{10.0f, 0, 10.0f * 2.2369363f * 0.05f + 1.5f}, {10.0f, 4, 10.0f * 2.2369363f * 0.05f + 0.5f},
                 {20.0f, 6, 20.0f * 2.2369363f * 0.05f + 0.3f}, {20.0f, 7, 20.0f * 2.2369363f * 0.05f + 0.9f},
                 {20.0f, 8, 20.0f * 2.2369363f * 0.05f + 1.0f}, {20.0f, -1, 20.0f * 2.2369363f * 0.05f + 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(c.gain, state.burnoutGain(c.speed, 3.0f, c.driveState), 1e-5f) << c.driveState;
    EXPECT_FLOAT_EQ(0.0f, state.burnoutGainTimer);
    // Past 3 s the speed no longer counts and the factor fades to nothing over 2 s.
    stepTimeScaled = 0.5f;
    const float fading[] = {1.5f, 1.5f * 0.75f, 1.5f * 0.5f, 1.5f * 0.25f, 0.0f, 0.0f};
    for (float expected : fading) EXPECT_NEAR(expected, state.burnoutGain(30.0f, 3.5f, 0), 1e-5f);
    // A new race starts the fade again.
    state.resetResults(false);
    EXPECT_FLOAT_EQ(0.0f, state.burnoutGainTimer);
}

TEST_F(RaceStateTest, BurnoutMeterNeverFallsBelowZero) {
    player->burnoutMeter = 1.0f;
    player->addBurnout(-0.75f);
    EXPECT_FLOAT_EQ(0.25f, player->burnoutMeter);
    player->addBurnout(-3.0f);
    EXPECT_FLOAT_EQ(0.0f, player->burnoutMeter);
    player->addBurnout(2.0f);
    EXPECT_FLOAT_EQ(2.0f, player->burnoutMeter);
}

// The elimination: four visible players ranked 0..3, the first local player at
// the given rank; the countdown item shows with the given digit.
class EliminationTest : public RaceStateTest {
protected:
    void SetUp() override {
        RaceStateTest::SetUp();
        setType(10, 1);
        gaPlayerList* list = gaPlayerList::instance();
        list->allPlayers.clear();
        list->ranking.clear();
        delete player;
        player = nullptr;
        local = new gaPlayerLocal(0);
        list->allPlayers.push_back(local);
        list->localPlayers.push_back(local);
        for (int32_t i = 1; i < 4; ++i) list->allPlayers.push_back(new StillPlayer(i));
    }
    void rank(int32_t localRank) {
        gaPlayerList* list = gaPlayerList::instance();
        list->ranking.clear();
        for (gaPlayerBase* p : list->allPlayers)
            if (p != local) list->ranking.push_back(p);
        list->ranking.insert(list->ranking.begin() + localRank, local);
        for (size_t i = 0; i < list->ranking.size(); ++i) list->ranking[i]->rank = int32_t(i);
    }
    int32_t visibleCount() const {
        int32_t n = 0;
        for (gaPlayerBase* p : gaPlayerList::instance()->allPlayers) n += p->visible;
        return n;
    }
    gaPlayerLocal* local = nullptr;
};

TEST_F(EliminationTest, AheadOfTheLastTheOthersDropOutUntilTwoAreLeftAndTheRaceEnds) {
    gaRace state;
    CountdownHud hud(10, local);
    startRace(50.0f, 4.0f);
    rank(0);
    hud.item().start(gaHUDItemEliminationCountdown::kWarningSheet);
    hud.item().setActive(true);
    // Each update drops the last visible player; at two left the race ends.
    const int32_t expected[] = {3, 2, 1};
    for (int32_t left : expected) {
        EXPECT_EQ(0, race->raceOver);
        state.eliminationRule();
        EXPECT_EQ(left, visibleCount());
    }
    EXPECT_EQ(1, race->raceOver);
    EXPECT_EQ(1, race->goToResults);
    EXPECT_TRUE(local->visible);
}

TEST_F(EliminationTest, LastWhenTheCountdownRunsOutEndsTheRaceWithTheClockAndThePosition) {
    gaRace state;
    CountdownHud hud(10, local);
    startRace(50.0f, 4.0f);
    rank(3);
    hud.item().start(gaHUDItemEliminationCountdown::kWarningSheet);
    hud.item().setActive(true);
    // While numbers show, nothing happens to the last player.
    state.eliminationRule();
    EXPECT_EQ(4, visibleCount());
    EXPECT_EQ(0, race->raceOver);
    // The item counts 5 to 1, 0.9 s each, then hides but stays active.
    stepTimeUnscaled = 1.0f / 60.0f;
    for (int i = 0; i < 600 && hud.item().count > 0; ++i) hud.item().update();
    EXPECT_EQ(0, hud.item().count);
    EXPECT_EQ(1, hud.item().active);
    EXPECT_EQ(0, hud.item().visible);
    state.eliminationRule();
    EXPECT_EQ(1, race->raceOver);
    EXPECT_EQ(0, hud.item().active);
    EXPECT_FLOAT_EQ(50.0f, local->result);
    EXPECT_EQ(3, gaDataTracker::instance()->getPlayerStats(0)->finishPosition);
}

TEST_F(RaceStateTest, WallOfDeathWarnsWhileBelowTheExitAndFailsWhenTheWarningRunsOut) {
    setType(25, 1);
    gaWallOfDeathManager* wall = gaWallOfDeathManager::create();
    wall->exitHeight = 10.0f;
    gaRace state;
    CountdownHud hud(25, player);
    startRace(20.0f, 60.0f);
    gaRaceStats* stats = gaDataTracker::instance()->getPlayerStats(0);
    // Before the start delay the rule waits.
    wall->elapsed = 0.0f;
    state.wallOfDeathRule(2.0f, 1.0f);
    EXPECT_EQ(0, hud.item().active);
    wall->elapsed = wall->startDelay;
    // On the wall below the exit: the warning counts down and the player fails at 0.
    state.wallOfDeathRule(2.0f, 1.0f);
    EXPECT_EQ(1, hud.item().active);
    EXPECT_EQ(5, hud.item().count);
    EXPECT_EQ(0, wall->activated);
    stepTimeUnscaled = 1.0f / 60.0f;
    for (int i = 0; i < 600 && hud.item().count > 0; ++i) hud.item().update();
    state.wallOfDeathRule(2.0f, 1.0f);
    EXPECT_EQ(1, stats->resultInvalid);
    EXPECT_EQ(1, wall->activated);
    delete wall;
}

TEST_F(RaceStateTest, WallOfDeathOpensOnceTheCarClimbsAboveTheExit) {
    setType(25, 1);
    gaWallOfDeathManager* wall = gaWallOfDeathManager::create();
    wall->exitHeight = 10.0f;
    wall->elapsed = wall->startDelay;
    gaRace state;
    CountdownHud hud(25, player);
    startRace(20.0f, 60.0f);
    state.wallOfDeathRule(12.0f, 1.0f);
    EXPECT_EQ(1, wall->activated);
    EXPECT_EQ(0, hud.item().active);
    EXPECT_EQ(0, gaDataTracker::instance()->getPlayerStats(0)->resultInvalid);
    // With five seconds or less on the clock the rule no longer runs.
    gaRace late;
    wall->activated = 0;
    countdownClock = 5.0f;
    late.wallOfDeathRule(2.0f, 1.0f);
    EXPECT_EQ(0, wall->activated);
    delete wall;
}

}  // namespace

namespace {

// A player on a car of a given length, standing where it is put.
class CarPlayer : public StillPlayer {
public:
    CarPlayer(int32_t index, float length) : StillPlayer(index), car(new gaVehiclePhys(this)) {
        car->bodyHalfExtents = elVec3(1.0f, 0.7f, 0.5f * length);
    }
    gaVehiclePhys* getVehicle() const override { return car.get(); }
    std::unique_ptr<gaVehiclePhys> car;
};

// The ghost chase ends with the ghost caught, the wall of death with its end:
// each awards its achievement, and only those. The chase is judged by the
// race's own rule step from where the first player's car and ghost 0's car
// stand and from their lengths.
TEST_F(RaceStateTest, CatchingTheGhostAndRidingOutTheWallAwardTheirAchievements) {
    gaAchievementManager::create();
    gaRaceAchievementFlags* flags = gaRaceAchievementFlags::create();
    // The first player drives a 4 m car; ghost 0 a car of the row's length.
    gaPlayerList* list = gaPlayerList::instance();
    auto* chaser = new CarPlayer(0, 4.0f);
    delete list->allPlayers[0];
    list->allPlayers[0] = list->ranking[0] = chaser;
    player = chaser;
    struct Case {
        int32_t type;
        elVec3 ghostAt;       // the chaser stands at (0, 0, 0); x < 0: no ghost
        float ghostLength;
        bool timeUp;
        int32_t achievement;  // -1: none
        bool over;
    } cases[] = {
        {29, {3.9f, 0, 0}, 4.0f, false, 26, true},    // the spheres (2 m each) touch: caught
        {29, {4.1f, 0, 0}, 4.0f, false, -1, false},   // a whisker apart: the chase goes on
        {29, {0, 0, 4.9f}, 6.0f, false, 26, true},    // a longer ghost ahead: 2 m + 3 m reach it
        {29, {0, 0, 5.1f}, 6.0f, false, -1, false},   // just past both half-lengths
        {29, {0, 4.1f, 0}, 4.0f, false, -1, false},   // above the car, out of reach
        {29, {-1, 0, 0}, 4.0f, false, -1, false},     // no ghost in the race: never caught
        {29, {30.0f, 0, 0}, 4.0f, true, -1, true},    // the time ran out behind the ghost: failed
        {25, {-1, 0, 0}, 4.0f, true, 27, true},       // the wall ridden to the end of its time
        {30, {-1, 0, 0}, 4.0f, true, -1, true},       // a time trial's end awards neither
    };
    for (const Case& c : cases) {
        setType(c.type, 1);
        flags->clear();
        gaRace state;
        startRace(20.0f, c.timeUp ? 0.0f : 30.0f);
        gaDataTracker::instance()->setResultInvalid(0, c.type == 29);
        chaser->transform.row[3] = elVec3(0, 0, 0);
        std::unique_ptr<CarPlayer> ghost;
        if (c.ghostAt.x >= 0.0f) {
            ghost = std::make_unique<CarPlayer>(1, c.ghostLength);
            ghost->transform.row[3] = c.ghostAt;
        }
        list->ghostByNumber[0] = ghost.get();
        if (c.type == 29) state.applyEventRules();
        list->ghostByNumber[0] = nullptr;
        state.checkTimeLimit();
        for (int32_t id : {26, 27})
            EXPECT_EQ(id == c.achievement, flags->awardedThisRace[id] != 0) << "row " << (&c - cases) << " id " << id;
        EXPECT_EQ(c.over, race->raceOver != 0) << "row " << (&c - cases);
        // A caught ghost makes the chase's run count; a failed one stays invalid.
        if (c.type == 29)
            EXPECT_EQ(c.achievement != 26, gaDataTracker::instance()->getPlayerStats(0)->resultInvalid != 0) << "row " << (&c - cases);
    }
}

}  // namespace
