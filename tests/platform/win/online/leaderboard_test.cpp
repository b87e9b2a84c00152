/*
 * Exercises the leaderboard and statistics service end to end against a seeded host store. Each
 * test builds an OnlineWorld, seeds users, boards, entries, friends or achievements through
 * world.seed(), starts the service, and then issues requests that hand back a shared transaction.
 * Nothing completes until world.pump() runs: a board not yet known takes one pump for the find
 * that fills its handle and one more for the operation, while a known board skips the find.
 * Failures are injected by setting flags in hostonline::faults(), before start to hit the
 * statistics or after it to hit a request. Results are read through the transaction's finished and
 * failed states, the service's statistics flags and the store itself.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/onlineworld.h"

namespace {

using Tx = elNetworkLeaderboard::TransactionPtr;

// Adds a user with an entry on a board, and makes it the local player's friend when asked.
void addRival(hostonline::Store& store, uint64_t board, uint64_t id, const std::string& name, int32_t score,
              uint64_t friendOf = 0, int32_t ordinal = 0) {
    // The upload's changed flag is only an output the helper has no use for.
    bool changed = false;
    ASSERT_TRUE(store.putUser(id, name));
    ASSERT_TRUE(store.upload(board, id, 1, score, changed));
    // A friendOf of zero means no friendship is made; ordinal goes to addFriend unchanged.
    if (friendOf) ASSERT_TRUE(store.addFriend(friendOf, id, ordinal));
}

// A null or still pending transaction counts as not succeeded, so this also checks that enough
// pumps were run.
bool succeeded(const Tx& tx) { return tx && tx->isFinished() && !tx->hasFailed(); }

TEST(OnlineLeaderboard, CreateSocketGivesNullForKindsOtherThanZero) {
    OnlineWorld world;
    ASSERT_TRUE(world.start());
    // Only kind zero gives a socket; both a positive and a negative kind give null.
    EXPECT_EQ(wsNetwork::instance()->createSocket(1), nullptr);
    EXPECT_EQ(wsNetwork::instance()->createSocket(-1), nullptr);
}

TEST(OnlineLeaderboard, FloatScoresPostThousandthsTruncatedTowardZero) {
    struct Case {
        float score;
        // The score is posted as thousandths cut toward zero: 12.3456 becomes 12345.6 and then
        // 12345, -1.5 becomes -1500, and 0.0009 becomes 0.9 and then 0.
        int32_t stored;
    } cases[] = {{12.3456f, 12345}, {-1.5f, -1500}, {0.0009f, 0}};
    for (const Case& c : cases) {
        // A fresh world for each case keeps the board holding just this case's one entry.
        OnlineWorld world;
        ASSERT_TRUE(world.start());
        Tx tx;
        world.service->uploadScoreFloat(tx, 3, c.score, 0);
        // Two pumps: the first finds board 3 and the second uploads to it.
        world.pump(2);
        ASSERT_TRUE(succeeded(tx)) << c.score;
        std::vector<hostonline::Store::Entry> mine;
        // boards[3] is the handle the find stored for board index 3.
        ASSERT_TRUE(world.client->store().userEntry(world.service->boards[3], world.client->userId(), mine));
        ASSERT_EQ(mine.size(), 1u);
        EXPECT_EQ(mine[0].score, c.stored) << c.score;
    }
}

TEST(OnlineLeaderboard, UploadsKeepTheLowThirtyTwoBits) {
    OnlineWorld world;
    ASSERT_TRUE(world.start());
    Tx tx;
    // The value is 7 times 2^32 plus 4242, and only the low 32 bits, 4242, should reach the board.
    world.service->uploadScore(tx, 1, (int64_t{7} << 32) | 4242, 0);
    world.pump(2);
    int rank = 0;
    elLeaderboardRowsExact rows;
    // The transaction is reused, and since board 1 is now known a single pump is enough.
    world.service->requestGlobalRowsExact(tx, &rows, 1, 1);
    world.pump();
    ASSERT_TRUE(succeeded(tx));
    ASSERT_EQ(rows.count, 1);
    // The exact rows carry the integer score, so the cut-off high bits would show here.
    EXPECT_EQ(rows.rows[0].score, 4242);
    (void)rank;
}

TEST(OnlineLeaderboard, AchievementStateOutsideTheListIsNotAchieved) {
    OnlineWorld world;
    ASSERT_TRUE(world.start());
    // The default achievement list holds 50 entries, so valid ids run from 0 to 49.
    EXPECT_EQ(world.service->achievements.size(), 50u);
    // A state of 1 means not achieved; -1, 50 and 1000 all lie outside the list, yet each still
    // gets that answer.
    for (int id : {-1, 50, 1000}) EXPECT_EQ(world.service->getAchievementState(&id, 0, -1), 1) << id;
}

TEST(OnlineLeaderboard, WithoutInterfacesTheStatisticsFailAndRequestsAreNull) {
    OnlineWorld world;
    // Set before start, so the statistics can never be requested and start reports failure.
    hostonline::faults().interfacesAbsent = true;
    EXPECT_FALSE(world.start());
    EXPECT_TRUE(world.service->hasStatsFailed());
    Tx tx;
    int rank = 5;
    elLeaderboardRows rows;
    int id = 3;
    // Each request returns false at once; the checks below show that no output was touched.
    EXPECT_FALSE(world.service->uploadScoreFloat(tx, 1, 1.0f, 0));
    EXPECT_FALSE(world.service->requestUserRank(tx, &rank, 1));
    EXPECT_FALSE(world.service->requestGlobalRows(tx, &rows, 1, 1));
    EXPECT_FALSE(world.service->requestFriendRows(tx, &rows, 1, 0));
    EXPECT_FALSE(world.service->awardAchievement(tx, &id, 0));
    // rank keeps its 5 because a refused request never writes to its target.
    EXPECT_EQ(rank, 5);
    // An award that could not even begin does not mark a store as pending.
    EXPECT_FALSE(world.service->storeNeeded);
}

TEST(OnlineLeaderboard, StatisticsNoticeOutcomes) {
    struct Case {
        const char* name;
        // A pointer to one bool member of Faults picks the flag the case turns on; null runs with
        // no fault.
        bool hostonline::Faults::*fault;
        bool initResult, ready, received, failed;
    } cases[] = {
        {"ok", nullptr, true, true, true, false},
        {"another game's notice is ignored", &hostonline::Faults::otherGameId, true, false, false, false},
        {"a result not OK fails them", &hostonline::Faults::noticeNotOk, true, true, false, true},
        {"a refused request fails them", &hostonline::Faults::requestRefused, false, true, false, true},
        {"storage failure fails them, the game runs on", &hostonline::Faults::ioFailure, true, true, false, true},
    };
    for (const Case& c : cases) {
        OnlineWorld world;
        // A notice for another game leaves the statistics neither ready nor failed, while a
        // refused request makes start return false even though they count as ready.
        if (c.fault) hostonline::faults().*(c.fault) = true;
        EXPECT_EQ(world.start(), c.initResult) << c.name;
        EXPECT_EQ(world.service->isStatsReady(), c.ready) << c.name;
        EXPECT_EQ(world.service->isStatsReceived(), c.received) << c.name;
        EXPECT_EQ(world.service->hasStatsFailed(), c.failed) << c.name;
    }
}

TEST(OnlineLeaderboard, NothingArrivesBeforeThePump) {
    OnlineWorld world;
    ASSERT_TRUE(world.start());
    Tx tx;
    world.service->uploadScoreFloat(tx, 1, 10.0f, 0);
    // The request has been queued but not answered, so the service reports itself busy.
    EXPECT_FALSE(tx->isFinished());
    EXPECT_FALSE(world.service->isIdle());
    world.pump();  // the find
    EXPECT_FALSE(tx->isFinished());
    world.pump();  // the upload
    EXPECT_TRUE(succeeded(tx));
    EXPECT_TRUE(world.service->isIdle());
}

TEST(OnlineLeaderboard, AnAwardIsStoredOnceTheStoreWorksAndComesBackNextRun) {
    OnlineWorld world;
    // The next two store attempts fail.
    hostonline::faults().storeFailures = 2;
    ASSERT_TRUE(world.start());
    Tx tx;
    int id = 7;
    // The award returns false, but it leaves storeNeeded set so that a later storeIfNeeded retries
    // it.
    EXPECT_FALSE(world.service->awardAchievement(tx, &id, 0));
    EXPECT_TRUE(world.service->storeNeeded);
    world.service->storeIfNeeded();
    EXPECT_TRUE(world.service->storeNeeded);
    world.service->storeIfNeeded();
    EXPECT_TRUE(world.service->storeNeeded);
    // The first two retries met the two queued failures; this third one gets through and clears
    // the flag.
    world.service->storeIfNeeded();
    EXPECT_FALSE(world.service->storeNeeded);

    // The service's record arrives with the next statistics.
    ASSERT_TRUE(world.service->initStatistics(world.folder.path.c_str()));
    world.pump();
    // A state of 2 means achieved.
    EXPECT_EQ(world.service->getAchievementState(&id, 0, -1), 2);
    EXPECT_EQ(world.service->countAchievedAchievements(), 1);
    // The reset switch clears it.
    world.service->resetAllStats();
    ASSERT_TRUE(world.service->initStatistics(world.folder.path.c_str()));
    world.pump();
    EXPECT_EQ(world.service->countAchievedAchievements(), 0);
}

TEST(OnlineLeaderboard, ASecondDownloadOfABoardStartsWithoutAFind) {
    OnlineWorld world;
    addRival(world.seed(), world.board(4), 900, "Ann", 5000);
    ASSERT_TRUE(world.start());
    elLeaderboardRows rows;
    Tx tx;
    world.service->requestGlobalRows(tx, &rows, 4, 1);
    // The first pump only finds board 4, so the download is still pending.
    world.pump();
    EXPECT_FALSE(tx->isFinished());
    world.pump();
    ASSERT_TRUE(succeeded(tx));
    Tx second;
    world.service->requestGlobalRows(second, &rows, 4, 1);
    // The handle is known now, so one pump finishes the second download.
    world.pump();
    ASSERT_TRUE(succeeded(second));
    EXPECT_EQ(rows.count, 1);
}

TEST(OnlineLeaderboard, GlobalPagesRankBestFirstWithTiesToTheEarlierEntry) {
    OnlineWorld world;
    hostonline::Store& store = world.seed();
    uint64_t board = world.board(2);
    // Best first, with ties going to the earlier entry: 9000 gives p1 then p3, 7000 gives p5, 5000
    // gives p2 then p6, 3000 gives p0 and 1000 gives p4.
    const int32_t scores[] = {3000, 9000, 5000, 9000, 1000, 7000, 5000};
    for (int i = 0; i < 7; ++i) addRival(store, board, 100 + i, "p" + std::to_string(i), scores[i]);
    ASSERT_TRUE(world.start());
    elLeaderboardRows rows;
    Tx tx;
    world.service->requestGlobalRows(tx, &rows, 2, 1);
    world.pump(2);
    ASSERT_TRUE(succeeded(tx));
    ASSERT_EQ(rows.count, 7);
    const char* order[] = {"p1", "p3", "p5", "p2", "p6", "p0", "p4"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rows.rows[i].rank, i + 1);
        EXPECT_STREQ(rows.rows[i].name, order[i]);
        EXPECT_FALSE(rows.rows[i].isLocalUser);
    }
    // Float rows show thousandths: 9000 reads as 9.0.
    EXPECT_FLOAT_EQ(rows.rows[0].score, 9.0f);

    // From rank 5 on: three rows.
    world.service->requestGlobalRows(tx, &rows, 2, 5);
    world.pump();
    ASSERT_TRUE(succeeded(tx));
    ASSERT_EQ(rows.count, 3);
    EXPECT_EQ(rows.rows[0].rank, 5);
}

TEST(OnlineLeaderboard, LowerIsBetterBoardsAndTheBetterScoreIsKept) {
    OnlineWorld world;
    uint64_t timeBoard = 0;
    // The board is created with its flag set, so a lower score ranks higher, as the test name
    // says.
    ASSERT_TRUE(world.seed().addBoard("LB_200", true, timeBoard));
    // 40000 thousandths reads as 40.0.
    addRival(world.seed(), timeBoard, 500, "Quick", 40000);
    ASSERT_TRUE(world.start());
    Tx tx;
    world.service->uploadScoreFloat(tx, 200, 35.0f, 0);
    world.pump(2);
    // 50.0 is slower than the stored 35.0, so the stored entry should stay as it is.
    world.service->uploadScoreFloat(tx, 200, 50.0f, 0);  // worse: kept out
    world.pump();
    ASSERT_TRUE(succeeded(tx));
    int rank = 0;
    world.service->requestUserRank(tx, &rank, 200);
    world.pump();
    ASSERT_TRUE(succeeded(tx));
    // Rank 1 shows that 35000 was kept: it beats the rival's 40000, whereas 50000 would have
    // ranked second.
    EXPECT_EQ(rank, 1);
}

TEST(OnlineLeaderboard, FriendsPagesCountFromTheStartEntry) {
    OnlineWorld world;
    hostonline::Store& store = world.seed();
    uint64_t board = world.board(9);
    uint64_t me = world.client->userId();
    ASSERT_TRUE(store.putUser(me, "Racer"));
    // Fourteen friends score 100 to 1400 with ordinals 0 to 13, and the stranger at 999999 is not
    // a friend.
    for (int i = 0; i < 14; ++i) addRival(store, board, 1000 + i, "friend" + std::to_string(i), 100 * (i + 1), me, i);
    addRival(store, board, 5000, "stranger", 999999);
    ASSERT_TRUE(world.start());
    // The friends list loaded at start holds all 14 friends and not the stranger.
    EXPECT_EQ(world.service->friends.size(), 14u);
    elLeaderboardRows rows;
    Tx tx;
    // A start of 10 counts from zero over the friends' entries ordered best first, so the page is
    // indices 10 to 13: friend3 (400) down to friend0 (100).
    world.service->requestFriendRows(tx, &rows, 9, 10);
    world.pump(2);
    ASSERT_TRUE(succeeded(tx));
    ASSERT_EQ(rows.count, 4);
    // The stranger ranks first globally; the friends' ranks are global ones.
    EXPECT_EQ(rows.rows[0].rank, 12);
    EXPECT_STREQ(rows.rows[3].name, "friend0");
}

TEST(OnlineLeaderboard, AUserWithoutAnEntryKeepsRankMinusOne) {
    OnlineWorld world;
    addRival(world.seed(), world.board(5), 77, "Other", 100);
    ASSERT_TRUE(world.start());
    int rank = 3;
    Tx tx;
    world.service->requestUserRank(tx, &rank, 5);
    // The request sets rank to -1 as soon as it is made, before any pump.
    EXPECT_EQ(rank, -1);
    world.pump(2);
    EXPECT_TRUE(succeeded(tx));
    EXPECT_EQ(rank, -1);
}

TEST(OnlineLeaderboard, AReplacedRequestNeverFinishes) {
    OnlineWorld world;
    ASSERT_TRUE(world.start());
    Tx first, second;
    elLeaderboardRows rows;
    world.service->requestGlobalRows(first, &rows, 6, 1);
    world.service->uploadScoreFloat(second, 6, 2.0f, 0);
    // The upload replaced the download as the current request; even after four pumps the first
    // request is left unfinished.
    world.pump(4);
    EXPECT_FALSE(first->isFinished());
    EXPECT_TRUE(succeeded(second));
}

TEST(OnlineLeaderboard, AnOlderFindNeverLandsOnTheNewRequestsBoard) {
    OnlineWorld world;
    addRival(world.seed(), world.board(12), 31, "OnTwelve", 1200);
    ASSERT_TRUE(world.start());
    elLeaderboardRows rowsB;
    Tx b;
    // Board 12 becomes known.
    world.service->requestGlobalRows(b, &rowsB, 12, 1);
    world.pump(2);
    uint64_t handle12 = world.service->boards[12];
    ASSERT_NE(handle12, 0u);

    Tx a;
    // Board 11 is unknown, so this upload first needs a find.
    world.service->uploadScoreFloat(a, 11, 5.0f, 0);  // waits for board 11's find
    // This request replaces the upload, and its board is already known.
    world.service->requestGlobalRows(b, &rowsB, 12, 1);
    world.pump(3);
    ASSERT_TRUE(succeeded(b));
    // The late answer to board 11's find must neither overwrite board 12's handle nor be applied
    // to board 12.
    EXPECT_EQ(world.service->boards[12], handle12);
    ASSERT_EQ(rowsB.count, 1);
    EXPECT_STREQ(rowsB.rows[0].name, "OnTwelve");
    // A's score reached no board.
    std::vector<hostonline::Store::Entry> mine;
    ASSERT_TRUE(world.client->store().userEntry(handle12, world.client->userId(), mine));
    EXPECT_TRUE(mine.empty());
    EXPECT_FALSE(a->isFinished());
}

TEST(OnlineLeaderboard, DroppedTargetsAreNeverWritten) {
    OnlineWorld world;
    addRival(world.seed(), world.board(8), 40, "Someone", 10);
    ASSERT_TRUE(world.start());
    Tx tx;
    auto rows = std::make_unique<elLeaderboardRows>();
    world.service->requestGlobalRows(tx, rows.get(), 8, 1);
    // The second holder keeps the transaction alive once its targets have been dropped.
    Tx heldElsewhere = tx;
    // The page goes first; its transaction lives on.
    tx->dropTargets();
    rows.reset();
    world.pump(2);  // a write would be a use after free
    EXPECT_TRUE(succeeded(heldElsewhere));

    // The last hold going does the same.
    int* rank = new int(0);
    // tx is given the new transaction; rank is its target.
    world.service->requestUserRank(tx, rank, 8);
    heldElsewhere.reset();
    // With both holders released, the transaction's targets go with it before rank is deleted.
    tx.reset();
    delete rank;
    world.pump(2);
    // The service finishes the dropped request and becomes idle without touching the freed int.
    EXPECT_TRUE(world.service->isIdle());
}

TEST(OnlineLeaderboard, FailuresFinishTheTransactionFailedAndKeepItCurrent) {
    struct Case {
        const char* name;
        bool hostonline::Faults::*fault;
        bool upload;
    } cases[] = {
        {"board missing", &hostonline::Faults::boardMissing, false},
        {"upload refused", &hostonline::Faults::uploadRefused, true},
        {"I/O failure", &hostonline::Faults::ioFailure, true},
    };
    for (const Case& c : cases) {
        OnlineWorld world;
        ASSERT_TRUE(world.start());
        // Set after start so the statistics load normally: boardMissing fails the find behind a
        // download, and the other two fail an upload.
        hostonline::faults().*(c.fault) = true;
        Tx tx;
        elLeaderboardRows rows;
        if (c.upload) world.service->uploadScoreFloat(tx, 1, 1.0f, 0);
        else world.service->requestGlobalRows(tx, &rows, 1, 1);
        world.pump(2);
        ASSERT_TRUE(tx) << c.name;
        EXPECT_TRUE(tx->isFinished()) << c.name;
        EXPECT_TRUE(tx->hasFailed()) << c.name;
        // A failed transaction is finished and failed, yet it stays current while the service is
        // idle.
        EXPECT_EQ(world.service->current, tx.get()) << c.name;
        EXPECT_TRUE(world.service->isIdle()) << c.name;
    }
}

TEST(OnlineLeaderboard, BoardsOutsideTheTableFailAtOnce) {
    OnlineWorld world;
    ASSERT_TRUE(world.start());
    // These indexes fall outside the board table, so requests on them fail without any pump.
    for (int board : {-1, 256, 100000}) {
        Tx tx;
        elLeaderboardRows rows;
        // count starts at 4 so the check below can show that the failed request cleared it.
        rows.count = 4;
        world.service->requestGlobalRows(tx, &rows, board, 1);
        ASSERT_TRUE(tx) << board;
        EXPECT_TRUE(tx->isFinished() && tx->hasFailed()) << board;
        EXPECT_EQ(rows.count, 0);
        world.service->uploadScore(tx, board, 5, 0);
        EXPECT_TRUE(tx->isFinished() && tx->hasFailed()) << board;
    }
}

TEST(OnlineLeaderboard, NamesAreStoredAndShownAsWrittenAndCut) {
    // A name full of quotes and SQL must be stored and shown exactly as written.
    std::string quoted = "O'Brien\"); DROP TABLE users;--";
    OnlineWorld world(quoted.c_str(), "obrien");
    // 300 characters, more than a row's name can hold.
    std::string longName(300, 'x');
    addRival(world.seed(), world.board(1), 61, longName, 1);
    uint64_t me = world.client->userId();
    // A sixteen-letter friend name, which the friends list shortens.
    ASSERT_TRUE(world.seed().putUser(62, "ABCDEFGHIJKLMNOP"));
    ASSERT_TRUE(world.seed().addFriend(me, 62, 1));
    ASSERT_TRUE(world.start());
    EXPECT_EQ(std::string(world.service->getUserName()), quoted);
    ASSERT_EQ(world.service->friends.size(), 1u);
    // The friends list keeps the first 11 characters of the name.
    EXPECT_STREQ(world.service->friends[0].name, "ABCDEFGHIJK");
    EXPECT_EQ(world.service->friends[0].ordinal, 1);

    Tx tx;
    world.service->uploadScoreFloat(tx, 1, 9.0f, 0);
    world.pump(2);
    elLeaderboardRows rows;
    // Start 0 returns both entries, with the local 9000 ahead of the rival's 1.
    world.service->requestGlobalRows(tx, &rows, 1, 0);
    world.pump();
    ASSERT_TRUE(succeeded(tx));
    ASSERT_EQ(rows.count, 2);
    EXPECT_EQ(std::string(rows.rows[0].name), quoted);
    EXPECT_TRUE(rows.rows[0].isLocalUser);
    // The 300-character name shows as its first 63 characters.
    EXPECT_EQ(std::strlen(rows.rows[1].name), 63u);
}

TEST(OnlineLeaderboard, TheAchievementListStopsAtItsCapacity) {
    OnlineWorld world;
    // Adds ids 50 to 299, giving 300 in all with the default 50.
    for (int i = 50; i < 300; ++i)
        ASSERT_TRUE(world.seed().addAchievement(i, "Achievement_" + std::to_string(i), "n", "d"));
    ASSERT_TRUE(world.start());
    // The list holds no more than 256.
    EXPECT_EQ(world.service->achievements.size(), 256u);
}

TEST(OnlineLeaderboard, ADatabaseThatCannotBeOpenedActsAsAnIOFailure) {
    OnlineWorld world;
    // The save folder is a file: nothing can be made in it.
    std::string blocked = world.folder.path + "/file";
    FILE* f = std::fopen(blocked.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    // Creates the network without world.start(), so the service is initialised from the blocked
    // folder alone.
    wsNetwork::create();
    wsNetworkLeaderboard* service = wsNetworkLeaderboard::instance();
    // initStatistics still returns true; the failure only shows once the pump has run.
    EXPECT_TRUE(service->initStatistics(blocked.c_str()));
    world.pump();
    EXPECT_TRUE(service->hasStatsFailed());
    Tx tx;
    service->uploadScoreFloat(tx, 1, 1.0f, 0);
    world.pump(2);
    // With storage unusable, board 1 can never be found, so the upload finishes as failed.
    EXPECT_TRUE(tx->isFinished() && tx->hasFailed());
}

// A score that storage loses is told once, when it is lost, whether the
// database was unusable from the start (the board is never found) or the
// failure comes as the score goes in; a stored score is not talked about.
TEST(OnlineLeaderboard, AScoreLostToStorageIsToldWhenItIsLost) {
    enum class Storage { unusable, refusesScores, sound };
    const struct {
        const char* label;
        Storage storage;
        const char* told;  // null: nothing
    } cases[] = {
        {"unusable from the start", Storage::unusable, "pelmar: the score 4321 cannot be stored: the online database "
                                                       "cannot be used\n"},
        {"refusing the score", Storage::refusesScores, "pelmar: the score 4321 could not be stored in the online "
                                                       "database\n"},
        {"sound", Storage::sound, nullptr},
    };
    for (const auto& c : cases) {
        OnlineWorld world;
        std::string folder = world.folder.path;
        if (c.storage == Storage::unusable) {
            // The save folder is a file: nothing can be made in it.
            folder += "/file";
            FILE* f = std::fopen(folder.c_str(), "w");
            ASSERT_TRUE(f);
            std::fclose(f);
        } else {
            // Creates board 1 in the seed database, then closes it so the service opens the file
            // by itself.
            world.board(1);
            world.seedStore.close();
            if (c.storage == Storage::refusesScores) {
                sqlite3* db = nullptr;
                const std::string path = folder + "/" + hostonline::kDatabaseName;
                ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
                // The trigger aborts every insert into entries, so the database opens and board 1
                // is found, but the score is refused.
                EXPECT_EQ(sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE INSERT ON entries BEGIN"
                                           " SELECT RAISE(ABORT, 'no scores'); END;",
                                       nullptr, nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_close(db);
            }
        }
        wsNetwork::create();
        wsNetworkLeaderboard* service = wsNetworkLeaderboard::instance();
        ::testing::internal::CaptureStderr();
        // Anything printed during initialisation is captured and thrown away, so the next capture
        // covers only the upload.
        service->initStatistics(folder.c_str());
        world.pump();
        ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        Tx tx;
        service->uploadScore(tx, 1, 4321, 0);
        world.pump(2);
        const std::string told = ::testing::internal::GetCapturedStderr();
        // Exactly the expected message, or nothing at all for sound storage.
        EXPECT_EQ(told, c.told ? c.told : "") << c.label;
        ASSERT_TRUE(tx) << c.label;
        // The transaction fails exactly in the cases where a message was printed.
        EXPECT_EQ(tx->isFinished() && tx->hasFailed(), c.told != nullptr) << c.label;
    }
}

}  // namespace
