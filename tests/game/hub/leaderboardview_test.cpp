// The event select's leaderboard view over a leaderboard service the test
// answers by hand: one request per call in the order rank, my-rank page, all,
// friends; a failed rank still asks for the others; the rank is not asked for
// again for the same event; filters cycle; rows scroll; the panel shows the
// status key of each failure, none in hot seat, and cuts names at 31.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../results/leaderboardfake.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/hub/eventselect/environmentselect.h"
#include "support/flowworld.h"
#include "support/memorysavedevice.h"

namespace {

const char* const kBoardCareer = R"(
progression = {
  green_stage1 = {
    g1_event = { game = 1, eventOrder = 1, showInProgression = true, goals = { {0, 1, 10} } },
    g3_event = { game = 1, eventOrder = 2, showInProgression = true, goals = { {1, 0, 70} } },
    tst_noboard = { game = 1, eventOrder = 3, showInProgression = true },
    g14_event = { game = 1, eventOrder = 4, showInProgression = true, goals = { {30, 1, 60} } },
  },
}
)";

class LeaderboardViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.files.add("config/progression.luac", kBoardCareer);
        world.files.add("config/locked.luac", "items = { }");
        setup = gaEventSetup::create();
        gaStateManager::create();
        career = gaProgression::create();
        gaUnlockManager::create();
        gaSaveGame::create();
        hotSeat = gaHotSeatMultiplayerManager::create();
        gaOnline::Requests::create();
        career->refreshUnlocks();
        setup->driverColour = 0;
        menu.eventButtons.resize(gaEnvironmentSelect::kEventsPerPage);
        menu.buildEventPages();
        menu.page = 1;
        menu.eventIndex = 0;
        menu.boardPage = 1;
        menu.boardEvent = 0;
    }
    void TearDown() override { gaOnline::Requests::destroy(); }
    fakeLeaderboard& board() { return network.board; }

    flowWorld world;
    memorySaveDevice device;
    fakeNetwork network;
    gaEventSetup* setup = nullptr;
    gaProgression* career = nullptr;
    gaHotSeatMultiplayerManager* hotSeat = nullptr;
    gaEnvironmentSelect menu;
};

TEST_F(LeaderboardViewTest, OneRequestPerCallInOrder) {
    menu.requestLeaderboardData();
    EXPECT_EQ(std::vector<std::string>({"rank"}), board().log);
    // Nothing more while the rank is asked for.
    menu.requestLeaderboardData();
    EXPECT_EQ(1u, board().log.size());
    board().answerRank(7);
    menu.requestLeaderboardData();
    EXPECT_EQ(7, menu.ownRank);
    ASSERT_TRUE(menu.myRankPage);
    EXPECT_FALSE(menu.allPage);
    board().answerRows(3);
    menu.requestLeaderboardData();
    ASSERT_TRUE(menu.allPage);
    EXPECT_FALSE(menu.friendsPage);
    board().answerRows(10);
    menu.requestLeaderboardData();
    ASSERT_TRUE(menu.friendsPage);
    EXPECT_EQ(std::vector<std::string>({"rank", "global 1", "global 1", "friends 0"}), board().log);
    board().answerRows(2);
    menu.requestLeaderboardData();
    EXPECT_EQ(4u, board().log.size());
}

TEST_F(LeaderboardViewTest, AFailedRankStillAsksForTheOthers) {
    menu.requestLeaderboardData();
    board().fail(-4);
    menu.requestLeaderboardData();
    EXPECT_EQ(-1, menu.ownRank);
    ASSERT_TRUE(menu.myRankPage);
    ASSERT_TRUE(menu.myRankPage->transaction);
    EXPECT_TRUE(menu.myRankPage->transaction->isFinished());
    EXPECT_TRUE(menu.myRankPage->transaction->hasFailed());
    EXPECT_EQ(-4, menu.myRankPage->transaction->getValue());
    // The all page is asked for in the same call.
    ASSERT_TRUE(menu.allPage);
    EXPECT_EQ(std::vector<std::string>({"rank", "global 1"}), board().log);
}

TEST_F(LeaderboardViewTest, TheRankIsNotAskedForAgainForTheSameEvent) {
    menu.openLeaderboard();
    board().answerRank(3);
    menu.closeLeaderboard();
    menu.mode = gaEnvironmentSelect::Detail;
    menu.openLeaderboard();
    menu.requestLeaderboardData();
    EXPECT_EQ(1, std::count(board().log.begin(), board().log.end(), std::string("rank")));
    // Another event forgets the board.
    menu.eventIndex = 1;
    menu.refreshEventInfo();
    EXPECT_EQ(-1, menu.ownRank);
    EXPECT_FALSE(menu.rankRequest);
}

TEST_F(LeaderboardViewTest, FiltersCycleBackToMyRank) {
    menu.openLeaderboard();
    menu.leaderboardStep = gaEnvironmentSelect::BoardBrowse;
    for (int expected : {1, 2, 0}) {
        menu.leaderboardPressed = 1;
        menu.handleLeaderboardInput();
        EXPECT_EQ(expected, menu.leaderboardFilter);
        EXPECT_EQ(expected, menu.panel.filter);
    }
}

