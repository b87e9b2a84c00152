// Effect renderer hot paths against references timed in the same iterations:
// - the tyre-track ring rewrite of 16,384 segments into vertices and indices
//   against memcpy of the same vertex bytes;
// - a decal rebuild from 1,024 source triangles against a plain loop copying
//   the same triangles into decal triangles: the form the processor runs,
//   and, for comparison, the 128-bit batches every x86-64 has and the plain
//   one-at-a-time form.
// Each benchmark reports ratio = effect path time / reference time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/win/effects/decalcontext.h"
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

void BM_DecalRebuildVsCopy(benchmark::State& state, wsDecalContext::ProjectionPath path)
{
    // A 32 x 16 grid of ground quads (1,024 triangles) under a decal of radius 8.
    std::vector<elCollisionTriangleInfo> source;
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 32; ++x) {
            const float x0 = float(x) * 0.5f - 8.0f, z0 = float(z) * 0.5f - 4.0f;
            elCollisionTriangleInfo a, b;
            a.v[0] = elVec3(x0, 0.0f, z0);
            a.v[1] = elVec3(x0 + 0.5f, 0.0f, z0);
            a.v[2] = elVec3(x0, 0.0f, z0 + 0.5f);
            b.v[0] = a.v[1];
            b.v[1] = elVec3(x0 + 0.5f, 0.0f, z0 + 0.5f);
            b.v[2] = a.v[2];
            a.normal = b.normal = elVec3(0.0f, 1.0f, 0.0f);
            source.push_back(a);
            source.push_back(b);
        }
    wsDecalContext::Snapshot snapshot;
    snapshot.direction = elVec3(0.0f, -1.0f, 0.0f);
    snapshot.radius = 8.0f;
    snapshot.rotation = 0.3f;
    std::vector<wsDecalTriangle> projected, copied;
    projected.reserve(source.size());
    copied.reserve(source.size());
    double rebuildSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        projected.clear();
        wsDecalContext::projectTriangles(snapshot, source, projected, path);
        benchmark::DoNotOptimize(projected.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        copied.clear();
        for (const elCollisionTriangleInfo& t : source) {
            wsDecalTriangle d{};
            for (int k = 0; k < 3; ++k) {
                d.corners[k][0] = t.v[k].x;
                d.corners[k][1] = t.v[k].y;
                d.corners[k][2] = t.v[k].z;
            }
            copied.push_back(d);
        }
        benchmark::DoNotOptimize(copied.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        rebuildSeconds += seconds(t0, t1);
        copySeconds += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["triangles"] = double(projected.size());
    state.counters["ratio_rebuild_vs_copy"] = copySeconds > 0 ? rebuildSeconds / copySeconds : 0.0;
}

}  // namespace

BENCHMARK_CAPTURE(BM_DecalRebuildVsCopy, best, wsDecalContext::ProjectionPath::best)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecalRebuildVsCopy, sse2, wsDecalContext::ProjectionPath::sse2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecalRebuildVsCopy, plain, wsDecalContext::ProjectionPath::plain)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TyreTrackRingVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
