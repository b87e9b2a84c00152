// The race manager: the orders in which it resets and updates the level, the
// control mask, time penalties, the clocks in the hub, the hot-seat overlay,
// the intro's countdown and stages, and the scene swapper's phases.
#include <algorithm>

#include "game/camera/cameraset.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/hud/hudids.h"
#include "game/hud/hudmanager.h"
#include "game/hud/hotseat/huditemhotseatplayername.h"
#include "game/hud/hotseat/huditemhotseatplayernameoverlay.h"
#include "engine/ui/uimanager.h"
#include "game/audio/audiogame.h"
#include "game/flow/audiolink.h"
#include "game/ui/layoutmanager.h"
#include "game/race/raceintro.h"
#include "game/race/sceneswapper.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "racefixture.h"

namespace {

const std::vector<std::string> kUpdateAfterStart = {
    "prepareVehicles", "stepVehicles", "updatePlayers", "updateWallOfDeath", "updateVfxInstances",
    "updateCameras", "updateTriggers", "updateGates", "updatePrecisionBonus", "updateFireTrails",
    "updateEnvironment", "updateCars", "updateHuds", "updateLevelEffects", "updateSlalom", "updatePads",
    "updateProps", "updateDestructibles", "updateStats", "updatePropTriggers", "updateGauntlets",
    "updateAnimObjects", "updateSnapshots", "updatePlayerControls"};

TEST_F(RaceTest, ResetAndUpdateRunTheLevelInTheirOrder) {
    gaRaceManager& race = *gaRaceManager::create();
    race.reset();
    const std::vector<std::string> reset = {
        "clearDevicePerRaceList", "resetFireTrails", "resetCameraModes", "resetEnvironment", "resetPlayers",
        "resetCars", "resetPickupCounters", "resetTriggers", "resetSoundManager", "resetHandlingTable",
        "resetLevelEffects", "resetPrecisionBonus", "resetPads", "resetStats", "resetHuds", "resetSlalom",
        "resetSnapshots", "resetProps", "resetDriftGrace", "resetDestructibles", "resetPhysicsObjects",
        "resetPlayerControls", "resetPropTriggers", "resetWallOfDeath", "clearAchievementFlags",
        "killVfxParticles"};
    EXPECT_EQ(reset, level.take());

    // Before the race starts nothing is simulated.
    race.afterReset();
    race.update(true);
    std::vector<std::string> before = level.take();
    EXPECT_EQ(before.end(), std::find(before.begin(), before.end(), "stepVehicles"));
    EXPECT_EQ("updateVfxInstances", before.front());
    // The figures the HUD shows are measured from the first frame.
    EXPECT_NE(before.end(), std::find(before.begin(), before.end(), "updateGoalDistances"));

    // Once started, the whole order.
    race.intro.raceStart();
    level.take();
    race.update(true);
    EXPECT_EQ(kUpdateAfterStart, level.take());

    // Frozen: only the fixed-position tail runs; no simulation or cameras.
    race.frozen = 1;
    race.update(true);
    const std::vector<std::string> frozen = level.take();
    EXPECT_EQ(frozen.end(), std::find(frozen.begin(), frozen.end(), "stepVehicles"));
    EXPECT_EQ(frozen.end(), std::find(frozen.begin(), frozen.end(), "updateCameras"));

    // No player-controls update while input updates are off.
    race.frozen = 0;
    race.inputUpdateEnabled = 0;
    race.update(true);
    const std::vector<std::string> noInput = level.take();
    EXPECT_NE("updatePlayerControls", noInput.back());
}

// The pause menu runs the manager's update every frame over a race it holds:
// the cars, the cameras, the intro and the level stand as they were paused, and
// the hot-seat overlay's time stands too. A race that is over is paused as
// well, and under the results' pop-ups its update still runs in full.
TEST_F(RaceTest, ThePauseHoldsTheRaceWorldButARaceThatIsOverStillRuns) {
    gaRaceManager& race = *gaRaceManager::create();
    race.reset();
    race.afterReset();
    race.intro.raceStart();
    level.take();

    struct pauseCase {
        const char* what;
        bool started, over;
        std::vector<std::string> steps;
    };
    const std::vector<std::string> heldSteps = {"updateSnapshots", "updatePlayerControls"};
    const pauseCase cases[] = {
        {"paused racing", true, false, heldSteps},
        {"paused in the countdown", false, false, heldSteps},
        {"over (the results' pop-ups)", true, true, kUpdateAfterStart},
    };
    for (const pauseCase& c : cases) {
        race.intro.raceStarted = c.started ? 1 : 0;
        race.raceOver = c.over ? 1 : 0;
        race.paused = 1;
        race.hotSeatOverlayTime = c.over ? 0.0f : 1.0f;
        raceClock = 3.0f;
        race.update(true);
        EXPECT_EQ(c.steps, level.take()) << c.what;
        EXPECT_EQ(3.0f, raceClock) << c.what;
        if (!c.over) EXPECT_EQ(1.0f, race.hotSeatOverlayTime) << c.what;
    }

    // Let go (the pause's resume), the race runs on from where it stood.
    race.paused = 0;
    race.raceOver = 0;
    race.hotSeatOverlayTime = 0.0f;
    race.intro.raceStarted = 1;
    race.update(true);
    EXPECT_EQ(kUpdateAfterStart, level.take());
    EXPECT_GT(raceClock, 3.0f);
}

// The game's own level steps: the race statistics' step counts the combo timer
// down each sub-step, and a combo whose time is up is banked at its multiplier.
TEST_F(RaceTest, StatisticsStepCountsTheComboTimerDownAndBanksTheCombo) {
    gaRaceLevel::install(nullptr);
    gaDataTracker* tracker = gaDataTracker::create();
    ASSERT_NE(nullptr, tracker);
    gaRaceStats& stats = tracker->stats;
    stats.owner = 0;
    stats.pending = 1200;
    stats.multiplier = 3;
    stats.comboTimer = 0.05f;
    gaRaceManager& race = *gaRaceManager::create();
    race.update(true);
    EXPECT_NEAR(stats.comboTimer, 0.05f - 1.0f / 60.0f, 1e-6f);
    EXPECT_EQ(stats.banked, 0);
    run(race, 0.05f);
    EXPECT_EQ(stats.banked, 3600);
    EXPECT_EQ(stats.pending, 0);
    EXPECT_EQ(stats.multiplier, 1);
}

TEST_F(RaceTest, ControlEnabledByBitOrAnyBit) {
    gaRaceManager& race = *gaRaceManager::create();
    struct Case {
        int32_t mask;
        int32_t n;
        bool enabled;
    } cases[] = {{127, -1, true}, {0, -1, false}, {1, -1, true}, {64, -5, true},
                 {127, 0, true},  {127, 6, true}, {127, 7, false}, {2, 0, false},
                 {2, 1, true},    {0, 3, false},  {127, 40, false}};
    for (const Case& c : cases) {
        race.controlMask = c.mask;
        EXPECT_EQ(c.enabled, race.isControlEnabled(c.n)) << c.mask << " " << c.n;
    }
}

TEST_F(RaceTest, TimePenaltyHeldAtItsMinimumShowsAPopupOnlyForDropsAboveHalfASecond) {
    gaRaceManager& race = *gaRaceManager::create();
    struct Case {
        float countdown, clock, seconds, minimum;
        float after;
        bool popup;
    } cases[] = {
        {30.0f, 10.0f, 2.0f, 5.0f, 28.0f, true},    // a plain penalty
        {30.0f, 10.0f, -2.0f, 5.0f, 28.0f, true},   // the size counts, not the sign
        {5.4f, 10.0f, 2.0f, 5.0f, 5.0f, false},     // held at the minimum: a 0.4 s drop
        {5.5f, 10.0f, 2.0f, 5.0f, 5.0f, false},     // exactly 0.5 s: no popup
        {6.0f, 10.0f, 2.0f, 5.0f, 5.0f, true},      // 1 s drop
        {30.0f, 4.0f, 2.0f, 5.0f, 30.0f, false},    // race clock not past the minimum
        {30.0f, 10.0f, 0.0f, 5.0f, 30.0f, false},   // nothing to add
    };
    for (const Case& c : cases) {
        countdownClock = c.countdown;
        raceClock = c.clock;
        level.popups.clear();
        race.addTimePenalty(c.seconds, c.minimum);
        EXPECT_FLOAT_EQ(c.after, countdownClock) << c.countdown << " " << c.seconds;
        EXPECT_EQ(c.popup ? 1u : 0u, level.popups.size()) << c.countdown << " " << c.seconds;
    }
    raceClock = 2.0f;
    level.popups.clear();
    race.addTimeBonus(-5.0f);
    EXPECT_FLOAT_EQ(0.0f, raceClock);
    EXPECT_EQ(std::vector<float>{5.0f}, level.popups);
}

TEST_F(RaceTest, ClocksRunInTheHubWithoutAStartButNotInAnEventBeforeTheStart) {
    gaRaceManager& race = *gaRaceManager::create();
    for (int32_t mode : {0, 1}) {
        setType(14, mode);
        race.reset();
        race.afterReset();
        countdownClock = 60.0f;
        run(race, 0.5f);
        if (mode == 0) {
            EXPECT_NEAR(0.5f, raceClock, 1e-4f);
            EXPECT_NEAR(0.5f, raceClock3, 1e-4f);
            EXPECT_NEAR(59.5f, countdownClock, 1e-4f);
        } else {
            EXPECT_FLOAT_EQ(0.0f, raceClock);
            EXPECT_FALSE(race.raceStarted());
        }
    }
}

// The vehicles read whether the race clock runs (they count the race's ground
// distance and move the driver live while it does): the reset hands over a race
// that waits for its start, or the hub whose clocks always run, and every
// step before the vehicles move hands over the race as it stands.
TEST_F(RaceTest, TheVehiclesReadWhetherTheRaceClockRuns) {
    gaRaceLevel::install(nullptr);
    gaRaceManager& race = *gaRaceManager::create();
    for (int32_t mode : {1, 0}) {
        setType(14, mode);
        race.intro.raceStarted = 0;
        gaVehicleGame.raceRunning = mode != 0;
        race.reset();
        EXPECT_EQ(mode == 0, gaVehicleGame.raceRunning) << "mode " << mode;
    }
    setType(14, 1);
    struct Case {
        const char* what;
        bool finished, over;
        bool running;
    };
    const Case cases[] = {
        {"racing", false, false, true},
        {"finished", true, false, false},
        {"over", false, true, false},
        {"racing again", false, false, true},
    };
    for (const Case& c : cases) {
        race.intro.raceStarted = 1;
        race.finished = c.finished ? 1 : 0;
        race.raceOver = c.over ? 1 : 0;
        gaVehicleGame.raceRunning = !c.running;
        race.update(true);
        EXPECT_EQ(c.running, gaVehicleGame.raceRunning) << c.what;
    }
    gaVehicleGame = gaVehicleGameState();
}

// The career's total time is the race clock of every run that ends: a restart
// (a retry from the results or the pause, a new start of the level) adds the
// clock of the run it ends, once; a new level's manager starts at 0, so the
// clock an earlier level left is not added again; hot-seat play adds nothing.
TEST_F(RaceTest, ARestartAddsTheEndedRunsClockToTheCareersTotalTime) {
    gaSaveGame* save = gaSaveGame::create();
    gaDataTracker* tracker = gaDataTracker::create();
    const float& total = save->stats.counters[gaSaveGameChunkStats::STAT_TotalTime].value;
    setType(14, 0);
    gaRaceManager* race = gaRaceManager::create();
    race->restart();
    EXPECT_FLOAT_EQ(0.0f, total) << "a level's first start has no run behind it";
    run(*race, 2.0f);
    race->restart();
    EXPECT_NEAR(2.0f, total, 1e-3f) << "the retried run";
    EXPECT_FLOAT_EQ(0.0f, raceClock);
    run(*race, 1.5f);
    tracker->commitCareerStats(raceClock);
    tracker->stats.reset();
    EXPECT_NEAR(3.5f, total, 1e-3f) << "the run the results committed";
    // The next level: a new manager, whose first start adds nothing more.
    gaRaceManager::destroy();
    race = gaRaceManager::create();
    race->restart();
    EXPECT_NEAR(3.5f, total, 1e-3f);
    run(*race, 1.0f);
    gaHotSeatMultiplayerManager::create()->start(2);
    race->restart();
    EXPECT_NEAR(3.5f, total, 1e-3f) << "hot-seat play";
}

TEST_F(RaceTest, HotSeatOverlayHoldsTheIntroForTwoSeconds) {
    gaRaceManager::hotSeatActive = [] { return true; };
    gaRaceManager& race = *gaRaceManager::create();
    race.reset();
    race.afterReset();
    EXPECT_FLOAT_EQ(2.0f, race.hotSeatOverlayTime);
    run(race, 1.9f);
    EXPECT_EQ(0, race.intro.introStarted);
    EXPECT_TRUE(level.events.empty());
    run(race, 0.2f);
    EXPECT_EQ(1, race.intro.introStarted);
    gaRaceManager::hotSeatActive = nullptr;
}

TEST_F(RaceTest, HotSeatCaptionIsUpWhileTheOverlayHoldsTheIntro) {
    gaRaceManager::hotSeatActive = [] { return true; };
    gaHotSeatMultiplayerManager* seats = gaHotSeatMultiplayerManager::create();
    seats->start(2);
    seats->active = 1;
    seats->currentTurn = 1;
    gaHotSeatMultiplayerManager::copyName("Second", seats->seats[1].name);
    gaEventSetup::instance()->driverColour = 2;
    gaInstallAudioGameLink();
    // The caption lays a name out only beside its icon.
    gaLayoutElement icon;
    icon.hAlign = icon.vAlign = 0;
    icon.transform.row[3] = elVec3(600.0f, 300.0f, 0.0f);
    gaLayoutManager::create()->elements[elName("hso_textGraphic")] = icon;
    elUIManager* ui = elUIManager::createInstance();
    std::vector<elUIGlyphRow> rows;
    for (int c = 32; c < 127; ++c) {
        elUIGlyphRow r;
        r.code = float(c);
        r.width = r.height = 8.0f;
        r.advance = 8.0f;
        rows.push_back(r);
    }
    ui->fonts[5] = elSSP<elUIFont>(new elUIFont(elTextureResource("fonts/test"), elTextureResource("test"), rows, false, 5));
    gaHUDManager huds(1, elVec2(1280.0f, 720.0f), false, gaHUDEventInfo{1, 14, true});
    gaHUDManager::s_instance = &huds;
    int token = 0;
    gaPlayerBase* player = reinterpret_cast<gaPlayerBase*>(&token);
    huds.build(&player, 1);
    huds.setVisible(true, kHUDHideCamera, true);
    auto* caption = static_cast<gaHUDItemHotSeatPlayerNameOverlay*>(huds.hud(0)->findItem(kHUDHotSeatNameOverlay));
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->visible);

