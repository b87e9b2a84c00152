// The results screen's leaderboard panel: the score as the board takes it, the order
// of the requests with one in flight at a time, the own-rank page start, a failed
// own entry, the error texts, filters, scrolling, clamping a peer's page, and the
// panel without leaderboards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/online/onlinerequests.h"
#include "leaderboardfake.h"
#include "game/results/resultvalues.h"
#include "resultsworld.h"

namespace {

// Each test gets a results world with a fake network and the online requests in place, and its
// event named g4_event. TearDown undoes the steps in reverse, so the results state leaves while
// the requests and the fake network still exist.
class resultsLeaderboard : public resultsWorld {
protected:
    void SetUp() override {
        resultsWorld::SetUp();
        network = new fakeNetwork();
        gaOnline::Requests::create();
        // A test that needs an event with no board of its own renames this to tst_dragrace.
        setup->event.eventName = elName("g4_event");
    }
    void TearDown() override {
        // The state is exited before the requests are destroyed and the network deleted, so its
        // exit still finds both.
        resultsState->exit(kStateUnlockScreen);
        gaOnline::Requests::destroy();
        delete network;
        resultsWorld::TearDown();
    }
    // A passed time trial of 42.36 s.
    void passedTimeTrial() {
        // 42.36 s is under every time goal (60, 50 and 45), so the run passes, and the pre-results
        // grade is set to 3 to match.
        setGoals(30, {{60.0f, 0}, {50.0f, 0}, {45.0f, 0}});
        // Player 0's stats are claimed first so that stats() has a record for the race time to go
        // into.
        tracker->claimStats(0);
        stats().raceTime = 42.36f;
        preResults->goalGrade = 3;
    }
    fakeLeaderboard& board() { return network->board; }
    // A finished page of n rows from rank 1.
    elSSP<gaOnline::RacePointsLeaderboardPage> page(int count, int failedCode = 0) {
        elSSP<gaOnline::RacePointsLeaderboardPage> p(new gaOnline::RacePointsLeaderboardPage());
        p->rows.count = count;
        for (int i = 0; i < count && i < kLeaderboardPageRows; ++i) {
            p->rows.rows[i].rank = i + 1;
            p->rows.rows[i].score = 9950.0f - float(i);
            std::snprintf(p->rows.rows[i].name, sizeof p->rows.rows[i].name, "d%d", i + 1);
        }
        // A zero code marks the request as finished well through state 0. Any other code leaves
        // the transaction as constructed with that code, which is a failed request.
        auto* t = new gaOnline::WiiUTransaction(failedCode);
        if (failedCode == 0) t->state = 0;
        p->transaction = t;
        return p;
    }
    fakeNetwork* network = nullptr;
};

// Traced from the cases below: 42.36 s goes to 42.4, plus 0.005 gives 42.405, taken from 10000.
// 1000 points plus a 250 bonus, over 100, gives 12.5. A speed of 87.6 becomes 87.005. A negative
// drag result and a time of 0 are not posted. Only the fields set in the loop change between
// cases.
TEST_F(resultsLeaderboard, TheScoreAsTheBoardTakesIt) {
    const struct {
        int32_t type;
        float target;
        int32_t bonus;
        bool lower;
        bool posted;
        float score;
    } cases[] = {
        {30, 42.36f, 0, true, true, 10000.0f - 42.405f},   // a time: tenths, +0.005, inverted
        {1, 1234.0f, 0, false, true, 12.34f},              // points over 100
        {1, 1000.0f, 250, false, true, 12.5f},             // with the time bonus
        {0, 87.6f, 0, false, true, 87.005f},               // a speed: whole, +0.005
        {14, 300.04f, 0, true, true, 10000.0f - 300.005f}, // a drag distance
        {14, -777.0f, 0, true, false, 0.0f},               // an invalid drag result
        {30, 0.0f, 0, true, false, 0.0f},                  // nothing to post
        {22, 850.0f, 0, false, true, 8.5f},                // a ghost driver's points over 100
        {8, 5.0f, 0, false, true, 5.0f},                   // plain
    };
    for (const auto& c : cases) {
        setGoals(c.type, {{1.0f, 0}});
        resultsState->targetValue = c.target;
        resultsState->timeBonus = c.bonus;
        resultsState->lowerIsBetter = c.lower;
        resultsState->failed = false;
        float score = -1.0f;
        EXPECT_EQ(c.posted, resultsState->leaderboardScore(score)) << c.type << " " << c.target;
        if (c.posted) EXPECT_NEAR(c.score, score, 1e-3f) << c.type << " " << c.target;
    }
    resultsState->failed = true;
    float score = 0.0f;
    EXPECT_FALSE(resultsState->leaderboardScore(score)) << "a failed event posts nothing";
}

// For event type 10 the posted value is the win count already in score(0), not the target. A
// target of 1 is a win, and a target of 2 posts nothing.
TEST_F(resultsLeaderboard, WinsArePostedAsTheListCountsThem) {
    setGoals(10, {{1.0f, 0}});
    resultsState->failed = false;
    resultsState->lowerIsBetter = true;
    resultsState->timeBonus = 0;
    // The pre-results counted this win already: three wins in the list.
    score(0).score = 3.0f;
    resultsState->targetValue = 1.0f;
    float posted = 0.0f;
    ASSERT_TRUE(resultsState->leaderboardScore(posted));
    EXPECT_FLOAT_EQ(3.0f, posted);
    resultsState->targetValue = 2.0f;
    EXPECT_FALSE(resultsState->leaderboardScore(posted)) << "only a win is posted";
}

// The order traced here is upload, then rank, then a page starting two places above rank 57 (so
// 55), then global 1, then friends 0. Each request is made only after the fake answers the one
// before it.
TEST_F(resultsLeaderboard, RequestsGoOneAtATimeInTheirOrder) {
    passedTimeTrial();
    resultsState->enter(15);
    ASSERT_TRUE(resultsState->panel.online);
    ASSERT_EQ(1u, board().log.size());
    EXPECT_EQ("upload", board().log[0].substr(0, 6));
    // Nothing else while the upload runs.
    for (int i = 0; i < 3; ++i) resultsState->update();
    EXPECT_EQ(1u, board().log.size());
    board().finish();
    for (int i = 0; i < 3; ++i) resultsState->update();
    ASSERT_EQ(2u, board().log.size());
    EXPECT_EQ("rank", board().log[1]);
    board().answerRank(57);
    resultsState->update();
    ASSERT_EQ(3u, board().log.size());
    EXPECT_EQ("global 55", board().log[2]) << "two places above the player";
    // While the own-rank page is still pending, the middle row shows the waiting text.
    EXPECT_EQ("leaderboardWait", resultsState->panel.rows[2].name.text);
    board().answerRows(10, 55, 2);
    resultsState->update();
    ASSERT_EQ(4u, board().log.size());
    EXPECT_EQ("global 1", board().log[3]);
    board().answerRows(10, 1);
    resultsState->update();
    ASSERT_EQ(5u, board().log.size());
    EXPECT_EQ("friends 0", board().log[4]);
    // The all filter shows its page.
    EXPECT_FALSE(resultsState->refreshNeeded);
    EXPECT_EQ("1", resultsState->panel.rows[0].rank.text);
    EXPECT_EQ("driver1", resultsState->panel.rows[0].name.text);
    EXPECT_FLOAT_EQ(1.0f, resultsState->panel.highlightAlpha);
    // To own rank: its page, with the player's entry in the highlight colour.
    results.buttons = gaResults::kLeftButton;
    for (int i = 0; i < 20; ++i) resultsState->update();
    EXPECT_EQ(gaResults::kFilterOwnRank, resultsState->filter);
    EXPECT_EQ("57", resultsState->panel.rows[2].rank.text);
    EXPECT_FLOAT_EQ(0.4235f, resultsState->panel.rows[2].name.colour[1]);
    // The friends request is still unanswered, so switching filters adds nothing to the log.
    EXPECT_EQ(5u, board().log.size()) << "no request while the friends page is out";
}

// The start rank is clamped at 1, so ranks 1 to 3 all ask for global 1. Each case clears the
// request, the page, the own rank and the log so the rank request is made again. answerRows then
// ends the page request before the next case.
TEST_F(resultsLeaderboard, TheOwnRankPageStartsTwoAboveThePlayer) {
    const struct {
        int rank;
        const char* request;
    } cases[] = {{1, "global 1"}, {2, "global 1"}, {3, "global 1"}, {57, "global 55"}};
    for (const auto& c : cases) {
        resultsState->panel.online = true;
        resultsState->rankRequest.reset();
        resultsState->ownRankPage.reset();
        resultsState->ownRank = -1;
        board().log.clear();
        resultsState->pumpLeaderboardRequests();
        board().answerRank(c.rank);
        resultsState->pumpLeaderboardRequests();
        ASSERT_EQ(2u, board().log.size()) << c.rank;
        EXPECT_EQ(c.request, board().log[1]) << c.rank;
        board().answerRows(1);
    }
}

// With no entry of its own, the own rank stays -1 and the next request is global 1. The own-rank
// page then shows the not-on-board message with no highlight.
TEST_F(resultsLeaderboard, AFailedOwnEntryShowsItsMessageAndMovesOnToTheAllPage) {
    resultsState->panel.online = true;
    resultsState->pumpLeaderboardRequests();
    board().fail(gaOnline::kErrorNoEntry);
    resultsState->pumpLeaderboardRequests();
    EXPECT_EQ((std::vector<std::string>{"rank", "global 1"}), board().log);
    EXPECT_EQ(-1, resultsState->ownRank);
    ASSERT_TRUE(resultsState->ownRankPage);
    resultsState->showLeaderboardPage(resultsState->ownRankPage.get());
    EXPECT_EQ("playerNotOnBoard", resultsState->panel.rows[2].name.text);
    EXPECT_FLOAT_EQ(0.0f, resultsState->panel.highlightAlpha);
}

// Only -4 gives playerNotOnBoard. The other codes here split between the no-entries text and
// failedToReadRank. Every page is empty, so no score text is shown.
TEST_F(resultsLeaderboard, FailureCodesChooseTheirText) {
    const struct {
        int code;
        const char* text;
    } cases[] = {{-3, "pageHasNoEntries"}, {-2147310574, "pageHasNoEntries"}, {1, "pageHasNoEntries"},
                 {-4, "playerNotOnBoard"}, {7, "failedToReadRank"},           {-1, "failedToReadRank"}};
    for (const auto& c : cases) {
        resultsState->showLeaderboardPage(page(0, c.code).get());
        EXPECT_EQ(c.text, resultsState->panel.rows[2].name.text) << c.code;
        for (const auto& row : resultsState->panel.rows) EXPECT_EQ("", row.score.text);
    }
}

// With three rows, selection stops at row 2 however many downs are pressed. The window never
// scrolls, and row 3 stays blank.
TEST_F(resultsLeaderboard, AThreeEntryPageAllowsRowsZeroToTwoAndKeepsTheOffset) {
    resultsState->panel.online = true;
    resultsState->allPage = page(3);
    resultsState->friendsPage = page(3);
    resultsState->ownRankPage = page(3);
    resultsState->rankRequest = new gaOnline::WiiUTransaction(0);
    resultsState->refreshLeaderboardPanel();
    EXPECT_EQ(2, resultsState->panel.maxSelectableRow);
    for (int i = 0; i < 6; ++i) resultsState->navigateLeaderboard(gaResults::kDownButton);
    EXPECT_EQ(2, resultsState->panel.selectedRow);
    EXPECT_EQ(0, resultsState->panel.scrollOffset);
    EXPECT_EQ("3", resultsState->panel.rows[2].rank.text);
    EXPECT_EQ("", resultsState->panel.rows[3].rank.text);
}

// Ten rows and five visible ones: four downs reach row 4, and the fifth scrolls the window by one,
// so row 0 then shows rank 2.
TEST_F(resultsLeaderboard, ScrollingAndFilters) {
    resultsState->panel.online = true;
    resultsState->allPage = page(10);
    resultsState->friendsPage = page(10);
    resultsState->ownRankPage = page(10);
    resultsState->rankRequest = new gaOnline::WiiUTransaction(0);
    resultsState->refreshLeaderboardPanel();
    // Up from row 0 at offset 0 does nothing; down from row 4 moves the window.
    resultsState->navigateLeaderboard(gaResults::kUpButton);
    EXPECT_EQ(0, resultsState->panel.scrollOffset);
    EXPECT_EQ(0, resultsState->panel.selectedRow);
    for (int i = 0; i < 5; ++i) resultsState->navigateLeaderboard(gaResults::kDownButton);
    EXPECT_EQ(4, resultsState->panel.selectedRow);
    EXPECT_EQ(1, resultsState->panel.scrollOffset);
    EXPECT_EQ("2", resultsState->panel.rows[0].rank.text);
    EXPECT_FLOAT_EQ(1.0f, resultsState->panel.arrowAlpha[3]) << "the pressed arrow flashes";
    // Left from own rank goes round to friends; right from friends back to own rank.
    resultsState->filter = gaResults::kFilterOwnRank;
    resultsState->navigateLeaderboard(gaResults::kLeftButton);
    EXPECT_EQ(gaResults::kFilterFriends, resultsState->filter);
    EXPECT_EQ("pfilter_FriendsOnly", resultsState->panel.filterLabel.text);
    EXPECT_EQ(0, resultsState->panel.selectedRow);
    resultsState->navigateLeaderboard(gaResults::kRightButton);
    EXPECT_EQ(gaResults::kFilterOwnRank, resultsState->filter);
    // The flashed arrows fade back to half.
    resultsState->updateLeaderboardArrows(1.0f);
    for (float alpha : resultsState->panel.arrowAlpha) EXPECT_FLOAT_EQ(0.5f, alpha);
}

// A count of 99 is clamped to the five visible rows, giving a last selectable row of 4. The
// negative rank shows as 1. The name with no terminator is cut to 63 characters.
TEST_F(resultsLeaderboard, APeersPageIsClampedBeforeItsRowsAreRead) {
    elSSP<gaOnline::RacePointsLeaderboardPage> bad = page(10);
    bad->rows.count = 99;
    bad->rows.rows[0].rank = -5;
    std::memset(bad->rows.rows[1].name, 'x', sizeof bad->rows.rows[1].name);
    resultsState->showLeaderboardPage(bad.get());
    EXPECT_EQ(4, resultsState->panel.maxSelectableRow);
    EXPECT_EQ("1", resultsState->panel.rows[0].rank.text) << "ranks start at 1";
    EXPECT_EQ(std::string(63, 'x'), resultsState->panel.rows[1].name.text);
    // A negative count leaves no selectable row (-1) and blank rows.
    bad->rows.count = -3;
    resultsState->showLeaderboardPage(bad.get());
    EXPECT_EQ(-1, resultsState->panel.maxSelectableRow);
    EXPECT_EQ("", resultsState->panel.rows[0].rank.text);
}

// With statsReady false the panel stays offline. Nothing is uploaded or requested, and the rank
// column shows dashes.
TEST_F(resultsLeaderboard, WithoutLeaderboardsNothingIsPostedOrAsked) {
    board().statsReady = false;
    passedTimeTrial();
    resultsState->enter(15);
    for (int i = 0; i < 20; ++i) resultsState->update();
    EXPECT_FALSE(resultsState->panel.online);
    EXPECT_TRUE(board().log.empty());
    EXPECT_EQ("leaderboardNotOnline", resultsState->panel.rows[2].name.text);
    EXPECT_EQ("--", resultsState->panel.rows[0].rank.text);
}

// An event that has no board of its own: nothing is asked of the service, and
// the panel stops waiting at once and says there are no entries, on every filter.
TEST_F(resultsLeaderboard, AnEventWithoutABoardShowsNoEntriesInsteadOfWaiting) {
    setup->event.eventName = elName("tst_dragrace");
    passedTimeTrial();
    resultsState->enter(15);
    ASSERT_TRUE(resultsState->panel.online);
    for (int i = 0; i < 20; ++i) resultsState->update();
    EXPECT_TRUE(board().log.empty());
    // For each filter, a forced refresh is cleared within three updates and shows the no-entries
    // text, with no request sent to the fake.
    for (int32_t filter : {1, 2, 0}) {
        resultsState->setLeaderboardFilter(filter);
        resultsState->refreshNeeded = true;
        for (int i = 0; i < 3; ++i) resultsState->update();
        EXPECT_EQ("pageHasNoEntries", resultsState->panel.rows[2].name.text) << filter;
        EXPECT_FALSE(resultsState->refreshNeeded) << filter;
    }
    EXPECT_TRUE(board().log.empty());
}

TEST_F(resultsLeaderboard, TimeRowsOfTheBoardAreDecoded) {
    // For event type 3 the board value kind is 4. The score on row 0 must match formatResultValue
    // for kind 4, and 10000 - 9950 gives 50 s, so the text contains "50.".
    setGoals(3, {{1.0f, 0}});
    resultsState->enter(15);
    EXPECT_EQ(4, resultsState->panel.valueKind) << "stored as 10000 - t";
    resultsState->showLeaderboardPage(page(1).get());
    // 9950 on the board is a time of 50 s.
    EXPECT_EQ(formatResultValue(4, 9950.0f, resultsState->imperialUnits, true), resultsState->panel.rows[0].score.text);
    EXPECT_NE(std::string::npos, resultsState->panel.rows[0].score.text.find("50."));
}

}  // namespace
