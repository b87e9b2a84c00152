// The tyre and kick-up effects of eight cars on dirt against the collision
// device's batch of the same 32 track rays alone (the effects' main cost).
// Reports the ratio effects / ray batch. Both sides are timed with the thread's
// CPU clock, so a busy machine does not charge one side for the time the thread
// spent waiting.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/collision/collisiondevice.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carowner.h"

namespace {

constexpr int kCars = 8;
// Each iteration runs this many frames of effects and then this many frames of ray batches, so the
// per-frame counters divide the totals by iterations times 2000.
constexpr int kFrames = 2000;

// Nanoseconds of processor time this thread has used.
double threadNs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // The seconds and nanoseconds are joined into one count, so 2 s and 500 ns give 2000000500.
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// A minimal owner for the cars; index is set per car so each car reports its own player index.
class Owner : public gaCarOwner {
public:
    int32_t vehicleKind() const override { return 0; }
    bool isLocal() const override { return true; }
    bool isInputFrozen() const override { return false; }
    int32_t playerIndex() const override { return index; }
    void setVehicleKind(int32_t) override {}
    int32_t index = 0;
};

// The device registers itself through elSingleton for as long as it lives, with a fixed 1/60 s
// frame time and no renderer loading.
class Device : public elGraphicsDevice, public elSingleton<elGraphicsDevice> {
public:
    Device() : elSingleton<elGraphicsDevice>(this) {}
    float getFrameSeconds() override { return 1.0f / 60.0f; }
    void addTyreTrackPoint(int32_t slot, bool on, const elVec3& p, const elVec3&, float, float, float, float,
                           const elColour&) override {
        // Only points that are on add their x to sum, but every call is counted; sum is kept alive
        // by DoNotOptimize after the loop, so the calls leave an observable result.
        sum += on ? p.x : 0.0f;
        ++points;
    }
    void startLoadingRenderer(asyncRenderCallback*) override {}
    void stopLoadingRenderer() override {}
    bool isLoadingRendererRunning() override { return false; }
    float sum = 0.0f;
    int points = 0;
};

void BM_TyreEffectsVsRayBatch(benchmark::State& state) {
    // Created first so the singleton registration spans every effects update below.
    Device device;
    auto collision = std::make_unique<wsCollisionDevice3d>();
    // A plane with normal +y at height 0 is the only primitive, and every wheel contact point
    // below sits at y = 0, so each downward ray crosses it.
    elSSP<elCollisionPrimitive3d> ground = collision->createPlane(elVec3(0, 1, 0), 0.0f, 1, 1);
    collision->addPrimitive(ground.get());
    Owner owners[kCars];
    std::vector<std::unique_ptr<gaCar>> cars;
    for (int c = 0; c < kCars; ++c) {
        owners[c].index = c;
        auto car = std::make_unique<gaCar>();
        car->player = &owners[c];
        // Cars stand 5 apart along x, so car 3 sits at (15, 0.5, 0).
        car->transform.row[3] = elVec3(5.0f * static_cast<float>(c), 0.5f, 0.0f);
        car->velocity = elVec3(0, 0, 12);
        car->forwardSpeed = 12.0f;
        for (int w = 0; w < 4; ++w) {
            gaCarWheel& wheel = car->wheels[static_cast<size_t>(w)];
            wheel.touching = 1;
            wheel.state = 1;  // dirt: every wheel marks
            wheel.hasContactPoint = 1;
            // The contact point is the car's position plus the wheel's rest offset, then dropped
            // onto the ground plane.
            wheel.contactPoint = car->transform.row[3] + car->wheels[static_cast<size_t>(w)].restPosition;
            wheel.contactPoint.y = 0.0f;
        }
        cars.push_back(std::move(car));
    }
    // One hit list per wheel, 8 × 4 = 32, indexed by car × 4 + wheel and cleared before each
    // reuse.
    std::vector<std::vector<elCollisionHit>> hits(kCars * 4);
    double effects = 0.0, rays = 0.0;
    for (auto _ : state) {
        const double t0 = threadNs();
        for (int f = 0; f < kFrames; ++f)
            for (auto& car : cars) {
                car->updateTyreEffects(true);
                car->updateKickupEffects(true);
            }
        const double t1 = threadNs();
        for (int f = 0; f < kFrames; ++f) {
            collision->setQueueFilter(0x8001, 0);
            for (int c = 0; c < kCars; ++c)
                for (int w = 0; w < 4; ++w) {
                    std::vector<elCollisionHit>& h = hits[static_cast<size_t>(c * 4 + w)];
                    h.clear();
                    // The ray starts 2.9 above the contact point and ends 3.0 below its start, so
                    // with contact y = 0 it runs from 2.9 down to -0.1.
                    const elVec3 from = cars[static_cast<size_t>(c)]->getWheelContactPoint(w) + elVec3(0, 2.9f, 0);
                    collision->queueLineTest(elCollisionLine::fromPoints(from, from - elVec3(0, 3.0f, 0)), h, w);
                }
            collision->runQueuedLineTests();
            // Keeps the batch's results observable so the ray side cannot be dropped.
            benchmark::DoNotOptimize(hits.data());
        }
        const double t2 = threadNs();
        effects += (t1 - t0) * 1e-9;
        rays += (t2 - t1) * 1e-9;
        // The iteration time is both sides together, on the thread's CPU clock; UseManualTime
        // makes this the reported time.
        state.SetIterationTime((t2 - t0) * 1e-9);
    }
    benchmark::DoNotOptimize(device.sum);
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    // For example, 0.4 s of effects over 10 iterations × 2000 frames gives 20 µs per frame.
    state.counters["effects_us_per_frame"] = effects * 1e6 / frames;
    state.counters["raybatch_us_per_frame"] = rays * 1e6 / frames;
    // The ratio stays 0 if no ray time was measured, so it never divides by zero.
    state.counters["ratio_effects_vs_raybatch"] = rays > 0 ? effects / rays : 0.0;
}

}  // namespace

BENCHMARK(BM_TyreEffectsVsRayBatch)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
