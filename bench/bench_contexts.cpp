// Rendering contexts against references measured in the same iterations:
// - syncFrame of 500 model visuals of 20 nodes each (clocks, node world
//   matrices, items) against a plain loop computing the same node world
//   matrices with elMatrix43::applyTo;
// - the debug drawer's geometry fill of 10,000 lines against a memcpy of the
//   same vertex and index bytes.
// Each benchmark reports ratio = ours / reference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/visual/viewports/viewport.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/geometry/drawprim.h"
#include "platform/win/visual/contexts/visual3dcontext.h"
#include "tools/bdaewriter.h"
#include "tools/packwriter.h"

namespace {

// 500 visuals of 20 nodes each: 10,000 node world matrices per frame on each side.
constexpr uint32_t kNodes = 20;
constexpr uint32_t kVisuals = 500;

// Node i hangs under node (i - 1) / 2, a binary tree: node 19's chain is 9, 4, 1, 0, the deepest
// at four ancestors.
bdaeWriterFile tree() {
    bdaeWriterFile f = bdaeCube("node0", "");
    for (uint32_t i = 1; i < kNodes; ++i) {
        bdaeWriterNode n;
        n.name = "node" + std::to_string(i);
        n.parent = int32_t((i - 1) / 2);
        n.local[9] = 0.5f;
        n.local[10] = 1;
        n.meshes = {0};
        f.nodes.push_back(n);
    }
    return f;
}

// Writes a one-file pack into a fresh temporary folder and mounts it; the destructor frees the
// models, then the manager, then the folder.
struct fixture {
    std::string dir;
    wsFileManager* manager = nullptr;
    fixture() {
        char tmpl[] = "/tmp/pelmar-bench-contexts-XXXXXX";
        // mkdtemp replaces the X's in place with a unique name and creates the folder.
        dir = mkdtemp(tmpl);
        packWriterOutput out;
        packBuild({{"graphics/bench/tree.bdae", writeBdaeFile(tree()), false}}, out);
        packWriteLevel(dir, 0, out);
        manager = new wsFileManager();
        manager->setDataRoot(dir);
        manager->mountPacks();
    }
    ~fixture() {
        elResourceRegistry<wsModel>::instance().freeAll(true);
        delete manager;
        std::error_code ec;
        // The error_code form reports a failed removal instead of throwing from a destructor.
        std::filesystem::remove_all(dir, ec);
    }
};

// Built on first call and destroyed at program exit, so the pack is written once per process.
fixture& data() {
    static fixture f;
    return f;
}

void BM_SyncFrameVsNodeMatrices(benchmark::State& state) {
    // Mounts the pack before any visual names its model.
    data();
    std::vector<elSSP<elVisual3d>> visuals;
    std::vector<elSSP<wsVisual3dContext>> contexts;
    for (uint32_t i = 0; i < kVisuals; ++i) {
        elSSP<elVisual3d> v(new elVisual3d());
        v->model = elModelResource("bench/tree");
        // A 25-wide grid: visual 26 sits at x = 1, z = 11.
        v->transform.row[3] = elVec3(float(i % 25), 0, 10.0f + float(i / 25));
        visuals.push_back(v);
        contexts.push_back(elSSP<wsVisual3dContext>(new wsVisual3dContext(v->model, v.get(), false, false, false)));
    }
    elSSP<elViewport> view(new elViewport("bench", 0, 16, 0, 3));
    view->flags = 3;
    view->camera = new elCamera();
    view->camera->computeFrustumPlanes();
    wsRenderView renderView;
    vectorfast<wsDrawItem> items;
    // Room for one item per node of every visual, so up to 10,000 items fit without reallocating.
    items.reserve(kVisuals * kNodes);
    // The reference: the same parent walks over the model's bind matrices.
    const wsModel& model = *contexts[0]->records[0].model;
    // The reference reads the bind matrices and parents once, from the first context's model.
    std::vector<elMatrix43> locals(kNodes), out(kNodes * kVisuals);
    std::vector<int32_t> parents(kNodes);
    for (uint32_t n = 0; n < kNodes; ++n) {
        locals[n] = model.node(n).local;
        parents[n] = model.node(n).parent;
    }
    double oursSeconds = 0, referenceSeconds = 0;
    uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;  // a stamp that differs every iteration: every visual is computed
        // Slot frame & 1 alternates 0, 1, 0, ... and is the same slot handed to syncFrame below.
        for (auto& c : contexts) c->records[0].frameStamps[frame & 1] = 0;
        items.clear();
        const auto t0 = std::chrono::steady_clock::now();
        for (auto& c : contexts) c->syncFrame(frame & 1, *view, renderView, items);
        benchmark::DoNotOptimize(items.data());
        const auto t1 = std::chrono::steady_clock::now();
        for (uint32_t v = 0; v < kVisuals; ++v)
            for (uint32_t n = 0; n < kNodes; ++n) {
                elMatrix43 m = locals[n];
                // Applies each ancestor from the parent up to the root, stopping at the first
                // negative parent; node 5 takes node 2 then node 0.
                for (int32_t p = parents[n]; p >= 0; p = parents[uint32_t(p)]) locals[uint32_t(p)].applyTo(m);
                // Then the visual's own transform places the chain in the world.
                visuals[v]->transform.applyTo(m);
                out[v * kNodes + n] = m;
            }
        benchmark::DoNotOptimize(out.data());
        const auto t2 = std::chrono::steady_clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += o;
        referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only syncFrame's time drives the reported time under manual timing; the reference
        // reaches the output only through counters.
        state.SetIterationTime(o);
    }
    state.counters["items"] = double(items.size());
    state.counters["reference_us"] = benchmark::Counter(referenceSeconds * 1e6 / double(state.iterations()));
    // A zero reference time gives 0 instead of dividing by zero.
    state.counters["ratio_vs_applyTo"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0.0;
}

void BM_DebugLinesVsMemcpy(benchmark::State& state) {
    wsDrawPrim drawer;
    // The lines are recorded once, before timing; each iteration rewrites geometry from the same
    // block.
    for (uint32_t i = 0; i < 10000; ++i)
        drawer.drawLine(elVec3(float(i), 0, 0), elVec3(float(i), 1, 0));
    const wsDrawPrimBlock& block = drawer.blocks[drawer.frameBlock];
    uint32_t vertices = 0, indices = 0;
    // Sizes both buffer pairs from the block's counts.
    wsDrawPrim::count3d(block, vertices, indices);
    std::vector<wsDrawPrimVertex> ring(vertices), source(vertices);
    std::vector<uint32_t> ringIndices(indices), sourceIndices(indices);
    // Filled once, so the reference copies exactly the bytes a fill writes.
    wsDrawPrim::fill3d(block, source.data(), sourceIndices.data(), 0);
    double oursSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Counting is inside the timed span, so ours pays for count and fill together.
        wsDrawPrim::count3d(block, vertices, indices);
        wsDrawPrim::fill3d(block, ring.data(), ringIndices.data(), 0);
        benchmark::DoNotOptimize(ring.data());
        const auto t1 = std::chrono::steady_clock::now();
        // The reference moves both vertex and index bytes, as the fill writes both.
        std::memcpy(ring.data(), source.data(), source.size() * sizeof(wsDrawPrimVertex));
        std::memcpy(ringIndices.data(), sourceIndices.data(), sourceIndices.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(ring.data());
        const auto t2 = std::chrono::steady_clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += o;
        referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(o);
    }
    state.counters["memcpy_us"] = benchmark::Counter(referenceSeconds * 1e6 / double(state.iterations()));
    state.counters["ratio_vs_memcpy"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0.0;
}

// Manual time: the reported time is the one passed to SetIterationTime.
BENCHMARK(BM_SyncFrameVsNodeMatrices)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DebugLinesVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