    gaRaceManager& race = *gaRaceManager::create();
    race.reset();
    race.afterReset();
    EXPECT_TRUE(caption->visible);
    // The second seat's name, laid out one glyph a letter.
    int letters = 0;
    for (const elVisual2d::child* c = caption->nameText->children.get(); c; c = c->next.get()) ++letters;
    EXPECT_EQ(letters, 6);
    // The banner of the same HUD takes the driver colour's sheet.
    auto* banner = static_cast<gaHUDItemHotSeatPlayerName*>(huds.hud(0)->findItem(kHUDHotSeatName));
    ASSERT_NE(banner, nullptr);
    EXPECT_STRCASEEQ(banner->textureSet.c_str(), "BE/HUD/driverYellow");
    EXPECT_FLOAT_EQ(banner->nameText->colour.z, 22.0f / 255.0f);
    EXPECT_EQ(huds.hud(0)->hideReasons & (1u << kHUDHideIntro), 1u << kHUDHideIntro);
    EXPECT_FALSE(huds.hud(0)->visible);
    run(race, 1.9f);
    EXPECT_TRUE(caption->visible);
    run(race, 0.2f);
    EXPECT_FALSE(caption->visible);
    gaHUDManager::s_instance = nullptr;
    huds.release();
    elUIManager::destroyInstance();
    gaLayoutManager::destroy();
    gaSetAudioGameLink(nullptr);
    gaRaceManager::hotSeatActive = nullptr;
}

