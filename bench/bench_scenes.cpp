// Scene loading and visual ranking against plain references timed in the
// same iterations:
// - loadScene of 20,000 entities with 8 properties each into a counting
//   factory, against a plain loop that reads the same file and walks its
//   records;
// - classifyVisual over 5,000 visuals, against a plain loop applying the
//   same ranking rules and writing the same draw-priority records (a loop
//   computing only the squared distances to the camera is timed for
//   information).
// Each prints ratio_vs_<reference> = ours / reference. Both sides are timed
// with the thread's CPU clock, so a busy machine does not charge one side for
// the time the thread spent waiting.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/scene/scenemanager.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualshadow.h"
#include "game/base/game.h"
#include "game/flow/flowservices.h"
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

// The ranking classifyVisual applies, written out plainly for one view and a
// scene without reflection or special track: the same rules in the same order,
// the same record written.
void plainClassify(const elVec3& c, const elVec3& f, int32_t viewIndex, elVisual3d& visual) {
    if (!visual.shown) return;
    elVisualShadow* shadow = visual.shadow.get();
    if (!shadow) return;
    const elVec3& p = visual.transform.row[3];
    const elVec3 d = p - c;
    const float dist2 = d.lengthSquared();
    const float dy = c.y - p.y;
    bool nearFlag = false;
    int32_t r;
    if (std::fabs(dy) > 20.0f)
        r = 98;
    else if (dist2 < 225.0f)
        r = 0, nearFlag = true;
    else if (dist2 < 625.0f)
        r = 1, nearFlag = true;
    else if (dist2 < 2025.0f)
        r = 2, nearFlag = true;
    else if (dist2 > 13225.0f)
        r = 94;
    else if (elVec3::dot(f, d) < 0.0f)
        r = 93;
    else {
        const float side = d.x * f.z - d.z * f.x;
        r = dist2 < 6400.0f ? (side > 0.0f ? 3 : 4) : (side > 0.0f ? 5 : 6);
    }
    int32_t s;
    if (std::fabs(dy) > 60.0f)
        s = 99;
    else if (dist2 > 25600.0f)
        s = 92;
    else if (dist2 < 6400.0f)
        s = 0, nearFlag = true;
    else
        s = 1;
    const int32_t R = r > 89 ? 99 : r + 7 * viewIndex;
    const int32_t S = s > 89 ? 99 : s + 2 * viewIndex;
    shadow->renderEnabled = R < 90;
    shadow->renderSort = R + 1000;
    shadow->shadowEnabled = S < 90;
    shadow->shadowSort = S + 1000;
    shadow->priorityDistances[0] = 60.0f;
    shadow->priorityDistances[1] = 30.0f;
    shadow->nearFlag = nearFlag ? 1 : 0;
}

struct classifyRecord {
    uint8_t renderEnabled, shadowEnabled, nearFlag;
    int32_t renderSort, shadowSort;
    float distances[2];
    bool operator==(const classifyRecord&) const = default;
};

classifyRecord recordOf(const elVisualShadow& s) {
    return {s.renderEnabled, s.shadowEnabled, s.nearFlag, s.renderSort, s.shadowSort,
            {s.priorityDistances[0], s.priorityDistances[1]}};
}

// classifyVisual against the same ranking written as a plain loop over the same
// visuals (the view's camera read once), each writing the same record; the
// records of the two must agree. The plain loop computing only the squared
// distances to the camera is timed too, for information.
void BM_ClassifyVisuals(benchmark::State& state) {
    gaInstallFlowServices();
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
    std::vector<classifyRecord> records(visuals.size());
    double oursTime = 0, plainTime = 0, distancesTime = 0;
    bool checked = false;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (auto& v : visuals) env.classifyVisual(v.get());
        auto t1 = Clock::now();
        if (!checked)
            for (size_t i = 0; i < visuals.size(); ++i) records[i] = recordOf(*visuals[i]->shadow);
        const gaView* view = game->getView(0).get();
        const elVec3 eye = view->camera.transform.row[3], forward = view->camera.transform.row[2];
        const int32_t viewIndex = view->playerIndex;
        auto t2 = Clock::now();
        for (auto& v : visuals) plainClassify(eye, forward, viewIndex, *v);
        auto t3 = Clock::now();
        for (size_t i = 0; i < visuals.size(); ++i) plain[i] = (visuals[i]->transform.row[3] - eye).lengthSquared();
        auto t4 = Clock::now();
        if (!checked) {
            checked = true;
            for (size_t i = 0; i < visuals.size(); ++i)
                if (!(recordOf(*visuals[i]->shadow) == records[i])) state.SkipWithError("the plain loop ranks differently");
        }
        oursTime += seconds(t0, t1);
        plainTime += seconds(t2, t3);
        distancesTime += seconds(t3, t4);
        state.SetIterationTime(seconds(t0, t1));
        benchmark::DoNotOptimize(plain.data());
    }
    const double calls = double(state.iterations()) * double(visuals.size());
    state.counters["ratio_vs_plain_loop"] = oursTime / plainTime;
    state.counters["ns_per_visual"] = 1e9 * oursTime / calls;
    state.counters["plain_ns_per_visual"] = 1e9 * plainTime / calls;
    state.counters["distances_only_ns_per_visual"] = 1e9 * distancesTime / calls;
    visuals.clear();
    delete gaGame::instance();
    gaGame::levelReflectionMode = nullptr;
}

}  // namespace

BENCHMARK(BM_LoadScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ClassifyVisuals)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

BENCHMARK_MAIN();
