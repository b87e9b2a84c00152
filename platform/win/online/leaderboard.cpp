/*
 * Provides the leaderboard and achievement service over the host online client. initStatistics
 * subscribes to the stats notices, reads the friends list and user name, and asks for the current
 * stats, whose notice then fills the achievement list. Each upload or download becomes the one
 * current transaction stub: begin cancels calls still in flight, a board's handle is found by name
 * once and cached in boards, and the upload or download callback finishes the stub. Download
 * results are written through output pointers kept from the request, which clearDownload resets
 * when a stub goes away or a download completes.
 */
#include "platform/win/online/leaderboard.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/math/rounding.h"

using hostonline::Client;

namespace {

// Copies at most cut bytes and at most size - 1, then terminates: with size 12 and cut 11, a
// 20-character name keeps its first 11. size must be at least 1.
void copyCut(char* out, size_t size, const std::string& text, size_t cut) {
    size_t n = text.size() < cut ? text.size() : cut;
    if (n > size - 1) n = size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    // A NUL inside the service's text ends it.
}

}  // namespace

wsNetworkLeaderboard::TransactionStub::~TransactionStub() {
    if (wsNetworkLeaderboard* service = wsNetworkLeaderboard::instance()) {
        // A stub that is no longer current leaves the service alone; for the current one the find,
        // upload and download calls are cancelled and the output pointers cleared.
        if (service->current == this) {
            // Its caller's tables may go with it: nothing is written after this.
            service->current = nullptr;
            service->dropCalls();
            service->clearDownload();
        }
    }
}

// Clears only the output pointers: a running call still completes and finishes the stub, but with
// downloadKind at kNone it writes no rows.
void wsNetworkLeaderboard::TransactionStub::dropTargets() {
    if (wsNetworkLeaderboard* service = wsNetworkLeaderboard::instance())
        if (service->current == this) service->clearDownload();
}

wsNetworkLeaderboard* wsNetworkLeaderboard::create() {
    // The constructor stores itself in s_instance, so the new object is kept there; later calls
    // return the same service.
    if (!s_instance) new wsNetworkLeaderboard();
    return s_instance;
}

wsNetworkLeaderboard::wsNetworkLeaderboard() {
    s_instance = this;
    // Reserved to kListCap because both fill loops stop at that count.
    achievements.reserve(kListCap);
    friends.reserve(kListCap);
}

wsNetworkLeaderboard::~wsNetworkLeaderboard() {
    dropCalls();
    m_statsReceived.unregister();
    m_statsStored.unregister();
    m_achievementStored.unregister();
    if (current) current = nullptr;
    if (s_instance == this) s_instance = nullptr;
}

bool wsNetworkLeaderboard::initStatistics(const char* saveFolder) {
    statsReceived = 0;
    statsFailed = 0;
    Client* client = Client::instance();
    if (!client || !client->hasInterfaces()) {
        statsFailed = 1;
        return false;
    }
    // Only the low 24 bits of the app id are kept; stats notices whose gameId differs from this
    // value are dropped.
    gameId = client->appId() & 0xFFFFFFu;
    m_statsReceived.subscribe(hostonline::kUserStatsReceived,
                              [this](const hostonline::UserStatsReceived& n) { onStatsReceived(n); });
    // The stored notices get empty handlers; nothing here reacts to them.
    m_statsStored.subscribe(hostonline::kUserStatsStored, [](const hostonline::UserStatsStored&) {});
    m_achievementStored.subscribe(hostonline::kUserAchievementStored, [](const hostonline::UserAchievementStored&) {});
    interfaces = true;

    // The database is opened with the statistics; when it cannot be, the service's
    // answers fail as storage failures and the game runs on.
    client->openDatabase(saveFolder ? saveFolder : ".");

    friends.clear();
    int count = client->friendCount();
    // Friends are numbered from 1 in the client's order; names are cut to 11 characters and any
    // non-zero persona state counts as online.
    for (int i = 0; i < count && friends.size() < kListCap; ++i) {
        uint64_t id = client->friendByIndex(i);
        elNetworkFriend f;
        f.ordinal = i + 1;
        copyCut(f.name, sizeof f.name, client->friendPersonaName(id), 11);
        f.online = client->friendPersonaState(id) != 0 ? 1 : 0;
        friends.push_back(f);
    }
    copyCut(userName, sizeof userName, client->personaName(), 255);

    // true only means the request went out; stats count as received when onStatsReceived sees an
    // OK notice and sets statsReceived.
    if (!client->requestCurrentStats()) {
        statsFailed = 1;
        return false;
    }
    return true;
}

