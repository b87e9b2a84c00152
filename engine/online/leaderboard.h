// Statistics, achievements and leaderboards as counted asynchronous transactions.
#pragma once
#include <cstdint>

#include "engine/core/memory/ssp.h"

// A leaderboard row with the score in thousandths turned into a float.
struct elLeaderboardRow {
    int32_t rank = 0;  // 1-based global rank
    float score = 0.0f;
    char name[64] = {};
    uint8_t isLocalUser = 0;
};

// A leaderboard row with the stored score as it is.
struct elLeaderboardRowExact {
    int32_t rank = 0;
    int64_t score = 0;
    char name[64] = {};
    uint8_t isLocalUser = 0;
};

constexpr int32_t kLeaderboardPageRows = 10;

// The caller's row tables: the service writes the count and at most ten rows.
struct elLeaderboardRows {
    int32_t count = 0;
    elLeaderboardRow rows[kLeaderboardPageRows] = {};
};
struct elLeaderboardRowsExact {
    int32_t count = 0;
    elLeaderboardRowExact rows[kLeaderboardPageRows] = {};
};

class elNetworkLeaderboard {
public:
    // One asynchronous operation. It has finished successfully when isFinished is true
    // and hasFailed is false.
    class Transaction : public virtual elSSPBase {
    public:
        virtual bool isFinished() = 0;
        virtual bool hasFailed() = 0;
        virtual int getValue() = 0;
        // The caller's tables and rank are going away: nothing is written into them
        // any more.
        virtual void dropTargets() {}
    };
    using TransactionPtr = elSSP<Transaction>;

    virtual ~elNetworkLeaderboard() = default;

    // A platform request id (-1 when the platform has none) and its release.
    virtual int openRequest() = 0;
    virtual void closeRequest(int id) = 0;
    // True when no transaction is current or the current one has finished.
    virtual bool isIdle() = 0;
    virtual bool isAvailable() = 0;

    // Every request takes the caller's out pointer first and returns it; a null
    // transaction means there was nothing to do.
    virtual TransactionPtr& uploadScore(TransactionPtr& out, int board, int64_t score, int reserved) = 0;
    // score x 1000, truncated toward zero, then uploadScore.
    virtual TransactionPtr& uploadScoreFloat(TransactionPtr& out, int board, float score, int reserved) = 0;
    // Writes -1 into *rank first; the local user's 1-based rank once it is known.
    virtual TransactionPtr& requestUserRank(TransactionPtr& out, int* rank, int board) = 0;
    virtual TransactionPtr& requestGlobalRowsExact(TransactionPtr& out, elLeaderboardRowsExact* table, int board,
                                                   int start) = 0;
    virtual TransactionPtr& requestGlobalRows(TransactionPtr& out, elLeaderboardRows* table, int board, int start) = 0;
    virtual TransactionPtr& requestFriendRowsExact(TransactionPtr& out, elLeaderboardRowsExact* table, int board,
                                                   int start) = 0;
    virtual TransactionPtr& requestFriendRows(TransactionPtr& out, elLeaderboardRows* table, int board, int start) = 0;

    // Unlocks an achievement and marks the statistics for storing; the transaction is null.
    virtual TransactionPtr& awardAchievement(TransactionPtr& out, const int* id, int reserved) = 0;
    // 2 achieved; 1 not achieved or an id outside the known list.
    virtual int getAchievementState(const int* id, int reserved, int reserved2) = 0;
    virtual int countAchievedAchievements() = 0;
    // The statistics have arrived or their request has failed.
    virtual bool isStatsReady() { return true; }
    virtual bool hasStatsFailed() { return false; }
    virtual const char* getUserName() = 0;
    virtual bool isStatsReceived() { return false; }
    virtual bool isServiceDisabled() { return false; }
};
