// The level load sequence over the sample data set made by the build: the
// entity manager reads the sample level's scenes and the environment loads
// its track, scene variables, flare, particle sets and launcher, runs a race
// and unloads again.
#include "levelfixture.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/physics/gaphys.h"
#include "engine/scene/scenemanager.h"
#include "game/level/entitylauncher.h"
#include "game/level/entitymanager.h"

namespace {

// The factories this test stands in for: start entities set the start
// transform, lighting-zone entities add zones.
class startFactory : public elSceneEntityFactory {
public:
    int32_t create(const char*, const char*, const elMatrix43& transform, const elScenePropertyList& p) override {
        const int32_t i = p.findProperty("GridName");
        gaLevelEnvironment::instance()->setStartTransform(transform, elName(i >= 0 ? p.textAt(i) : ""));
        return 0;
    }
};
class zoneFactory : public elSceneEntityFactory {
public:
    int32_t create(const char*, const char*, const elMatrix43& transform, const elScenePropertyList&) override {
        gaLevelEnvironment::instance()->addLightingZone(transform);
        return 0;
    }
};
elSceneEntityFactory* makeStart(int32_t) { return new startFactory(); }
elSceneEntityFactory* makeZone(int32_t) { return new zoneFactory(); }

class LoadSequence : public LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        const char* binary = std::getenv("PELMAR_BINARY_DIR");
        ASSERT_NE(binary, nullptr);
        const std::filesystem::path stage = std::filesystem::path(binary) / "data-stage" / "level0";
        ASSERT_TRUE(std::filesystem::exists(stage / "scenes" / "tst" / "tst_e1.kvsc"))
            << "the sample data set is made by the build (target pelmar_data)";
        // Read whole, not a character at a time: the stage holds a few hundred
        // megabytes, which the sanitizer build reads slowly through a stream iterator.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(stage)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes(static_cast<size_t>(entry.file_size()));
            in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(bytes.size())) << entry.path();
            files.add(std::filesystem::relative(entry.path(), stage).generic_string(), bytes);
        }
        gaEntityManager::setFactoryMaker(gaEntityFactoryKind::startingGrid, &makeStart);
        gaEntityManager::setFactoryMaker(gaEntityFactoryKind::sceneVarCuboid, &makeZone);
        gaStartingGrid::create();
        views(1, true);
    }
    void TearDown() override {
        gaEntityManager::destroy();
        gaEntityManager::clearFactoryMakers();
        LevelWorld::TearDown();
    }
    // Entities of a type in the sample loop level's scene sources (base, "_art"
    // and "_replay"), so the counts follow the sample data.
    static int32_t inSources(const char* type) {
        const char* source = std::getenv("PELMAR_SOURCE_DIR");
        const std::filesystem::path folder = std::filesystem::path(source ? source : ".") / "data/levels/tst";
        const std::string wanted = std::string("entity ") + type + " ";
        int32_t count = 0;
        for (const char* name : {"tst_e1.scene", "tst_e1_art.scene", "tst_e1_replay.scene"}) {
            std::ifstream in(folder / name);
            for (std::string line; std::getline(in, line);)
                if (line.rfind(wanted, 0) == 0) ++count;
        }
        return count;
    }
    static int32_t skipped(const char* type) {
        auto* f = dynamic_cast<gaEntitySkipFactory*>(elSceneManager::instance()->findFactory(type));
        return f ? f->skipped : -1;
    }
};

TEST_F(LoadSequence, SampleLoopLevelLoadsRacesAndUnloads) {
    setup->startType = 2;
    // The loader's order: entity manager, environment and track, scenes,
    // particle sets, the global particle colour.
    gaEntityManager* entities = gaEntityManager::create();
    gaLevelEnvironment* env = gaLevelEnvironment::create();
    env->loadTrack();
    entities->loadLevelScenes();
    env->loadParticleSets();
    env->applyGlobalParticleColour();

    // Scenes: the base, "_art" and "_replay" scenes reached their factories.
    ASSERT_GT(inSources("EnemyPathNode"), 0);
    EXPECT_EQ(skipped("EnemyPathNode"), inSources("EnemyPathNode"));
    EXPECT_EQ(skipped("FixedCamera"), inSources("FixedCamera"));
    EXPECT_EQ(env->lightingZones.size(), 1u);
    EXPECT_TRUE(env->hasStart);
    EXPECT_STREQ(env->gridName.c_str(), "tst_e1");

    // Environment: landscapes, shadow mesh, scene variables, flare, launcher.
    ASSERT_NE(env->landscapeBody, nullptr);
    EXPECT_TRUE(env->landscapeBody->isInWorld());
    EXPECT_NE(env->landscape2Body, nullptr);
    EXPECT_TRUE(env->shadowMesh);
    EXPECT_EQ(env->sunFlare, 1);
    EXPECT_EQ(env->flareElements.size(), 4u);
    EXPECT_EQ(env->altAvailable, 1);
    EXPECT_FLOAT_EQ(env->farClip, 2500.0f);
    EXPECT_TRUE(env->launcher);
    EXPECT_TRUE(env->launcher->barModel);

    // The grid stands on the ground, behind the start.
    const elVec3 pole = env->getGridPosition(0);
    const elVec3 third = env->getGridPosition(3);
    EXPECT_NEAR(pole.y, 0.0f, 1e-4f);
    EXPECT_NEAR(pole.x, 0.0f, 1e-3f);
    EXPECT_NEAR(pole.z, -80.0f, 1e-3f);
    EXPECT_NEAR(third.x, -10.0f, 1e-3f);

    // A race: reset, then frames.
    env->resetForRace();
    stepTimeScaled = 1.0f / 30.0f;
    for (int i = 0; i < 90; ++i) env->update();
    EXPECT_EQ(env->flareDelay, 0);

    env->unloadTrack();
    EXPECT_TRUE(env->collisionPrimitives.empty());
    gaLevelEnvironment::destroy();
    gaEntityManager::destroy();
    EXPECT_EQ(elSceneManager::peekInstance(), nullptr);
}

TEST_F(LoadSequence, SecondLevelStandsOnItsCollisionScript) {
    setup->levelName = elName("tst_e2");
    setup->trackName = elName("tst_e2");
    gaEntityManager* entities = gaEntityManager::create();
    gaLevelEnvironment* env = gaLevelEnvironment::create();
    env->loadTrack();
    entities->loadLevelScenes();
    EXPECT_EQ(env->landscapeBody, nullptr);
    ASSERT_EQ(env->collisionPrimitives.size(), 2u);
    EXPECT_TRUE(env->collisionPrimitives[0]->m_enabled);
    EXPECT_FALSE(env->collisionPrimitives[1]->m_enabled);
    const elVec3 pole = env->getGridPosition(0);
    EXPECT_NEAR(pole.y, 0.0f, 1e-4f);
    EXPECT_NEAR(pole.z, -40.0f, 1e-3f);
    env->unloadTrack();
}

}  // namespace
