// Props: the manager's per-frame update of 768 active props against a plain loop
// applying the same body transforms to the same visuals; the piece budget of
// addAnimatedTree with 200 pieces moving against std::partial_sort choosing the same
// farthest pieces; the kinematic pass over 64 trees of 16 pieces against the same
// collision-device sweeps called in a plain loop. Each reports its ratio. Both
// sides are timed with the thread's CPU clock, so a busy machine does not charge
// one side for the time the thread spent waiting.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/physworld.h"
#include "game/props/propbase.h"
#include "game/props/propmanager.h"
#include "game/props/propnodes.h"
#include "game/props/propservices.h"
#include "tests/support/fakegraphicsdevice.h"
#include "tests/support/memoryfiles.h"

namespace {

// Nanoseconds of processor time this thread has used.
double threadNs() {
    // Only the difference of two readings is ever used, so where this clock starts does not
    // matter; the seconds part is scaled to nanoseconds and added to the nanosecond part.
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// A fake graphics device whose only behaviour here is the node list it reports for a model token,
// which sets how many pieces each prop gets.
class benchGraphics : public FakeGraphicsDevice {
public:
    void getModelNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) override {
        // Entry 0 is always the collision box, and the loop runs to pieces inclusive: "bench/heap"
        // yields 17 entries (box plus bit0_damage to bit15_damage), and any other model yields 2
        // (box plus bit0_damage).
        const int pieces = std::string(token.c_str()) == "bench/heap" ? 16 : 1;
        for (int i = 0; i <= pieces; ++i) {
            elModelNodeEntry e;
            // The name points into a string held by this device, so it stays valid as long as the
            // device does.
            e.name = names[size_t(i)].c_str();
            e.nodeIndex = i;
            // Pieces sit on a grid four wide: for example i = 5 gives (1, 0.5, 1) and i = 16 gives
            // (0, 0.5, 4).
            e.transform.row[3] = elVec3(float(i % 4), 0.5f, float(i / 4));
            out.push_back(e);
        }
    }
    // Seventeen names, index 0 the collision box, so the highest index getModelNodes reads (16) is
    // in range.
    std::vector<std::string> names = [] {
        std::vector<std::string> n{"collision_box"};
        for (int i = 0; i < 16; ++i) n.push_back("bit" + std::to_string(i) + "_damage");
        return n;
    }();
};

// The props table is added to the in-memory files before gaPropManager::create runs, and the
// destructor destroys the manager and clears the frame-time hook before the members themselves are
// destroyed.
struct Scene {
    memoryFileManager files;
    benchGraphics graphics;
    std::unique_ptr<elPhysWorld> world = std::make_unique<elPhysWorld>(1.0f / 120.0f);
    gaPropManager* manager = nullptr;
    explicit Scene(const char* table) {
        files.add("config/props.luac", table);
        manager = gaPropManager::create();
        // A fixed 1/60 s frame makes every update step the same length of time.
        gaPropServices::frameSeconds = [] { return 1.0f / 60.0f; };
    }
    ~Scene() {
        gaPropManager::destroy();
        gaPropServices::frameSeconds = nullptr;
    }
};

void BM_PropUpdateVersusPlainLoop(benchmark::State& state) {
    Scene scene("Props = { crate = { Model = 'bench/crate', BreakForce = 1e9 } }");
    const gaPropConfig* record = scene.manager->findPropConfig("crate");
    for (int i = 0; i < 768; ++i) {
        elMatrix43 at;
        // A grid 32 props wide with 3 units between them: i = 33 sits at (3, 0, 3), and the 768
        // props fill 24 rows.
        at.row[3] = elVec3(float(i % 32) * 3.0f, 0.0f, float(i / 32) * 3.0f);
        scene.manager->registerProp(new gaPropBase(gaPropBase::kKindProp, "crate", record, at, false, false));
    }
    // The race reset runs once before timing, so the timed updates start from the reset state.
    scene.manager->resetForRace();
    double managerNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto t0 = threadNs();
        scene.manager->update();
        auto t1 = threadNs();
        // The reference does the same copy of each body transform to its visual; ClobberMemory
        // keeps these stores from being dropped.
        for (gaPropBase* prop : scene.manager->active) prop->visual->transform = prop->m_transform;
        benchmark::ClobberMemory();
        auto t2 = threadNs();
        managerNs += (t1 - t0);
        plainNs += (t2 - t1);
    }
    state.counters["active_props"] = double(scene.manager->active.size());
    state.counters["update_ns"] = managerNs / double(state.iterations());
    state.counters["plain_ns"] = plainNs / double(state.iterations());
    // Above 1 means the manager's update costs more than the plain copy.
    state.counters["ratio_vs_plain_loop"] = managerNs / plainNs;
}
BENCHMARK(BM_PropUpdateVersusPlainLoop)->Unit(benchmark::kMicrosecond);

// Trees of 16 kinematic pieces each, broken and moving.
std::vector<gaPropBase*> heaps(Scene& scene, int count, float spacing) {
    const gaPropConfig* record = scene.manager->findPropConfig("heap");
    std::vector<gaPropBase*> out;
    for (int i = 0; i < count; ++i) {
        elMatrix43 at;
        // Heaps spread along x and wrap every 7 along z, 2 units up.
        at.row[3] = elVec3(float(i) * spacing, 2.0f, float(i % 7) * spacing);
        auto* prop = new gaPropBase(gaPropBase::kKindProp, "heap", record, at, false, false);
        scene.manager->registerProp(prop);
        // Each heap is broken and then flung, so its pieces start out moving.
        prop->nodes->breakAtImpact(prop->restTransform, nullptr, elVec3(0, 5, 0));
        prop->nodes->fling(elVec3(1, 6, 0));
        out.push_back(prop);
    }
    return out;
}

