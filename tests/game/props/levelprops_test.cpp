// The sample loop level through the in-game loader: its props, tokens and
// destructible scenery are made by the real factories from the level's scene file
// and the sample prop table, stand where they were placed, and are whole and in
// place again after every race reset.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/physworld.h"
#include "game/destructibles/damagefactory.h"
#include "game/destructibles/damagemanager.h"
#include "game/destructibles/damageobj.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/flow/loaders/raceflow.h"
#include "game/level/entitymanager.h"
#include "game/level/factories/entityfactories.h"
#include "game/level/factories/factoryservices.h"
#include "game/players/playerlist.h"
#include "game/props/pickup.h"
#include "game/props/propbase.h"
#include "game/props/propfactory.h"
#include "game/props/propmanager.h"
#include "game/race/racemanager.h"
#include "game/trigger/triggerscenefactories.h"
#include "game/vehicle/vehiclefixture.h"
#include "support/flowworld.h"
#include "tools/kvscwriter.h"

namespace {

// Reads a file from the source tree under PELMAR_SOURCE_DIR, or under the working directory when
// that is unset. A missing file gives an empty string, not an error, so the parse assertion in
// SetUp is what fails then.
std::string sourceFile(const std::string& rel) {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + rel);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LevelProps : public ::testing::Test {
protected:
    void SetUp() override {
        // The data files go into the in-memory file set under the scripts/ and scenes/ paths the
        // loader reads, so the test runs the real sample data without a packed build.
        world.files.add("scripts/config/vehicles.luac", sampleVehiclesScript());
        world.files.add("scripts/config/props.luac", sourceFile("data/config/props.lua"));
        world.files.add("scripts/config/locked.luac", sourceFile("data/config/locked.lua"));
        kvscScene scene;
        std::string error;
        // The scene's text source is parsed, written out in binary kvsc form and stored at the
        // .kvsc path, so the loader reads the binary scene file.
        ASSERT_TRUE(parseKvscText(sourceFile("data/levels/tst/tst_e1.scene"), scene, &error)) << error;
        world.files.add("scenes/tst/tst_e1.kvsc", writeKvsc(scene));
        game = world.initGame();
        gaEventSetup* setup = gaEventSetup::create();
        setup->levelName = elName("tst_e1");
        setup->trackName = elName("tst_e1");
        setup->mode = 1;
        setup->event.goals[0].type = 14;
        setup->players.clear();
        setup->addLocalPlayer(gaVehicleChoice{elName("quontel"), 0, 0});
        // The factory makers are cleared before the installs, so no registration from an earlier
        // test stays alongside this test's ones.
        gaEntityManager::clearFactoryMakers();
        gaInstallLevelFactories();
        gaInstallLevelGameHooks();
        installTriggerFactories();
        gaInstallPropWiring();
        gaInstallDestructiblesWiring();
        gaRaceFlow::install();
    }
    // Undoes SetUp: the flow, the player list, the physics world made during the load, the factory
    // makers, the trigger hooks and the level factory services. This leaves the next test a clean
    // start.
    void TearDown() override {
        gaRaceFlow::uninstall();
        gaPlayerList::destroy();
        delete elPhysWorld::instance();
        gaEntityManager::clearFactoryMakers();
        gaEntityManager::setTriggerHooks({});
        gaLevelFactoryServices::clear();
    }
    flowWorld world;
    wsCollisionDevice3d device;
    gaGame* game = nullptr;
};

TEST_F(LevelProps, TheLoopLevelPlacesItsPropsTokensAndDestructibles) {
    gaLoaderBE loader;
    // begin and then load run the whole level load. That is where the props, pickups and damage
    // objects below are made.
    loader.begin();
    loader.load();
    gaPropManager* props = gaPropManager::instance();
    ASSERT_NE(props, nullptr);
    ASSERT_FALSE(props->configs.empty());
    size_t pickups = 0, plain = 0;
    // Props are split by dynamic type. Anything that is a gaPickup counts as a token, and
    // everything else counts as a plain prop.
    for (gaPropBase* prop : props->props) {
        if (dynamic_cast<gaPickup*>(prop))
            ++pickups;
        else
            ++plain;
    }
    EXPECT_EQ(pickups, 3u);
    EXPECT_EQ(plain, 7u);
    ASSERT_NE(gaPickupCounts::instance(), nullptr);
    EXPECT_EQ(gaPickupCounts::instance()->placed[1], 1u);
    EXPECT_EQ(gaPickupCounts::instance()->placed[3], 1u);
    // TotalTokensInGame is a global total that this load leaves at 40.
    EXPECT_EQ(TotalTokensInGame, 40u);
    EXPECT_EQ(props->planes.size(), 1u);  // the level's push plane

    gaDamageManager* damage = gaDamageManager::instance();
    ASSERT_NE(damage, nullptr);
    // The level has exactly two destructibles. The first stands free with a rigid body, and the
    // second hangs suspended without one.
    ASSERT_EQ(damage->objects.size(), 2u);
    const gaDamageObj* car = damage->objects[0].get();
    const gaDamageObj* cable = damage->objects[1].get();
    EXPECT_EQ(car->suspended, 0);
    EXPECT_TRUE(car->rigidBody());
    EXPECT_EQ(cable->suspended, 1);
    EXPECT_FALSE(cable->rigidBody());

    // Everything stands where it was placed after a race reset.
    for (int race = 0; race < 2; ++race) {
        // The reset runs twice. This shows that a reset on a level already reset still leaves
        // every prop whole and at rest.
        gaRaceManager::instance()->reset();
        for (gaPropBase* prop : props->props) {
            EXPECT_EQ(prop->broken, 0) << prop->name;
            // Exact equality holds only because a reset puts the prop back at its rest transform
            // rather than simulating it there.
            EXPECT_EQ(prop->position().x, prop->restTransform.translation().x) << prop->name;
        }
        for (const auto& object : damage->objects) {
            EXPECT_EQ(object->pendingImpact, 0.0f);
            // A damage object's visual is back at its stored transform, and no impact is left
            // pending.
            EXPECT_EQ(object->visual->transform, object->storedTransform);
        }
        EXPECT_EQ(gaPickupCounts::instance()->collected[1], 0u);
    }
    // unload destroys all three singletons. Their instance getters then return null, so a later
    // load can create them afresh.
    loader.unload();
    EXPECT_EQ(gaPropManager::instance(), nullptr);
    EXPECT_EQ(gaDamageManager::instance(), nullptr);
    EXPECT_EQ(gaPickupCounts::instance(), nullptr);
}

}  // namespace
