// The leaderboard service of this platform over the local online-service client:
// the player's name and friends, achievements and their storing, and leaderboard
// uploads and downloads, each leaderboard operation one asynchronous transaction whose
// result arrives inside the client's per-frame callbacks.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/online/leaderboard.h"
#include "engine/online/online.h"
#include "platform/host/online/client.h"

class wsNetworkLeaderboard : public elNetworkLeaderboard, public elNetworkOnline {
public:
    static constexpr int32_t kBoardCount = 256;
    static constexpr size_t kListCap = 256;

    // The transaction of one leaderboard operation.
    class TransactionStub : public elNetworkLeaderboard::Transaction {
    public:
        explicit TransactionStub(int32_t boardNumber) : board(boardNumber) {}
        ~TransactionStub() override;
        bool isFinished() override { return finished != 0; }
        bool hasFailed() override { return failed != 0; }
        int getValue() override { return value; }
        void dropTargets() override;

        int32_t board;
        int32_t value = 0;
        uint8_t finished = 0;
        uint8_t failed = 0;
    };

    struct Achievement {
        char apiName[128] = {};
        uint8_t achieved = 0;
        char displayName[128] = {};
        char description[256] = {};
    };

    static wsNetworkLeaderboard* create();
    static wsNetworkLeaderboard* instance() { return s_instance; }
    ~wsNetworkLeaderboard() override;

    // Starts the service: friends, the player's name and the request for the player's
    // statistics. False (statistics failed) when the client or its interfaces are
    // missing or the request is refused. The database lives in saveFolder.
    bool initStatistics(const char* saveFolder);
    // ResetAllStats with achievements.
    void resetAllStats();
    // The frame loop's store step: StoreStats while store-needed is set; it stays set
    // when the store fails.
    void storeIfNeeded();

    // elNetworkLeaderboard
    int openRequest() override { return -1; }
    void closeRequest(int) override {}
    bool isIdle() override;
    // Both faces answer true.
    bool isAvailable() override { return true; }
    TransactionPtr& uploadScore(TransactionPtr& out, int board, int64_t score, int reserved) override;
    TransactionPtr& uploadScoreFloat(TransactionPtr& out, int board, float score, int reserved) override;
    TransactionPtr& requestUserRank(TransactionPtr& out, int* rank, int board) override;
    TransactionPtr& requestGlobalRowsExact(TransactionPtr& out, elLeaderboardRowsExact* table, int board,
                                           int start) override;
    TransactionPtr& requestGlobalRows(TransactionPtr& out, elLeaderboardRows* table, int board, int start) override;
    TransactionPtr& requestFriendRowsExact(TransactionPtr& out, elLeaderboardRowsExact* table, int board,
                                           int start) override;
    TransactionPtr& requestFriendRows(TransactionPtr& out, elLeaderboardRows* table, int board, int start) override;
    TransactionPtr& awardAchievement(TransactionPtr& out, const int* id, int reserved) override;
    int getAchievementState(const int* id, int reserved, int reserved2) override;
    int countAchievedAchievements() override;
    bool isStatsReady() override { return statsReceived || statsFailed; }
    bool hasStatsFailed() override { return statsFailed; }
    const char* getUserName() override { return userName; }
    bool isStatsReceived() override { return statsReceived; }

    // elNetworkOnline: fixed answers, and the friends list.
    int getErrorCode() override { return 0; }
    uint64_t getLocalUserId() override { return 0; }
    void getFriends(std::vector<elNetworkFriend>& out) override { out = friends; }
    bool isReady() override { return false; }
    bool getEntries(std::vector<elNetworkPlatformEntry>&) override { return false; }
    void startRequest(int32_t, void*, int32_t) override {}
    // No connection step exists here: no attempt, no success and no error object.
    bool isConnecting() override { return false; }
    bool hasConnected() override { return false; }
    void* getConnectionError() override { return nullptr; }
    void cancelConnecting() override {}
    void showConnectionError(void*) override {}

    uint64_t gameId = 0;
    bool interfaces = false;  // the friends and user-statistics interfaces are there
    char userName[256] = {};
    uint64_t localUserId = 0;
    uint8_t statsReceived = 0;
    uint8_t statsFailed = 0;
    uint8_t storeNeeded = 0;
    std::vector<Achievement> achievements;
    std::vector<elNetworkFriend> friends;
    uint64_t boards[kBoardCount] = {};
    TransactionStub* current = nullptr;

private:
    enum class Pending { none, upload, download };
    enum DownloadKind { kNone = 0, kUserRank, kGlobalExact, kFriendsExact, kGlobalRows, kFriendsRows };

    wsNetworkLeaderboard();
    // Steps 1 and 3-5 of every request: a new current transaction, the board found or
    // the operation started.
    TransactionPtr& begin(TransactionPtr& out, int board);
    TransactionPtr& download(TransactionPtr& out, int board, int request, int start, int end);
    // The common start of the rank and row requests: false when there is no
    // service to ask.
    bool beginRequest(TransactionPtr& out, DownloadKind kind);
    void startOrFind(int board);
    void startPending(uint64_t handle);
    void dropCalls();
    void clearDownload();
    void onStatsReceived(const hostonline::UserStatsReceived& notice);
    void onFind(int32_t board, const hostonline::LeaderboardFindResult& result, bool io);
    void onUpload(const hostonline::LeaderboardScoreUploaded& result, bool io);
    void onDownload(const hostonline::LeaderboardScoresDownloaded& result, bool io);
    void finish(bool failedNow);

    Pending pending = Pending::none;
    int32_t pendingScore = 0;
    int pendingMethod = 1;
    int pendingRequest = 0;
    int pendingStart = 0;
    int pendingEnd = 0;
    DownloadKind downloadKind = kNone;
    int* outRank = nullptr;
    elLeaderboardRowsExact* outExact = nullptr;
    elLeaderboardRows* outRows = nullptr;
    int friendsStart = 0;

    hostonline::Notice<hostonline::UserStatsReceived> m_statsReceived;
    hostonline::Notice<hostonline::UserStatsStored> m_statsStored;
    hostonline::Notice<hostonline::UserAchievementStored> m_achievementStored;
    hostonline::CallResult<hostonline::LeaderboardFindResult> m_find;
    hostonline::CallResult<hostonline::LeaderboardScoreUploaded> m_upload;
    hostonline::CallResult<hostonline::LeaderboardScoresDownloaded> m_download;

    static inline wsNetworkLeaderboard* s_instance = nullptr;
};
