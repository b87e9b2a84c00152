/*
 * Simulates an online-services client on top of a local Store. A single process-wide Client,
 * created by start and reached through instance, records achievements, leaderboard scores and
 * friends in a database file. Requests do not answer directly: they queue a Delivery holding a
 * copied payload, and runCallbacks later gives notices (call 0) to every subscriber of that kind
 * and call results to the function armed for that call handle. Switches read from faults() can
 * refuse requests or simulate missing interfaces and storage failures. Achievements set with
 * setAchievement stay in memory until storeStats writes them.
 */
#include "platform/host/online/client.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/host/online/faults.h"

namespace hostonline {

namespace {

std::unique_ptr<Client>& current() {
    // Function-local static, so the slot exists from its first use; resetting it destroys the
    // previous client.
    static std::unique_ptr<Client> s_client;
    return s_client;
}

// Handles and tokens are unique for the whole run, so a handle of a replaced client
// never names a call of its successor.
uint64_t s_nextHandle = 1;
// Subscription tokens are likewise never reused, even across clients.
int s_nextToken = 1;

// Users are numbered like the platform's individual accounts: a fixed high part and a
// 32-bit account number, here derived from the account name (FNV-1a).
}  // namespace

// 32-bit FNV-1a over the bytes of the name, where each byte is XORed in and the hash is then
// multiplied modulo 2^32, so the same name gives the same id on every run. A zero hash becomes 1,
// so the low part is never 0.
uint64_t userIdForAccount(const std::string& account) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : account) {
        hash ^= c;
        hash *= 16777619u;
    }
    if (hash == 0) hash = 1;
    return 0x0110000100000000ull | hash;
}

namespace {

// Upper bounds on the friends loaded and on the entries returned per download.
constexpr size_t kFriendCap = 256;
constexpr int32_t kDownloadCap = 512;

}  // namespace

Client::Client(const std::string& persona, const std::string& account)
    : m_persona(persona), m_userId(userIdForAccount(account)) {}

Client::~Client() = default;

Client* Client::start(const std::string& persona, const std::string& account) {
    // Returns null and leaves any existing client in place.
    if (faults().clientCannotStart) return nullptr;
    current().reset(new Client(persona, account));
    return current().get();
}

Client* Client::instance() { return current().get(); }

// Destroys the client; pointers obtained earlier from instance or start are dangling afterwards.
void Client::shutdown() { current().reset(); }

bool Client::hasInterfaces() const { return !faults().interfacesAbsent; }

bool Client::storageFails() const { return m_databaseFailed || !m_store.isOpen() || faults().ioFailure; }

bool Client::openDatabase(const std::string& folder) {
    std::error_code ignored;
    // Directory creation errors are ignored; a failure then surfaces when the store opens.
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += kDatabaseName;
    m_databaseFailed = !m_store.open(path);
    if (!m_databaseFailed && !m_store.putUser(m_userId, m_persona)) {
        m_databaseFailed = true;
        std::fprintf(stderr, "pelmar: the online database %s cannot be used: the player could not be recorded in it\n",
                     path.c_str());
    }
    // Runs in every case, but loadFriends reads only when the store is open.
    loadFriends();
    return !m_databaseFailed;
}

void Client::loadFriends() {
    m_friends.clear();
    if (m_store.isOpen()) m_store.friends(m_userId, kFriendCap, m_friends);
    // Caches friend names so that friendPersonaName does not need to query the store.
    for (const Store::Friend& f : m_friends) m_knownNames[f.id] = f.name;
}

int Client::friendCount() { return static_cast<int>(m_friends.size()); }

uint64_t Client::friendByIndex(int index) {
    // Returns 0 for an index out of range.
    if (index < 0 || index >= friendCount()) return 0;
    return m_friends[static_cast<size_t>(index)].id;
}

std::string Client::friendPersonaName(uint64_t user) {
    if (user == m_userId) return m_persona;
    auto known = m_knownNames.find(user);
    if (known != m_knownNames.end()) return known->second;
    std::string name;
    // An unknown user gives an empty name, which is not cached, so a later call queries the store
    // again.
    if (m_store.isOpen() && m_store.userName(user, name)) m_knownNames[user] = name;
    return name;
}

int Client::friendPersonaState(uint64_t user) {
    for (const Store::Friend& f : m_friends)
        if (f.id == user) return f.state;
    return 0;
}

