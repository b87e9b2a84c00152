// Two sample levels loaded one after the other with the in-game loader: what
// the first load made or kept (script contexts and their memory, scripts,
// physics files, collision models, bodies, primitives) is gone after its
// unload, and the second level holds nothing of the first. The load reports
// its progress in steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/scripts/script.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/collision/collisionmodel.h"
#include "engine/physics/files/physfile.h"
#include "engine/physics/physworld.h"
#include "game/base/event/eventsetup.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/flow/loaders/raceflow.h"
#include "game/level/entitymanager.h"
#include "game/level/factories/entityfactories.h"
#include "game/level/levelenvironment.h"
#include "game/players/playerlist.h"
#include "support/flowworld.h"

namespace {

// Live resources of a registry, and whether one of them has a name holding `part`.
template <class R>
int32_t liveIn() {
    if (!elResourceRegistry<R>::exists()) return 0;
    const auto& registry = elResourceRegistry<R>::instance();
    int32_t n = 0;
    for (uint32_t i = 0; i < registry.entryCount(); ++i) n += registry.entryAt(i).resource ? 1 : 0;
    return n;
}

template <class R>
bool holdsName(const char* part) {
    if (!elResourceRegistry<R>::exists()) return false;
    const auto& registry = elResourceRegistry<R>::instance();
    for (uint32_t i = 0; i < registry.entryCount(); ++i) {
        const auto& e = registry.entryAt(i);
        if (e.resource && e.token.isValid() && std::strstr(e.token.c_str(), part)) return true;
    }
    return false;
}

struct liveCounts {
    int32_t contexts, smallPages, mediumPages, scripts, physFiles, models;
    bool operator==(const liveCounts&) const = default;
};

liveCounts countLive() {
    // The script states kept for reuse hold nothing of a script (they are reset
    // when kept) and are bounded; they are let go before the pool is counted.
    EXPECT_LE(elScriptContext::idleStates(), 4);
    elScriptContext::closeIdleStates();
    return {elScriptContext::liveContexts(),
            int32_t(elScriptContext::poolPagesInUse(false)),
            int32_t(elScriptContext::poolPagesInUse(true)),
            liveIn<elScript>(),
            liveIn<elPhysFile>(),
            liveIn<wsCollisionModel>()};
}

std::ostream& operator<<(std::ostream& out, const liveCounts& c) {
    return out << "contexts " << c.contexts << ", pool pages " << c.smallPages << "/" << c.mediumPages << ", scripts "
               << c.scripts << ", physics files " << c.physFiles << ", collision models " << c.models;
}

class LevelSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* binary = std::getenv("PELMAR_BINARY_DIR");
        ASSERT_NE(binary, nullptr);
        const std::filesystem::path stage = std::filesystem::path(binary) / "data-stage" / "level0";
        ASSERT_TRUE(std::filesystem::exists(stage / "graphics" / "tracks" / "tst" / "tst_e1.hzc"))
            << "the sample data set is made by the build (target pelmar_data)";
        // Read whole, not a character at a time: the stage holds a few hundred
        // megabytes, which the sanitizer build reads slowly through a stream iterator.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(stage)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes(static_cast<size_t>(entry.file_size()));
            in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(bytes.size())) << entry.path();
            world.files.add(std::filesystem::relative(entry.path(), stage).generic_string(), bytes);
        }
        world.initGame();
        gaInstallLevelFactories();
        gaRaceFlow::install();
    }
    void TearDown() override {
        gaEntityManager::clearFactoryMakers();
        gaRaceFlow::uninstall();
        gaPlayerList::destroy();
        delete elPhysWorld::instance();
    }
    static void selectLevel(const char* level, int32_t goalType) {
        gaEventSetup* setup = gaEventSetup::instance() ? gaEventSetup::instance() : gaEventSetup::create();
        setup->levelName = elName(level);
        setup->trackName = elName(level);
        setup->mode = 1;
        setup->event.goals[0].type = goalType;
        setup->players.clear();
        setup->addLocalPlayer(gaVehicleChoice{elName("quontel"), 0, 0});
    }
    static bool worldHasBody(const char* part) {
        elPhysWorld* physics = elPhysWorld::instance();
        if (!physics) return false;
        for (const auto& [name, body] : physics->bodies())
            if (name.isValid() && std::strstr(name.c_str(), part)) return true;
        return false;
    }

    flowWorld world;
    wsCollisionDevice3d device;
};

