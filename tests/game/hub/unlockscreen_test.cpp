// The unlock screen: what it records of the event, what it announces and in which
// order, the stamps of its lines page by page, continue, the way back to the hub
// through the load/save state, hot-seat play, and the replay loop behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/graphicsdevice.h"
#include "game/ghost/ghost.h"
#include "game/hub/unlockscreen.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/results/resultshost.h"
#include "game/menus/loading/loadsavescreen.h"
#include "support/flowworld.h"

namespace {

// A host that stands in for the results host. It logs each fade as "view level centiseconds", so
// fadeView(0, -1, 0.3) logs "0 -1 30". After each fade it reports busy for exactly three isFading
// calls.
class scriptedHost : public gaResultsHost {
public:
    void fadeView(int32_t view, float level, float seconds) override {
        fades.push_back(std::to_string(view) + " " + std::to_string(int(level)) + " " +
                        std::to_string(int(seconds * 100.0f + 0.5f)));
        fadeFrames = 3;
    }
    // fadeFrames counts down on each true answer: 3, 2, 1, then false once it reaches 0.
    bool isFading() override { return fadeFrames > 0 && fadeFrames-- > 0; }
    // Each set of buttons is reported once and then cleared, so one press is seen by only one
    // update.
    uint32_t pressedButtons() override {
        const uint32_t b = buttons;
        buttons = 0;
        return b;
    }
    std::vector<std::string> fades;
    int fadeFrames = 0;
    uint32_t buttons = 0;
};

// A level that runs nothing and records each step's name in order, so tests can ask whether a
// reset step happened.
class recordingLevel : public gaRaceLevel {
public:
    void run(gaRaceStep step) override { steps.push_back(gaRaceStepName(step)); }
    bool ran(const char* name) const {
        for (const std::string& s : steps)
            if (s == name) return true;
        return false;
    }
    std::vector<std::string> steps;
};

// The screen with a ghost of the test's own in place of player 0's.
class replayScreen : public gaHubUnlockScreen {
public:
    // A null ghost means there is nothing to replay.
    gaGhost* replayGhost() override { return ghost; }
    gaGhost* ghost = nullptr;
};

class UnlockScreenTest : public ::testing::Test {
protected:
    // kEvents sizes the save's event records, and kEvent is the slot that record() and the event
    // setup both use.
    static constexpr uint32_t kEvents = 8;
    static constexpr int32_t kEvent = 2;

    // The fake host and level are installed before any singleton is created, and the screen is put
    // in place last. Both step times are set to one 60 Hz frame.
    void SetUp() override {
        gaResultsHost::install(&host);
        gaRaceLevel::install(&level);
        save = gaSaveGame::create();
        save->sizeEvents(kEvents);
        setup = gaEventSetup::create();
        eventSetUp();
        tracker = gaDataTracker::create();
        tracker->claimStats(0);
        race = gaRaceManager::create();
        progression = gaProgression::create();
        hotSeat = gaHotSeatMultiplayerManager::create();
        states = gaStateManager::create();
        states->replaceState(&screen);
        stepTimeScaled = 1.0f / 60.0f;
        stepTimeUnscaled = 1.0f / 60.0f;
    }
    // Uninstalls the fake host and level, which are members destroyed with the fixture, so no
    // later code keeps pointers to them.
    void TearDown() override {
        gaRaceManager::destroy();
        gaResultsHost::install(nullptr);
        gaRaceLevel::install(nullptr);
        stepTimeUnscaled = 0.0f;
    }
    // A career event of the green driver was played.
    void eventSetUp() {
        // A mode of 1 marks a career event. The unlock screen's enter sets it back to 0 when it
        // heads to the hub.
        setup->mode = 1;
        setup->driverColour = 0;
        setup->event.eventName = elName("tst_event");
        setup->event.eventIndex = kEvent;
    }
    // The progression chunk's record for the event just played, which the screen updates on enter.
    gaSaveGameChunkProgression::EventRecord& record() { return save->progression->eventRecords[kEvent]; }
    // Appends to whatever is already pending. Looped tests queue two names per round and still
    // expect exactly two, so enter must leave the list empty.
    void queue(std::initializer_list<const char*> names) {
        for (const char* n : names) progression->pendingUnlockNames.push_back(elName(n));
    }
    // Copies the screen's messages into a vector so gtest can compare whole lists.
    std::vector<std::string> messages() const {
        return std::vector<std::string>(screen.unlockMessages.begin(), screen.unlockMessages.end());
    }
    // The load/save state was asked for, on to the hub with a save when dirty.
    bool wentToHub() {
        // All four must hold: a state change is pending, it targets load/save, that state goes on
        // to the hub, and it saves only when dirty.
        auto* loadSave = dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave));
        return states->requested() && states->requested()->id == kStateLoadSave && loadSave &&
               loadSave->nextState == kStateHub && loadSave->action == gaLoadSaveScreen::kSaveWhenDirty;
    }
    // Sets the stage before and after the event, which enter compares to decide whether a hub
    // stage is announced.
    void stageSetUp(int32_t before, int32_t after) {
        screen.previousHubStage = before;
        screen.hubStage = after;
    }

    flowWorld world;
    scriptedHost host;
    recordingLevel level;
    // Owned by the state manager once it is in place.
    replayScreen& screen = *new replayScreen();
    gaSaveGame* save = nullptr;
    gaEventSetup* setup = nullptr;
    gaDataTracker* tracker = nullptr;
    gaRaceManager* race = nullptr;
    gaProgression* progression = nullptr;
    gaHotSeatMultiplayerManager* hotSeat = nullptr;
    gaStateManager* states = nullptr;
};

