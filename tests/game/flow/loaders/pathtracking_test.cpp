// A level loaded by the in-game loader with the real level factories: its path
// graph, obstacles and wall of death exist while it is loaded and are gone after
// the unload, and the player placed along the staged drag strip follows its path
// nodes (segment and distance), also after a race reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/physics/physworld.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/flow/loaders/raceflow.h"
#include "game/level/factories/entityfactories.h"
#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/bulletobject.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/level/obstacles/proximityminetargets.h"
#include "game/level/obstacles/steamvents.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/level/path/nodemanager.h"
#include "game/level/path/nodetrackerstate.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/players/playertracking.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/vehicle/handling/collbox.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/vehiclefixture.h"
#include "support/flowworld.h"

namespace {

std::filesystem::path stage() {
    const char* env = std::getenv("PELMAR_BINARY_DIR");
    return std::filesystem::path(env ? env : ".") / "data-stage/level0";
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PathTrackingLoad : public ::testing::Test {
protected:
    // The drag strip unless a test loads another sample level.
    virtual const char* level() const { return "tst_d1"; }
    void SetUp() override {
        const std::string name = level();
        const std::filesystem::path scene = stage() / ("scenes/tst/" + name + ".kvsc");
        if (!std::filesystem::exists(scene)) GTEST_SKIP() << "sample data not built";
        world.files.add("scripts/config/vehicles.luac", sampleVehiclesScript());
        world.files.add("scenes/tst/" + name + ".kvsc", readFile(scene));
        world.initGame();
        gaEventSetup* setup = gaEventSetup::create();
        setup->levelName = elName(name.c_str());
        setup->trackName = elName(name.c_str());
        setup->mode = 1;
        setup->event.goals[0].type = 14;
        setup->players.clear();
        setup->addLocalPlayer(gaVehicleChoice{elName("quontel"), 0, 0});
        gaInstallLevelFactories();
        gaRaceFlow::install();
        loader.begin();
        loader.load();
    }
    void TearDown() override {
        loader.unload();
        gaEntityManager::clearFactoryMakers();
        gaRaceFlow::uninstall();
        gaPlayerList::destroy();
        delete elPhysWorld::instance();
    }
    gaPlayerBase* player() {
        gaPlayerList* list = gaPlayerList::instance();
        return list && !list->allPlayers.empty() ? list->allPlayers.front() : nullptr;
    }
    // Puts the car on the strip's middle line at z, heading down the strip, and runs
    // one player frame.
    void driveTo(gaPlayerBase& p, float z) { driveTo(p, elVec3(0.0f, 0.0f, z)); }
    void driveTo(gaPlayerBase& p, const elVec3& position) {
        elMatrix43 at;
        at.row[3] = position;
        p.placeAt(at, elVec3());
        p.update(1.0f / 60.0f);
    }
    flowWorld world;
    wsCollisionDevice3d device;
    gaLoaderBE loader;
};

TEST_F(PathTrackingLoad, TheLoaderMakesTheLevelObjectManagersAndTheUnloadFreesThem) {
    ASSERT_NE(nullptr, gaNodeManager::instance());
    EXPECT_EQ(17u, gaNodeManager::instance()->nodes().size());
    EXPECT_NE(nullptr, gaSteamVentManager::instance());
    EXPECT_NE(nullptr, gaProximityMineTargetManager::instance());
    EXPECT_NE(nullptr, gaEntityAnimObjManager::instance());
    EXPECT_NE(nullptr, gaGauntletManager::instance());
    EXPECT_NE(nullptr, gaBulletObjectManager::instance());
    EXPECT_NE(nullptr, gaWallOfDeathManager::instance());
    EXPECT_TRUE(gaRaceLevel::current().hasPathNodes());
    loader.unload();
    EXPECT_EQ(nullptr, gaNodeManager::instance());
    EXPECT_EQ(nullptr, gaSteamVentManager::instance());
    EXPECT_EQ(nullptr, gaProximityMineTargetManager::instance());
    EXPECT_EQ(nullptr, gaEntityAnimObjManager::instance());
    EXPECT_EQ(nullptr, gaGauntletManager::instance());
    EXPECT_EQ(nullptr, gaBulletObjectManager::instance());
    EXPECT_EQ(nullptr, gaWallOfDeathManager::instance());
    EXPECT_FALSE(gaRaceLevel::current().hasPathNodes());
}

TEST_F(PathTrackingLoad, ThePlayerFollowsTheStripsNodesAndItsDistanceGrows) {
    gaPlayerBase* p = player();
    ASSERT_NE(nullptr, p);
    gaNodeTrackerState* tracker = p->pathTracking->getTracker();
    ASSERT_NE(nullptr, tracker);
    // Nodes stand every 100 m down the strip from the start; the tracker stands on
    // one end of the stretch the car is on.
    struct Case {
        float z;
        int32_t node;
    };
    const Case cases[] = {{20.0f, 0}, {150.0f, 1}, {260.0f, 2}, {390.0f, 3}, {730.0f, 7}, {1210.0f, 12}};
    for (int round = 0; round < 2; ++round) {
        float before = -1.0f;
        for (const Case& c : cases) {
            driveTo(*p, c.z);
            ASSERT_NE(nullptr, tracker->currentNode) << c.z;
            const int32_t at = tracker->currentNode->pathIndex;
            EXPECT_TRUE(at == c.node || at == c.node + 1) << c.z << " at node " << at;
            EXPECT_NEAR(c.z, p->pathDistance, 2.0f) << c.z;
            EXPECT_GT(p->pathDistance, before) << c.z;
            before = p->pathDistance;
        }
        // A race reset starts the tracking again from the grid.
        gaRaceManager::instance()->reset();
        p->placeAtStart();
        p->update(1.0f / 60.0f);
        EXPECT_NEAR(0.0f, p->pathDistance, 2.0f);
    }
}

// The sample loop: a square of nodes 160 m a side, the grid on its south edge
// heading +X and the finish line just behind the grid.
class LoopLapCount : public PathTrackingLoad {
protected:
    const char* level() const override { return "tst_e1"; }
    // Moves the car to `position` as if it had driven there: its body moves but it
    // is not put back, so the path tracker follows it frame by frame. Runs one frame.
    void driveOn(gaPlayerBase& p, const elVec3& position) {
        elMatrix43 at;
        at.row[3] = position;
        if (gaVehiclePhys* v = p.vehicle()) {
            v->resetTransform(v->modelToBodyTransform(at), true);
            v->resetContactState();
            v->setLinearVelocity(elVec3());
        }
        p.transform = at;
        p.update(1.0f / 60.0f);
    }
    // Walks the car once around the square in 10 m steps from the grid, one player
    // frame per step, ending `beyond` metres past the start.
    void walkTheLoop(gaPlayerBase& p, float beyond) {
        const elVec3 corners[] = {{0.0f, 0.0f, -80.0f},
                                  {80.0f, 0.0f, -80.0f},
                                  {80.0f, 0.0f, 80.0f},
                                  {-80.0f, 0.0f, 80.0f},
                                  {-80.0f, 0.0f, -80.0f},
                                  {beyond, 0.0f, -80.0f}};
        for (size_t i = 0; i + 1 < std::size(corners); ++i) {
            const elVec3 from = corners[i];
            const elVec3 to = corners[i + 1];
            const float length = (to - from).length();
            for (float d = 0.0f; d < length; d += 10.0f) driveOn(p, from + (to - from) * (d / length));
        }
        driveOn(p, corners[std::size(corners) - 1]);
    }
};

TEST_F(LoopLapCount, OneLapRoundTheLoopFinishesAOneLapRace) {
    gaPlayerBase* p = player();
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(1, p->lapCount);
    driveTo(*p, elVec3(5.0f, 0.0f, -80.0f));
    EXPECT_EQ(0, p->trackerLap);
    EXPECT_EQ(-1.0f, p->result);

    walkTheLoop(*p, 5.0f);
    EXPECT_EQ(1, p->trackerLap);
    EXPECT_EQ(1, p->lastLap);
    EXPECT_NE(-1.0f, p->result) << "completing the event's laps records the finish";
}

TEST_F(LoopLapCount, BackingOverTheStartLineCountsNoLap) {
    gaPlayerBase* p = player();
    ASSERT_NE(nullptr, p);
    for (float x = 0.0f; x >= -30.0f; x -= 10.0f) driveTo(*p, elVec3(x, 0.0f, -80.0f));
    for (float x = -30.0f; x <= 30.0f; x += 10.0f) driveTo(*p, elVec3(x, 0.0f, -80.0f));
    EXPECT_EQ(0, p->trackerLap);
    EXPECT_EQ(0, p->lastLap);
    EXPECT_EQ(-1.0f, p->result);
}

}  // namespace