TEST_F(LeaderboardViewTest, RowsAndScrolling) {
    menu.needsRefresh = 0;
    menu.leaderboardStep = gaEnvironmentSelect::BoardBrowse;
    menu.panel.lastRow = 9;
    // Up from row 0 without a scroll does nothing.
    menu.up = 1;
    menu.handleLeaderboardInput();
    EXPECT_EQ(0, menu.panel.highlightedRow);
    EXPECT_EQ(0, menu.panel.scroll);
    menu.up = 0;
    menu.down = 1;
    for (int i = 0; i < 9; ++i) {
        menu.repeatTimer = 0.0f;
        menu.handleLeaderboardInput();
    }
    EXPECT_EQ(9, menu.panel.highlightedRow);
    // Down from row 9 scrolls by one and asks for the page again.
    menu.repeatTimer = 0.0f;
    menu.handleLeaderboardInput();
    EXPECT_EQ(9, menu.panel.highlightedRow);
    EXPECT_EQ(1, menu.panel.scroll);
    EXPECT_EQ(1, menu.needsRefresh);
    // While a page is fetched, up and down do nothing.
    menu.repeatTimer = 0.0f;
    menu.up = 1;
    menu.down = 0;
    menu.handleLeaderboardInput();
    EXPECT_EQ(1, menu.panel.scroll);
    EXPECT_EQ(9, menu.panel.highlightedRow);
}

elSSP<gaOnline::RacePointsLeaderboardPage> failedPage(int value) {
    elSSP<gaOnline::RacePointsLeaderboardPage> page(new gaOnline::RacePointsLeaderboardPage());
    elSSP<gaOnline::WiiUTransaction> t(new gaOnline::WiiUTransaction(value));
    t->state = 1;
    page->transaction = t;
    return page;
}

TEST_F(LeaderboardViewTest, StatusKeyOfEachFailureAndNoneInHotSeat) {
    const struct {
        int value;
        const char* key;
    } cases[] = {{-3, "pageHasNoEntries"}, {1, "pageHasNoEntries"}, {-4, "playerNotOnBoard"}, {-9, "failedToReadRank"}};
    for (const auto& c : cases) {
        LeaderboardPanel panel;
        panel.showPage(failedPage(c.value), nullptr);
        EXPECT_EQ(c.key, panel.statusKey) << c.value;
        EXPECT_TRUE(panel.statusShown);
        EXPECT_EQ(-1, panel.lastRow);
    }
    // A failure with value 0 is an empty page.
    {
        LeaderboardPanel panel;
        panel.showPage(failedPage(0), nullptr);
        EXPECT_EQ("pageHasNoEntries", panel.statusKey);
    }
    hotSeat->active = 1;
    LeaderboardPanel panel;
    panel.showPage(failedPage(-4), nullptr);
    EXPECT_EQ("", panel.statusKey);
    panel.beginWait(0);
    EXPECT_EQ("", panel.statusKey);
}

// The heading over the values names the event's value from the moment the
// board opens, and keeps naming it once a page of rows is shown: a time
// trial's board reads "Time" over its times, not the built "Points".
TEST_F(LeaderboardViewTest, TheValueColumnNamesTheEventsValue) {
    for (int i = 0; i < 8; ++i)
        menu.panel.headerTexts[i] = elUIItemText::create("", 0.0f, 0.0f, 4, 0, 0, 608.0f, -1.0f);
    menu.panel.headerTexts[LeaderboardPanel::kValueColumnText]->setTextKey(LeaderboardPanel::kValueColumnKey);
    const struct {
        int32_t event;
        const char* key;
    } cases[] = {{3, "ResultsTime"}, {0, "leaderboardSpeed"}, {1, "board_RacePoints"}, {3, "ResultsTime"}};
    for (const auto& c : cases) {
        menu.mode = gaEnvironmentSelect::Detail;
        menu.eventIndex = c.event;
        menu.openLeaderboard();
        EXPECT_EQ(c.key, menu.panel.headerTexts[LeaderboardPanel::kValueColumnText]->key) << "opened " << c.event;
        menu.panel.showPage(failedPage(0), menu.eventAt(menu.page, c.event));
        EXPECT_EQ(c.key, menu.panel.headerTexts[LeaderboardPanel::kValueColumnText]->key) << "shown " << c.event;
        menu.closeLeaderboard();
    }
}

TEST_F(LeaderboardViewTest, OwnRowScrolledIntoViewOncePerOpening) {
    elSSP<gaOnline::RacePointsLeaderboardPage> page(new gaOnline::RacePointsLeaderboardPage());
    page->rows.count = 10;
    for (int i = 0; i < 10; ++i) page->rows.rows[i].rank = i + 1;
    page->rows.rows[7].isLocalUser = 1;
    elSSP<gaOnline::WiiUTransaction> t(new gaOnline::WiiUTransaction());
    t->state = 0;
    page->transaction = t;
    LeaderboardPanel panel;
    for (int r = 0; r < 5; ++r) panel.addRow(LeaderboardRow());
    panel.showPage(page, nullptr);
    EXPECT_EQ(3, panel.scroll);
    EXPECT_EQ(1, panel.autoScrolled);
    EXPECT_EQ(7, panel.ownRowIndex);
    panel.scroll = 0;
    panel.showPage(page, nullptr);
    EXPECT_EQ(0, panel.scroll);
    // Ten visible rows and ten page rows: no scrolling.
    LeaderboardPanel full;
    for (int r = 0; r < 10; ++r) full.addRow(LeaderboardRow());
    full.showPage(page, nullptr);
    EXPECT_EQ(0, full.scroll);
    EXPECT_EQ(9, full.lastRow);
}

}  // namespace
