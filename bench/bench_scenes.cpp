// Scene loading and visual ranking against plain references timed in the
// same iterations:
// - loadScene of 20,000 entities with 8 properties each into a counting
//   factory, against a plain loop that reads the same file and walks its
//   records;
// - classifyVisual over 5,000 visuals, against a plain loop computing the
//   same squared distances to the camera.
// Each prints ratio_vs_<reference> = ours / reference. Both sides are timed
// with the thread's CPU clock, so a busy machine does not charge one side for
// the time the thread spent waiting.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "engine/scene/scenemanager.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualshadow.h"
#include "game/flow/game.h"
#include "game/level/levelenvironment.h"
#include "tests/support/memoryfiles.h"
#include "tools/kvscwriter.h"

namespace {

struct Clock {
    using time_point = double;
    static double now() {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
};
double seconds(double a, double b) { return b - a; }

class countingFactory : public elSceneEntityFactory {
public:
    int32_t create(const char*, const char*, const elMatrix43& transform, const elScenePropertyList& p) override {
        ++entities;
        properties += uint64_t(p.size());
        sum += transform.row[3].x;
        return 0;
    }
    uint64_t entities = 0, properties = 0;
    double sum = 0;
};

std::vector<uint8_t> bigScene() {
    kvscScene s;
    s.entities.reserve(20000);
    for (int i = 0; i < 20000; ++i) {
        kvscEntity e;
        e.type = i % 2 ? "Prop" : "EnemyPathNode";
        e.name = "entity" + std::to_string(i);
        e.transform.row[3] = elVec3(float(i), 0, float(i % 100));
        e.properties = {kvscProperty::makeNumber("PathIndex", float(i)), kvscProperty::makeNumber("NextNode", float(i + 1)),
                        kvscProperty::makeText("Model", "props/cone"), kvscProperty::makeValues("Hot1Pos", {1, 2, 3}),
                        kvscProperty::makeNumber("Hot1Prob", 0.5f), kvscProperty::makeWord("Flags", uint32_t(i)),
                        kvscProperty::makeText("Style", "Immediate"), kvscProperty::makeNumber("Width", 12)};
        s.entities.push_back(std::move(e));
    }
    return writeKvsc(s);
}

uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The reference: read the file through the file manager and walk its records.
uint64_t plainWalk(const char* path) {
    elSSP<elFile> file = elSingleton<elFileManager>::instance()->open(path, 1);
    std::vector<uint8_t> bytes(file->size());
    file->read(bytes.data(), uint32_t(bytes.size()));
    const uint8_t* h = bytes.data();
    const uint8_t* block = h + 32;
    uint64_t cursor = uint64_t(u32(h + 8)) + u32(h + 12) + u32(h + 16) + u32(h + 20);
    const uint32_t count = u32(h + 28);
    uint64_t seen = 0;
    for (uint32_t n = 0; n < count; ++n) {
        const uint8_t* rec = block + cursor;
        const uint32_t props = u32(rec + 56);
        for (uint32_t i = 0; i < props; ++i) seen += u32(rec + 60 + 8 * i) >> 30;
        seen += props;
        cursor += 60 + 8ull * props;
    }
    return seen;
}

void BM_LoadScene(benchmark::State& state) {
    memoryFileManager files;
    files.add("scenes/big.kvsc", bigScene());
    double oursTime = 0, plainTime = 0;
    uint64_t made = 0, walked = 0;
    for (auto _ : state) {
        elSceneManager* m = elSceneManager::instance();
        auto* f = new countingFactory();
        m->registerFactory("Prop", f);
        m->registerFactory("EnemyPathNode", f);
        auto t0 = Clock::now();
        m->loadScene("scenes/big.kvsc");
        auto t1 = Clock::now();
        walked = plainWalk("scenes/big.kvsc");
        auto t2 = Clock::now();
        made = f->properties;
        oursTime += seconds(t0, t1);
        plainTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
        elSceneManager::destroyInstance();
        benchmark::DoNotOptimize(walked);
    }
    if (made != 160000) state.SkipWithError("not every property reached the factory");
    state.counters["ratio_vs_plain_loop"] = oursTime / plainTime;
}

void BM_ClassifyVisuals(benchmark::State& state) {
    gaGame* game = gaGame::create();
    game->createViews(1, false, false, false);
    game->getView(0)->camera.transform.setPositionAndLookDirection(elVec3(0, 2, 0), elVec3(0, 0, 1), elVec3(0, 1, 0));
    gaLevelEnvironment env;
    std::vector<elSSP<elVisual3d>> visuals;
    for (int i = 0; i < 5000; ++i) {
        elSSP<elVisual3d> v(new elVisual3d());
        elSSP<elVisualShadow> s(new elVisualShadow());
        v->setShadow(s.get());
        v->transform.row[3] = elVec3(float(i % 100) * 3 - 150, float(i % 7), float(i / 100) * 3 - 75);
        visuals.push_back(v);
    }
    std::vector<float> plain(visuals.size());
    double oursTime = 0, plainTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (auto& v : visuals) env.classifyVisual(v.get());
        auto t1 = Clock::now();
        const elVec3 eye = game->getView(0)->camera.transform.row[3];
        for (size_t i = 0; i < visuals.size(); ++i) plain[i] = (visuals[i]->transform.row[3] - eye).lengthSquared();
        auto t2 = Clock::now();
        oursTime += seconds(t0, t1);
        plainTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
        benchmark::DoNotOptimize(plain.data());
    }
    state.counters["ratio_vs_plain_loop"] = oursTime / plainTime;
    visuals.clear();
    delete gaGame::instance();
    gaGame::levelReflectionMode = nullptr;
}

}  // namespace

BENCHMARK(BM_LoadScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ClassifyVisuals)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

BENCHMARK_MAIN();
