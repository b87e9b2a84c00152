// Path tracking: trackPosition for eight owners driving round a 256-node loop, against
// a brute-force scan that scores every segment of the graph for each owner (the work
// tracking would do without keeping its place on the graph). Reports nanoseconds per
// frame for each and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "game/level/path/nodetrackerstate.h"
#include "tests/support/pathgraph.h"

namespace {

constexpr int kNodes = 256;
constexpr int kOwners = 8;

// Closest segment of the whole graph by the tracker's own score.
float bruteForceScore(const gaNodeManager& graph, const elVec3& o) {
    float best = 3.4e38f;
    for (const gaPathNode& n : graph.nodes()) {
        const gaPathNode* r = n.links[0];
        if (!r) continue;
        const elVec3 seg = r->position - n.position;
        const float a = seg.lengthSquared();
        const float t = a > 1e-6f ? std::fmin(std::fmax(elVec3::dot(seg, o - n.position) / a, 0.0f), 1.0f) : 0.0f;
        const float w = n.radius + (r->radius - n.radius) * t;
        const float score = elVec3::distanceSquared(o, n.position + seg * t) / (w * w);
        if (score < best) best = score;
    }
    return best;
}

void BM_TrackPositionVersusBruteForce(benchmark::State& state) {
    gaNodeManager graph;
    pathgraph::addLoop(graph, kNodes, 10.0f, 8.0f);
    graph.onScenesLoaded();
    std::vector<pathgraph::Owner> owners(kOwners);
    for (pathgraph::Owner& o : owners) o.getTracker()->init();

    // Each owner starts at its own node and moves 1.3 units along the loop per frame,
    // weaving across the track.
    const int frames = 2000;
    std::vector<elVec3> path;
    path.reserve(size_t(frames) * kOwners);
    for (int f = 0; f < frames; ++f) {
        for (int k = 0; k < kOwners; ++k) {
            const float along = 1.3f * float(f) + float(k) * 320.0f;
            const int i = int(along / 10.0f) % kNodes;
            const gaPathNode& n = graph.nodes()[size_t(i)];
            const float t = std::fmod(along, 10.0f) / 10.0f;
            elVec3 p = elVec3::lerp(n.position, n.links[0]->position, t);
            p.x += 3.0f * std::sin(0.05f * float(f + k));
            path.push_back(p);
        }
    }

    double trackNs = 0, bruteNs = 0;
    for (auto _ : state) {
        for (pathgraph::Owner& o : owners) o.getTracker()->init();
        auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) {
            for (int k = 0; k < kOwners; ++k) {
                owners[size_t(k)].place(path[size_t(f * kOwners + k)]);
                owners[size_t(k)].getTracker()->trackPosition(56.0f, 90.0f);
            }
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) {
            for (int k = 0; k < kOwners; ++k) benchmark::DoNotOptimize(bruteForceScore(graph, path[size_t(f * kOwners + k)]));
        }
        auto t2 = std::chrono::steady_clock::now();
        trackNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / frames;
        bruteNs += std::chrono::duration<double, std::nano>(t2 - t1).count() / frames;
    }
    const double runs = double(state.iterations());
    state.counters["track_ns_per_frame"] = trackNs / runs;
    state.counters["brute_ns_per_frame"] = bruteNs / runs;
    state.counters["ratio_vs_brute_force"] = trackNs / bruteNs;
}
BENCHMARK(BM_TrackPositionVersusBruteForce)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
