// The event select over a small career: which group each page shows, the
// entries and locks a profile gives, the locked-stage message, paging and
// event navigation, starting an event and hot-seat set-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/base/hotseatmultiplayermanager.h"
#include "game/hub/eventselect/environmentselect.h"
#include "game/menus/loading/loadsavescreen.h"
#include "support/flowworld.h"
#include "support/memorysavedevice.h"

namespace {

// green: six stages, stage 1 with six events (more than a page holds), an
// oilrig and a challenge group; stage 3 asks 2 points of stage 2. red lacks
// its stage 4.
const char* const kCareer = R"(
progression = {
  green_challenge = { gc1 = { game = 1, showInProgression = true } },
  green_oilrig = { go1 = { game = 1, showInProgression = true } },
  green_stage1 = {
    e1 = { game = 1, eventOrder = 1, showInProgression = true, vehicle = "quontel", goals = { {30, 0, 60} } },
    e2 = { game = 1, eventOrder = 2, showInProgression = true, predecessors = { { "e1" } }, goals = { {14, 1, 10} } },
    e3 = { game = 2, eventOrder = 3, showInProgression = true, predecessors = { { 9, "e1", "e2" } } },
    e4 = { game = 1, eventOrder = 4, showInProgression = true },
    e5 = { game = 1, eventOrder = 5, showInProgression = true },
    e6 = { game = 1, eventOrder = 6, showInProgression = true },
  },
  green_stage2 = { s2a = { game = 1, showInProgression = true }, s2b = { game = 1 } },
  green_stage3 = { s3a = { game = 1, showInProgression = true, predecessors = { { 2, "s2a" } } } },
  green_stage4 = { s4a = { game = 1 } },
  green_stage5 = { s5a = { game = 1 } },
  green_stage6 = { s6a = { game = 1, showInProgression = true } },
  red_stage1 = { r1 = { game = 1, showInProgression = true } },
  red_stage2 = { r2 = { game = 1 } },
  red_stage3 = { r3 = { game = 1 } },
  red_stage5 = { r5 = { game = 1 } },
  red_stage6 = { r6 = { game = 1 } },
}
)";

class EventPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.files.add("config/progression.luac", kCareer);
        world.files.add("config/locked.luac", "items = { }");
        setup = gaEventSetup::create();
        states = gaStateManager::create();
        career = gaProgression::create();
        gaUnlockManager::create();
        save = gaSaveGame::create();
        hotSeat = gaHotSeatMultiplayerManager::create();
        career->refreshUnlocks();
        setup->driverColour = 0;
        gaEnvironmentSelect::lastStartedPage = -1;
        gaEnvironmentSelect::lastStartedEvent = -1;
        menu.init(true);
        fourButtons();
    }
    void TearDown() override {
        gaEnvironmentSelect::lastStartedPage = -1;
        gaEnvironmentSelect::lastStartedEvent = -1;
    }
    // The four event buttons without their items (no UI in these tests).
    void fourButtons() { menu.eventButtons.resize(gaEnvironmentSelect::kEventsPerPage); }
    const gaEventInfo& event(const char* name) { return *career->findEvent(elName(name)); }
    gaSaveGameChunkProgression::EventRecord& record(const char* name) {
        return save->progression->eventRecords[static_cast<size_t>(event(name).eventIndex)];
    }
    std::string pageGroup(int32_t page) {
        const gaProgression::Group* g = menu.stageGroup(page);
        return g && g->name.isValid() ? g->name.c_str() : "";
    }

    flowWorld world;
    memorySaveDevice device;
    gaEventSetup* setup = nullptr;
    gaStateManager* states = nullptr;
    gaProgression* career = nullptr;
    gaSaveGame* save = nullptr;
    gaHotSeatMultiplayerManager* hotSeat = nullptr;
    gaEnvironmentSelect menu;
};

