// The drag strip loaded by the real in-game loader: the sample scene source
// made into a scene file, the sample cars, one local player in a drag race, and
// the level's and triggers' factories installed as at start-up.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/physworld.h"
#include "game/base/event/eventsetup.h"
#include "game/flow/loaders/raceflow.h"
#include "game/level/entitymanager.h"
#include "game/level/factories/entityfactories.h"
#include "game/level/factories/factoryservices.h"
#include "game/players/playerlist.h"
#include "game/trigger/triggerscenefactories.h"
#include "game/vehicle/vehiclefixture.h"
#include "support/flowworld.h"
#include "tools/kvscwriter.h"

inline std::string levelSource(const char* name) {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/data/levels/tst/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StripLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.files.add("scripts/config/vehicles.luac", sampleVehiclesScript());
        kvscScene scene;
        std::string error;
        ASSERT_TRUE(parseKvscText(levelSource("tst_d1.scene"), scene, &error)) << error;
        world.files.add("scenes/tst/tst_d1.kvsc", writeKvsc(scene));
        game = world.initGame();
        gaEventSetup* setup = gaEventSetup::create();
        setup->levelName = elName("tst_d1");
        setup->trackName = elName("tst_d1");
        setup->mode = 1;
        setup->event.goals[0].type = 14;
        setup->players.clear();
        setup->addLocalPlayer(gaVehicleChoice{elName("quontel"), 0, 0});
        // As at start-up: the level's factories, then the triggers'.
        gaEntityManager::clearFactoryMakers();
        gaInstallLevelFactories();
        gaInstallLevelGameHooks();
        installTriggerFactories();
        gaRaceFlow::install();
    }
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