template <class T>
void Client::queue(int kind, CallHandle call, const T& payload, bool ioFailure) {
    // The payload is copied into shared storage, so the caller's value may go out of scope. Its
    // type is erased, and handlers recover it from kind.
    m_queue.push_back({kind, call, ioFailure, std::make_shared<T>(payload)});
}

bool Client::requestCurrentStats() {
    if (faults().requestRefused) return false;
    UserStatsReceived notice;
    notice.gameId = faults().otherGameId ? static_cast<uint64_t>(kAppId + 1) : kAppId;
    // The result is chosen in priority order: noticeNotOk first, then storage failure, then OK.
    notice.result = faults().noticeNotOk ? kResultFail : (storageFails() ? kResultIOFailure : kResultOK);
    notice.userId = m_userId;
    queue(kUserStatsReceived, 0, notice, false);
    return true;
}

bool Client::getAchievement(const std::string& name, bool& achieved) {
    achieved = false;
    bool exists = false;
    if (storageFails() || !m_store.achievement(m_userId, name, exists, achieved)) return false;
    if (!exists) return false;
    // Achievements set but not yet stored already read as achieved.
    for (const std::string& pending : m_unstored)
        if (pending == name) achieved = true;
    return true;
}

std::string Client::getAchievementDisplayAttribute(const std::string& name, const std::string& key) {
    std::string text;
    if (!storageFails()) m_store.achievementAttribute(name, key, text);
    return text;
}

bool Client::setAchievement(const std::string& name) {
    bool achieved = false;
    if (!getAchievement(name, achieved)) return false;
    // Because pending names read as achieved, setting the same achievement twice never adds it
    // twice.
    if (!achieved) m_unstored.push_back(name);
    return true;
}

bool Client::storeStats() {
    // While storeFailures is positive, each call uses up one failure and fails.
    if (faults().storeFailures > 0) {
        --faults().storeFailures;
        return false;
    }
    if (storageFails()) return false;
    if (!m_unstored.empty() && !m_store.unlock(m_userId, m_unstored)) return false;
    for (const std::string& name : m_unstored) {
        UserAchievementStored stored;
        stored.gameId = kAppId;
        // Names longer than the buffer are cut to fit.
        std::strncpy(stored.name, name.c_str(), sizeof stored.name - 1);
        queue(kUserAchievementStored, 0, stored, false);
    }
    m_unstored.clear();
    queue(kUserStatsStored, 0, UserStatsStored{kAppId, kResultOK}, false);
    return true;
}

bool Client::resetAllStats(bool achievementsToo) {
    // Pending achievements are dropped even when storage then fails.
    m_unstored.clear();
    if (storageFails()) return false;
    return !achievementsToo || m_store.resetAchievements(m_userId);
}

CallHandle Client::findLeaderboard(const std::string& name) {
    // A handle is used up even when the lookup fails.
    CallHandle call = s_nextHandle++;
    LeaderboardFindResult result;
    bool io = storageFails();
    // With boardMissing set, the result says "not found" without reporting an I/O failure.
    if (!io && !faults().boardMissing) {
        io = !m_store.findBoard(name, result.board);
        result.found = result.board != 0;
    }
    queue(kLeaderboardFindResult, call, result, io);
    return call;
}

void Client::tellScoreLost(int32_t score) const {
    // The player hears of a score that is lost when it is lost, not only from
    // the start-up's line about the database.
    if (m_databaseFailed || !m_store.isOpen())
        std::fprintf(stderr, "pelmar: the score %d cannot be stored: the online database cannot be used\n", score);
    else
        std::fprintf(stderr, "pelmar: the score %d could not be stored in the online database\n", score);
}

CallHandle Client::uploadLeaderboardScore(uint64_t board, int method, int32_t score) {
    CallHandle call = s_nextHandle++;
    LeaderboardScoreUploaded result;
    result.board = board;
    result.score = score;
    bool io = storageFails();
    if (m_databaseFailed || !m_store.isOpen()) tellScoreLost(score);
    // A zero board stores nothing, yet a result is still queued.
    if (!io && !faults().uploadRefused && board) {
        bool changed = false;
        result.success = m_store.upload(board, m_userId, method, score, changed) ? 1 : 0;
        result.changed = changed ? 1 : 0;
        if (!result.success)
            std::fprintf(stderr, "pelmar: the score %d could not be stored in the online database\n", score);
    }
    queue(kLeaderboardScoreUploaded, call, result, io);
    return call;
}

