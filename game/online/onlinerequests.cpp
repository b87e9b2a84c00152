/*
 * Maps event names to leaderboard board numbers and sends the score upload, page and own-rank
 * requests through the network's leaderboard service. Each request answers an empty result when
 * there is no service or the event has no board. A requested page owns the transaction that fills
 * its rows, and its destructor detaches that transaction from them. WiiUTransaction is a state
 * machine stepped by update: state 2 starts the platform request, 3 finishes, 4 reads the player's
 * rank from the first entry and 5 copies up to a page of rows. Requests holds one pending
 * transaction, pumped until it finishes, and the platform request id that release hands back.
 */
#include "game/online/onlinerequests.h"

#include <cstring>
#include <vector>

#include "engine/online/network.h"
#include "engine/online/online.h"
#include "game/base/event/eventsetup.h"

namespace gaOnline {

namespace {

// Events in board order: "g1_event" is board 1, "r25_event" board 72.
const char* const kBoardEvents[kBoardCount + 1] = {
    "g1_event",  "g3_event",  "g4_event",  "g7_event",  "g9_event",  "g11_event", "g12_event", "g14_event",
    "g15_event", "g16_event", "g17_event", "g18_event", "g19_event", "g20_event", "g21_event", "g22_event",
    "g23_event", "g24_event", "g25_event", "g26_event", "b4_event",  "b5_event",  "b7_event",  "b8_event",
    "b9_event",  "b10_event", "b12_event", "b14_event", "b15_event", "b16_event", "b17_event", "b18_event",
    "b19_event", "b20_event", "b21_event", "b22_event", "y1_event",  "y4_event",  "y7_event",  "y10_event",
    "y15_event", "y16_event", "y17_event", "y18_event", "y19_event", "y20_event", "y21_event", "y22_event",
    "y23_event", "y24_event", "y25_event", "y26_event", "y27_event", "y28_event", "r2_event",  "r4_event",
    "r5_event",  "r7_event",  "r10_event", "r13_event", "r14_event", "r15_event", "r16_event", "r17_event",
    "r18_event", "r19_event", "r20_event", "r21_event", "r22_event", "r23_event", "r24_event", "r25_event",
    nullptr,
};

// The engine's leaderboard service, or null when there is no network singleton or it has no
// leaderboard.
elNetworkLeaderboard* leaderboard() {
    elNetwork* network = elNetwork::instance();
    return network ? network->getLeaderboard() : nullptr;
}

// The highest start row a global page request may ask for; larger or negative starts are clamped
// to it.
constexpr unsigned kLastStart = 999999;

}  // namespace

int getLeaderboardId(const char* eventName) {
    if (!eventName) return -1;
    // The board number is the table index plus one, so "g3_event" at index 1 is board 2; the null
    // entry ends the search.
    for (int i = 0; kBoardEvents[i]; ++i)
        if (std::strcmp(kBoardEvents[i], eventName) == 0) return i + 1;
    return -1;
}

const char* currentEventName() {
    gaEventSetup* setup = gaEventSetup::instance();
    // The returned pointer belongs to the set-up's name string and is only good while that string
    // is unchanged.
    return setup ? setup->event.eventName.c_str() : "";
}

LeaderboardPage::~LeaderboardPage() {
    // The rows go with the page: the service must not write into them any more.
    if (transaction) transaction->dropTargets();
}

WiiUTransaction::WiiUTransaction(int failedValue) : state(1), value(failedValue) {}

void WiiUTransaction::update() {
    // States 0 and 1 are finished and 2-5 are working; anything outside 2-5 is left alone.
    if (state < 2 || state > 5) return;
    elNetwork* network = elNetwork::instance();
    elNetworkOnline* online = network ? network->getOnline() : nullptr;
    // With no online interface, or one that is unavailable, the step waits and the state is kept
    // for the next call.
    if (!online || !online->isAvailable()) return;
    if (!online->isReady()) {
        state = 1;
        value = online->getErrorCode();
        return;
    }
    if (state == 2) {
        // Start the platform request; the following step (state 3) counts it as finished and
        // succeeded.
        online->startRequest(word0, word1, word2);
        state = 3;
        return;
    }
    if (state == 3) {
        state = 0;
        return;
    }
    std::vector<elNetworkPlatformEntry> entries;
    online->getEntries(entries);
    if (state == 4) {
        if (!entries.empty()) {
            // The rank is the entry's second word; a null rank pointer still lets the transaction
            // succeed.
            if (rank) *rank = static_cast<int>(entries[0].words[1]);
            state = 0;
        } else {
            value = kErrorNoEntry;
            state = 1;
        }
        return;
    }
    // A page.
    LeaderboardRows* rows = page ? &page->rows : nullptr;
    // At most kLeaderboardPageRows entries are copied; the rest are dropped.
    size_t count = entries.size() < kLeaderboardPageRows ? entries.size() : kLeaderboardPageRows;
    if (rows) rows->count = static_cast<int32_t>(count);
    uint64_t localUser = online->getLocalUserId();
    for (size_t i = 0; rows && i < count; ++i) {
        const elNetworkPlatformEntry& e = entries[i];
        elLeaderboardRow& row = rows->rows[i];
        row.rank = static_cast<int32_t>(e.words[1]);
        // Scores arrive as signed thousandths: a word of 83456 becomes 83.456.
        row.score = static_cast<float>(static_cast<int32_t>(e.words[2])) / 1000.0f;
        // Only the low 32 bits of the local user id are compared with the entry's first word.
        row.isLocalUser = e.words[0] == static_cast<uint32_t>(localUser) ? 1 : 0;
        // Names are cut to 63 characters so the terminator written below fits; control characters
        // below 32 become '?'.
        uint32_t length = e.words[5] < 63 ? e.words[5] : 63;
        for (uint32_t c = 0; c < length; ++c) {
            char ch = e.name[c];
            row.name[c] = static_cast<unsigned char>(ch) < 32 ? '?' : ch;
        }
        row.name[length] = '\0';
    }
    // An empty answer fails the page with kErrorNoRows even though no rows were written.
    if (entries.empty()) {
        value = kErrorNoRows;
        state = 1;
    } else {
        state = 0;
    }
}

Requests::Requests() {
    // The page pool and the two spare pools of the same block size take their chunks now.
    const size_t blockSize = sizeof(RacePointsLeaderboardPage);
    // All three pools are warmed with the page's block size, so any of them can hold a page.
    for (elPoolId id : {elPoolId::gaOnlineTransaction, elPoolId::onlineSpare1, elPoolId::onlineSpare2})
        elBlockPool::warm(&elPoolTable::pool(id), blockSize);
}

bool Requests::isIdle() const {
    elNetworkLeaderboard* service = leaderboard();
    return !service || service->isIdle();
}

void Requests::release() {
    elNetworkLeaderboard* service = leaderboard();
    // The id is closed only if a request was opened; the id is reset to -1 either way, so a second
    // call does nothing.
    if (service && requestId != -1) service->closeRequest(requestId);
    requestId = -1;
}

void Requests::update() {
    if (!pending) return;
    pending->update();
    if (pending && pending->isFinished()) {
        // The page is released before the transaction, so its rows go before the transaction that
        // points at them.
        pending->page.reset();
        pending.reset();
    }
}

void Requests::cancel() {
    if (pending) pending->page.reset();
    pending.reset();
}

elNetworkLeaderboard::TransactionPtr uploadEventScore(Requests& requests, float score) {
    elNetworkLeaderboard::TransactionPtr out;
    elNetworkLeaderboard* service = leaderboard();
    if (!service) return out;
    int board = getLeaderboardId(currentEventName());
    if (board == -1) return out;
    // The request id is stored before the upload so that release can close it later.
    requests.requestId = service->openRequest();
    service->uploadScoreFloat(out, board, score, 0);
    return out;
}

elSSP<RacePointsLeaderboardPage> requestLeaderboardPage(const char* eventName, int start, bool friendsOnly) {
    elSSP<RacePointsLeaderboardPage> page;
    elNetworkLeaderboard* service = leaderboard();
    if (!service) return page;
    int board = getLeaderboardId(eventName ? eventName : currentEventName());
    if (board == -1) return page;
    // A global page starting at 0 starts at row 1 instead; friends' pages keep their start, and a
    // start of 0 is not clamped.
    if (!friendsOnly && start == 0) start = 1;
    else if (static_cast<unsigned>(start) > kLastStart) start = static_cast<int>(kLastStart);
    page = new RacePointsLeaderboardPage();
    if (!page) return page;
    elNetworkLeaderboard::TransactionPtr out;
    if (friendsOnly) service->requestFriendRows(out, &page->rows, board, start);
    else service->requestGlobalRows(out, &page->rows, board, start);
    // The page keeps its transaction, and the destructor detaches it from the rows.
    page->transaction = out;
    return page;
}

elNetworkLeaderboard::TransactionPtr requestLeaderboardUserRank(const char* eventName, int* rank) {
    elNetworkLeaderboard::TransactionPtr out;
    elNetworkLeaderboard* service = leaderboard();
    if (!service) return out;
    int board = getLeaderboardId(eventName ? eventName : currentEventName());
    if (board == -1) return out;
    service->requestUserRank(out, rank, board);
    return out;
}

}  // namespace gaOnline
