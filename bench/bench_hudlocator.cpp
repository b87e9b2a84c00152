// The locator's per-frame update with 64 targets, none nearer than 45 units (so
// no sight test runs), against a plain loop that projects the same points with
// the graphics device and sets the same places (the six sprites and the label
// of each target). Reports microseconds
// per update for each and the ratio (locator / plain loop), in processor time
// of the running thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/viewports/viewport.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/gameview.h"
#include "game/base/steptime.h"
#include "game/flow/flowservices.h"
#include "game/hud/huditemlocator.h"

namespace {

double threadNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// A device that projects through the camera like a pinhole onto 1280 x 720.
class ProjectingDevice : public elGraphicsDevice, public elSingleton<elGraphicsDevice> {
public:
    ProjectingDevice() : elSingleton<elGraphicsDevice>(this) {}
    float getFrameSeconds() override { return 1.0f / 60.0f; }
    void startLoadingRenderer(asyncRenderCallback*) override {}
    void stopLoadingRenderer() override {}
    bool isLoadingRendererRunning() override { return false; }
    elVec2 getScreenSize(bool zero) override { return zero ? elVec2(0, 0) : elVec2(1280.0f, 720.0f); }
    bool worldToScreen(const elCamera& camera, const elVec3& p, float& x, float& y, const elViewport&) override {
        const elMatrix43& m = camera.transform;
        const elVec3 d = p - m.row[3];
        const float lz = elVec3::dot(d, m.row[2]);
        if (!(lz > 0.0f)) return false;
        const float t = std::tan(camera.fov * 0.017453293f * 0.5f);
        const float sx = (elVec3::dot(d, m.row[0]) / (lz * t * camera.aspect) + 1.0f) * 0.5f;
        const float sy = (1.0f - elVec3::dot(d, m.row[1]) / (lz * t)) * 0.5f;
        x = sx * 1280.0f;
        y = sy * 720.0f;
        return sx >= 0.0f && sx <= 1.0f && sy >= 0.0f && sy <= 1.0f;
    }
};

void BM_LocatorVersusPlainProjection(benchmark::State& state) {
    constexpr int kTargets = 64;
    constexpr int kUpdates = 2000;
    ProjectingDevice device;
    gaGameHost host;
    gaGameHost* before = gaGameHost::install(&host);
    gaInstallFlowServices();
    gaGame* game = gaGame::create();
    game->init();
    game->createViews(1, false, false, false);
    gaView& view = *game->getView(0);
    stepTimeUnscaled = stepTimeScaled = 1.0f / 60.0f;

    elSSP<gaHUDItemLocator> locator(new gaHUDItemLocator(nullptr, 0));
    std::vector<elVec3> points;
    for (int i = 0; i < kTargets; ++i) {
        // A fan ahead of the camera, 60 to 250 units away, some behind it.
        const float a = float(i) * 0.1f;
        const float r = 60.0f + float(i % 20) * 10.0f;
        points.emplace_back(std::sin(a) * r, float(i % 5), std::cos(a) * r);
        gaHUDItemLocator::addTarget(points.back(), "zone", i % 6);
    }
    locator->create();
    locator->setActive(true);
    std::vector<elVec2> plain(kTargets);

    double locatorNs = 0.0, plainNs = 0.0;
    for (auto _ : state) {
        const double t0 = threadNanoseconds();
        for (int u = 0; u < kUpdates; ++u) locator->update();
        const double t1 = threadNanoseconds();
        for (int u = 0; u < kUpdates; ++u) {
            elCamera camera;
            camera.transform = view.camera.transform;
            camera.setFov(view.camera.fov);
            camera.aspect = view.camera.aspect;
            for (int i = 0; i < kTargets; ++i) {
                float x = 0.0f, y = 0.0f;
                device.worldToScreen(camera, points[size_t(i)], x, y, *view.engineView());
                plain[size_t(i)] = elVec2(std::clamp(x, 0.0f, 1280.0f), std::clamp(y, 0.0f, 720.0f));
                // The same places the locator sets: both sprites of each layer and the label.
                gaHUDItemLocator::Target& t = locator->targets[size_t(i)];
                const elVec2 at = plain[size_t(i)];
                for (elSSP<elVisual2d>* layer : {t.marker, t.ring, t.icon})
                    for (int k = 0; k < 2; ++k) layer[k]->setPosition(at.x, at.y - 1.0f);
                if (t.label) {
                    t.label->setPosition(elVec2(at.x, at.y - 2.0f));
                    t.label->layout();
                }
            }
            benchmark::DoNotOptimize(plain.data());
        }
        const double t2 = threadNanoseconds();
        locatorNs += (t1 - t0) / kUpdates;
        plainNs += (t2 - t1) / kUpdates;
    }
    const double runs = double(state.iterations());
    state.counters["locator_us_per_update"] = locatorNs / runs / 1000.0;
    state.counters["plain_us_per_update"] = plainNs / runs / 1000.0;
    state.counters["ratio_locator_over_plain"] = locatorNs / plainNs;
    locator->destroy();
    locator = elSSP<gaHUDItemLocator>();
    game->releaseViews();
    delete game;
    gaGameHost::install(before);
}
BENCHMARK(BM_LocatorVersusPlainProjection)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
