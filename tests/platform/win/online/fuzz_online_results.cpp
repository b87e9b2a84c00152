// Service answers from the bytes: users with their names, friends, entries and scores
// in the database, failures switched on, and a run of requests, awards and pumps
// through the leaderboard service into pages and ranks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/hub/eventselect/leaderboardpanel.h"
#include "platform/host/online/client.h"
#include "platform/host/online/faults.h"
#include "platform/win/online/network.h"

namespace {

// Reads fuzz bytes in order; past the end, byte() yields 0, so word() and text() never read
// outside the data. word() is big-endian over four bytes.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w = (w << 8) | byte();
        return static_cast<int32_t>(w);
    }
    std::string text() {
        // Up to 79 characters, stopping early at the end of the data.
        size_t length = byte() % 80;
        std::string t;
        for (size_t i = 0; i < length && more(); ++i) t += static_cast<char>(byte());
        return t;
    }
};

// Made once per process with mkdtemp and reused by every input; it falls back to /tmp if the
// directory cannot be made.
std::string& folder() {
    static std::string path = [] {
        char pattern[] = "/tmp/pelmar-fuzz-online-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    std::string database = folder() + "/" + hostonline::kDatabaseName;
    // The database and its -wal and -shm side files are removed, so each input starts from an
    // empty store.
    std::remove(database.c_str());
    std::remove((database + "-wal").c_str());
    std::remove((database + "-shm").c_str());

    // Faults are cleared before the client starts, so setup is not affected by the previous
    // input's switches.
    hostonline::faults() = {};
    hostonline::Client* client = hostonline::Client::start(in.text(), "fuzz");
    {
        // The store is scoped, so it is closed before the service opens the same database.
        hostonline::Store store;
        if (store.open(database)) {
            int users = in.byte() % 24;
            for (int u = 0; u < users && in.more(); ++u) {
                uint64_t id = 1000 + u;
                store.putUser(id, in.text(), in.byte() & 1);
                if (in.byte() & 1) store.addFriend(client->userId(), id, u);
                int boards = in.byte() % 4;
                for (int b = 0; b < boards; ++b) {
                    uint64_t handle = 0;
                    // Board names run from LB_1 to LB_72; when a name is not found, the handle
                    // stays 0 and the upload is skipped.
                    store.findBoard("LB_" + std::to_string(1 + in.byte() % 72), handle);
                    bool changed = false;
                    if (handle) store.upload(handle, id, 1 + (in.byte() & 1), in.word(), changed);
                }
            }
        }
    }
    // Bits 0 to 3 turn on single faults and bits 4 and 5 give 0 to 3 store failures; for example,
    // 0x35 sets noticeNotOk, boardMissing and three store failures.
    uint8_t switches = in.byte();
    hostonline::Faults& f = hostonline::faults();
    f.noticeNotOk = switches & 1;
    f.otherGameId = switches & 2;
    f.boardMissing = switches & 4;
    f.uploadRefused = switches & 8;
    f.storeFailures = (switches >> 4) & 3;

    wsNetwork::create();
    wsNetworkLeaderboard* service = wsNetworkLeaderboard::instance();
    service->initStatistics(folder().c_str());
    elNetworkLeaderboard::TransactionPtr tx;
    elLeaderboardRows rows;
    elLeaderboardRowsExact exact;
    int rank = 0;
    while (in.more()) {
        // A signed byte, so the board is between -128 and 127 and negative ids reach the service.
        int board = static_cast<int8_t>(in.byte());
        // The word may be negative, so start ranges from -1999 to 1999.
        int start = in.word() % 2000;
        switch (in.byte() % 9) {
        case 0: service->uploadScore(tx, board, in.word(), 0); break;
        case 1: service->requestUserRank(tx, &rank, board); break;
        case 2: service->requestGlobalRows(tx, &rows, board, start); break;
        case 3: service->requestFriendRows(tx, &rows, board, start); break;
        case 4: service->requestGlobalRowsExact(tx, &exact, board, start); break;
        case 5: service->requestFriendRowsExact(tx, &exact, board, start); break;
        case 6: {
            // Achievement ids from -5 to 54.
            int id = in.byte() % 60 - 5;
            service->awardAchievement(tx, &id, 0);
            break;
        }
        case 7: tx.reset(); break;
        default: runOnlineCallbacks(); break;
        }
        // After every step, the page counts must stay within 0 and kLeaderboardPageRows and each
        // row name within 63 characters.
        service->storeIfNeeded();
        if (rows.count < 0 || rows.count > kLeaderboardPageRows) __builtin_trap();
        if (exact.count < 0 || exact.count > kLeaderboardPageRows) __builtin_trap();
        for (int i = 0; i < rows.count; ++i)
            if (std::strlen(rows.rows[i].name) > 63) __builtin_trap();
    }
    runOnlineCallbacks();
    // The last rows as the event select's panel shows them: at most ten rows,
    // the scroll within the page, names cut to what a row holds.
    {
        elSSP<gaOnline::RacePointsLeaderboardPage> page(new gaOnline::RacePointsLeaderboardPage());
        page->rows = rows;
        elSSP<gaOnline::WiiUTransaction> done(new gaOnline::WiiUTransaction());
        // The transaction state and value are derived from the row count, so different inputs
        // reach different panel paths.
        done->state = rows.count % 3 == 2 ? 1 : 0;
        done->value = rows.count % 5 - 4;
        page->transaction = done;
        LeaderboardPanel panel;
        for (int r = 0; r < LeaderboardPanel::kRows; ++r) panel.addRow(LeaderboardRow());
        panel.showPage(page, nullptr);
        if (panel.lastRow > LeaderboardPanel::kRows - 1 || panel.scroll < 0) __builtin_trap();
    }
    // The transaction is released first, then the network and the service, then the client; faults
    // are cleared last for the next input.
    tx.reset();
    delete wsNetwork::instance();
    delete service;
    hostonline::Client::shutdown();
    hostonline::faults() = {};
    return 0;
}