void wsNetworkLeaderboard::resetAllStats() {
    if (Client* client = Client::instance(); client && interfaces) client->resetAllStats(true);
}

void wsNetworkLeaderboard::storeIfNeeded() {
    if (!storeNeeded) return;
    Client* client = Client::instance();
    // storeNeeded stays set when the store call fails, so a later call tries again.
    if (client && interfaces && client->storeStats()) storeNeeded = 0;
}

void wsNetworkLeaderboard::onStatsReceived(const hostonline::UserStatsReceived& notice) {
    Client* client = Client::instance();
    // Notices for another game, or ones arriving without interfaces, change nothing.
    if (!client || !interfaces || notice.gameId != gameId) return;
    if (notice.result != hostonline::kResultOK) {
        statsFailed = 1;
        return;
    }
    achievements.clear();
    // The list ends where the service knows no more achievements, or at its capacity.
    char name[128];
    // Names are probed as Achievement_0, Achievement_1 and so on, stopping at the first unknown
    // one, so a list index equals the number in the name; awardAchievement and getAchievementState
    // both rely on that.
    for (size_t n = 0; n < kListCap; ++n) {
        std::snprintf(name, sizeof name, "Achievement_%zu", n);
        bool achieved = false;
        if (!client->getAchievement(name, achieved)) break;
        Achievement a;
        std::memcpy(a.apiName, name, sizeof name);
        a.achieved = achieved ? 1 : 0;
        copyCut(a.displayName, sizeof a.displayName, client->getAchievementDisplayAttribute(name, "name"), 127);
        copyCut(a.description, sizeof a.description, client->getAchievementDisplayAttribute(name, "desc"), 255);
        achievements.push_back(a);
    }
    localUserId = notice.userId;
    statsReceived = 1;
    statsFailed = 0;
}

elNetworkLeaderboard::TransactionPtr& wsNetworkLeaderboard::awardAchievement(TransactionPtr& out, const int* id,
                                                                             int) {
    // No transaction is returned: the caller gets an empty pointer, and the unlock reaches the
    // service only through a later storeIfNeeded.
    out.reset();
    Client* client = Client::instance();
    if (!client || !interfaces || !id) return out;
    char name[128];
    std::snprintf(name, sizeof name, "Achievement_%d", *id);
    client->setAchievement(name);
    storeNeeded = 1;
    return out;
}

int wsNetworkLeaderboard::getAchievementState(const int* id, int, int) {
    // 2 when achieved, otherwise 1, which includes null, negative and out-of-range ids and every
    // id before stats arrive.
    if (!id || *id < 0 || static_cast<size_t>(*id) >= achievements.size()) return 1;
    return achievements[static_cast<size_t>(*id)].achieved ? 2 : 1;
}

int wsNetworkLeaderboard::countAchievedAchievements() {
    int count = 0;
    for (const Achievement& a : achievements) count += a.achieved ? 1 : 0;
    return count;
}

// Idle when nothing is current or the current stub has finished; a failed stub stays current but
// counts as finished.
bool wsNetworkLeaderboard::isIdle() { return !current || current->finished; }

void wsNetworkLeaderboard::dropCalls() {
    m_find.cancel();
    m_upload.cancel();
    m_download.cancel();
    pending = Pending::none;
}

void wsNetworkLeaderboard::clearDownload() {
    downloadKind = kNone;
    outRank = nullptr;
    outExact = nullptr;
    outRows = nullptr;
    friendsStart = 0;
}

void wsNetworkLeaderboard::finish(bool failedNow) {
    if (!current) return;
    current->finished = 1;
    current->failed = failedNow ? 1 : 0;
    // A failed transaction stays current until it is replaced or released.
    if (!failedNow) current = nullptr;
}

elNetworkLeaderboard::TransactionPtr& wsNetworkLeaderboard::begin(TransactionPtr& out, int board) {
    // The transaction that was current is replaced; its calls go with it, so that
    // none of its results lands on the new request's board or tables.
    dropCalls();
    // The service keeps only a raw pointer to the stub; the stub's destructor clears it while it
    // is still current.
    TransactionStub* stub = new TransactionStub(board);
    current = stub;
    out = stub;
    if (board < 0 || board >= kBoardCount) {
        // Not a board of the table: the request fails at once.
        clearDownload();
        finish(true);
        return out;
    }
    return out;
}

