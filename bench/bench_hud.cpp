// The HUD's per-frame update: four split-screen HUDs of a time trial (the
// split-time goal panel, the race clock and lap readouts, the countdown and the
// stand-in items) stepped for 6,000 frames while the clock runs through the goal
// tiers, against a plain loop that sets the same sprites' frames, positions and
// colours every frame: prints ratio_vs_plain (ours / plain).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <vector>

#include "game/base/steptime.h"
#include "game/hud/goals/huditemgoalsplittime.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemgeneric.h"
#include "game/hud/hudmanager.h"
#include "game/hud/hudsources.h"

namespace {

// The ratio uses this thread's processor time, so that other work on the
// machine does not move it.
double now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

constexpr int kFrames = 6000;
constexpr float kStep = 1.0f / 60.0f;

struct TimeTrial : gaHUDSources {
    float clock = 0.0f;
    int32_t eventType() const override { return 30; }
    gaEventGoal goal(int32_t tier) const override { return gaEventGoal{30, 90.0f - 10.0f * float(tier), 0}; }
    int32_t lapCount() const override { return 3; }
    float raceClock() const override { return clock; }
    int32_t localPlayerLap(int32_t) const override { return int32_t(clock / 40.0f); }
    int32_t playerCount() const override { return 4; }
    int32_t visiblePlayerCount() const override { return 4; }
};

// Every sprite of the HUD's readouts and goal panels.
std::vector<elVisual2d*> spritesOf(gaHUDManager& manager) {
    std::vector<elVisual2d*> out;
    for (int32_t i = 0; i < manager.count; ++i)
        for (const elSSP<gaHUDItem>& item : manager.hud(i)->items) {
            if (auto* g = dynamic_cast<gaHUDItemGeneric*>(item.get())) {
                for (auto& d : g->digits) out.push_back(d.get());
                for (auto& d : g->popDigits) out.push_back(d.get());
                out.push_back(g->icon.get());
                if (g->plate) out.push_back(g->plate.get());
            } else if (auto* s = dynamic_cast<gaHUDItemGoalSplitTime*>(item.get())) {
                for (auto& c : s->numberCells) out.push_back(c.get());
                for (auto& c : s->numberBacks) out.push_back(c.get());
                for (auto& c : s->tierIcons) out.push_back(c.get());
                for (auto& c : s->tierBacks) out.push_back(c.get());
                for (elVisual2d* v : {s->plate1.get(), s->plate2.get(), s->badge.get(), s->titleBar.get()}) out.push_back(v);
            }
        }
    return out;
}

void BM_HudUpdateVersusPlainSpriteWrites(benchmark::State& state) {
    TimeTrial sources;
    gaHUDSources::install(&sources);
    int token = 0;
    gaPlayerBase* players[4];
    for (gaPlayerBase*& p : players) p = reinterpret_cast<gaPlayerBase*>(&token);
    gaHUDManager manager(4, elVec2(1280.0f, 720.0f), false, gaHUDEventInfo{1, 30, false});
    manager.build(players, 4);
    manager.setVisible(true, 5, true);
    stepTimeUnscaled = stepTimeScaled = kStep;
    std::vector<elVisual2d*> sprites = spritesOf(manager);
    double ours = 0.0, plain = 0.0;
    for (auto _ : state) {
        manager.resetItems();
        sources.clock = 0.0f;
        const double t0 = now();
        for (int f = 0; f < kFrames; ++f) {
            sources.clock += kStep;
            manager.update();
        }
        const double t1 = now();
        for (int f = 0; f < kFrames; ++f) {
            const float t = float(f) * kStep;
            int32_t n = 0;
            for (elVisual2d* v : sprites) {
                v->setFrame((f + n) % 16);
                v->setPosition(100.0f + float(n), 50.0f + t);
                v->setColour(1.0f, 1.0f, 0.5f + 0.5f * float(f & 1), 1.0f);
                ++n;
            }
        }
        benchmark::ClobberMemory();
        const double t2 = now();
        ours += t1 - t0;
        plain += t2 - t1;
    }
    manager.release();
    gaHUDSources::install(nullptr);
    state.counters["sprites"] = double(sprites.size());
    state.counters["ratio_vs_plain"] = ours / plain;
    state.counters["us_per_frame_ours"] = ours * 1e6 / double(state.iterations()) / kFrames;
    state.counters["us_per_frame_plain"] = plain * 1e6 / double(state.iterations()) / kFrames;
}
BENCHMARK(BM_HudUpdateVersusPlainSpriteWrites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
