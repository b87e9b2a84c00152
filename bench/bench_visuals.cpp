// Visual resources against references measured in the same iterations:
// - a synchronous model load of a 200-node model (bind and finishLoad, no
//   device buffers) against reading the same bytes through the packs with a
//   plain loop;
// - blending 64 nodes from three layers against those layers' node samples
//   alone.
// Each benchmark reports ratio = resource time / reference time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/core/filemanager.h"
#include "platform/win/visual/resources/animationblender.h"
#include "platform/win/visual/resources/model.h"
#include "tools/animwriter.h"
#include "tools/bdaewriter.h"
#include "tools/brreswriter.h"
#include "tools/packwriter.h"

namespace {

// Node i has parent (i - 1) / 2, so nodes 1 and 2 hang from node 0 and nodes 3 and 4 from node 1,
// a binary tree; every node uses mesh 0.
bdaeWriterFile chain(uint32_t nodes) {
    bdaeWriterFile f = bdaeCube("node0", "tex.dds");
    for (uint32_t i = 1; i < nodes; ++i) {
        bdaeWriterNode n;
        n.name = "node" + std::to_string(i);
        n.parent = int32_t((i - 1) / 2);
        n.local[10] = 1;
        n.meshes = {0};
        f.nodes.push_back(n);
    }
    return f;
}

// One channel and joint per node, named like the model's nodes; the layers differ only in
// amplitude, which the three packed layers set to 30, 60 and 90.
std::vector<uint8_t> animation(uint32_t nodes, float amplitude) {
    animWriterFile a;
    a.lengthSeconds = 2;
    for (uint32_t i = 0; i < nodes; ++i) {
        animWriterChannel ch;
        ch.name = "node" + std::to_string(i);
        ch.tracks[11].times = {0, 1, 2};
        // Three values per key, matching the three key times above.
        ch.tracks[11].values = {0, 0, 0, amplitude, amplitude / 2, 10, 0, 0, 0};
        ch.tracks[15].times = {0, 2};
        ch.tracks[15].values = {0, 1, 0, 0, 1.5f, 0};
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
    std::vector<uint8_t> model;

    fixture() {
        char tmpl[] = "/tmp/pelmar-bench-visuals-XXXXXX";
        dir = mkdtemp(tmpl);
        model = writeBdaeFile(chain(200));
        brresWriterFile set;
        set.textures.push_back({"tex", 4, 4, 0, ddsSolid(4, 4, 0xFFFFFFFF)});
        packWriterOutput out;
        // The pack holds the 200-node model, its texture set and the three animation layers used
        // by the blend benchmark.
        packBuild({{"graphics/bench/big.bdae", model, false},
                   {"graphics/bench/textures/batchtextures.brres", writeBrresFile(set), false},
                   {"graphics/bench/layer0.anim.bdae", animation(64, 30), false},
                   {"graphics/bench/layer1.anim.bdae", animation(64, 60), false},
                   {"graphics/bench/layer2.anim.bdae", animation(64, 90), false}},
                  out);
        packWriteLevel(dir, 0, out);
        manager = new wsFileManager();
        manager->setDataRoot(dir);
        manager->mountPacks();
    }
    ~fixture() {
        // Models, animations and texture sets are freed before the manager they were read through
        // is deleted.
        elResourceRegistry<wsModel>::instance().freeAll(true);
        elResourceRegistry<wsAnimation>::instance().freeAll(true);
        elResourceRegistry<wsTextureSet>::instance().freeAll(true);
        delete manager;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

fixture& data() {
    static fixture f;
    return f;
}

// Reads the whole file in buffer-sized chunks, each overwriting the last, and returns the byte
// total: 150000 bytes with a 65536 buffer reads 65536, 65536, 18928 and then stops.
size_t readPacked(const char* path, std::vector<uint8_t>& buffer) {
    elSSP<elFile> f = data().manager->open(path, 1);
    size_t done = 0;
    for (;;) {
        const int32_t got = f->read(buffer.data(), uint32_t(buffer.size()));
        // A read of zero or less ends the loop.
        if (got <= 0) break;
        done += size_t(got);
    }
    return done;
}

void BM_ModelLoadVsPackRead(benchmark::State& state) {
    std::vector<uint8_t> buffer(65536);
    double loadSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            elSSP<wsModel> m(new wsModel());
            benchmark::DoNotOptimize(m->load("bench/big"));
        }
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readPacked("graphics/bench/big.bdae", buffer));
        const auto t2 = std::chrono::steady_clock::now();
        const double l = std::chrono::duration<double>(t1 - t0).count();
        loadSeconds += l;
        readSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the load is reported as the iteration time.
        state.SetIterationTime(l);
    }
    state.counters["read_us"] = benchmark::Counter(readSeconds * 1e6 / double(state.iterations()));
    state.counters["ratio_load_vs_read"] = readSeconds > 0 ? loadSeconds / readSeconds : 0.0;
}

void BM_BlendVsSampling(benchmark::State& state) {
    // Ensures the packs are mounted before the animations are acquired.
    data();
    elSSP<wsModel> model(new wsModel());
    // A 64-node model is bound from bytes in memory and finished directly, not loaded from the
    // packs.
    std::vector<uint8_t> bytes = writeBdaeFile(chain(64));
    model->bind(bytes.data(), bytes.size());
    model->finishLoad();
    elSSP<elVisual3d> visual(new elVisual3d());
    visual->setSkeletal(new elSkeletal());
    // The three layer weights sum to 1.0.
    const float weights[3] = {0.5f, 0.3f, 0.2f};
    for (int i = 0; i < 3; ++i) {
        elSSP<elSkeletalBlendLayer> layer = visual->skeleton->createBlendLayer();
        layer->animation = ("bench/layer" + std::to_string(i)).c_str();
        layer->weight = weights[i];
        layer->enabled = 1;
        layer->loop = 1;
    }
    wsAnimationBlender blender(model.get());
    // One blend before the loop, so the timed blends do not include the first one.
    blender.blend(visual.get(), nullptr, 0);
    // The reference: the same samples, taken straight from the animations.
    std::vector<wsAnimationHandle> anims;
    std::vector<std::vector<wsBonePose>> poses(3, std::vector<wsBonePose>(64));
    std::vector<std::vector<int32_t>> channels(3, std::vector<int32_t>(64));
    for (int i = 0; i < 3; ++i) {
        anims.push_back(elResourceRegistry<wsAnimation>::instance().acquire(
            elAnimationResource(("bench/layer" + std::to_string(i)).c_str()), false));
        for (uint32_t n = 0; n < 64; ++n) {
            // Each node's channel is found by its model node name, and its pose cache is prepared
            // for sampling.
            channels[size_t(i)][n] = anims.back()->findChannel(model->node(n).name.c_str());
            anims.back()->initNodeCache(channels[size_t(i)][n], poses[size_t(i)][n]);
        }
    }
    double blendSeconds = 0, sampleSeconds = 0;
    float frame = 0;
    for (auto _ : state) {
        frame += 1.0f;
        // Every layer's time is set to the iteration count, which rises by 1 each iteration.
        for (auto& layer : visual->skeleton->layers) layer->time = frame;
        const auto t0 = std::chrono::steady_clock::now();
        blender.blend(visual.get(), nullptr, 0);
        benchmark::DoNotOptimize(blender.worldMatrices());
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i)
            for (uint32_t n = 0; n < 64; ++n) {
                elMatrix43 m = model->node(n).local;
                // The reference samples at frame / 30 seconds, so iteration 45 samples at 1.5 s,
                // starting from the node's local matrix.
                anims[size_t(i)]->sampleNode(channels[size_t(i)][n], frame / 30.0f, true, &poses[size_t(i)][n], m);
                benchmark::DoNotOptimize(m);
            }
        const auto t2 = std::chrono::steady_clock::now();
        const double b = std::chrono::duration<double>(t1 - t0).count();
        blendSeconds += b;
        sampleSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the blend is reported as the iteration time.
        state.SetIterationTime(b);
    }
    state.counters["sample_us"] = benchmark::Counter(sampleSeconds * 1e6 / double(state.iterations()));
    // The ratio is 0 if no sampling time was measured.
    state.counters["ratio_blend_vs_sample"] = sampleSeconds > 0 ? blendSeconds / sampleSeconds : 0.0;
}

BENCHMARK(BM_ModelLoadVsPackRead)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendVsSampling)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
