// Effect renderer hot paths against references timed in the same iterations:
// - the tyre-track ring rewrite of 16,384 segments into vertices and indices
//   against memcpy of the same vertex bytes.
// Each benchmark reports ratio = effect path time / reference time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/win/effects/tyretrackmanager.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_TyreTrackRingVsMemcpy(benchmark::State& state)
{
    wsTyreTrackManager tracks;
    tracks.createResources(16);
    // Alternating colours break the strip at every point: the ring fills.
    std::vector<wsTyreTrackRecord> points;
    for (uint32_t i = 0; i <= tracks.capacity(); ++i) {
        wsTyreTrackRecord p;
        p.onGround = 1;
        p.position[2] = float(i);
        p.normal[1] = 1.0f;
        p.uRight = 1.0f;
        p.halfWidth = 0.2f;
        p.vPerUnit = 0.5f;
        p.colour = (i & 1) ? 0xFF000000u : 0xFF0000FFu;
        points.push_back(p);
    }
    tracks.update(points);
    const uint32_t n = tracks.used();
    std::vector<wsTyreTrackManager::Vertex> vertices(size_t(n) * 4), copyVertices(vertices.size());
    std::vector<uint32_t> indices(size_t(n) * 6);
    tracks.writeGeometry(vertices.data(), indices.data(), 0);
    double ringSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(tracks.writeGeometry(vertices.data(), indices.data(), 0));
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        std::memcpy(copyVertices.data(), vertices.data(), vertices.size() * sizeof(vertices[0]));
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        ringSeconds += seconds(t0, t1);
        copySeconds += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["segments"] = double(n);
    state.counters["ratio_ring_vs_memcpy"] = copySeconds > 0 ? ringSeconds / copySeconds : 0.0;
}

}  // namespace

BENCHMARK(BM_TyreTrackRingVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