TEST_F(EventPagesTest, EachPageShowsItsStageWithoutOilrigOrChallenge) {
    menu.buildEventPages();
    ASSERT_EQ(6u, menu.stages.size());
    const char* expected[6] = {"green_stage6", "green_stage1", "green_stage2",
                               "green_stage3", "green_stage4", "green_stage5"};
    for (int32_t p = 0; p < 6; ++p) EXPECT_EQ(expected[p], pageGroup(p)) << p;
    // Six events in stage 1: the page shows the first four.
    EXPECT_EQ(4, menu.eventCount(1));
    EXPECT_EQ(nullptr, menu.eventAt(1, 4));
    EXPECT_STREQ("e4", menu.eventAt(1, 3)->eventName.c_str());
    EXPECT_EQ(2, menu.eventCount(2));
    EXPECT_STREQ("quontel", menu.entries[1][0].vehicleId);
    EXPECT_EQ(30, menu.entries[1][0].goalKind);
    EXPECT_EQ(14, menu.entries[1][1].goalKind);
}

TEST_F(EventPagesTest, AColourMissingAStageGetsAnEmptyPage) {
    setup->driverColour = 3;
    menu.buildEventPages();
    ASSERT_EQ(6u, menu.stages.size());
    EXPECT_EQ("red_stage1", pageGroup(1));
    EXPECT_EQ("", pageGroup(4));
    EXPECT_EQ(0, menu.eventCount(4));
    EXPECT_EQ("red_stage5", pageGroup(5));
    // Browsing onto the empty page selects nothing that could be started.
    menu.page = 4;
    menu.refreshEventButtons();
    EXPECT_EQ(0, menu.eventIndex);
    EXPECT_EQ(nullptr, menu.eventAt(4, menu.eventIndex));
    menu.update();
    EXPECT_EQ(nullptr, menu.eventAt(4, menu.eventIndex));
    menu.confirm = 1;
    menu.handleBrowseInput();
    EXPECT_EQ(gaEnvironmentSelect::Browse, menu.mode);
    menu.startEvent(4, 0);
    EXPECT_EQ(-1, gaEnvironmentSelect::lastStartedPage);
}

TEST_F(EventPagesTest, AFreshProfileSelectsTheFirstOpenEventAndLocksTheRest) {
    menu.buildEventPages();
    menu.page = 1;
    menu.refreshEventButtons();
    EXPECT_EQ(0, menu.eventIndex);
    // e1, e2 and e4 are open (no rule, or a name alone); e3 asks 9 points.
    EXPECT_EQ(0, menu.eventButtons[0].locked);
    EXPECT_EQ(0, menu.eventButtons[1].locked);
    EXPECT_EQ(1, menu.eventButtons[2].locked);
    EXPECT_EQ(0, menu.eventButtons[3].locked);
    // Every entry without a result shows no trophies.
    for (int32_t e = 0; e < 4; ++e) EXPECT_EQ(3, menu.entries[1][e].trophies) << e;
    // With e1 locked as well, the first open one is chosen.
    record("e1").setState(0);
    menu.refreshEventButtons();
    EXPECT_EQ(1, menu.eventIndex);
}

TEST_F(EventPagesTest, TheRecordsGradeAndValueFillTheEntry) {
    record("e2").setGrade(2);
    record("e2").bestValue = 50.0f;
    record("e4").setGrade(6);
    menu.buildEventPages();
    EXPECT_EQ(1, menu.entries[1][1].trophies);
    EXPECT_FLOAT_EQ(50.0f, menu.entries[1][1].bestValue);
    // Grades 5 to 7 leave the entry's value: a fresh entry has none.
    EXPECT_EQ(3, menu.entries[1][3].trophies);
}

TEST_F(EventPagesTest, LockedStageMessageValues) {
    int32_t needed = 0, stage = 0;
    // Stage 2 holds nothing graded; stage 3 asks 2 points of it.
    menu.findLockedStage(needed, stage);
    EXPECT_EQ(2, needed);
    EXPECT_EQ(3, stage);
    record("s2a").setGrade(1);
    menu.findLockedStage(needed, stage);
    EXPECT_EQ(1, needed);
    EXPECT_EQ(3, stage);
    record("s2a").setGrade(3);
    menu.findLockedStage(needed, stage);
    EXPECT_EQ(-1, needed);
    EXPECT_EQ(-1, stage);
}