elNetworkLeaderboard::TransactionPtr& wsNetworkLeaderboard::uploadScore(TransactionPtr& out, int board, int64_t score,
                                                                        int) {
    out.reset();
    if (!Client::instance() || !interfaces) return out;
    begin(out, board);
    // begin has already failed the stub for a board outside the table, and then nothing is queued.
    if (current != out.get() || current->finished) return out;
    pending = Pending::upload;
    // The service keeps 32-bit scores: the low 32 bits go.
    pendingScore = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(score)));
    pendingMethod = 1;
    startOrFind(board);
    return out;
}

elNetworkLeaderboard::TransactionPtr& wsNetworkLeaderboard::uploadScoreFloat(TransactionPtr& out, int board,
                                                                             float score, int reserved) {
    // Truncated toward zero, as the conversion does; a score that is not a number
    // posts 0 and one past the range its nearest end.
    const int64_t thousandths = truncToInt64(static_cast<double>(score) * 1000.0);
    return uploadScore(out, board, thousandths, reserved);
}

elNetworkLeaderboard::TransactionPtr& wsNetworkLeaderboard::download(TransactionPtr& out, int board, int request,
                                                                     int start, int end) {
    begin(out, board);
    // A failed begin also clears the output pointers beginRequest set, so the caller's table keeps
    // the count of 0 written before.
    if (current != out.get() || current->finished) {
        clearDownload();
        return out;
    }
    pending = Pending::download;
    pendingRequest = request;
    pendingStart = start;
    pendingEnd = end;
    startOrFind(board);
    return out;
}

elNetworkLeaderboard::TransactionPtr& wsNetworkLeaderboard::requestUserRank(TransactionPtr& out, int* rank,
                                                                            int board) {
    if (!beginRequest(out, kUserRank)) return out;
    outRank = rank;
    // The rank reads -1 until a downloaded entry sets it, and stays -1 if none arrives.
    if (rank) *rank = -1;
    return download(out, board, hostonline::kRequestAroundUser, 0, 0);
}

elNetworkLeaderboard::TransactionPtr& wsNetworkLeaderboard::requestGlobalRowsExact(TransactionPtr& out,
                                                                                   elLeaderboardRowsExact* table,
                                                                                   int board, int start) {
    if (!beginRequest(out, kGlobalExact)) return out;
    outExact = table;
    if (table) table->count = 0;
    // A global page asks for entries start to start + kLeaderboardPageRows, which the result
    // writes from row 0.
    return download(out, board, hostonline::kRequestGlobal, start, start + kLeaderboardPageRows);
}

elNetworkLeaderboard::TransactionPtr& wsNetworkLeaderboard::requestGlobalRows(TransactionPtr& out,
                                                                              elLeaderboardRows* table, int board,
                                                                              int start) {
    if (!beginRequest(out, kGlobalRows)) return out;
    outRows = table;
    if (table) table->count = 0;
    return download(out, board, hostonline::kRequestGlobal, start, start + kLeaderboardPageRows);
}

elNetworkLeaderboard::TransactionPtr& wsNetworkLeaderboard::requestFriendRowsExact(TransactionPtr& out,
                                                                                   elLeaderboardRowsExact* table,
                                                                                   int board, int start) {
    if (!beginRequest(out, kFriendsExact)) return out;
    outExact = table;
    if (table) table->count = 0;
    // Friend requests download the whole friends list (range 0, 0) and keep start in friendsStart;
    // onDownload begins at that entry and writes at most one page.
    friendsStart = start;
    return download(out, board, hostonline::kRequestFriends, 0, 0);
}

elNetworkLeaderboard::TransactionPtr& wsNetworkLeaderboard::requestFriendRows(TransactionPtr& out,
                                                                              elLeaderboardRows* table, int board,
                                                                              int start) {
    if (!beginRequest(out, kFriendsRows)) return out;
    outRows = table;
    if (table) table->count = 0;
    friendsStart = start;
    return download(out, board, hostonline::kRequestFriends, 0, 0);
}

bool wsNetworkLeaderboard::beginRequest(TransactionPtr& out, DownloadKind kind) {
    // Empties the caller's pointer and any earlier output pointers before the new ones are set;
    // without a client or interfaces it returns false and leaves no transaction.
    out.reset();
    if (!Client::instance() || !interfaces) return false;
    clearDownload();
    downloadKind = kind;
    return true;
}

