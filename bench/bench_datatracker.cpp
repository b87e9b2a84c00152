// Scoring points messages through the race statistics against a plain loop that adds
// the same points into an array: 10^6 scoreMessage calls over mixed ids (repeatable and
// not, banked at once or pending) per run. Reports nanoseconds per message for each and
// the ratio (tracker / plain loop), both in processor time of the running thread.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>
#include <random>
#include <vector>

#include "game/audio/voeventmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/stats/msggroupmanager.h"
#include "game/stats/datatracker.h"

namespace {

// Nanoseconds of processor time this thread has used: the machine may be shared,
// and time spent waiting for a processor is no part of either loop's cost.
double threadNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

void BM_ScoreMessageVersusPlainSum(benchmark::State& state) {
    constexpr int kCalls = 1000000;
    {
        gaMsgGroupManager* groups = gaMsgGroupManager::create();
        for (int32_t t = 0; t < gaMsgGroupManager::kMessages; ++t) {
            groups->addEntry(t, 2, 0, {});
            groups->enabled[t] = 1;
        }
        groups->enabledCount = gaMsgGroupManager::kMessages;
    }
    gaEventSetup* setup = gaEventSetup::create();
    setup->mode = 1;
    gaDataTracker* tracker = gaDataTracker::create();

    std::mt19937 rng(7);
    const int32_t mixed[] = {0, 4, 5, 7, 8, 13, 17, 23, 49, 50, 55, 58, 65, 71, 79, 87, 103, 104};
    std::vector<int32_t> ids(kCalls);
    std::vector<float> values(kCalls);
    std::vector<int32_t> points(kCalls);
    for (int i = 0; i < kCalls; ++i) {
        ids[i] = mixed[std::uniform_int_distribution<size_t>(0, std::size(mixed) - 1)(rng)];
        values[i] = static_cast<float>(std::uniform_int_distribution<int>(0, 3)(rng));
        points[i] = gaDataTracker::getMessagePoints(ids[i], values[i]);
    }

    double trackerNs = 0.0;
    double plainNs = 0.0;
    int64_t check = 0;
    for (auto _ : state) {
        tracker->stats.reset();
        tracker->claimStats(0);
        tracker->recording = 1;
        const double t0 = threadNanoseconds();
        for (int i = 0; i < kCalls; ++i) check += tracker->scoreMessage(ids[i], 0, values[i]);
        const double t1 = threadNanoseconds();
        int64_t totals[kMessageCount] = {};
        for (int i = 0; i < kCalls; ++i) totals[ids[i]] += points[i];
        benchmark::DoNotOptimize(totals);
        const double t2 = threadNanoseconds();
        trackerNs += (t1 - t0) / kCalls;
        plainNs += (t2 - t1) / kCalls;
        // The voice-over stand-in keeps every call; start each run afresh.
        if (gaVoEventManager* v = gaVoEventManager::instance()) v->events.clear();
    }
    benchmark::DoNotOptimize(check);
    const double runs = static_cast<double>(state.iterations());
    state.counters["tracker_ns_per_message"] = trackerNs / runs;
    state.counters["plain_ns_per_message"] = plainNs / runs;
    state.counters["ratio_tracker_over_plain"] = trackerNs / plainNs;
    gaDataTracker::destroy();
    gaEventSetup::destroy();
    gaMsgGroupManager::destroy();
}
BENCHMARK(BM_ScoreMessageVersusPlainSum)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