TEST_F(EventPagesTest, PagesWrapBothWaysAndEventsWrapOnThePage) {
    menu.buildEventPages();
    menu.page = 5;
    menu.right = 1;
    menu.handleBrowseInput();
    EXPECT_EQ(0, menu.page);
    EXPECT_EQ(0, menu.eventIndex);
    // The step waits for the repeat time.
    menu.handleBrowseInput();
    EXPECT_EQ(0, menu.page);
    menu.repeatTimer = 0.0f;
    menu.right = 0;
    menu.left = 1;
    menu.handleBrowseInput();
    EXPECT_EQ(5, menu.page);
    // Up from the first event of page 1 reaches its last, down from there the first.
    menu.left = 0;
    menu.page = 1;
    menu.eventIndex = 0;
    menu.repeatTimer = 0.0f;
    menu.up = 1;
    menu.handleBrowseInput();
    menu.update();
    EXPECT_EQ(3, menu.eventIndex);
    menu.up = 0;
    menu.down = 1;
    menu.repeatTimer = 0.0f;
    menu.handleBrowseInput();
    menu.update();
    EXPECT_EQ(0, menu.eventIndex);
}

// The hub lays its menus out (an update while no event is chosen lights the
// page's last button), then resets them and opens the page: walking down
// through every event of stage 1 and back up, one press moves the cursor one
// row in order, and the cursor's button is the only one lit.
TEST_F(EventPagesTest, OnePressMovesTheCursorOneRowAndOnlyItsButtonIsLit) {
    menu.buildEventPages();
    for (gaEnvironmentSelect::EventButton& button : menu.eventButtons)
        button.item = new elUIItem(-1, kUIItemPlain, 0.0f, 0.0f, 64.0f, 64.0f);
    menu.update();
    menu.reset();
    menu.refreshEventButtons();
    menu.update();
    auto lit = [&] {
        std::string rows;
        for (const gaEnvironmentSelect::EventButton& button : menu.eventButtons)
            rows += button.item->selectState == kSelectPressed ? '#' : '.';
        return rows;
    };
    EXPECT_EQ(0, menu.eventIndex);
    EXPECT_EQ("#...", lit());
    const struct {
        bool down;
        const char* rows;
    } walk[] = {{true, ".#.."}, {true, "..#."}, {true, "...#"}, {true, "#..."},
                {false, "...#"}, {false, "..#."}, {false, ".#.."}, {false, "#..."}};
    for (const auto& step : walk) {
        menu.down = step.down ? 1 : 0;
        menu.up = step.down ? 0 : 1;
        menu.repeatTimer = 0.0f;
        menu.handleBrowseInput();
        menu.update();
        EXPECT_EQ(step.rows, lit()) << (step.down ? "down" : "up");
        EXPECT_EQ(static_cast<int32_t>(std::string(step.rows).find('#')), menu.eventIndex);
    }
}

TEST_F(EventPagesTest, ConfirmOpensTheDetailOfAnOpenEventOnly) {
    menu.buildEventPages();
    menu.page = 1;
    menu.refreshEventButtons();
    menu.eventIndex = 2;  // locked
    menu.confirm = 1;
    menu.handleBrowseInput();
    EXPECT_EQ(gaEnvironmentSelect::Browse, menu.mode);
    menu.eventIndex = 1;
    menu.handleBrowseInput();
    EXPECT_EQ(gaEnvironmentSelect::Detail, menu.mode);
}

TEST_F(EventPagesTest, StartingAnEventRemembersItAndMarksTheProfileInUseOnce) {
    menu.buildEventPages();
    save->settings.inUse = 0;
    save->settings.dirty = 0;
    menu.startEvent(1, 1);
    EXPECT_EQ(1, gaEnvironmentSelect::lastStartedPage);
    EXPECT_EQ(1, gaEnvironmentSelect::lastStartedEvent);
    EXPECT_EQ(1, save->settings.inUse);
    EXPECT_EQ(1, save->settings.dirty);
    EXPECT_STREQ("e2", setup->event.eventName.c_str());
    save->settings.dirty = 0;
    menu.startEvent(1, 1);
    EXPECT_EQ(0, save->settings.dirty);
}

