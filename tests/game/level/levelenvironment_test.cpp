// Track loading: folders, landscape bodies, collision scripts, the ring floor,
// shadow meshes, grid positions.
#include "levelfixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/physics/gaphys.h"
#include "engine/visual/visual3d.h"

namespace {

// The data stage of this build, where the sample levels' collision models are written.
std::filesystem::path dataStage() {
    const char* env = std::getenv("PELMAR_BINARY_DIR");
    std::filesystem::path build = env ? std::filesystem::path(env)
                                      : std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../../..";
    return (build / "data-stage/level0").lexically_normal();
}

using TrackLoading = LevelWorld;

std::string modelOf(const elSSP<elCollisionPrimitive3d>& p) {
    auto* mesh = dynamic_cast<elTrimeshPrimitive*>(p.get());
    return mesh ? mesh->m_modelName.c_str() : "";
}

TEST_F(TrackLoading, SplitScreenFolderServesTheTrackButNotTheRingFloorOrIntro) {
    views(2);
    setup->event.goals[0].type = 25;
    graphics.models = {"tracks/tst_mp/tst_e1", "tracks/tst_mp/tst_e1_shadowmap", "tracks/tst/tst_e1_preintro",
                       "tracks/tst_mp/tst_e1_preintro", "tracks/tst_mp/tst_e1_reflection"};
    ground("tracks/tst_mp/tst_e1");
    ground("tracks/tst_mp/tst_e1_2");
    ground("tracks/tst_mp/tst_e1_shadowmesh");
    ground("tracks/tst/tst_e1_shadowmesh");
    ground("tracks/tst/ring_bottom", -1.0f);
    gaLevelEnvironment* env = make();
    env->loadTrack();

    EXPECT_EQ(graphics.environment, "tst_e1") << "the track's name, for the cube maps";
    EXPECT_STREQ(env->trackModel.c_str(), "tracks/tst_mp/tst_e1");
    ASSERT_TRUE(env->trackVisual);
    EXPECT_STREQ(env->trackVisual->model.c_str(), "tracks/tst_mp/tst_e1");
    ASSERT_EQ(env->collisionPrimitives.size(), 3u);
    EXPECT_EQ(modelOf(env->collisionPrimitives[0]), "tracks/tst_mp/tst_e1");
    EXPECT_EQ(modelOf(env->collisionPrimitives[1]), "tracks/tst_mp/tst_e1_2");
    EXPECT_EQ(modelOf(env->collisionPrimitives[2]), "tracks/tst/ring_bottom");
    // Recorded before the floor was appended: the index names the floor.
    EXPECT_EQ(env->ringFloorIndex, 2);
    EXPECT_EQ(modelOf(env->shadowMesh), "tracks/tst_mp/tst_e1_shadowmesh");
    EXPECT_EQ(env->decalTarget(), env->shadowMesh.get()) << "decals go onto the shadow mesh";
    EXPECT_STREQ(env->shadowMapModel.c_str(), "tracks/tst_mp/tst_e1_shadowmap");
    EXPECT_STREQ(env->introModels[0].c_str(), "tracks/tst/tst_e1_preintro");
    EXPECT_NE(std::find(graphics.textureSets.begin(), graphics.textureSets.end(), "misc/cubemaps/tst_mp"),
              graphics.textureSets.end());
    // Two player views: no reflection view, so no reflection model.
    EXPECT_FALSE(env->reflectionVisual);
    ASSERT_NE(env->landscapeBody, nullptr);
    EXPECT_TRUE(env->landscapeBody->isInWorld());
    ASSERT_NE(env->ringFloorBody, nullptr);

    env->unloadTrack();
    EXPECT_TRUE(env->collisionPrimitives.empty());
    EXPECT_EQ(env->landscapeBody, nullptr);
    EXPECT_FALSE(env->shadowMesh);
    EXPECT_EQ(env->decalTarget(), nullptr);
}

TEST_F(TrackLoading, OneViewUsesThePlainFolder) {
    views(1);
    graphics.models = {"tracks/tst_mp/tst_e1"};
    ground("tracks/tst/tst_e1");
    gaLevelEnvironment* env = make();
    env->loadTrack();
    EXPECT_STREQ(env->trackModel.c_str(), "tracks/tst/tst_e1");
    ASSERT_EQ(env->collisionPrimitives.size(), 1u);
    EXPECT_EQ(env->ringFloorIndex, -1);
    // Without a shadow mesh, decals go onto the first collision primitive.
    EXPECT_EQ(env->decalTarget(), env->collisionPrimitives[0].get());
}

TEST_F(TrackLoading, CollisionScriptMeansNoLandscapeBody) {
    views(1);
    ground("tracks/tst_e1/road");
    ground("tracks/tst_e1/bridge", 5.0f);
    script("collision/tst_e1",
           "collision = { {name = 'road', active = true}, {name = 'bridge'}, {name = '../../secret'},"
           " {name = 'raw:x'}, {name = '/abs'} }");
    gaLevelEnvironment* env = make();
    env->loadTrack();
    EXPECT_EQ(env->landscapeBody, nullptr);
    EXPECT_EQ(env->landscape2Body, nullptr);
    // Names leaving the level's folder are refused.
    ASSERT_EQ(env->collisionPrimitives.size(), 2u);
    EXPECT_EQ(modelOf(env->collisionPrimitives[0]), "tracks/tst_e1/road");
    EXPECT_TRUE(env->collisionPrimitives[0]->m_enabled);
    EXPECT_FALSE(env->collisionPrimitives[1]->m_enabled);
    // The ground is served by the collision device alone.
    bool hit = false;
    const elVec3 p = env->snapToGround(elVec3(3, 1, 4), &hit);
    EXPECT_TRUE(hit);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

// The wall-of-death sample level as written into the data stage: its landscape and its
// removable ring floor, which stands above the pit while it is in place.
TEST_F(TrackLoading, WallOfDeathSampleLevelHasItsRingFloor) {
    const std::filesystem::path folder = dataStage() / "graphics/tracks/wod";
    if (!std::filesystem::exists(folder / "ring_bottom.hzc")) GTEST_SKIP() << "sample data not built";
    for (const char* name : {"wod_a1", "ring_bottom"}) {
        std::ifstream in(folder / (std::string(name) + ".hzc"), std::ios::binary);
        files.add(std::string("graphics/tracks/wod/") + name + ".hzc",
                  std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    views(1);
    setup->levelName = elName("wod_a1");
    setup->trackName = elName("wod_a1");
    setup->event.goals[0].type = 25;
    gaLevelEnvironment* env = make();
    env->loadTrack();
    ASSERT_EQ(env->collisionPrimitives.size(), 2u);
    EXPECT_EQ(env->ringFloorIndex, 1);
    ASSERT_NE(env->ringFloorBody, nullptr);
    bool hit = false;
    EXPECT_FLOAT_EQ(env->snapToGround(elVec3(0, 5, 0), &hit).y, 0.0f);
    EXPECT_TRUE(hit);
    EXPECT_FLOAT_EQ(env->snapToGround(elVec3(60, 5, 60), &hit).y, -4.0f);
    // The bank round the pit, which keeps a car in the arena: 5 m up at radius 28.
    EXPECT_NEAR(env->snapToGround(elVec3(28, 7, 0), &hit).y, 5.0f, 0.2f);
    EXPECT_TRUE(hit);
    // Without the floor the car falls into the pit.
    env->collisionPrimitives[1]->m_enabled = false;
    EXPECT_FLOAT_EQ(env->snapToGround(elVec3(0, 5, 0), &hit).y, -4.0f);
}

TEST_F(TrackLoading, CollisionFlagsAreTheOrOfTheModels) {
    views(1);
    gaLevelEnvironment* env = make();
    EXPECT_EQ(env->getCollisionFlags(), 0);
    ground("tracks/tst/tst_e1", 0.0f, 0x5);
    ground("tracks/tst/tst_e1_2", 0.0f, 0x30);
    files.add("graphics/tracks/tst/tst_e1_2.hzc", files.files["graphics/tracks/tst/tst_e1_2.hzc"]);
    env->loadTrack();
    EXPECT_EQ(env->getCollisionFlags(), 0x35);
}

TEST_F(TrackLoading, RingFloorIsRemovedAndRestoredAroundARace) {
    views(1);
    setup->event.goals[0].type = 25;
    ground("tracks/tst/tst_e1");
    ground("tracks/tst/ring_bottom", 1.0f);
    gaLevelEnvironment* env = make();
    env->loadTrack();
    ASSERT_EQ(env->ringFloorIndex, 1);
    ASSERT_NE(env->ringFloorBody, nullptr);
    EXPECT_TRUE(env->ringFloorBody->isInWorld());
    EXPECT_FLOAT_EQ(env->snapToGround(elVec3(0, 1.5f, 0)).y, 1.0f);

    env->removeWallOfDeathFloor();
    EXPECT_FALSE(env->collisionPrimitives[1]->m_enabled);
    EXPECT_FALSE(env->ringFloorBody->isInWorld());
    EXPECT_FLOAT_EQ(env->snapToGround(elVec3(0, 1.5f, 0)).y, 0.0f);

    env->resetForRace();
    EXPECT_TRUE(env->collisionPrimitives[1]->m_enabled);
    EXPECT_TRUE(env->ringFloorBody->isInWorld());
}

TEST_F(TrackLoading, GridPositionsFromTheStartAndTheGrid) {
    views(1);
    ground("tracks/tst/tst_e1");
    script("config/grid", "startingGrids = { loop = { {2, 0, 0}, {-2, 0, -6} } }");
    gaStartingGrid::create();
    gaLevelEnvironment* env = make();
    env->loadTrack();
    elMatrix43 start;
    start.setRotationY(3.14159265f / 2.0f);  // facing +x
    start.row[3] = elVec3(10, 0.5f, 20);
    env->setStartTransform(start, elName("loop"));
    EXPECT_TRUE(env->hasStart);

    const struct {
        int32_t slot;
        elVec3 expected;
    } cases[] = {
        // right axis is -z when facing +x: slot 0 offset x = 2 moves to z 18.
        {0, {10, 0, 18}},
        {1, {4, 0, 22}},
        {-1, {10, 0, 18}},
        {8, {10, 0, 18}},
    };
    for (const auto& c : cases) {
        const elVec3 p = env->getGridPosition(c.slot);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.slot;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.slot;
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.slot;
    }
    // A grid that lists no slots (or none of that name) places every car at
    // the start position instead of reading past its list.
    env->setStartTransform(start, elName("absent"));
    for (int32_t slot : {0, 3, 7}) {
        const elVec3 p = env->getGridPosition(slot);
        EXPECT_NEAR(p.x, 10.0f, 1e-4f);
        EXPECT_NEAR(p.z, 20.0f, 1e-4f);
    }
    // No ground within reach: the point comes back unsnapped.
    bool hit = true;
    const elVec3 high = env->snapToGround(elVec3(0, 25, 0), &hit);
    EXPECT_FALSE(hit);
    EXPECT_FLOAT_EQ(high.y, 25.0f);
}

TEST_F(TrackLoading, MissingModelsGiveEmptyResourcesAndNoCrash) {
    views(1, true);
    gaLevelEnvironment* env = make();
    env->loadTrack();
    EXPECT_TRUE(env->trackVisual);
    EXPECT_TRUE(env->skyVisuals[0]);
    ASSERT_NE(env->landscapeBody, nullptr);
    EXPECT_FALSE(env->snapToGround(elVec3(), nullptr).y != 0.0f);
    EXPECT_EQ(env->getCollisionFlags(), 0);
    env->unloadTrack();
}

}  // namespace
