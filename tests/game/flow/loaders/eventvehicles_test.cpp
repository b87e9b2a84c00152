// The level load tells the vehicles what the level is loaded for before it
// builds them: the event's type, its stunts flag and its kind, and whether the
// level is the hub. The cars it builds show it: the drag racer carries its
// parachute, and the crash course's body takes the car's damage restitution
// (it bounces off what it hits).
#include <gtest/gtest.h>

#include "engine/physics/physworld.h"
#include "game/base/event/eventsetup.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/flow/loaders/raceflow.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/vehiclefixture.h"
#include "support/flowworld.h"

namespace {

class EventVehiclesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A vehicle manager left by an earlier test holds the car parameters
        // of its own files; the load here reads the sample ones.
        delete gaVehicleManager::instance();
        world.files.add("scripts/config/vehicles.luac", sampleVehiclesScript());
        world.initGame();
        gaEventSetup::create();
        gaVehicleGame = gaVehicleGameState();
    }
    void TearDown() override {
        gaRaceFlow::uninstall();
        gaPlayerList::destroy();
        delete gaVehicleManager::instance();
        delete elPhysWorld::instance();
        gaVehicleGame = gaVehicleGameState();
    }
    // The set-up of an event on the drag strip's level.
    static void setUp(int32_t mode, int32_t type, bool stunts, int32_t kind) {
        gaEventSetup* setup = gaEventSetup::instance();
        setup->reset();
        setup->levelName = elName("tst_d1");
        setup->trackName = elName("tst_d1");
        setup->mode = mode;
        setup->event.goals[0].type = type;
        setup->event.enableStunts = stunts ? 1 : 0;
        setup->event.game = kind;
        setup->addLocalPlayer(gaVehicleChoice{elName("quontel"), 0, 0});
    }
    flowWorld world;
    wsCollisionDevice3d device;
};

TEST_F(EventVehiclesTest, TheLoadHandsTheVehiclesTheEventTheyAreBuiltFor) {
    struct Case {
        const char* what;
        int32_t mode, type;
        bool stunts;
        int32_t kind;
        bool parachute;
        float restitution;  // the car built: its "Restitution", or its "RestitutionDamage"
    };
    const Case cases[] = {
        {"drag race", 1, 14, false, 1, true, 0.1f},
        {"crash course", 1, 7, false, 1, false, 0.3f},
        {"stunt course", 1, 4, true, 1, false, 0.1f},
        {"hub", 0, -1, false, -1, false, 0.1f},
        {"event played in the hub", 0, 30, false, 0, false, 0.1f},
    };
    gaRaceFlow::install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUp(c.mode, c.type, c.stunts, c.kind);
        // What a level loaded before left behind.
        gaVehicleGame.eventType = 99;
        gaVehicleGame.eventInfoFlag = !c.stunts;
        gaVehicleGame.eventKindWord = 99;
        gaVehicleGame.inHub = c.mode != 0;
        gaLoaderBE loader;
        loader.begin();
        loader.load();
        EXPECT_EQ(c.type, gaVehicleGame.eventType);
        EXPECT_EQ(c.stunts, gaVehicleGame.eventInfoFlag);
        EXPECT_EQ(c.kind, gaVehicleGame.eventKindWord);
        EXPECT_EQ(c.mode == 0, gaVehicleGame.inHub);

        gaPlayerList* list = gaPlayerList::instance();
        ASSERT_NE(nullptr, list);
        ASSERT_FALSE(list->localPlayers.empty());
        gaPlayerLocal* player = list->localPlayers.front();
        ASSERT_NE(nullptr, player->car);
        EXPECT_EQ(c.parachute, player->car->parachuteVisual != nullptr);
        gaVehiclePhys* vehicle = player->vehicle;
        ASSERT_NE(nullptr, vehicle);
        ASSERT_NE(nullptr, vehicle->rigidBody());
        EXPECT_FLOAT_EQ(c.restitution, float(vehicle->rigidBody()->getRestitution()));
        loader.unload();
    }
}

}  // namespace