TEST_F(EventPagesTest, TheLastStartedPageAndEventReopen) {
    menu.buildEventPages();
    gaEnvironmentSelect::lastStartedPage = 1;
    gaEnvironmentSelect::lastStartedEvent = 3;
    menu.page = 2;
    menu.setActive(true);
    EXPECT_EQ(1, menu.page);
    EXPECT_EQ(3, menu.eventIndex);
    EXPECT_EQ(gaEnvironmentSelect::Browse, menu.mode);
    menu.setActive(false);
    // A closed event is not chosen again: the first open one is.
    record("e4").setState(0);
    menu.setActive(true);
    EXPECT_EQ(0, menu.eventIndex);
}

TEST_F(EventPagesTest, HotSeatAnswers) {
    menu.buildEventPages();
    menu.page = 1;
    menu.eventIndex = 0;
    const struct {
        bool given;
        int32_t count;
        uint8_t players;
    } cases[] = {{true, 3, 3}, {true, 5, 3}, {true, 1, 3}, {false, -1, 2}, {true, 4, 4}};
    for (const auto& c : cases) {
        menu.onHotSeatAccepted(c.given, c.count);
        EXPECT_EQ(c.players, hotSeat->playerCount) << c.count;
        EXPECT_EQ(1, hotSeat->active);
        EXPECT_EQ(0, hotSeat->currentTurn);
    }
    EXPECT_EQ(1, save->savingSuspended);
    EXPECT_EQ(1, hotSeat->restoreSaving);
    EXPECT_STREQ("e1", setup->event.eventName.c_str());
}

TEST_F(EventPagesTest, ASecondHotSeatStartTakesNoSecondBackup) {
    menu.buildEventPages();
    menu.page = 1;
    menu.eventIndex = 0;
    record("e1").setGrade(1);
    menu.onHotSeatAccepted(true, 2);
    // A hot-seat race changes the profile; starting again keeps the first copy.
    record("e1").setGrade(3);
    menu.onHotSeatAccepted(true, 2);
    save->restoreFromBackup();
    EXPECT_EQ(1u, record("e1").grade());
}

TEST_F(EventPagesTest, SavingAlreadySuspendedIsLeftToItsOwner) {
    menu.buildEventPages();
    menu.page = 1;
    menu.eventIndex = 0;
    save->savingSuspended = 1;
    hotSeat->restoreSaving = 0;
    menu.onHotSeatAccepted(true, 2);
    EXPECT_EQ(0, hotSeat->restoreSaving);
    EXPECT_EQ(1, save->savingSuspended);
}

TEST_F(EventPagesTest, DecliningReturnsToTheDetailView) {
    menu.buildEventPages();
    menu.page = 1;
    menu.eventIndex = 0;
    menu.mode = gaEnvironmentSelect::Detail;
    menu.hotSeatPressed = 1;
    menu.handleDetailInput();
    EXPECT_EQ(gaEnvironmentSelect::HotSeatSetup, menu.mode);
    EXPECT_EQ(1, menu.changeRequested);
    EXPECT_EQ(kStateConfirm, menu.changeTarget);
    EXPECT_EQ(0, menu.changeViaLoadSave);
    menu.onHotSeatDeclined();
    EXPECT_EQ(gaEnvironmentSelect::Detail, menu.mode);
    EXPECT_EQ(1, menu.hotSeatPromptShown);
}

TEST_F(EventPagesTest, NoHotSeatForASpecialEvent) {
    menu.buildEventPages();
    menu.page = 1;
    menu.eventIndex = 2;  // game 2
    menu.setPromptVisible(gaEnvironmentSelect::kPromptHotSeat, true);
    EXPECT_EQ(0, menu.hotSeatPromptShown);
    menu.eventIndex = 0;
    menu.setPromptVisible(gaEnvironmentSelect::kPromptHotSeat, true);
    EXPECT_EQ(1, menu.hotSeatPromptShown);
}

}  // namespace
