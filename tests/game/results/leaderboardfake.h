/*
 * Stands in for the engine's network and leaderboard services in tests. Each score upload, rank
 * request or page request builds a fresh transaction through start, appends a text line to log and
 * becomes current, replacing any earlier one. The test then calls answerRows, answerRank, finish
 * or fail on current, which write through the pointers the request stored. fakeNetwork hands out
 * its single board, and its other services return null.
 */
#pragma once
// A leaderboard service the tests drive by hand: every request is logged in order
// and answered only when the test finishes it, with the rows, rank or failure code it
// chooses. One request at a time keeps the service busy until it is finished.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/online/leaderboard.h"
#include "engine/online/network.h"

class fakeLeaderboardTransaction : public elNetworkLeaderboard::Transaction {
public:
    bool isFinished() override { return finished; }
    bool hasFailed() override { return failed; }
    int getValue() override { return value; }
    // Clears the stored pointers, so a later answer on this transaction only marks it finished and
    // writes nothing.
    void dropTargets() override {
        rows = nullptr;
        rank = nullptr;
    }
    bool finished = false;
    bool failed = false;
    int value = 0;
    elLeaderboardRows* rows = nullptr;
    int* rank = nullptr;
};

class fakeLeaderboard : public elNetworkLeaderboard {
public:
    int openRequest() override { return 1; }
    void closeRequest(int) override {}
    // A failed request counts as idle too, because fail never sets finished.
    bool isIdle() override { return !current || current->finished || current->failed; }
    bool isAvailable() override { return true; }
    TransactionPtr& uploadScore(TransactionPtr& out, int board, int64_t score, int) override {
        return start(out, "upload " + std::to_string(board) + " " + std::to_string(score));
    }
    TransactionPtr& uploadScoreFloat(TransactionPtr& out, int board, float score, int reserved) override {
        // Scales the float by 1000 and truncates it, so a score of 2.5 logs as "upload 0 2500" for
        // board 0.
        return uploadScore(out, board, int64_t(score * 1000.0f), reserved);
    }
    TransactionPtr& requestUserRank(TransactionPtr& out, int* rank, int board) override {
        *rank = -1;
        start(out, "rank");
        current->rank = rank;
        return out;
    }
    // Starts no transaction and writes no log line, so current and isIdle stay as they were.
    TransactionPtr& requestGlobalRowsExact(TransactionPtr& out, elLeaderboardRowsExact*, int, int) override {
        return out;
    }
    TransactionPtr& requestGlobalRows(TransactionPtr& out, elLeaderboardRows* table, int, int start) override {
        // this-> is needed because the parameter start hides the member function.
        this->start(out, "global " + std::to_string(start));
        current->rows = table;
        return out;
    }
    TransactionPtr& requestFriendRowsExact(TransactionPtr& out, elLeaderboardRowsExact*, int, int) override {
        return out;
    }
    TransactionPtr& requestFriendRows(TransactionPtr& out, elLeaderboardRows* table, int, int start) override {
        this->start(out, "friends " + std::to_string(start));
        current->rows = table;
        return out;
    }
    TransactionPtr& awardAchievement(TransactionPtr& out, const int*, int) override { return out; }
    int getAchievementState(const int*, int, int) override { return 1; }
    int countAchievedAchievements() override { return 0; }
    bool isStatsReady() override { return statsReady; }
    const char* getUserName() override { return "Racer"; }

    // Finishes the current request: with `count` rows from rank `first` (entry `own`
    // marked as the player's), or with a rank.
    void answerRows(int count, int first = 1, int own = -1) {
        fakeLeaderboardTransaction* t = current.get();
        // Rank requests store no rows pointer, so answering them with rows only finishes the
        // request.
        if (t->rows) {
            t->rows->count = count;
            // count is stored as given, but at most kLeaderboardPageRows rows are filled. For
            // answerRows(3, 10, 1) the rows get ranks 10 to 12, scores 9000 to 9002 and names
            // driver10 to driver12, and only the second row is marked as the local user.
            for (int i = 0; i < count && i < kLeaderboardPageRows; ++i) {
                elLeaderboardRow& row = t->rows->rows[i];
                row.rank = first + i;
                row.score = 9000.0f + float(i);
                std::snprintf(row.name, sizeof row.name, "driver%d", first + i);
                row.isLocalUser = i == own ? 1 : 0;
            }
        }
        t->finished = true;
    }
    void finish() { current->finished = true; }
    void answerRank(int rank) {
        // Skips the write when dropTargets has cleared the pointer.
        if (current->rank) *current->rank = rank;
        current->finished = true;
    }
    void fail(int code) {
        current->failed = true;
        current->value = code;
    }

    std::vector<std::string> log;
    elSSP<fakeLeaderboardTransaction> current;
    bool statsReady = true;

private:
    TransactionPtr& start(TransactionPtr& out, const std::string& what) {
        log.push_back(what);
        current = new fakeLeaderboardTransaction();
        out = current.get();
        return out;
    }
};

class fakeNetwork : public elNetwork {
public:
    void onLoad() override {}
    void onUnload() override {}
    elNetworkOnline* getOnline() override { return nullptr; }
    elNetworkLeaderboard* getLeaderboard() override { return &board; }
    elNetworkHTTP* getHTTP() override { return nullptr; }
    elSocket* createSocket(int) override { return nullptr; }
    fakeLeaderboard board;
};
