// The engine heap against the C library's malloc on one allocation pattern:
// a window of live blocks of mixed sizes, the oldest released as a new one is
// made; once on one thread, once on four threads allocating at the same time
// (each with its own window). Reports nanoseconds per allocate+release pair
// for each and the ratio (engine / malloc; below 1 means the engine heap is
// faster). On four threads the time is the wall time of the whole run
// divided by all pairs of all threads.
#include "engine/core/memory/heap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr size_t kWindow = 4096;
constexpr size_t kPairs = 200000;

std::vector<size_t> makeSizes()
{
    std::mt19937 rng(42);
    std::vector<size_t> sizes(kPairs);
    for (size_t& s : sizes) {
        const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
        s = kind < 7 ? std::uniform_int_distribution<size_t>(8, 128)(rng)
          : kind < 9 ? std::uniform_int_distribution<size_t>(129, 1024)(rng)
                     : std::uniform_int_distribution<size_t>(1025, 16384)(rng);
    }
    return sizes;
}

template <class Alloc, class Free>
double runPattern(const std::vector<size_t>& sizes, Alloc alloc, Free release)
{
    std::vector<void*> window(kWindow, nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < sizes.size(); ++i) {
        void*& slot = window[i % kWindow];
        release(slot);
        slot = alloc(sizes[i]);
        benchmark::DoNotOptimize(slot);
    }
    for (void* p : window)
        release(p);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / double(sizes.size());
}

elHeap* benchHeap()
{
    static elHeap* heap = [] {
        constexpr size_t kArena = 256u << 20;
        auto* h = new elHeap();
        h->attach(std::aligned_alloc(4096, kArena), kArena);
        return h;
    }();
    return heap;
}

void BM_HeapVersusMalloc(benchmark::State& state)
{
    static const std::vector<size_t> sizes = makeSizes();
    static elHeap* heap = benchHeap();
    double heapNs = 0, mallocNs = 0;
    for (auto _ : state) {
        heapNs += runPattern(sizes, [](size_t n) { return heap->alloc(n); }, [](void* p) { heap->free(p); });
        mallocNs += runPattern(sizes, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
    }
    const double runs = double(state.iterations());
    state.counters["engine_ns_per_pair"] = heapNs / runs;
    state.counters["malloc_ns_per_pair"] = mallocNs / runs;
    state.counters["ratio_engine_over_malloc"] = heapNs / mallocNs;
}
BENCHMARK(BM_HeapVersusMalloc)->Unit(benchmark::kMillisecond);

// The same pattern on four threads at once: wall time of the whole run.
template <class Alloc, class Free>
double runThreads(const std::vector<size_t>& sizes, int threads, Alloc alloc, Free release)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] { runPattern(sizes, alloc, release); });
    for (std::thread& w : workers)
        w.join();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / double(sizes.size() * size_t(threads));
}

void BM_HeapVersusMallocFourThreads(benchmark::State& state)
{
    static const std::vector<size_t> sizes = makeSizes();
    static elHeap* heap = benchHeap();
    constexpr int kThreads = 4;
    double heapNs = 0, mallocNs = 0;
    for (auto _ : state) {
        heapNs += runThreads(sizes, kThreads, [](size_t n) { return heap->alloc(n); }, [](void* p) { heap->free(p); });
        mallocNs += runThreads(sizes, kThreads, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
    }
    const double runs = double(state.iterations());
    state.counters["engine_ns_per_pair"] = heapNs / runs;
    state.counters["malloc_ns_per_pair"] = mallocNs / runs;
    state.counters["ratio_engine_over_malloc"] = heapNs / mallocNs;
}
BENCHMARK(BM_HeapVersusMallocFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
