// The HUD's hot lookups and geometry, each beside a reference measured in the
// same run:
// - message-group lookups (getPriority and shareGroup) over a table of 107
//   records against std::unordered_map<int, record>::find on the same keys;
// - rebuilding and recolouring a round meter's 160-vertex sweep against a
//   memcpy of its 3,200 bytes.
// Reports nanoseconds per operation and the ratios, in processor time of the
// running thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <unordered_map>
#include <vector>

#include "game/hud/meters/meterarc.h"
#include "game/stats/msggroupmanager.h"

namespace {

// Returns this thread's processor time in nanoseconds, so work by other processes does not move
// either side of a ratio.
double threadNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The map-side copy of one message type: its priority and every group it was added to.
struct Record {
    int32_t priority;
    std::vector<int32_t> groups;
};

// Each timed call counts two table queries (a priority and a group test) against two finds plus a
// pairwise group comparison on the map side.
void BM_MessageGroupLookupsVersusUnorderedMap(benchmark::State& state) {
    constexpr int kCalls = 1000000;
    gaMsgGroupManager groups;
    std::unordered_map<int, Record> map;
    // 107 records in twelve groups; some types in two groups.
    for (int32_t t = 0; t < gaMsgGroupManager::kMessages; ++t) {
        // Type t gets priority t % 4 and group t % 12; for example t = 10 gets priority 2 and
        // group 10, and since 10 % 5 == 0 also group (10 + 3) % 12 = 1.
        groups.addEntry(t, t % 4, t % 12, {"ev"});
        map[t] = Record{t % 4, {t % 12}};
        if (t % 5 == 0) {
            groups.addEntry(t, 0, (t + 3) % 12, {});
            // The map keeps the first entry's priority and only gains the extra group.
            map[t].groups.push_back((t + 3) % 12);
        }
    }
    // A fixed seed gives the same key pairs on every run, drawn from the keys 0 to 106.
    std::mt19937 rng(11);
    std::vector<int32_t> a(kCalls), b(kCalls);
    for (int i = 0; i < kCalls; ++i) {
        a[size_t(i)] = std::uniform_int_distribution<int32_t>(0, 106)(rng);
        b[size_t(i)] = std::uniform_int_distribution<int32_t>(0, 106)(rng);
    }
    double tableNs = 0.0, mapNs = 0.0;
    // Every result is added in here and passed to DoNotOptimize after the loop, so neither loop's
    // lookups can be dropped.
    int64_t check = 0;
    for (auto _ : state) {
        const double t0 = threadNanoseconds();
        for (int i = 0; i < kCalls; ++i) {
            check += groups.getPriority(a[size_t(i)]);
            check += groups.shareGroup(a[size_t(i)], b[size_t(i)]) ? 1 : 0;
        }
        const double t1 = threadNanoseconds();
        for (int i = 0; i < kCalls; ++i) {
            auto ra = map.find(a[size_t(i)]);
            check += ra != map.end() ? ra->second.priority : -1;
            auto rb = map.find(b[size_t(i)]);
            bool shared = false;
            // A missing key on either side means no shared group; there is no early exit, so every
            // pair of groups is compared.
            if (ra != map.end() && rb != map.end())
                for (int32_t g : ra->second.groups)
                    for (int32_t h : rb->second.groups) shared = shared || g == h;
            check += shared ? 1 : 0;
        }
        const double t2 = threadNanoseconds();
        // Per-call averages are summed over iterations and divided by the iteration count when
        // reported.
        tableNs += (t1 - t0) / kCalls;
        mapNs += (t2 - t1) / kCalls;
    }
    benchmark::DoNotOptimize(check);
    const double runs = static_cast<double>(state.iterations());
    state.counters["groups_ns_per_lookup"] = tableNs / runs;
    state.counters["map_ns_per_lookup"] = mapNs / runs;
    state.counters["ratio_groups_over_map"] = tableNs / mapNs;
}
BENCHMARK(BM_MessageGroupLookupsVersusUnorderedMap)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MeterSweepVersusMemcpy(benchmark::State& state) {
    constexpr int kRounds = 100000;
    vectorfast<elVisual2d::polygonPoint> points;
    gaMeterArc arc;
    // One build before timing gives the points their room, so the timed rounds rebuild into
    // storage already sized.
    arc.build(points, elVec2(1, 1));
    // Ties the copied byte count to 160 sweep points.
    static_assert(sizeof(elVisual2d::polygonPoint) * 160 == 3200);
    std::vector<unsigned char> from(3200, 1), to(3200);
    double arcNs = 0.0, copyNs = 0.0;
    for (auto _ : state) {
        const double t0 = threadNanoseconds();
        for (int i = 0; i < kRounds; ++i) {
            arc.build(points, elVec2(1, 1));
            gaMeterArc::colour(points, float(i % 100) / 100.0f);
            benchmark::DoNotOptimize(points[0]);
        }
        const double t1 = threadNanoseconds();
        for (int i = 0; i < kRounds; ++i) {
            // Changing one byte each round, walking all 3,200, keeps the source from looking
            // constant between copies.
            from[size_t(i % 3200)] = static_cast<unsigned char>(i);
            std::memcpy(to.data(), from.data(), 3200);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        const double t2 = threadNanoseconds();
        arcNs += (t1 - t0) / kRounds;
        copyNs += (t2 - t1) / kRounds;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["sweep_ns"] = arcNs / runs;
    state.counters["memcpy_ns"] = copyNs / runs;
    state.counters["ratio_sweep_over_memcpy"] = arcNs / copyNs;
}
BENCHMARK(BM_MeterSweepVersusMemcpy)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