TEST_F(UnlockScreenTest, NothingOpenedGoesToTheHubFromEnterWithoutAScreen) {
    // A distinctive mask shows that enter leaves the race's control mask alone when nothing is
    // shown.
    race->controlMask = 127;
    screen.enter(kStateResults);
    EXPECT_TRUE(wentToHub());
    EXPECT_FALSE(screen.screen);
    EXPECT_FALSE(screen.panel);
    EXPECT_TRUE(host.fades.empty());
    EXPECT_EQ(127, race->controlMask);
    // The hub is set up for the event's driver colour.
    EXPECT_EQ(0, setup->mode);
}

TEST_F(UnlockScreenTest, HotSeatRestoresTheProfileAndAnnouncesNothing) {
    // The backup is taken while the record holds state 1 and the default grade of 0, which are the
    // values expected after the restore.
    record().setState(1);
    save->backupCurrentProfile();
    // Hot-seat play changed the profile and played without saving.
    record().setState(4);
    record().setGrade(3);
    save->savingSuspended = 1;
    hotSeat->active = 1;
    hotSeat->restoreSaving = 1;
    hotSeat->currentTurn = 2;
    tracker->stats.banked = 500;
    queue({"tst_opened"});
    // Pending names and a stage rise would normally produce lines, so an empty message list proves
    // hot-seat play suppresses them.
    stageSetUp(0, 1);

    screen.enter(kStateResults);
    EXPECT_EQ(1u, record().state());
    EXPECT_EQ(0u, record().grade());
    EXPECT_EQ(0, save->savingSuspended);
    EXPECT_EQ(0, hotSeat->active);
    EXPECT_EQ(0, hotSeat->restoreSaving);
    EXPECT_EQ(0, hotSeat->currentTurn);
    EXPECT_TRUE(screen.unlockMessages.empty());
    EXPECT_FALSE(screen.screen);
    // The race was not committed (its record is kept as it was).
    EXPECT_EQ(500, tracker->stats.banked);
    EXPECT_TRUE(wentToHub());
}

// With restoreSaving cleared, enter restores nothing about saving, and savingSuspended stays 1.
TEST_F(UnlockScreenTest, HotSeatWithoutSuspendedSavingLeavesTheFlag) {
    save->backupCurrentProfile();
    save->savingSuspended = 1;
    hotSeat->active = 1;
    hotSeat->restoreSaving = 0;
    screen.enter(kStateResults);
    EXPECT_EQ(1, save->savingSuspended);
    EXPECT_TRUE(wentToHub());
}

