// Camera obstacle avoidance in open space against the bare collision work it
// needs: computeOffset (its queued line tests plus the push
// and blend arithmetic) versus queueing and running the same eight lines
// directly. Reports nanoseconds per frame for each and the ratio. Both sides
// are timed with the thread's CPU clock, so a busy machine does not charge one
// side for the time the thread waited.
#include <benchmark/benchmark.h>

#include <time.h>

#include <vector>

#include "engine/physics/collision/collisiondevice.h"
#include "game/camera/cameraavoid.h"
#include "game/camera/cameraflow.h"
#include "game/camera/cameraplayer.h"

namespace {

double threadNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

void BM_AvoidanceVersusBareLineTests(benchmark::State& state) {
    wsCollisionDevice3d device;
    // Open space: geometry the probes never reach.
    elSSP<elCollisionPrimitive3d> floor = device.createPlane(elVec3(0, 1, 0), -50.0f, 1, 0);
    elSSP<elCollisionPrimitive3d> wall = device.createPlane(elVec3(-1, 0, 0), -80.0f, 1, 0);
    device.addPrimitive(floor.get());
    device.addPrimitive(wall.get());
    gaCameraFlow flow;
    gaCameraFlow::install(&flow);
    flow.scaledFrameTime = 1.0f / 60;
    gaCameraPlayer car;  // standing at the origin

    gaCameraAvoid avoid;
    elMatrix43 m;
    matrix43LookAt(elVec3(0, 1, 0), elVec3(0, 3, -6), m, elVec3(0, 1, 0));
    const elVec3 target(0, 1, 0);
    // The same eight lines the avoidance casts.
    avoid.castProbes(target, m, 6.0f);
    std::vector<elCollisionLine> lines;
    for (const gaCameraAvoid::Probe& p : avoid.probes) {
        elCollisionLine l;
        l.origin = p.start;
        l.direction = p.direction;
        l.length = p.length;
        lines.push_back(l);
    }
    std::vector<elCollisionHit> hits[4];

    const int frames = 2000;
    double avoidNs = 0, bareNs = 0;
    for (auto _ : state) {
        const double t0 = threadNs();
        for (int i = 0; i < frames; ++i) benchmark::DoNotOptimize(avoid.computeOffset(&car, target, m, 6.0f));
        const double t1 = threadNs();
        for (int i = 0; i < frames; ++i) {
            for (int batch = 0; batch < 2; ++batch) {
                device.setQueueFilter(1, 0);
                for (int k = 0; k < 4; ++k) {
                    hits[k].clear();
                    device.queueLineTest(lines[size_t(k)], hits[k], 0);
                }
                benchmark::DoNotOptimize(device.runQueuedLineTests());
            }
        }
        const double t2 = threadNs();
        avoidNs += (t1 - t0) / frames;
        bareNs += (t2 - t1) / frames;
    }
    const double runs = double(state.iterations());
    state.counters["avoid_ns_per_frame"] = avoidNs / runs;
    state.counters["bare_ns_per_frame"] = bareNs / runs;
    state.counters["ratio_avoid_over_bare"] = avoidNs / bareNs;
    device.removeAll();
    gaCameraFlow::uninstall(&flow);
}
BENCHMARK(BM_AvoidanceVersusBareLineTests)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