CallHandle Client::downloadLeaderboardEntries(uint64_t board, int request, int start, int end) {
    CallHandle call = s_nextHandle++;
    LeaderboardScoresDownloaded result;
    result.board = board;
    bool io = storageFails();
    if (!io) {
        std::vector<Store::Entry> entries;
        bool ok = false;
        if (request == kRequestGlobal) {
            // Computed in 64 bits so that end - start + 1 cannot overflow. For example, start 1
            // and end 10 give 10, while start 1 and end 1000 are capped at 512.
            int64_t count = static_cast<int64_t>(end) - start + 1;
            if (count > kDownloadCap) count = kDownloadCap;
            ok = m_store.globalEntries(board, start, static_cast<int32_t>(count), entries);
        } else if (request == kRequestAroundUser) {
            ok = m_store.userEntry(board, m_userId, entries);
        } else if (request == kRequestFriends) {
            ok = m_store.friendEntries(board, m_userId, kDownloadCap, entries);
        }
        // An unknown request kind leaves ok false and is reported as an I/O failure.
        io = !ok;
        if (ok) {
            for (const Store::Entry& e : entries)
                if (e.user != m_userId) m_knownNames[e.user] = e.name;
            // The entries handle is the call handle itself, which is the key under which
            // getDownloadedLeaderboardEntry finds the download.
            result.entries = call;
            result.count = static_cast<int32_t>(entries.size());
            m_downloads[call] = std::move(entries);
        }
    }
    queue(kLeaderboardScoresDownloaded, call, result, io);
    return call;
}

bool Client::getDownloadedLeaderboardEntry(uint64_t entries, int index, LeaderboardEntry& out) {
    auto found = m_downloads.find(entries);
    // Works only until runCallbacks finishes this download's delivery; after that it returns
    // false.
    if (found == m_downloads.end() || index < 0 || static_cast<size_t>(index) >= found->second.size()) return false;
    const Store::Entry& e = found->second[static_cast<size_t>(index)];
    out = {e.user, e.rank, e.score};
    return true;
}

// Pops each delivery before handling it. Notices go to every matching subscriber, and a call
// result goes to the function armed for its handle, if any; without one the result is dropped.
void Client::runCallbacks() {
    // Only what was queued before this pump is delivered in it; results of calls made by
    // the handlers wait for the next one.
    size_t count = m_queue.size();
    // The emptiness check guards against handlers that shut down or drain the queue during the
    // pump.
    for (size_t i = 0; i < count && !m_queue.empty(); ++i) {
        Delivery d = std::move(m_queue.front());
        m_queue.pop_front();
        if (d.call == 0) {
            // A handler may unsubscribe others: collect the subscribers first.
            std::vector<int> tokens;
            for (const auto& [token, sub] : m_subscribers)
                if (sub.first == d.kind) tokens.push_back(token);
            for (int token : tokens) {
                auto sub = m_subscribers.find(token);
                if (sub == m_subscribers.end()) continue;
                NoticeFn fn = sub->second.second;
                fn(d.payload.get());
            }
            continue;
        }
        auto armed = m_armed.find(d.call);
        if (armed != m_armed.end()) {
            // Moved out and erased before the call, so the handler may arm the same handle again
            // or drop it without touching a function that is running.
            ResultFn fn = std::move(armed->second);
            m_armed.erase(armed);
            fn(d.payload.get(), d.ioFailure);
        }
        // Downloaded entries are readable only inside their own delivery.
        m_downloads.erase(d.call);
    }
}

int Client::subscribe(int notice, NoticeFn fn) {
    int token = s_nextToken++;
    // Tokens come from a counter shared across clients, so a token from a replaced client never
    // unsubscribes a later subscriber.
    m_subscribers[token] = {notice, std::move(fn)};
    return token;
}

void Client::unsubscribe(int token) { m_subscribers.erase(token); }

// Arming replaces any earlier function for the handle; arming after the result has been delivered
// never fires.
void Client::armCallResult(CallHandle call, ResultFn fn) { m_armed[call] = std::move(fn); }

void Client::dropCallResult(CallHandle call) { m_armed.erase(call); }

}  // namespace hostonline