TEST_F(UnlockScreenTest, TheEventsOutcomeIsRecorded) {
    // Each case gives the record's state before and after the event, and the line count. A success
    // moves state 1 to 4 when graded and to 3 when ungraded, and leaves state 4 unchanged. Two
    // lines means the queued name plus the stage 0 to 1 announcement.
    const struct {
        const char* name;
        bool failed;
        uint32_t grade;
        uint32_t stateBefore;
        uint32_t stateAfter;
        size_t lines;
    } cases[] = {
        {"failed", true, 2, 1, 1, 0},
        {"graded", false, 2, 1, 4, 2},
        {"ungraded", false, 0, 1, 3, 2},
        {"graded again", false, 3, 4, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventSetUp();
        record().setState(c.stateBefore);
        record().setGrade(c.grade);
        // Clearing the flag first means each case sees only its own change.
        save->progression->dirty = 0;
        // An invalid result makes the event count as failed.
        tracker->stats.resultInvalid = c.failed ? 1 : 0;
        // A failed case announces nothing and may leave its name pending, so the list is cleared
        // before each case.
        progression->pendingUnlockNames.clear();
        queue({"tst_opened"});
        stageSetUp(0, 1);
        screen.enter(kStateResults);
        EXPECT_EQ(c.stateAfter, record().state());
        EXPECT_EQ(c.lines, screen.unlockMessages.size());
        // Only a change marks the chunk.
        EXPECT_EQ(c.stateBefore != c.stateAfter ? 1 : 0, save->progression->dirty);
        if (c.failed) {
            // The stages keep their values and nothing is shown.
            EXPECT_EQ(0, screen.previousHubStage);
            EXPECT_EQ(1, screen.hubStage);
            EXPECT_TRUE(wentToHub());
        } else {
            // Once the lines are shown, both stages are reset to -1.
            EXPECT_EQ(-1, screen.previousHubStage);
            EXPECT_EQ(-1, screen.hubStage);
            EXPECT_TRUE(screen.screen);
        }
        // Exit between cases, so that each enter starts from a fresh screen.
        screen.exit(kStateLoadSave);
    }
}

TEST_F(UnlockScreenTest, ANewHubStageIsAnnouncedLast) {
    // A stage is announced after the names only when it rises, as in 0 to 1, 1 to 3 and 4 to 5. It
    // is not announced when the stage stays the same, falls, is -1, or rises to 6. The new stage's
    // number goes into the message name.
    const struct {
        int32_t before, after;
        std::vector<std::string> wanted;
    } cases[] = {
        {1, 3, {"tst_a", "tst_b", "HubStage3Unlocked"}},
        {0, 1, {"tst_a", "tst_b", "HubStage1Unlocked"}},
        {4, 5, {"tst_a", "tst_b", "HubStage5Unlocked"}},
        {2, 2, {"tst_a", "tst_b"}},
        {3, 2, {"tst_a", "tst_b"}},
        {-1, -1, {"tst_a", "tst_b"}},
        {5, 6, {"tst_a", "tst_b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
        queue({"tst_a", "tst_b"});
        stageSetUp(c.before, c.after);
        screen.enter(kStateResults);
        EXPECT_EQ(c.wanted, messages());
        screen.exit(kStateLoadSave);
        EXPECT_EQ(-1, screen.previousHubStage);
        EXPECT_EQ(-1, screen.hubStage);
    }
    // A stage alone is announced.
    stageSetUp(0, 2);
    screen.enter(kStateResults);
    EXPECT_EQ(std::vector<std::string>{"HubStage2Unlocked"}, messages());
}

TEST_F(UnlockScreenTest, SevenLinesTurnAPageAndTheRevealStopsAtTheLastLine) {
    // One line more than the six that fit on a page.
    queue({"tst_1", "tst_2", "tst_3", "tst_4", "tst_5", "tst_6", "tst_7"});
    screen.enter(kStateResults);
    ASSERT_EQ(7u, screen.unlockMessages.size());
    ASSERT_TRUE(screen.panel);
    // The panel keeps the height of six lines.
    EXPECT_FLOAT_EQ(450.0f, screen.panel->size.y);
    EXPECT_FLOAT_EQ(-150.0f, screen.header->position.y);
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(screen.lines[i]) << i;
    // The seventh slot is the last one built, and the eighth stays empty.
    EXPECT_FALSE(screen.lines[7]);
    // One stamp per 0.2 s.
    stepTimeScaled = 0.2f;
    for (int i = 0; i < 6; ++i) screen.updateReveal();
    EXPECT_EQ(6, screen.revealedCount);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(screen.lines[i]->isVisible()) << i;
    EXPECT_FALSE(screen.lines[6]->isVisible());
    // A further 0.1 s starts the seventh line. It hides the first page and takes the first line's
    // place.
    stepTimeScaled = 0.1f;
    screen.updateReveal();
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(screen.lines[i]->isVisible()) << i;
    EXPECT_TRUE(screen.lines[6]->isVisible());
    EXPECT_FLOAT_EQ(screen.lines[0]->position.y, screen.lines[6]->position.y);
    EXPECT_FLOAT_EQ(screen.lines[0]->position.x, screen.lines[6]->position.x);
    // The last stamp, then no more: the count and the sound stop at the messages.
    stepTimeScaled = 0.2f;
    // Many more updates stop at seven: the count and the stamp sound stop at the number of
    // messages.
    for (int i = 0; i < 30; ++i) screen.updateReveal();
    EXPECT_EQ(7, screen.revealedCount);
    EXPECT_EQ(7, screen.stampsPlayed);
}

// Each corner piece shows its own cell of the results sheet, not the whole
// sheet squeezed into its box.
TEST_F(UnlockScreenTest, CornerPiecesShowTheirOwnCellOfTheSheet) {
    queue({"tst_1"});
    screen.enter(kStateResults);
    // Each row is a pixel rectangle given as x, y, width and height, and dividing by 1024 gives
    // the expected UV corners. For example, the second piece spans 120/1024 to 241/1024 across and
    // 609/1024 to 727/1024 down.
    const float cells[4][4] = {{0, 609, 118, 118}, {120, 609, 121, 118}, {243, 609, 121, 118}, {366, 609, 121, 118}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(screen.cornerPieces[i]) << i;
        const elVisual2d& piece = *screen.cornerPieces[i];
        EXPECT_NEAR(cells[i][0] / 1024.0f, piece.uvMin.x, 1e-6f) << i;
        EXPECT_NEAR(cells[i][1] / 1024.0f, piece.uvMin.y, 1e-6f) << i;
        EXPECT_NEAR((cells[i][0] + cells[i][2]) / 1024.0f, piece.uvMax.x, 1e-6f) << i;
        EXPECT_NEAR((cells[i][1] + cells[i][3]) / 1024.0f, piece.uvMax.y, 1e-6f) << i;
    }
}

TEST_F(UnlockScreenTest, MoreThanTwentyMessagesBuildTwentyLines) {
    // 23 names are queued, but only 20 lines are built, and the reveal count and stamp sounds stop
    // at 20.
    for (int i = 0; i < 23; ++i) progression->pendingUnlockNames.push_back(elName(("tst_" + std::to_string(i)).c_str()));
    screen.enter(kStateResults);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(screen.lines[i]) << i;
    EXPECT_FLOAT_EQ(450.0f, screen.panel->size.y);
    stepTimeScaled = 0.2f;
    for (int i = 0; i < 40; ++i) screen.updateReveal();
    EXPECT_EQ(20, screen.revealedCount);
    EXPECT_EQ(20, screen.stampsPlayed);
}

TEST_F(UnlockScreenTest, PanelHeightFollowsTheLineCount) {
    const struct {
        int lines;
        float height, headerY;
    } cases[] = {{1, 200.0f, -50.0f}, {2, 250.0f, -50.0f}, {3, 300.0f, -100.0f}, {6, 450.0f, -150.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        for (int i = 0; i < c.lines; ++i)
            progression->pendingUnlockNames.push_back(elName(("tst_" + std::to_string(i)).c_str()));
        screen.enter(kStateResults);
        ASSERT_TRUE(screen.panel);
        EXPECT_FLOAT_EQ(c.height, screen.panel->size.y);
        EXPECT_FLOAT_EQ(c.headerY, screen.header->position.y);
        // The first line always sits 50 below the header.
        EXPECT_FLOAT_EQ(c.headerY + 50.0f, screen.lines[0]->position.y);
        screen.exit(kStateLoadSave);
    }
}

TEST_F(UnlockScreenTest, StampCurves) {
    queue({"tst_a", "tst_b"});
    screen.enter(kStateResults);
    // Within a stamp, scale falls linearly from 10 to 0.9 by 0.15 s and then eases to 1.0 at 0.2
    // s. Alpha rises at 4.5 per second, so at 0.075 s scale is 10 - 9.1 × 0.5 = 5.45 and alpha is
    // 0.3375. The stamp counts only at 0.2 s.
    const struct {
        float t, scale, alpha;
        int32_t stamped;
    } cases[] = {
        {0.0f, 10.0f, 0.0f, 0},      {0.075f, 5.45f, 0.3375f, 0}, {0.15f, 0.9f, 0.675f, 0},
        {0.175f, 0.95f, 0.7875f, 0}, {0.2f, 1.0f, 0.9f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // Restarts the reveal so each case is a single step of exactly t from time zero.
        screen.restartReveal();
        stepTimeScaled = c.t;
        screen.updateReveal();
        const elUIItemText& line = *screen.lines[0];
        EXPECT_NEAR(c.scale, line.scale.x, 1e-4f);
        EXPECT_NEAR(c.scale, line.scale.y, 1e-4f);
        EXPECT_NEAR(c.alpha, line.colour.a, 1e-4f);
        EXPECT_EQ(c.stamped, screen.revealedCount);
    }
}

TEST_F(UnlockScreenTest, LayoutUsesTheDesignSheetWhenTheResultsSheetIsMissing) {
    queue({"tst_a"});
    screen.enter(kStateResults);
    // No results sheet: the design scale, not a layout of size nothing.
    EXPECT_FLOAT_EQ(640.0f, screen.panelPos.x);
    EXPECT_FLOAT_EQ(360.0f, screen.panelPos.y);
    EXPECT_FLOAT_EQ(700.0f, screen.panelSize.x);
    EXPECT_FLOAT_EQ(-500.0f, screen.cornerOffsets[0].x);
    EXPECT_FLOAT_EQ(255.0f, screen.cornerOffsets[3].y);
    EXPECT_FLOAT_EQ(1.0f, screen.getSheetScale().x);
    EXPECT_FLOAT_EQ(1.0f, screen.getSheetScale().y);
}

// A device that knows the green driver's results sheet by its set name only, as
// the device's own loads name it (it makes the file path from the name).
class namedSetDevice : public elGraphicsDevice, public elSingleton<elGraphicsDevice> {
public:
    namedSetDevice() : elSingleton<elGraphicsDevice>(this) {}
    float getFrameSeconds() override { return 1.0f / 60.0f; }
    void startLoadingRenderer(asyncRenderCallback*) override {}
    void stopLoadingRenderer() override {}
    bool isLoadingRendererRunning() override { return false; }
    // Reports a zero size when asked with the zero flag, and a 1280 × 720 screen otherwise.
    elVec2 getScreenSize(bool zero) override { return zero ? elVec2(0.0f, 0.0f) : elVec2(1280.0f, 720.0f); }
    bool findTexture(const elTextureResource& set, const char* name, float& w, float& h) override {
        asked.push_back(set.c_str());
        if (set != elTextureResource("BE/RaceResults/driverGreen") || std::string(name) != "results_sheet") return false;
        w = h = 2048.0f;
        return true;
    }
    std::vector<std::string> asked;
};

TEST_F(UnlockScreenTest, TheSheetSizeIsAskedOfTheSetByItsName) {
    namedSetDevice device;
    queue({"tst_a"});
    screen.activate(0);
    screen.enter(kStateResults);
    // A 2048-pixel sheet gives a scale of 2 against the 1024-pixel layout. On failure the message
    // shows the first set name the device was asked for.
    EXPECT_FLOAT_EQ(2.0f, screen.getSheetScale().x) << (device.asked.empty() ? "" : device.asked.front());
}

TEST_F(UnlockScreenTest, ContinueBeforeTheRevealEndsFadesThenGoesToTheHub) {
    race->controlMask = 127;
    queue({"tst_a", "tst_b", "tst_c"});
    screen.enter(kStateResults);
    // Entering the screen clears the race's control mask and starts a 0.3 s fade of view 0 to
    // level 0.
    EXPECT_EQ(0, race->controlMask);
    ASSERT_EQ(std::vector<std::string>{"0 0 30"}, host.fades);
    // The fade in keeps the screen busy; then the first line starts.
    for (int i = 0; i < 5; ++i) screen.update();
    EXPECT_TRUE(screen.tintOn);
    EXPECT_FLOAT_EQ(-0.8f, screen.tintValue);
    // Confirm arrives after one line at most. It fades to -1 over 0.3 s and records continue, but
    // it asks for no state until the fade ends.
    host.buttons = gaHubUnlockScreen::kConfirmButton;
    screen.update();
    EXPECT_LT(screen.revealedCount, 3);
    EXPECT_EQ(gaHubUnlockScreen::kContinue, screen.pendingAction);
    ASSERT_EQ(2u, host.fades.size());
    EXPECT_EQ("0 -1 30", host.fades[1]);
    EXPECT_EQ(nullptr, states->requested());
    // Busy while the fade runs, then the hub.
    for (int i = 0; i < 3; ++i) screen.update();
    EXPECT_EQ(nullptr, states->requested());
    screen.update();
    EXPECT_TRUE(wentToHub());
    screen.exit(kStateLoadSave);
    // Exit restores the mask saved on enter and removes the tint and widgets.
    EXPECT_EQ(127, race->controlMask);
    EXPECT_FALSE(screen.tintOn);
    EXPECT_FALSE(screen.screen);
}

TEST_F(UnlockScreenTest, ContinuePickedOnTheScreenToo) {
    queue({"tst_a"});
    screen.enter(kStateResults);
    ASSERT_TRUE(screen.continueText);
    EXPECT_EQ(gaHubUnlockScreen::kContinueItem, screen.continueText->id);
    // The prompt sits at 85% of the 720-pixel height, which is 612.
    EXPECT_FLOAT_EQ(0.85f * 720.0f, screen.promptY);
}

TEST_F(UnlockScreenTest, ReplayLoopDimsToBlackResetsTheLevelAndReplays) {
    gaGhost ghost;
    screen.ghost = &ghost;
    queue({"tst_a"});
    screen.enter(kStateResults);
    race->replayMode = gaHubUnlockScreen::kReplayLoop;
    // Five updates get past the entry fade, and the steps are then cleared so only the loop's own
    // resets are checked.
    for (int i = 0; i < 5; ++i) screen.update();
    level.steps.clear();
    // The run ends: the view goes black before anything resets.
    ghost.finished = 1;
    screen.update();
    EXPECT_EQ(gaHubUnlockScreen::kRestartReplay, screen.pendingAction);
    EXPECT_EQ(gaHubUnlockScreen::kDimToBlack, screen.dimMode);
    EXPECT_FALSE(level.ran("resetTriggers"));
    int frames = 0;
    // The loop is capped at 200 frames so a stuck restart fails instead of hanging. While the dim
    // is idle in this phase, the view must be fully black.
    while (screen.pendingAction == gaHubUnlockScreen::kRestartReplay && frames < 200) {
        if (screen.dimMode == gaHubUnlockScreen::kDimIdle) EXPECT_FLOAT_EQ(-1.0f, screen.tintValue);
        screen.update();
        ++frames;
    }
    // The dim reaches 1 at black, and only then does the level reset.
    EXPECT_FLOAT_EQ(1.0f, screen.dimLevel);
    // The level objects reset and the ghost plays the run again.
    for (const char* step : {"resetTriggers", "resetProps", "resetPhysicsObjects", "resetSlalom", "resetWallOfDeath"})
        EXPECT_TRUE(level.ran(step)) << step;
    EXPECT_EQ(1, ghost.mode);
    EXPECT_EQ(0, ghost.finished);
    EXPECT_EQ(gaHubUnlockScreen::kReplayLoop, race->replayMode);
    EXPECT_EQ(0, tracker->recording);
    // Back to the dimmed scene.
    EXPECT_EQ(gaHubUnlockScreen::kDimToScene, screen.dimMode);
    // The dim returns to the scene's 0.8 and the tint to -0.8.
    for (int i = 0; i < 100; ++i) screen.update();
    EXPECT_FLOAT_EQ(0.8f, screen.dimLevel);
    EXPECT_FLOAT_EQ(-0.8f, screen.tintValue);
}

TEST_F(UnlockScreenTest, EnterStartsTheReplayOfTheRecordedRun) {
    gaGhost ghost;
    // A ghost with recorded data and no replay running is what makes enter start the loop.
    ghost.hasData = 1;
    ghost.mode = 0;
    screen.ghost = &ghost;
    queue({"tst_a"});
    ASSERT_EQ(gaHubUnlockScreen::kReplayNone, race->replayMode);
    screen.enter(kStateResults);
    // The ghost plays the run back in a loop, with the level reset for it.
    EXPECT_EQ(gaHubUnlockScreen::kReplayLoop, race->replayMode);
    EXPECT_EQ(1, ghost.mode);
    EXPECT_EQ(0, tracker->recording);
    EXPECT_TRUE(level.ran("resetTriggers"));
    // A replay already running is left as it is.
    level.steps.clear();
    // Exit to the hub, then set a replay that is already running, to check that enter leaves it
    // alone.
    screen.exit(kStateHub);
    race->replayMode = gaHubUnlockScreen::kReplayOnce;
    queue({"tst_b"});
    screen.enter(kStateResults);
    ASSERT_FALSE(screen.unlockMessages.empty());
    EXPECT_EQ(gaHubUnlockScreen::kReplayOnce, race->replayMode);
    EXPECT_FALSE(level.ran("resetTriggers"));
}

TEST_F(UnlockScreenTest, ReplayOnceStopsAtTheEnd) {
    gaGhost ghost;
    screen.ghost = &ghost;
    queue({"tst_a"});
    screen.enter(kStateResults);
    race->replayMode = gaHubUnlockScreen::kReplayOnce;
    ghost.mode = 1;
    for (int i = 0; i < 5; ++i) screen.update();
    ghost.finished = 1;
    screen.update();
    // A single replay ends with the mode cleared, the ghost stopped and recording back on, with no
    // restart and no level reset.
    EXPECT_EQ(gaHubUnlockScreen::kReplayNone, race->replayMode);
    EXPECT_EQ(0, ghost.mode);
    EXPECT_EQ(1, tracker->recording);
    EXPECT_EQ(gaHubUnlockScreen::kNoAction, screen.pendingAction);
    EXPECT_FALSE(level.ran("resetTriggers"));
}

TEST_F(UnlockScreenTest, NoReplayWithoutAModeOrAGhost) {
    queue({"tst_a"});
    screen.enter(kStateResults);
    // No replay mode is set, so nothing is reset.
    for (int i = 0; i < 5; ++i) screen.update();
    EXPECT_TRUE(level.steps.empty());
    // A mode without a ghost stops at once.
    race->replayMode = gaHubUnlockScreen::kReplayLoop;
    screen.update();
    EXPECT_EQ(gaHubUnlockScreen::kReplayNone, race->replayMode);
}

TEST_F(UnlockScreenTest, DeactivateKeepsTheActiveFlag) {
    screen.activate(0);
    screen.deactivate(0);
    // Deactivating the screen does not clear the active flag that activate set.
    EXPECT_EQ(1, screen.active);
}

}  // namespace
