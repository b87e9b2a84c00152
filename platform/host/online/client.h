// The local online-service client: the player's persona and a stable user id, friends,
// achievements and leaderboards kept in a SQLite database in the save folder. Calls
// take effect at once, but their results and the service's notices are delivered only
// inside runCallbacks, which the game calls once a frame.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/online/store.h"

namespace hostonline {

using CallHandle = uint64_t;  // 0: the call could not be made

constexpr uint32_t kAppId = 0x4C7D2A;
constexpr int32_t kResultOK = 1;
constexpr int32_t kResultFail = 2;
constexpr int32_t kResultIOFailure = 15;

// Notices.
constexpr int kUserStatsReceived = 1101;
constexpr int kUserStatsStored = 1102;
constexpr int kUserAchievementStored = 1103;
// Call results.
constexpr int kLeaderboardFindResult = 1104;
constexpr int kLeaderboardScoresDownloaded = 1105;
constexpr int kLeaderboardScoreUploaded = 1106;

struct UserStatsReceived {
    uint64_t gameId = 0;
    int32_t result = 0;
    uint64_t userId = 0;
};
struct UserStatsStored {
    uint64_t gameId = 0;
    int32_t result = 0;
};
struct UserAchievementStored {
    uint64_t gameId = 0;
    char name[128] = {};
};
struct LeaderboardFindResult {
    uint64_t board = 0;
    uint8_t found = 0;
};
struct LeaderboardScoresDownloaded {
    uint64_t board = 0;
    uint64_t entries = 0;  // handle for getDownloadedLeaderboardEntry
    int32_t count = 0;
};
struct LeaderboardScoreUploaded {
    uint8_t success = 0;
    uint64_t board = 0;
    int32_t score = 0;
    uint8_t changed = 0;
};
struct LeaderboardEntry {
    uint64_t user = 0;
    int32_t globalRank = 0;
    int32_t score = 0;
};

// Leaderboard download requests.
constexpr int kRequestGlobal = 0;
constexpr int kRequestAroundUser = 1;
constexpr int kRequestFriends = 2;

// The user id of an account: the same from run to run.
uint64_t userIdForAccount(const std::string& account);

class Client {
public:
    using NoticeFn = std::function<void(const void* notice)>;
    using ResultFn = std::function<void(const void* result, bool ioFailure)>;

    // Starts the client for the given persona; the user id comes from the account name,
    // so it stays the same from run to run. A second start replaces the first client.
    // Null when the "no-client" switch is on.
    static Client* start(const std::string& persona, const std::string& account);
    static Client* instance();
    static void shutdown();

    // The interface accessors: false when the "no-interfaces" switch is on.
    bool hasInterfaces() const;
    uint32_t appId() const { return kAppId; }
    uint64_t userId() const { return m_userId; }
    const std::string& personaName() const { return m_persona; }

    // Opens "online.sqlite" in the folder. A database that cannot be opened makes the
    // service answer as if its storage failed; the game runs on.
    bool openDatabase(const std::string& folder);
    Store& store() { return m_store; }

    int friendCount();
    uint64_t friendByIndex(int index);
    std::string friendPersonaName(uint64_t user);
    int friendPersonaState(uint64_t user);

    bool requestCurrentStats();
    bool getAchievement(const std::string& name, bool& achieved);
    std::string getAchievementDisplayAttribute(const std::string& name, const std::string& key);
    bool setAchievement(const std::string& name);
    bool storeStats();
    bool resetAllStats(bool achievementsToo);

    CallHandle findLeaderboard(const std::string& name);
    CallHandle uploadLeaderboardScore(uint64_t board, int method, int32_t score);
    // One line on stderr for a score that storage failed to keep, wherever on its
    // way (finding its board or storing it) the failure came.
    void tellScoreLost(int32_t score) const;
    CallHandle downloadLeaderboardEntries(uint64_t board, int request, int start, int end);
    bool getDownloadedLeaderboardEntry(uint64_t entries, int index, LeaderboardEntry& out);

    // Delivers the notices and call results queued before this call.
    void runCallbacks();

    // Notices go to every subscriber of their number; the token unsubscribes.
    int subscribe(int notice, NoticeFn fn);
    void unsubscribe(int token);
    // A call's result goes to the one function armed for its handle.
    void armCallResult(CallHandle call, ResultFn fn);
    void dropCallResult(CallHandle call);

    ~Client();

private:
    Client(const std::string& persona, const std::string& account);
    struct Delivery {
        int kind = 0;
        CallHandle call = 0;  // 0 for notices
        bool ioFailure = false;
        std::shared_ptr<void> payload;
    };
    template <class T>
    void queue(int kind, CallHandle call, const T& payload, bool ioFailure);
    bool storageFails() const;
    void loadFriends();

    std::string m_persona;
    uint64_t m_userId = 0;
    Store m_store;
    bool m_databaseFailed = false;
    std::vector<Store::Friend> m_friends;
    std::map<uint64_t, std::string> m_knownNames;
    std::vector<std::string> m_unstored;  // set but not yet stored
    std::deque<Delivery> m_queue;
    std::map<int, std::pair<int, NoticeFn>> m_subscribers;  // token -> (notice, fn)
    std::map<CallHandle, ResultFn> m_armed;
    std::map<uint64_t, std::vector<Store::Entry>> m_downloads;
};

// A call-result slot: holds at most one outstanding call. Arming it again drops the
// older call's delivery (the call itself has already taken effect).
template <class T>
class CallResult {
public:
    using Fn = std::function<void(const T& result, bool ioFailure)>;
    ~CallResult() { cancel(); }
    void set(CallHandle call, Fn fn) {
        cancel();
        Client* client = Client::instance();
        if (!client || !call) return;
        m_call = call;
        m_client = client;
        client->armCallResult(call, [this, fn = std::move(fn)](const void* result, bool ioFailure) {
            m_call = 0;
            fn(*static_cast<const T*>(result), ioFailure);
        });
    }
    void cancel() {
        if (m_call && m_client == Client::instance() && m_client) m_client->dropCallResult(m_call);
        m_call = 0;
        m_client = nullptr;
    }
    bool isActive() const { return m_call != 0; }

private:
    CallHandle m_call = 0;
    Client* m_client = nullptr;
};

// A notice subscription.
template <class T>
class Notice {
public:
    ~Notice() { unregister(); }
    void subscribe(int notice, std::function<void(const T&)> fn) {
        unregister();
        m_client = Client::instance();
        if (!m_client) return;
        m_token = m_client->subscribe(notice, [fn = std::move(fn)](const void* n) { fn(*static_cast<const T*>(n)); });
    }
    void unregister() {
        if (m_token && m_client && m_client == Client::instance()) m_client->unsubscribe(m_token);
        m_token = 0;
        m_client = nullptr;
    }

private:
    int m_token = 0;
    Client* m_client = nullptr;
};

}  // namespace hostonline
