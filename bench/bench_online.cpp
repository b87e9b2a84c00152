// A board of 10,000 entries: posting a score and reading a page of ten through the
// game's leaderboard calls and the local service (each delivered by the per-frame
// pump), against the same upsert and the same ranked select with names joined as plain
// prepared SQLite statements on a copy of the same database. Prints the ratios
// (ours / reference), for the pair and for the page read alone.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/base/event/eventsetup.h"
#include "game/online/onlinerequests.h"
#include "platform/host/online/client.h"
#include "platform/win/online/network.h"

namespace {

namespace fs = std::filesystem;
// Rows seeded into each copy of the board.
constexpr int kEntries = 10000;

void seed(const std::string& path) {
    hostonline::Store store;
    if (!store.open(path)) std::abort();
    uint64_t board = 0;
    store.findBoard("LB_1", board);
    // One transaction covers all 10,000 inserts.
    store.begin();
    for (int i = 0; i < kEntries; ++i) {
        bool changed = false;
        store.putUser(5000 + i, "player" + std::to_string(i));
        // Users 5000 to 14999 are named player0 onward, with scores (i * 7919) % 100000: i = 13
        // gives 102947 % 100000 = 2947.
        store.upload(board, 5000 + i, 1, (i * 7919) % 100000, changed);
    }
    store.commit();
}

struct Plain {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* page = nullptr;
    explicit Plain(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
        // Sets a WAL journal with normal syncing; the result is not checked.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        // The update applies only when ?6 is 2 or the new key is smaller. Keys are negated scores,
        // so in mode 1 only a higher score replaces the stored one: stored 500 (key -500) gives
        // way to 700 (key -700).
        const char* upsertText =
            "INSERT INTO entries(board_id, user_id, score, key, seq) VALUES(?1, ?2, ?3, ?4, ?5)"
            " ON CONFLICT(board_id, user_id) DO UPDATE SET score = excluded.score, key = excluded.key,"
            " seq = excluded.seq WHERE ?6 = 2 OR excluded.key < entries.key";
        const char* pageText =
            "SELECT e.user_id, e.score, COALESCE(u.name, '') FROM entries e LEFT JOIN users u ON u.id = e.user_id"
            " WHERE e.board_id = ?1 ORDER BY e.key, e.seq LIMIT ?2 OFFSET ?3";
        if (sqlite3_prepare_v2(db, upsertText, -1, &upsert, nullptr) != SQLITE_OK) std::abort();
        if (sqlite3_prepare_v2(db, pageText, -1, &page, nullptr) != SQLITE_OK) std::abort();
    }
    ~Plain() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(page);
        sqlite3_close(db);
    }
    // Always posts to board 1 for user 42 in mode 1. seq rises with each call and breaks ties in
    // the page order.
    void post(int64_t seq, int32_t score) {
        sqlite3_bind_int64(upsert, 1, 1);
        sqlite3_bind_int64(upsert, 2, 42);
        sqlite3_bind_int64(upsert, 3, score);
        sqlite3_bind_int64(upsert, 4, -static_cast<int64_t>(score));
        sqlite3_bind_int64(upsert, 5, seq);
        sqlite3_bind_int(upsert, 6, 1);
        // Any result other than done aborts the run. The reset lets the statement be bound again
        // on the next call.
        if (sqlite3_step(upsert) != SQLITE_DONE) std::abort();
        sqlite3_reset(upsert);
    }
    int readPage(int start) {
        sqlite3_bind_int64(page, 1, 1);
        // Eleven rows starting at rank start: start 4000 gives OFFSET 3999, rows 4000 to 4010 in
        // key, seq order.
        sqlite3_bind_int(page, 2, 11);
        sqlite3_bind_int(page, 3, start - 1);
        int rows = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            // Reading the name column makes the joined text be produced.
            benchmark::DoNotOptimize(sqlite3_column_text(page, 2));
            ++rows;
        }
        sqlite3_reset(page);
        return rows;
    }
};

void BM_PostAndPageVersusPlainStatements(benchmark::State& state) {
    // Uses a fresh folder with two identically seeded databases, so each side writes only to its
    // own copy.
    fs::path home = fs::current_path() / "bench-online-home";
    fs::remove_all(home);
    fs::create_directories(home / "ours");
    fs::create_directories(home / "plain");
    seed((home / "ours" / hostonline::kDatabaseName).string());
    seed((home / "plain" / hostonline::kDatabaseName).string());

    hostonline::Client::start("bench", "bench");
    wsNetwork::create();
    wsNetworkLeaderboard* service = wsNetworkLeaderboard::instance();
    // The run aborts if the service cannot open the ours copy; one pump runs straight after.
    if (!service->initStatistics((home / "ours").c_str())) std::abort();
    runOnlineCallbacks();
    gaEventSetup::create()->event.eventName = "g1_event";
    gaOnline::Requests* requests = gaOnline::Requests::create();
    Plain plain((home / "plain" / hostonline::kDatabaseName).string());

    double oursNs = 0, plainNs = 0, oursPageNs = 0, plainPageNs = 0;
    int64_t seq = 1000000;
    int32_t score = 0;
    for (auto _ : state) {
        ++score;
        auto t0 = std::chrono::steady_clock::now();
        // Our side passes the score as a float, while the plain side posts score * 1000 with a
        // fresh seq.
        auto upload = gaOnline::uploadEventScore(*requests, static_cast<float>(score));
        while (!upload->isFinished()) runOnlineCallbacks();
        auto t1 = std::chrono::steady_clock::now();
        // Requests the page starting at rank 4000, the same start the plain side reads.
        auto page = gaOnline::requestLeaderboardPage(nullptr, 4000, false);
        while (!page->transaction->isFinished()) runOnlineCallbacks();
        benchmark::DoNotOptimize(page->rows.rows[0].name);
        auto t2 = std::chrono::steady_clock::now();
        plain.post(++seq, score * 1000);
        auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plain.readPage(4000));
        auto t4 = std::chrono::steady_clock::now();
        // Ours covers t0 to t2 (post and page) and plain covers t2 to t4. The page-only figures
        // are t1 to t2 and t3 to t4.
        oursNs += std::chrono::duration<double, std::nano>(t2 - t0).count();
        oursPageNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        plainNs += std::chrono::duration<double, std::nano>(t4 - t2).count();
        plainPageNs += std::chrono::duration<double, std::nano>(t4 - t3).count();
    }
    // Averaged per iteration, in microseconds.
    state.counters["ours_us"] = oursNs / 1000.0 / double(state.iterations());
    state.counters["plain_us"] = plainNs / 1000.0 / double(state.iterations());
    state.counters["ratio_ours_over_plain"] = oursNs / plainNs;
    state.counters["ratio_page_ours_over_plain"] = oursPageNs / plainPageNs;

    // Teardown runs roughly in reverse of setup, and the folder is deleted last.
    gaOnline::Requests::destroy();
    gaEventSetup::destroy();
    delete wsNetwork::instance();
    delete service;
    hostonline::Client::shutdown();
    fs::remove_all(home);
}
// Without manual time, the reported time per iteration covers both sides; each side alone is in
// the counters.
BENCHMARK(BM_PostAndPageVersusPlainStatements)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
