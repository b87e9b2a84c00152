// The sample levels as built into the data stage: their scene files go through the
// level factories and give the path graph with its branch, the obstacles and the
// wall of death the levels are meant to show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scenefile.h"
#include "engine/scene/scenepropertylist.h"
#include "game/level/factories/entityfactories.h"
#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/level/obstacles/proximityminetargets.h"
#include "game/level/obstacles/steamvents.h"
#include "game/level/obstacles/wallofdeath.h"
#include "game/level/path/nodemanager.h"
#include "support/pathgraph.h"

namespace {

// Takes the build directory from PELMAR_BINARY_DIR if it is set, or else four levels above the
// running executable's directory, read through the Linux /proc/self/exe link. lexically_normal
// folds the ".." parts into a plain path.
std::filesystem::path stage() {
    const char* env = std::getenv("PELMAR_BINARY_DIR");
    std::filesystem::path build = env ? std::filesystem::path(env)
                                      : std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../../..";
    return (build / "data-stage/level0").lexically_normal();
}

// Reads the whole file as raw bytes; if the file cannot be opened, the result is an empty vector.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hands every entity of a staged scene file to the level factory of its type.
void loadScene(const std::filesystem::path& path) {
    // Maps a scene entity type name to the factory that builds it; any entity whose type is not
    // listed is skipped.
    std::map<std::string, std::unique_ptr<elSceneEntityFactory>> f;
    f["EnemyPathNode"] = std::make_unique<gaEntityNodeFactory>();
    f["SteamVentilationShaft"] = std::make_unique<gaEntitySteamVentFactory>();
    f["AnimatedObject"] = std::make_unique<gaEntityAnimObjFactory>();
    f["GauntletObject"] = std::make_unique<gaEntityGauntletFactory>();
    f["ProximityMineTarget"] = std::make_unique<gaProximityMineTargetFactory>();
    f["WallOfDeath"] = std::make_unique<gaEntityWallOfDeathFactory>();
    f["GateOfDeath"] = std::make_unique<gaEntityGateOfDeathFactory>();
    const std::vector<uint8_t> bytes = readFile(path);
    elSceneFileContents contents;
    std::string error;
    // A parse failure reports both the path and the parser's message.
    ASSERT_TRUE(parseSceneFile(bytes.data(), bytes.size(), contents, &error)) << path << ": " << error;
    // One property list is reused for all entities; propertiesOf refills it for entity i just
    // before that entity's factory is called.
    elScenePropertyList list;
    for (size_t i = 0; i < contents.entities.size(); ++i) {
        auto it = f.find(contents.entities[i].typeName);
        if (it == f.end()) continue;
        contents.propertiesOf(i, list);
        it->second->create(contents.entities[i].typeName, contents.entities[i].name, contents.entities[i].transform, list);
    }
}

TEST(SampleLevels, TheLoopLevelHasItsBranchHotSpotsAndObstacles) {
    const std::filesystem::path scene = stage() / "scenes/tst/tst_e1.kvsc";
    if (!std::filesystem::exists(scene)) GTEST_SKIP() << "sample data not built";
    pathgraph::HookGuard hooks;
    // The managers are created before the scene loads; the checks then read what loading placed in
    // each of them.
    gaNodeManager graph;
    gaSteamVentManager vents;
    gaEntityAnimObjManager animated;
    gaGauntletManager gauntlets;
    gaProximityMineTargetManager targets;
    loadScene(scene);
    // Runs once all entities are in, and only then are the node count, path length, links and
    // distances checked.
    graph.onScenesLoaded();

    EXPECT_GE(graph.nodes().size(), 14u);
    EXPECT_NEAR(graph.pathLength(), 640.0f, 1.0f);
    // Path index 2 is the fork: it has a second link and a non-zero chance of taking the
    // alternative.
    const gaPathNode* fork = graph.findByPathIndex(2);
    ASSERT_NE(fork, nullptr);
    ASSERT_NE(fork->links[1], nullptr);
    EXPECT_GT(fork->altProbabilities[0], 0.0f);
    // Node 21 is on branch 1, and its distance falls between those of main nodes 2 and 4.
    const gaPathNode* branch = graph.findByPathIndex(21);
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->branchId, 1);
    // The branch maps onto the main-path stretch from node 02 to node 04.
    EXPECT_GT(branch->distance, fork->distance);
    EXPECT_LT(branch->distance, graph.findByPathIndex(4)->distance);
    EXPECT_GE(graph.hotSpots().size(), 2u);

    EXPECT_EQ(vents.vents().size(), 1u);
    ASSERT_EQ(animated.objects.size(), 1u);
    EXPECT_NE(animated.find("flag_start"), nullptr);
    ASSERT_EQ(gauntlets.objects.size(), 1u);
    EXPECT_NE(gauntlets.findObject("spinner_a"), nullptr);
    EXPECT_NE(targets.find("_m1"), nullptr);
}

TEST(SampleLevels, TheWallOfDeathLevelHasTwoGroupsOfPiecesAndTwoGates) {
    const std::filesystem::path scene = stage() / "scenes/wod/wod_a1.kvsc";
    if (!std::filesystem::exists(scene)) GTEST_SKIP() << "sample data not built";
    // Services are cleared so this manager does not call hooks left over from another test.
    gaWallOfDeathManager::services = {};
    gaWallOfDeathManager wall;
    loadScene(scene);
    ASSERT_EQ(wall.pieces.size(), 8u);
    // Indexed by group id 1 or 2; slot 0 stays unused because of the range asserts.
    int groups[3] = {};
    for (const auto& p : wall.pieces) {
        ASSERT_GE(p.groupId, 1);
        ASSERT_LE(p.groupId, 2);
        ++groups[p.groupId];
        EXPECT_EQ(p.timeOut, 3.0f);
    }
    EXPECT_EQ(groups[1], 4);
    EXPECT_EQ(groups[2], 4);
    ASSERT_EQ(wall.gates.size(), 2u);
    EXPECT_NEAR(wall.gates[0].maxRotAngle, 1.5707964f, 1e-5f);
}

}  // namespace
