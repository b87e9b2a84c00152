// The in-game loader and the race update on the sample data packs:
// - a full load (begin, load, unload) of the sample time trial's level, against
//   reading the bytes of the same files (the ones the load opened) from the packs;
// - one frame of the race update with eight players on the grid, against stepping
//   the same physics world alone for the same frame (the same sub-steps).
// Each prints ratio_vs_<reference> = ours / reference. The packs come from the
// build's own run folder (the data target makes them).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/physworld.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/flow/loaders/raceflow.h"
#include "game/level/entitymanager.h"
#include "game/level/factories/entityfactories.h"
#include "game/players/playerlist.h"
#include "game/race/racemanager.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "platform/win/core/filemanager.h"
#include "support/flowworld.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::filesystem::path runFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "run";
}

// Forwards to the pack file manager and keeps the name of every file the load
// opened, so the reference reads exactly those bytes.
class recordingFiles : public elFileManager, public elSingleton<elFileManager> {
public:
    explicit recordingFiles(elFileManager& inner) : elSingleton<elFileManager>(this), m_inner(inner) {}
    elSSP<elFile> open(const char* path, uint8_t synchronous) override {
        elSSP<elFile> f = m_inner.open(path, synchronous);
        if (f && f->isOpen() && path) opened.insert(path);
        return f;
    }
    bool query(int32_t what) override { return m_inner.query(what); }
    uint32_t getReadBlock() override { return m_inner.getReadBlock(); }
    void listPacks(std::vector<int32_t>& levels) override { m_inner.listPacks(levels); }
    bool exists(const char* path) override { return m_inner.exists(path); }
    int32_t fileSize(const char* path) override { return m_inner.fileSize(path); }
    int32_t queueRead(elFile* file, void* buffer, uint32_t size, uint8_t chunked) override {
        return m_inner.queueRead(file, buffer, size, chunked);
    }
    int32_t readStatus(int32_t id) override { return m_inner.readStatus(id); }
    bool cancelRead(int32_t id, uint8_t noWait) override { return m_inner.cancelRead(id, noWait); }
    bool isBusy() override { return m_inner.isBusy(); }
    void findFiles(const char* directory, std::vector<std::string>& names) override {
        m_inner.findFiles(directory, names);
    }
    void setSwitch(uint8_t value) override { m_inner.setSwitch(value); }
    void hint(int32_t value) override { m_inner.hint(value); }

    std::set<std::string> opened;

private:
    elFileManager& m_inner;
};

// The game world with the packs mounted and an event set up for `players`
// quontels on the level's grid.
class packWorld {
public:
    packWorld(const char* level, int32_t goalType, int players) {
        if (!std::filesystem::exists(runFolder() / "vfs.zip")) return;
        packs = std::make_unique<wsFileManager>();
        packs->setDataRoot(runFolder().string());
        if (!packs->mountPacks()) return;
        files = std::make_unique<recordingFiles>(*packs);
        world.initGame();
        gaEventSetup* setup = gaEventSetup::create();
        setup->levelName = elName(level);
        setup->trackName = elName(level);
        setup->mode = 1;
        setup->event.goals[0].type = goalType;
        setup->players.clear();
        for (int i = 0; i < players; ++i) setup->addLocalPlayer(gaVehicleChoice{elName("quontel"), 0, 0});
        gaInstallLevelFactories();
        gaRaceFlow::install();
        ready = true;
    }
    ~packWorld() {
        gaEntityManager::clearFactoryMakers();
        gaRaceFlow::uninstall();
        gaPlayerList::destroy();
        delete elPhysWorld::instance();
        files.reset();
        if (packs) packs->shutdown();
    }
    bool ready = false;
    flowWorld world;
    wsCollisionDevice3d device;
    std::unique_ptr<wsFileManager> packs;
    std::unique_ptr<recordingFiles> files;
};

// Reads every named file whole through the pack manager; the byte count.
uint64_t readAll(wsFileManager& packs, const std::set<std::string>& names) {
    static std::vector<uint8_t> buffer(1 << 20);
    uint64_t total = 0;
    for (const std::string& name : names) {
        elSSP<elFile> f = packs.open(name.c_str(), 1);
        if (!f || !f->isOpen()) continue;
        for (int32_t n; (n = f->read(buffer.data(), uint32_t(buffer.size()))) > 0;) total += uint64_t(n);
    }
    return total;
}

void BM_FullLoadVersusPackBytes(benchmark::State& state) {
    packWorld w("tst_e1", 30, 1);
    if (!w.ready) {
        state.SkipWithError("sample packs not built (run the data target)");
        return;
    }
    double ours = 0, reference = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        auto t0 = clock_type::now();
        {
            gaLoaderBE loader;
            loader.begin();
            loader.load();
            loader.unload();
        }
        auto t1 = clock_type::now();
        bytes = readAll(*w.packs, w.files->opened);
        auto t2 = clock_type::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        ours += a;
        reference += b;
        state.SetIterationTime(a + b);
    }
    state.counters["files"] = double(w.files->opened.size());
    state.counters["bytes"] = double(bytes);
    state.counters["load_ms"] = 1e3 * ours / double(state.iterations());
    state.counters["read_ms"] = 1e3 * reference / double(state.iterations());
    state.counters["ratio_vs_pack_read"] = reference > 0 ? ours / reference : 0.0;
}
BENCHMARK(BM_FullLoadVersusPackBytes)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RaceFrameVersusPhysicsStep(benchmark::State& state) {
    constexpr int kPlayers = 8;
    packWorld w("tst_e1", 30, kPlayers);
    if (!w.ready) {
        state.SkipWithError("sample packs not built (run the data target)");
        return;
    }
    gaLoaderBE loader;
    loader.begin();
    loader.load();
    gaRaceManager* race = gaRaceManager::instance();
    gaVehicleManager* vehicles = gaVehicleManager::instance();
    elPhysWorld* physics = elPhysWorld::instance();
    gaPlayerList* list = gaPlayerList::instance();
    if (!race || !vehicles || !physics || !list) {
        state.SkipWithError("the level did not load");
        loader.unload();
        return;
    }
    constexpr float kFrame = 1.0f / 60.0f;
    stepTimeScaled = kFrame;
    race->reset();
    race->afterReset();
    // Past the intro: from here every frame simulates.
    for (int i = 0; i < 60 * 10 && !race->raceStarted(); ++i) race->update(true);
    // The vehicle manager's sub-step count for this frame at the level's rate.
    const int32_t subSteps = std::max(1, int32_t(std::floor(kFrame * simulationRate + 0.5f)));
    double ours = 0, reference = 0;
    for (auto _ : state) {
        stepTimeScaled = kFrame;
        auto t0 = clock_type::now();
        race->update(true);
        auto t1 = clock_type::now();
        // The same sub-steps of the same world, without the game around them.
        stepTimeScaled = kFrame / float(subSteps);
        for (int32_t i = 0; i < subSteps; ++i) physics->step(i == subSteps - 1);
        stepTimeScaled = kFrame;
        auto t2 = clock_type::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        ours += a;
        reference += b;
        state.SetIterationTime(a + b);
    }
    state.counters["players"] = double(list->allPlayers.size());
    state.counters["sub_steps"] = double(subSteps);
    state.counters["ratio_vs_physics_step"] = reference > 0 ? ours / reference : 0.0;
    loader.unload();
}
BENCHMARK(BM_RaceFrameVersusPhysicsStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