// The progress the loading screen's bar reads, seen from inside a load (when
// the level's finish line factory is made).
const gaLoader* g_observed = nullptr;
std::vector<int32_t> g_seenSteps;
gaEntityFactoryMaker g_finishLineMaker = nullptr;

elSceneEntityFactory* observingMaker(int32_t kind) {
    if (g_observed) g_seenSteps.push_back(g_observed->stepsDone.load());
    return g_finishLineMaker ? g_finishLineMaker(kind) : nullptr;
}

// One test, as each load of the sample data is slow under the sanitizers: the
// second load also shows the progress advancing one step at a time.
TEST_F(LevelSwitchTest, TheSecondLevelHoldsNothingOfTheFirstAndReportsItsSteps) {
    const liveCounts before = countLive();
    selectLevel("tst_e1", 30);
    {
        gaLoaderBE loader;
        loader.begin();
        loader.load();
        ASSERT_EQ(gaLoader::kLoaded, loader.stage);
        // What the first level is made of, so that its absence later means something.
        EXPECT_TRUE(holdsName<wsCollisionModel>("tracks/tst/tst_e1")) << "the loop level's landscape";
        EXPECT_TRUE(worldHasBody("landscape"));
        EXPECT_TRUE(worldHasBody("seesaw_beam")) << "the loop level's physics object";
        EXPECT_TRUE(worldHasBody("spinner_blade")) << "the loop level's spinner";
        EXPECT_FALSE(device.primitives().empty());
        loader.unload();
        EXPECT_EQ(before, countLive()) << "the first level's unload";
        EXPECT_TRUE(device.primitives().empty());
        EXPECT_EQ(nullptr, elPhysWorld::instance());
    }
    selectLevel("tst_e2", 30);
    g_finishLineMaker = gaEntityManager::factoryMaker(gaEntityFactoryKind::finishLine);
    ASSERT_NE(nullptr, g_finishLineMaker);
    gaEntityManager::setFactoryMaker(gaEntityFactoryKind::finishLine, &observingMaker);
    {
        gaLoaderBE loader;
        g_observed = &loader;
        g_seenSteps.clear();
        loader.begin();
        loader.load();
        g_observed = nullptr;
        ASSERT_EQ(gaLoader::kLoaded, loader.stage);
        EXPECT_EQ(gaLoaderBE::kLoadSteps, loader.stepsTotal.load());
        EXPECT_EQ(loader.stepsTotal.load(), loader.stepsDone.load());
        ASSERT_FALSE(g_seenSteps.empty()) << "the finish line's factory is made during the load";
        for (int32_t seen : g_seenSteps) {
            EXPECT_GT(seen, 0);
            EXPECT_LT(seen, gaLoaderBE::kLoadSteps);
        }
        EXPECT_TRUE(holdsName<wsCollisionModel>("tracks/tst_e2/ground")) << "the second level's own ground";
        EXPECT_FALSE(holdsName<wsCollisionModel>("tracks/tst/tst_e1"));
        EXPECT_FALSE(holdsName<elScript>("tst_e1"));
        EXPECT_FALSE(holdsName<elPhysFile>("tst_e1"));
        EXPECT_FALSE(worldHasBody("seesaw"));
        EXPECT_FALSE(worldHasBody("spinner"));
        loader.unload();
        EXPECT_EQ(before, countLive()) << "the second level's unload";
    }
}

}  // namespace