void BM_PieceBudgetVersusPartialSort(benchmark::State& state) {
    Scene scene("Props = { heap = { Model = 'bench/heap', Type = 3 } }");
    // The hook writes one camera position into out and returns the count, 1; the reference below
    // uses the same point.
    gaPropServices::cameraPositions = [](elVec3* out, int32_t) {
        out[0] = elVec3(-5.0f, 3.0f, -5.0f);
        return int32_t(1);
    };
    std::vector<gaPropBase*> props = heaps(scene, 13, 9.0f);  // 208 pieces
    // The last tree is kept out of animatedTrees and handed to addAnimatedTree, so the budget runs
    // with 12 trees already listed and 16 new pieces arriving.
    gaPropNodes* last = props.back()->nodes.get();
    double budgetNs = 0, sortNs = 0;
    for (auto _ : state) {
        // Untimed: every piece is made simulated, unfrozen and moving again, and the list is
        // rebuilt without the last tree, so each iteration starts from the same state.
        state.PauseTiming();
        scene.manager->animatedTrees.clear();
        for (gaPropBase* prop : props) {
            for (gaPropNodes::DamagePiece* piece : prop->nodes->pieces) {
                piece->simulated = 1;
                piece->frozen = 0;
            }
            prop->nodes->movingPieces = int32_t(prop->nodes->pieces.size());
            if (prop->nodes.get() != last) scene.manager->animatedTrees.push_back(prop->nodes.get());
        }
        state.ResumeTiming();
        auto t0 = threadNs();
        scene.manager->addAnimatedTree(last);
        auto t1 = threadNs();
        // The reference: every moving piece's distance, the farthest 24 by partial_sort.
        std::vector<std::pair<float, gaPropNodes::DamagePiece*>> all;
        all.reserve(256);
        const elVec3 camera(-5.0f, 3.0f, -5.0f);
        for (gaPropNodes* tree : scene.manager->animatedTrees)
            for (gaPropNodes::DamagePiece* piece : tree->pieces)
                all.push_back({elVec3::distanceSquared(tree->restTransform.translation() + piece->animOffset, camera), piece});
        // min keeps the partial_sort bound inside the vector when fewer than 24 pieces are listed.
        const size_t keep = std::min<size_t>(24, all.size());
        std::partial_sort(all.begin(), all.begin() + std::ptrdiff_t(keep), all.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(all.data());
        auto t2 = threadNs();
        budgetNs += (t1 - t0);
        sortNs += (t2 - t1);
    }
    // The hook is cleared before the scene's destructor runs.
    gaPropServices::cameraPositions = nullptr;
    state.counters["budget_ns"] = budgetNs / double(state.iterations());
    state.counters["partial_sort_ns"] = sortNs / double(state.iterations());
    state.counters["ratio_vs_partial_sort"] = budgetNs / sortNs;
}
BENCHMARK(BM_PieceBudgetVersusPartialSort)->Unit(benchmark::kMicrosecond);

void BM_KinematicPassVersusPlainSweeps(benchmark::State& state) {
    wsCollisionDevice3d device;
    Scene scene("Props = { heap = { Model = 'bench/heap', Type = 3 } }");
    // 64 heaps of 16 pieces, 6 units apart.
    std::vector<gaPropBase*> props = heaps(scene, 64, 6.0f);
    double passNs = 0, plainNs = 0;
    // One hit list per piece index, reused tree after tree, so a tree must have at most 16 pieces.
    std::vector<std::vector<elCollisionHit>> hits(16);
    for (auto _ : state) {
        state.PauseTiming();
        // Every piece moved a little since its last sweep.
        for (gaPropBase* prop : props) {
            for (gaPropNodes::DamagePiece* piece : prop->nodes->pieces) {
                // Offsets accumulate across iterations: after 10 iterations a piece has moved (0,
                // -1, 0.5) from where it was flung.
                piece->settled = 0;
                piece->animOffset = piece->animOffset + elVec3(0.0f, -0.1f, 0.05f);
            }
        }
        state.ResumeTiming();
        auto t0 = threadNs();
        // The cursor is reset so every timed pass starts from the first tree.
        scene.manager->treeCursor = 0;
        scene.manager->runKinematicPass();
        auto t1 = threadNs();
        for (gaPropBase* prop : props) {
            const elVec3 centre = prop->restTransform.translation() - elVec3(0, 0.5f, 0);
            // The filter is set before each tree's batch of line tests, and each batch runs on its
            // own.
            device.setQueueFilter(1, 0);
            for (size_t i = 0; i < prop->nodes->pieces.size(); ++i) {
                gaPropNodes::DamagePiece* piece = prop->nodes->pieces[i];
                hits[i].clear();
                // Each sweep runs from the piece's last position to its new place, the rest centre
                // lowered by 0.5 plus its offset.
                device.queueLineTest(elCollisionLine::fromPoints(piece->lastPosition, centre + piece->animOffset), hits[i], 0);
            }
            device.runQueuedLineTests();
        }
        benchmark::DoNotOptimize(hits.data());
        auto t2 = threadNs();
        passNs += (t1 - t0);
        plainNs += (t2 - t1);
    }
    state.counters["pass_ns"] = passNs / double(state.iterations());
    state.counters["plain_sweeps_ns"] = plainNs / double(state.iterations());
    state.counters["ratio_vs_plain_sweeps"] = passNs / plainNs;
}
BENCHMARK(BM_KinematicPassVersusPlainSweeps)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
