// The car node tree's per-frame node edits of a 120-node sample car against
// a model context's own node pass for the same model: every node's local
// matrix composed with its parent's world matrix, the pass the edits follow.
// Reports the ratio edits / node pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/graphics/graphicsdevice.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"

namespace {

constexpr uint32_t kNodes = 120;
constexpr int kFrames = 2000;

// Reports a local player 0 with input not frozen and stores whatever kind it is given.
class Owner : public gaCarOwner {
public:
    int32_t vehicleKind() const override { return kind; }
    bool isLocal() const override { return true; }
    bool isInputFrozen() const override { return false; }
    int32_t playerIndex() const override { return 0; }
    void setVehicleKind(int32_t k) override { kind = k; }
    int32_t kind = 0;
};

class Device : public elGraphicsDevice, public elSingleton<elGraphicsDevice> {
public:
    // Registers itself as the graphics device singleton, which supplies a fixed 1/60 s frame time.
    Device() : elSingleton<elGraphicsDevice>(this) {}
    float getFrameSeconds() override { return 1.0f / 60.0f; }
    void startLoadingRenderer(asyncRenderCallback*) override {}
    void stopLoadingRenderer() override {}
    bool isLoadingRendererRunning() override { return false; }
};

// The sample car's node names: wheels with glows, calipers, engine,
// suspension, fans, damage pieces, then plain body nodes up to 120.
std::vector<std::string> sampleNames() {
    // 28 named nodes, then panel28 through panel119 to reach 120.
    std::vector<std::string> n = {"wheel_front_l", "wheel_front_r", "wheel_rear_l", "wheel_rear_r",
                                  "wheel_front_l_glow", "wheel_front_r_glow", "wheel_rear_l_glow",
                                  "wheel_rear_r_glow", "caliper_l", "caliper_r", "engine", "shock_RL", "shock_RR",
                                  "shock_FL", "shock_front_r", "spindle_l", "spindle_r", "Axel_rear", "axel_front",
                                  "swaybar_rear_l", "swaybar_rear_r", "fan1", "fan2", "bonnet_damage",
                                  "bumper_f_damage", "bumper_r_damage", "door_l_damage", "door_r_damage"};
    for (uint32_t i = static_cast<uint32_t>(n.size()); i < kNodes; ++i) n.push_back("panel" + std::to_string(i));
    return n;
}

void BM_CarNodeEditsVsNodePass(benchmark::State& state) {
    Device device;
    Owner owner;
    gaCar car;
    car.player = &owner;
    gaCarNode node(elModelResource(), &owner, nullptr, nullptr);
    node.car = &car;
    const std::vector<std::string> names = sampleNames();
    std::vector<elModelNodeRecord> records(kNodes);
    std::vector<int32_t> indices(kNodes), parents(kNodes);
    std::vector<elMatrix43> locals(kNodes), world(kNodes), edited(kNodes);
    std::vector<uint8_t> alpha(kNodes);
    for (uint32_t i = 0; i < kNodes; ++i) {
        records[i].name = names[i].c_str();
        // Nodes 0–7 are roots. Later nodes take parent (i − 1) / 3, always a lower index: node 8
        // maps to 2 and node 119 to 39. So a single forward pass computes each parent's world
        // matrix before its children need it.
        parents[i] = i < 8 ? -1 : static_cast<int32_t>((i - 1) / 3);
        records[i].parent = parents[i];
        indices[i] = static_cast<int32_t>(i);
        locals[i].row[3] = elVec3(0.01f * static_cast<float>(i), 0.3f, 0.1f);
        // Each node gets a different offset and a small rotation.
        locals[i].rotateLocalY(0.001f * static_cast<float>(i));
    }
    node.bindNodes(records.data(), indices.data(), locals.data(), kNodes, nullptr);
    // The first four wheels get 0.05 travel.
    for (int i = 0; i < 4; ++i) node.wheels[static_cast<size_t>(i)].travel = 0.05f;
    car.transform.row[3] = elVec3(10, 0, 5);
    node.engineShake = 0.01f;

    double edits = 0.0, pass = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < kFrames; ++f) {
            for (uint32_t i = 0; i < kNodes; ++i)
                world[i] = parents[i] < 0 ? car.transform * locals[i] : world[static_cast<size_t>(parents[i])] * locals[i];
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int f = 0; f < kFrames; ++f) {
            // Gives each frame unedited matrices, since updateNodes edits in place.
            edited = world;
            node.updateNodes(0, edited.data(), alpha.data(), kNodes);
        }
        auto t2 = std::chrono::steady_clock::now();
        // The copy that gives every frame fresh matrices is not the edits' work.
        for (int f = 0; f < kFrames; ++f) {
            edited = world;
            benchmark::DoNotOptimize(edited.data());
        }
        auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(world.data());
        benchmark::DoNotOptimize(edited.data());
        const double p = std::chrono::duration<double>(t1 - t0).count();
        // The time of the copies alone, measured in the next loop, is subtracted from the edits.
        // The result is clamped at zero when timing noise would make it negative.
        const double e = std::max(std::chrono::duration<double>(t2 - t1).count() -
                                      std::chrono::duration<double>(t3 - t2).count(),
                                  0.0);
        pass += p;
        edits += e;
        // Each iteration reports the pass plus the edits.
        state.SetIterationTime(p + e);
    }
    // Total frames timed, used to turn the summed seconds into microseconds per frame.
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["edits_us_per_frame"] = edits * 1e6 / frames;
    state.counters["nodepass_us_per_frame"] = pass * 1e6 / frames;
    // Returns 0 instead of dividing when the pass measured no time.
    state.counters["ratio_edits_vs_nodepass"] = pass > 0 ? edits / pass : 0.0;
}

}  // namespace

BENCHMARK(BM_CarNodeEditsVsNodePass)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
