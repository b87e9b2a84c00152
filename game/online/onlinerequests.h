// The game side of the leaderboards: an event's board number, posting its score, one
// page of ten rows or the player's own rank, and the request holder that the game
// update pumps every sub-step. Without a leaderboard service every call answers null.
#pragma once
#include <cstdint>

#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/online/leaderboard.h"
#include "game/base/singleton.h"

namespace gaOnline {

constexpr int32_t kBoardCount = 72;
// Values of a failed transaction that the leaderboard panel reads.
constexpr int32_t kErrorNoRows = -3;
constexpr int32_t kErrorNoEntry = -4;

// Board 1-72 of an event name (exact, case-sensitive); -1 when it has none.
int getLeaderboardId(const char* eventName);
// The current event set-up's event name; empty when there is none.
const char* currentEventName();

class LeaderboardPage : public virtual elSSPBase {
public:
    ~LeaderboardPage() override;
    // The transaction that fills the page.
    elSSP<elNetworkLeaderboard::Transaction> transaction;
};

using LeaderboardRows = elLeaderboardRows;

// One requested page of at most ten rows, from a pool of four blocks.
class RacePointsLeaderboardPage : public LeaderboardPage {
    EL_BLOCK_POOLED(RacePointsLeaderboardPage, elPoolId::gaOnlineTransaction)
public:
    LeaderboardRows rows;
};
EL_BLOCK_POOL_BIND(RacePointsLeaderboardPage)

// The game's own transaction, for platforms whose online interface serves leaderboards
// itself: state 0 finished and succeeded, 1 finished and failed, 2-5 working.
class WiiUTransaction : public elNetworkLeaderboard::Transaction {
public:
    WiiUTransaction() = default;
    // Finished and failed with the given value.
    explicit WiiUTransaction(int value);
    bool isFinished() override { return state == 0 || state == 1; }
    bool hasFailed() override { return state == 1; }
    int getValue() override { return value; }
    // One step of the platform request.
    void update();

    int32_t state = 2;
    int32_t value = 0;
    int32_t word0 = -1;
    void* word1 = nullptr;
    int32_t word2 = -1;
    elSSP<RacePointsLeaderboardPage> page;
    int* rank = nullptr;
};

class Requests : public gaSingleton<Requests> {
public:
    static constexpr const char* kSingletonName = "gaOnline::Requests";

    Requests();
    // True when there is no leaderboard service, else the service's isIdle.
    bool isIdle() const;
    // Gives the platform request id back.
    void release();
    // Runs the pending transaction; once per game sub-step.
    void update();
    // Drops the pending transaction and its page (level teardown).
    void cancel();

    int32_t requestId = -1;
    elSSP<WiiUTransaction> pending;
    uint8_t online = 0;
};

elNetworkLeaderboard::TransactionPtr uploadEventScore(Requests& requests, float score);
// A null name means the current event.
elSSP<RacePointsLeaderboardPage> requestLeaderboardPage(const char* eventName, int start, bool friendsOnly);
elNetworkLeaderboard::TransactionPtr requestLeaderboardUserRank(const char* eventName, int* rank);

}  // namespace gaOnline
