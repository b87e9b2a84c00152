// One trigger-manager update with 1,000 triggers of mixed shapes and 12 cars,
// none overlapping, against a plain loop doing the same squared-distance tests
// over arrays of centres and radii; and 2,000 cullable triggers spread over 20
// culling volumes of which one is active, against the same triggers kept in
// the general list. Reports ratio_vs_plain and ratio_vs_general.
#include <benchmark/benchmark.h>

#include <time.h>

#include <vector>

#include "game/base/steptime.h"
#include "game/trigger/cullingvolume.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"

namespace {

// Thread CPU time in microseconds: on a loaded machine wall time also counts
// the time other programs ran.
double cpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

class Cars : public gaTriggerRace {
public:
    int32_t playerCount() const override { return 12; }
    bool carBody(int32_t car, elMatrix43& t, elVec3& offset, elVec3& size, elVec3& velocity) const override {
        t = elMatrix43();
        t.row[3] = elVec3(-5000.0f - 50.0f * car, 0, 0);
        offset = elVec3(0, 0.1f, 0);
        size = elVec3(2, 1, 4);
        velocity = elVec3();
        return true;
    }
    int32_t cameraView(int32_t car) const override { return car == 0 ? 0 : -1; }
};

elMatrix43 shapeAt(const elVec3& p) { return elMatrix43(elVec3(4, 0, 0), elVec3(0, 3, 0), elVec3(0, 0, 2), p); }

class Quiet : public gaTriggerBase {
public:
    using gaTriggerBase::gaTriggerBase;
};

void BM_UpdateVersusPlainLoop(benchmark::State& state) {
    Cars cars;
    gaTriggerRace::setInstance(&cars);
    stepTimeScaled = 1.0f / 60.0f;
    gaTriggerManager* m = gaTriggerManager::create();
    std::vector<elVec3> centres;
    std::vector<float> radii;
    for (int i = 0; i < 1000; ++i) {
        auto* t = new Quiet(i % 6, "t", shapeAt(elVec3(10.0f * (i % 40), 0, 10.0f * (i / 40))));
        m->addTrigger(t);
        centres.push_back(t->position());
        radii.push_back(t->boundingRadius);
    }
    m->onScenesLoaded();
    double ours = 0, plain = 0;
    int hits = 0;
    for (auto _ : state) {
        const double t0 = cpuMicros();
        m->update();
        const double t1 = cpuMicros();
        // The reference: refresh 12 boxes, then the same bounding tests.
        gaTriggerCarBox boxes[12];
        for (int c = 0; c < 12; ++c) {
            elMatrix43 t;
            elVec3 o, s, v;
            cars.carBody(c, t, o, s, v);
            boxes[c].transform = t;
            boxes[c].transform.row[3] += t.row[1] * (o.y - 0.1f);
            boxes[c].halfExtents = s * 0.5f;
            boxes[c].radius = boxes[c].halfExtents.length();
        }
        for (size_t i = 0; i < centres.size(); ++i) {
            for (int c = 0; c < 12; ++c) {
                const float r = radii[i] + boxes[c].radius;
                hits += elVec3::distanceSquared(centres[i], boxes[c].transform.row[3]) < r * r;
            }
        }
        benchmark::DoNotOptimize(hits);
        const double t2 = cpuMicros();
        ours += t1 - t0;
        plain += t2 - t1;
    }
    state.counters["manager_us"] = ours / state.iterations();
    state.counters["plain_us"] = plain / state.iterations();
    state.counters["ratio_vs_plain"] = ours / plain;
    gaTriggerManager::destroy();
    gaTriggerRace::setInstance(nullptr);
}
BENCHMARK(BM_UpdateVersusPlainLoop)->Iterations(2000);

double timeUpdates(bool culled, int rounds) {
    Cars cars;
    gaTriggerRace::setInstance(&cars);
    gaTriggerManager* m = gaTriggerManager::create();
    for (int v = 0; v < 20; ++v) {
        const elVec3 c(200.0f * v, 0, 0);
        if (culled) {
            auto* vol = new gaTriggerCullingVolume("v", elMatrix43(elVec3(150, 0, 0), elVec3(0, 150, 0), elVec3(0, 0, 150), c), "");
            m->addCullingVolume(vol);
        }
        for (int i = 0; i < 100; ++i) {
            auto* t = new Quiet(i % 6, "t", shapeAt(c + elVec3(float(i % 10) * 10 - 45, 0, float(i / 10) * 10 - 45)));
            t->flags |= gaTriggerFlags::kCullable;
            m->addTrigger(t);
        }
    }
    m->onScenesLoaded();
    m->resetForRace();
    // One volume active: a far car sits inside the first one.
    if (culled) static_cast<gaTriggerCullingVolume*>(m->cullingVolumes[0])->active = true;
    const double t0 = cpuMicros();
    for (int r = 0; r < rounds; ++r) m->update();
    const double t1 = cpuMicros();
    gaTriggerManager::destroy();
    gaTriggerRace::setInstance(nullptr);
    return (t1 - t0) / rounds;
}

void BM_CullingVersusGeneral(benchmark::State& state) {
    double culled = 0, general = 0;
    for (auto _ : state) {
        culled += timeUpdates(true, 200);
        general += timeUpdates(false, 200);
    }
    state.counters["culled_us"] = culled / state.iterations();
    state.counters["general_us"] = general / state.iterations();
    state.counters["ratio_vs_general"] = culled / general;
}
BENCHMARK(BM_CullingVersusGeneral)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