// Starts the pending call at once when the board's handle is known, else
// finds the board first and starts it from the find's result.
void wsNetworkLeaderboard::startOrFind(int board) {
    // A handle of 0 counts as unknown, so each board is looked up once and later requests start at
    // once; board is in range here because begin fails any other.
    if (boards[board]) {
        startPending(boards[board]);
        return;
    }
    Client* client = Client::instance();
    if (!client) return;
    char name[32];
    // Boards are looked up by name, board 3 as LB_3.
    std::snprintf(name, sizeof name, "LB_%d", board);
    int32_t boardNumber = board;
    m_find.set(client->findLeaderboard(name),
               [this, boardNumber](const hostonline::LeaderboardFindResult& r, bool io) { onFind(boardNumber, r, io); });
}

void wsNetworkLeaderboard::startPending(uint64_t handle) {
    Client* client = Client::instance();
    // The pending call is taken and cleared first, so it starts at most once.
    Pending what = pending;
    pending = Pending::none;
    if (!client) return;
    if (what == Pending::upload) {
        m_upload.set(client->uploadLeaderboardScore(handle, pendingMethod, pendingScore),
                     [this](const hostonline::LeaderboardScoreUploaded& r, bool io) { onUpload(r, io); });
    } else if (what == Pending::download) {
        m_download.set(client->downloadLeaderboardEntries(handle, pendingRequest, pendingStart, pendingEnd),
                       [this](const hostonline::LeaderboardScoresDownloaded& r, bool io) { onDownload(r, io); });
    }
}

void wsNetworkLeaderboard::onFind(int32_t board, const hostonline::LeaderboardFindResult& result, bool io) {
    // Results arriving after the stub went away are ignored.
    if (!current) return;
    if (io || !result.found) {
        // A score whose board cannot be found because storage failed is lost here.
        if (io && pending == Pending::upload)
            if (Client* client = Client::instance()) client->tellScoreLost(pendingScore);
        pending = Pending::none;
        finish(true);
        return;
    }
    // The handle goes under the board this find was made for.
    if (board >= 0 && board < kBoardCount) boards[board] = result.board;
    startPending(result.board);
}

void wsNetworkLeaderboard::onUpload(const hostonline::LeaderboardScoreUploaded& result, bool io) {
    if (!current) return;
    finish(io || !result.success);
}

void wsNetworkLeaderboard::onDownload(const hostonline::LeaderboardScoresDownloaded& result, bool io) {
    if (!current) return;
    if (io) {
        finish(true);
        return;
    }
    Client* client = Client::instance();
    // Friend downloads hold the whole list and start at friendsStart; global ones hold the
    // requested page and start at 0. With friendsStart 5, 12 entries and a page of 10 rows,
    // entries 5 to 11 become rows 0 to 6.
    bool friendsKind = downloadKind == kFriendsExact || downloadKind == kFriendsRows;
    int64_t first = friendsKind ? friendsStart : 0;
    int64_t last = result.count;
    if (last > first + kLeaderboardPageRows) last = first + kLeaderboardPageRows;
    for (int64_t i = first; client && i < last; ++i) {
        hostonline::LeaderboardEntry entry;
        // An entry the client cannot read is skipped and its row left unwritten; count follows the
        // last row written.
        if (!client->getDownloadedLeaderboardEntry(result.entries, static_cast<int>(i), entry)) continue;
        int32_t row = static_cast<int32_t>(i - first);
        if (downloadKind == kUserRank) {
            // Each readable entry overwrites the rank, so the last one read wins.
            if (outRank) *outRank = entry.globalRank;
        } else if (downloadKind == kGlobalExact || downloadKind == kFriendsExact) {
            if (!outExact) continue;
            outExact->count = row + 1;
            elLeaderboardRowExact& r = outExact->rows[row];
            r.rank = entry.globalRank;
            r.score = static_cast<int64_t>(entry.score);
            copyCut(r.name, sizeof r.name, client->friendPersonaName(entry.user), 63);
            r.isLocalUser = entry.user == localUserId ? 1 : 0;
        } else if (downloadKind == kGlobalRows || downloadKind == kFriendsRows) {
            if (!outRows) continue;
            outRows->count = row + 1;
            elLeaderboardRow& r = outRows->rows[row];
            r.rank = entry.globalRank;
            // Scores are stored as thousandths, as uploadScoreFloat posts them: 12345 reads back
            // as 12.345. The exact tables keep the raw value.
            r.score = static_cast<float>(entry.score) / 1000.0f;
            copyCut(r.name, sizeof r.name, client->friendPersonaName(entry.user), 63);
            r.isLocalUser = entry.user == localUserId ? 1 : 0;
        }
    }
    // A download finishes as a success even when no row was written; the output pointers are then
    // released so nothing later can write into the tables.
    finish(false);
    clearDownload();
}