TEST_F(RaceTest, WithoutIntroCamerasTheCountdownRunsAtOnceOneSecondApart) {
    gaRaceManager& race = *gaRaceManager::create();
    gaRaceIntro& intro = race.intro;
    intro.prepare();
    intro.start(1, 0);
    std::vector<std::pair<int, std::string>> seen;
    for (int i = 0; i < 4 * 60; ++i) {
        level.events.clear();
        intro.update(1.0f / 60.0f, 0, false);
        for (const std::string& e : level.events)
            if (e.rfind("countdown", 0) == 0) seen.push_back({i, e});
        if (intro.raceStarted) break;
    }
    // 4, 3, 2 and 0 (the item shows 3, 2, 1), the first at once, then a second
    // apart (to a frame).
    const std::vector<std::string> values = {"countdown 0 4", "countdown 0 3", "countdown 0 2", "countdown 0 0"};
    ASSERT_EQ(values.size(), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(values[i], seen[i].second);
    EXPECT_EQ(0, seen[0].first);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_NEAR(60, seen[i].first - seen[i - 1].first, 1) << i;
    EXPECT_EQ(1, intro.raceStarted);
    EXPECT_EQ(1, intro.countdownStep);
}

TEST_F(RaceTest, LauncherBurnsHalfASecondPerTickAndFlashesAtTheLast) {
    level.launcher = true;
    gaRaceManager& race = *gaRaceManager::create();
    race.intro.prepare();
    race.intro.start(1, 0);
    for (int i = 0; i < 4 * 60 && !race.intro.raceStarted; ++i) race.intro.update(1.0f / 60.0f, 0, false);
    std::vector<std::string> burns;
    for (const std::string& e : level.events)
        if (e.rfind("burn", 0) == 0 || e == "arm") burns.push_back(e);
    const std::vector<std::string> expected = {"arm", "burn 5", "burn 5", "burn 5", "burn 15 flash mode 2 intensity 100"};
    EXPECT_EQ(expected, burns);
}

TEST_F(RaceTest, SkippingTheIntroPathGoesToThePostIntroStageAfterAFade) {
    level.paths = {{gaRaceIntro::kCameraIntroPath, 12.0f}, {gaRaceIntro::kCameraCountdown, 8.0f}};
    gaRaceManager& race = *gaRaceManager::create();
    gaRaceIntro& intro = race.intro;
    intro.prepare();
    intro.beginIntroPath();
    intro.update(1.0f / 60.0f, 0, false);
    EXPECT_EQ(gaRaceIntro::kCameraIntroPath, intro.camera);
    level.events.clear();
    intro.update(1.0f / 60.0f, 0, true);
    EXPECT_EQ(1, intro.introSkipped);
    EXPECT_EQ(gaRaceIntro::kPostIntro, intro.pendingStage);
    EXPECT_EQ(std::vector<std::string>{"fade 0 -1"}, level.events);
    // The stage waits while the fade runs.
    level.fading = true;
    intro.update(1.0f / 60.0f, 0, false);
    EXPECT_EQ(gaRaceIntro::kCameraIntroPath, intro.camera);
    level.fading = false;
    intro.update(1.0f / 60.0f, 0, false);
    EXPECT_EQ(gaRaceIntro::kNone, intro.pendingStage);
    EXPECT_EQ(gaRaceIntro::kCameraCountdown, intro.camera);
    // A second press on the countdown camera queues nothing.
    intro.update(1.0f / 60.0f, 0, true);
    EXPECT_EQ(gaRaceIntro::kNone, intro.pendingStage);
}

TEST_F(RaceTest, StartTypeOneDrivesThroughTheIntro) {
    gaEventSetup::instance()->startType = 1;
    level.paths = {{gaRaceIntro::kCameraCountdown, 8.0f}};
    gaRaceManager& race = *gaRaceManager::create();
    race.reset();
    race.afterReset();
    level.take();
    race.update(true);
    // The intro has started, so the vehicles are simulated before the start.
    std::vector<std::string> steps = level.take();
    EXPECT_NE(steps.end(), std::find(steps.begin(), steps.end(), "stepVehicles"));
    EXPECT_FALSE(race.raceStarted());
    // The player camera is taken once the countdown starts.
    EXPECT_EQ(gaRaceIntro::kCameraPlayer, race.intro.camera);
    gaEventSetup::instance()->startType = 0;
}

TEST_F(RaceTest, SceneSwapperRunsItsPhasesBehindFades) {
    gaSceneSwapper& swapper = *gaSceneSwapper::create();
    swapper.queue("tst_e1", 30, true);
    struct Step {
        bool fading;
        int32_t phase;
    } steps[] = {
        {false, gaSceneSwapper::kFadeOut},       // active with the loading screen: fade out next
        {false, gaSceneSwapper::kWaiting},       // faded to black
        {true, gaSceneSwapper::kWaiting},        // waits for the fade
        {false, gaSceneSwapper::kFadeIn},        // loading screen built
        {false, gaSceneSwapper::kIdle},          // faded in; the swap finishes
    };
    for (const Step& s : steps) {
        level.fading = s.fading;
        swapper.update();
        EXPECT_EQ(s.phase, swapper.phase);
    }
    EXPECT_EQ(0, swapper.active);
    EXPECT_EQ(std::vector<int32_t>{30}, level.requests);
    EXPECT_EQ(51, swapper.targetState);
    EXPECT_TRUE(swapper.queuedName.empty());
    gaSceneSwapper::destroy();
}

TEST_F(RaceTest, SceneSwapEmptiesTheCameraSetups) {
    gaSceneSwapper& swapper = *gaSceneSwapper::create();
    gaCameraSet* cameras = gaCameraSet::create(1);
    cameras->addSetup(elToken("old_shot"), elVec3(), elVec3(0, 0, 1), 60, false);
    swapper.queuedName = "tst_e1";
    swapper.swapScenes();
    EXPECT_TRUE(cameras->setups.empty());
    gaCameraSet::destroy();
    gaSceneSwapper::destroy();
}

}  // namespace
