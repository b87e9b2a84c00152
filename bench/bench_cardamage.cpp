// The blend of a 60-bone damaged car body with the damage skeleton's two bone
// hooks against the same blend without them, measured in the same iterations.
// Reports ratio = hooked blend time / plain blend time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/visual/animation/skeletal.h"
#include "engine/visual/visual3d.h"
#include "game/vehicle/damage/carskeletal.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/visual/resources/animationblender.h"
#include "platform/win/visual/resources/model.h"
#include "tools/animwriter.h"
#include "tools/bdaewriter.h"
#include "tools/packwriter.h"

namespace {

constexpr uint32_t kBones = 60;

// node0 comes from the cube. Nodes 1–59 take parent (i − 1) / 2, which makes a binary tree: nodes
// 1 and 2 hang from 0, 3 and 4 from 1, and node 59 from 29. Every node draws mesh 0.
bdaeWriterFile body() {
    bdaeWriterFile f = bdaeCube("node0", "tex.dds");
    for (uint32_t i = 1; i < kBones; ++i) {
        bdaeWriterNode n;
        n.name = "node" + std::to_string(i) + "_damageBone";
        n.parent = int32_t((i - 1) / 2);
        n.local[10] = 1;
        n.meshes = {0};
        f.nodes.push_back(n);
    }
    return f;
}

// A 2-second clip with one channel and one joint per node, each named like the body's nodes so the
// blend can match them. Every channel has the same three keys, at times 0, 1 and 2.
std::vector<uint8_t> animation() {
    animWriterFile a;
    a.lengthSeconds = 2;
    for (uint32_t i = 0; i < kBones; ++i) {
        animWriterChannel ch;
        ch.name = i == 0 ? "node0" : "node" + std::to_string(i) + "_damageBone";
        ch.tracks[11].times = {0, 1, 2};
        ch.tracks[11].values = {0, 0, 0, 30, 15, 10, 0, 0, 0};
        a.channels.push_back(ch);
        animWriterJoint j;
        j.name = ch.name;
        j.flags = 0x38;
        a.joints.push_back(j);
    }
    return writeAnimFile(a);
}

struct fixture {
    std::string dir;
    wsFileManager* manager = nullptr;
    // Packs the clip under graphics/bench/layer0.anim.bdae and mounts it, which is where
    // animatedVisual's "bench/layer0" layer name is looked up.
    fixture() {
        char tmpl[] = "/tmp/pelmar-bench-cardamage-XXXXXX";
        dir = mkdtemp(tmpl);
        packWriterOutput out;
        packBuild({{"graphics/bench/layer0.anim.bdae", animation(), false}}, out);
        packWriteLevel(dir, 0, out);
        manager = new wsFileManager();
        manager->setDataRoot(dir);
        manager->mountPacks();
    }
    ~fixture() {
        // Cached models and animations are freed before the file manager is deleted and the folder
        // removed.
        elResourceRegistry<wsModel>::instance().freeAll(true);
        elResourceRegistry<wsAnimation>::instance().freeAll(true);
        delete manager;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Gives the visual a skeleton with a single full-weight, looping layer playing the packed clip.
// Both the hooked and the plain visual are built this way.
elSSP<elVisual3d> animatedVisual() {
    elSSP<elVisual3d> visual(new elVisual3d());
    visual->setSkeletal(new elSkeletal());
    elSSP<elSkeletalBlendLayer> layer = visual->skeleton->createBlendLayer();
    layer->animation = "bench/layer0";
    layer->weight = 1.0f;
    layer->enabled = 1;
    layer->loop = 1;
    return visual;
}

void BM_DamagedBodyBlend(benchmark::State& state) {
    // Built on the first run and kept until exit.
    static fixture data;
    elSSP<wsModel> model(new wsModel());
    std::vector<uint8_t> bytes = writeBdaeFile(body());
    model->bind(bytes.data(), bytes.size());
    model->finishLoad();
    // Every bone half damaged toward a pose 0.5 up; parents know their children.
    gaCarSkeletal skeletal;
    skeletal.bones.resize(kBones);
    for (uint32_t i = 0; i < kBones; ++i) {
        gaCarDamageBone& b = skeletal.bones[i];
        b.name = model->node(i).name;
        b.node = int32_t(i);
        // Uses the same parent formula as body(), so each damage bone matches its model node.
        b.parent = i == 0 ? -1 : int32_t((i - 1) / 2);
        b.isDamageBone = i == 0 ? 0 : 1;
        b.damage = 0.5f;
        b.damagedPose.row[3] = elVec3(0, 0.5f, 0);
        // Parents always have lower indices, so each parent already exists when its child is
        // appended to it.
        if (i > 0) skeletal.bones[size_t((i - 1) / 2)].children.push_back(int32_t(i));
    }
    // Called after every bone is filled in.
    skeletal.buildLookup();
    elSSP<elVisual3d> hooked = animatedVisual();
    // Only the hooked visual gets the damage skeleton as its callback; this is the one difference
    // between the two sides.
    hooked->skeleton->callback = &skeletal;
    elSSP<elVisual3d> plain = animatedVisual();
    wsAnimationBlender hookedBlender(model.get()), plainBlender(model.get());
    // One blend per side before timing, so first-use work is not counted.
    hookedBlender.blend(hooked.get(), nullptr, 0);
    plainBlender.blend(plain.get(), nullptr, 0);
    double hookedSeconds = 0, plainSeconds = 0;
    float frame = 0;
    for (auto _ : state) {
        frame += 1.0f;
        // Both layers get the same time, one unit further each iteration.
        hooked->skeleton->layers[0]->time = plain->skeleton->layers[0]->time = frame;
        const auto t0 = std::chrono::steady_clock::now();
        hookedBlender.blend(hooked.get(), nullptr, 0);
        benchmark::DoNotOptimize(hookedBlender.worldMatrices());
        const auto t1 = std::chrono::steady_clock::now();
        plainBlender.blend(plain.get(), nullptr, 0);
        benchmark::DoNotOptimize(plainBlender.worldMatrices());
        const auto t2 = std::chrono::steady_clock::now();
        const double h = std::chrono::duration<double>(t1 - t0).count();
        hookedSeconds += h;
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        // The reported iteration time is the hooked blend alone.
        state.SetIterationTime(h);
    }
    state.counters["plain_us"] = benchmark::Counter(plainSeconds * 1e6 / double(state.iterations()));
    // Returns 0 instead of dividing when no plain time was measured.
    state.counters["ratio_hooked_vs_plain"] = plainSeconds > 0 ? hookedSeconds / plainSeconds : 0.0;
}

BENCHMARK(BM_DamagedBodyBlend)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
