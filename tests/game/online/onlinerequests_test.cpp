/*
 * Tests the gaOnline leaderboard helpers: mapping event names to board numbers, uploading an event
 * score through the Requests singleton, requesting leaderboard pages and the user's own rank,
 * pooled page storage, and the platform's own transaction type. EventWorld sets the current event
 * name and creates Requests after its OnlineWorld member exists, and destroys them before it.
 * Service transactions only finish as OnlineWorld pumps them. Without a network instance, every
 * request returns null and writes nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/base/event/eventsetup.h"
#include "game/online/onlinerequests.h"
#include "support/onlineworld.h"

namespace {

using gaOnline::RacePointsLeaderboardPage;
using Tx = elNetworkLeaderboard::TransactionPtr;

// The online member is built before the constructor body runs and destroyed after the destructor
// body, so Requests always has a live world around it.
struct EventWorld {
    OnlineWorld online;
    EventWorld(const char* eventName) {
        gaEventSetup::create()->event.eventName = eventName;
        gaOnline::Requests::create();
    }
    ~EventWorld() {
        gaOnline::Requests::destroy();
        gaEventSetup::destroy();
    }
};

// Matching is exact: an uppercase first letter, an unlisted name, an empty string and a null
// pointer all give -1.
TEST(OnlineRequests, BoardNumbersOfEvents) {
    struct Case {
        const char* name;
        int board;
    } cases[] = {{"g1_event", 1}, {"b4_event", 21}, {"y1_event", 37}, {"r2_event", 55}, {"r25_event", 72},
                 {"G1_event", -1}, {"g2_event", -1}, {"", -1}, {nullptr, -1}};
    // A null name cannot be streamed, so it is printed as "null".
    for (const Case& c : cases) EXPECT_EQ(gaOnline::getLeaderboardId(c.name), c.board) << (c.name ? c.name : "null");
}

// No OnlineWorld is started, so elNetwork has no instance. The rank keeps its 9 because a refused
// request never writes the output.
TEST(OnlineRequests, WithoutAServiceEverythingIsNullAndIdle) {
    gaEventSetup::create()->event.eventName = "g1_event";
    gaOnline::Requests* requests = gaOnline::Requests::create();
    ASSERT_EQ(elNetwork::instance(), nullptr);
    EXPECT_TRUE(requests->isIdle());
    EXPECT_FALSE(gaOnline::uploadEventScore(*requests, 5.0f));
    EXPECT_FALSE(gaOnline::requestLeaderboardPage(nullptr, 0, false));
    int rank = 9;
    EXPECT_FALSE(gaOnline::requestLeaderboardUserRank(nullptr, &rank));
    EXPECT_EQ(rank, 9);
    gaOnline::Requests::destroy();
    gaEventSetup::destroy();
}

TEST(OnlineRequests, AnEventWithoutABoardGivesNothing) {
    // "practice" maps to no board, so even with a running service neither the upload nor the page
    // request is made.
    EventWorld world("practice");
    ASSERT_TRUE(world.online.start());
    EXPECT_FALSE(gaOnline::uploadEventScore(*gaOnline::Requests::instance(), 5.0f));
    EXPECT_FALSE(gaOnline::requestLeaderboardPage(nullptr, 0, false));
}

// This table shows the first rank asked for each start. Global pages ask for start plus one, and
// starts out of range (2000000 or -5) become 999999. Friends pages pass the start through
// unchanged.
TEST(OnlineRequests, PageStartsAsked) {
    struct Case {
        int start;
        bool friends;
        int asked;
    } cases[] = {{0, false, 1}, {2000000, false, 999999}, {-5, false, 999999}, {0, true, 0}, {7, true, 7}};
    for (const Case& c : cases) {
        EventWorld world("g4_event");
        ASSERT_TRUE(world.online.start());
        hostonline::Store& store = world.online.client->store();
        uint64_t board = 0;
        ASSERT_TRUE(store.findBoard("LB_3", board));
        // Enough entries that every asked-for start shows in the first row's rank.
        bool changed = false;
        // Twelve users are uploaded with scores from 1000 down to 989, which gives a fixed order
        // and ranks 1 to 12.
        for (int i = 0; i < 12; ++i) ASSERT_TRUE(store.upload(board, 300 + i, 1, 1000 - i, changed));
        auto page = gaOnline::requestLeaderboardPage(nullptr, c.start, c.friends);
        ASSERT_TRUE(page);
        world.online.pump(2);
        ASSERT_TRUE(page->transaction->isFinished()) << c.start;
        // Only global pages whose asked rank lies within the 12 entries can be checked through the
        // first row's rank. Asking for rank 999999 must give an empty page.
        if (!c.friends && c.asked <= 12) EXPECT_EQ(page->rows.rows[0].rank, c.asked) << c.start;
        if (c.asked > 12) EXPECT_EQ(page->rows.count, 0) << c.start;
    }
}

TEST(OnlineRequests, AScoreReachesItsBoardAndThePageReadsItBack) {
    EventWorld world("y1_event");
    ASSERT_TRUE(world.online.start());
    gaOnline::Requests& requests = *gaOnline::Requests::instance();
    // While the upload is in flight, Requests is busy but holds no request id (-1). It becomes
    // idle again once the transaction finishes after two pumps.
    Tx upload = gaOnline::uploadEventScore(requests, 123.456f);
    ASSERT_TRUE(upload);
    EXPECT_FALSE(requests.isIdle());
    EXPECT_EQ(requests.requestId, -1);
    world.online.pump(2);
    ASSERT_TRUE(upload->isFinished() && !upload->hasFailed());
    EXPECT_TRUE(requests.isIdle());

    // Passing the name explicitly reads the same y1 board. Its one row is the local user's upload,
    // with the score kept exactly and the user named "Racer".
    auto page = gaOnline::requestLeaderboardPage("y1_event", 0, false);
    int rank = 0;
    world.online.pump();
    ASSERT_TRUE(page->transaction->isFinished() && !page->transaction->hasFailed());
    ASSERT_EQ(page->rows.count, 1);
    EXPECT_EQ(page->rows.rows[0].rank, 1);
    EXPECT_FLOAT_EQ(page->rows.rows[0].score, 123.456f);
    EXPECT_TRUE(page->rows.rows[0].isLocalUser);
    EXPECT_STREQ(page->rows.rows[0].name, "Racer");

    // A null event name means the current event, whose board now ranks the local user first.
    Tx own = gaOnline::requestLeaderboardUserRank(nullptr, &rank);
    world.online.pump();
    ASSERT_TRUE(own->isFinished() && !own->hasFailed());
    EXPECT_EQ(rank, 1);
}

TEST(OnlineRequests, AFifthLivePageComesFromTheHeap) {
    EventWorld world("g1_event");
    ASSERT_TRUE(world.online.start());
    // Pages come from a fixed block pool. Overflow counts the pages that had to be taken from the
    // heap.
    elBlockPool& pool = elPoolTable::pool(RacePointsLeaderboardPage::kPoolId);
    uint32_t overflowBefore = pool.overflow;
    std::vector<elSSP<RacePointsLeaderboardPage>> pages;
    // Four live pages fit in the pool. The fifth adds one overflow, and releasing every page
    // brings the count back to its starting value.
    for (int i = 0; i < 4; ++i) pages.push_back(gaOnline::requestLeaderboardPage(nullptr, 0, false));
    EXPECT_EQ(pool.overflow, overflowBefore);
    pages.push_back(gaOnline::requestLeaderboardPage(nullptr, 0, false));
    EXPECT_EQ(pool.overflow, overflowBefore + 1);
    pages.clear();
    EXPECT_EQ(pool.overflow, overflowBefore);
}

TEST(OnlineRequests, AReleasedPageIsNeverWrittenWhileItsTransactionLivesOn) {
    EventWorld world("g1_event");
    ASSERT_TRUE(world.online.start());
    auto page = gaOnline::requestLeaderboardPage(nullptr, 0, false);
    // A copy of the transaction outlives the page it would fill, so pumping must finish it without
    // touching the freed page.
    elSSP<elNetworkLeaderboard::Transaction> held = page->transaction;
    page.reset();
    world.online.pump(2);  // a write into the freed page would be caught here
    EXPECT_TRUE(held->isFinished());
}

TEST(OnlineRequests, OwnTransactionsAndCancel) {
    // A transaction built with an error code starts out finished and failed, and reports -4 as its
    // value.
    gaOnline::WiiUTransaction failed(gaOnline::kErrorNoEntry);
    EXPECT_TRUE(failed.isFinished());
    EXPECT_TRUE(failed.hasFailed());
    EXPECT_EQ(failed.getValue(), -4);

    gaOnline::Requests* requests = gaOnline::Requests::create();
    requests->pending = new gaOnline::WiiUTransaction();
    requests->pending->page = new RacePointsLeaderboardPage();
    // The page is held both here and by the pending transaction, so its count of 2 drops to 1 when
    // cancel releases the transaction.
    elSSP<RacePointsLeaderboardPage> page = requests->pending->page;
    EXPECT_EQ(page->useCount(), 2);
    requests->cancel();
    EXPECT_FALSE(requests->pending);
    EXPECT_EQ(page->useCount(), 1);
    gaOnline::Requests::destroy();
}

TEST(OnlineRequests, ThisPlatformsOnlineInterfaceFailsOwnTransactionsWithItsErrorCode) {
    OnlineWorld world;
    ASSERT_TRUE(world.start());
    gaOnline::Requests* requests = gaOnline::Requests::create();
    requests->pending = new gaOnline::WiiUTransaction();
    elSSP<gaOnline::WiiUTransaction> tx = requests->pending;
    // On this platform, update fails any pending own transaction at once with value 0 and clears
    // pending.
    requests->update();
    EXPECT_TRUE(tx->isFinished() && tx->hasFailed());
    EXPECT_EQ(tx->getValue(), 0);
    EXPECT_FALSE(requests->pending);
    gaOnline::Requests::destroy();
}

TEST(OnlineRequests, ReleaseForgetsTheRequestId) {
    gaOnline::Requests* requests = gaOnline::Requests::create();
    requests->requestId = 3;
    requests->release();
    EXPECT_EQ(requests->requestId, -1);
    gaOnline::Requests::destroy();
}

}  // namespace
