// The in-game loader with the level's triggers: the drag strip's scene file
// read through the trigger factories gives its finish line, the trigger, gate
// and slalom managers and the respawn points live exactly as long as the
// level, and a car driven across the finish line in the loaded level ends
// the race through the race's own steps.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/physworld.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/flow/loaders/raceflow.h"
#include "game/level/entitymanager.h"
#include "game/level/factories/entityfactories.h"
#include "game/level/factories/factoryservices.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/trigger/gates/finishline.h"
#include "game/trigger/gates/gate.h"
#include "game/trigger/gates/respawnpoints.h"
#include "game/trigger/gates/slalom.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerscenefactories.h"
#include "game/vehicle/vehiclefixture.h"
#include "stripfixture.h"
#include "support/flowworld.h"
#include "tools/kvscwriter.h"

namespace {

class LevelTriggers : public StripLevelTest {};

size_t countOf(const std::vector<gaEntityManager::Listener*>& list, const void* listener) {
    size_t n = 0;
    for (const auto* l : list) n += static_cast<const void*>(l) == listener ? 1 : 0;
    return n;
}

TEST_F(LevelTriggers, LoadMakesTheTriggerManagersOnceAndUnloadDeletesThem) {
    gaLoaderBE loader;
    loader.begin();
    loader.load();
    ASSERT_NE(nullptr, gaEntityManager::instance());
    gaTriggerManager* triggers = gaTriggerManager::instance();
    ASSERT_NE(nullptr, triggers);
    ASSERT_NE(nullptr, gaGateManager::instance());
    ASSERT_NE(nullptr, gaSlalomManager::instance());
    ASSERT_NE(nullptr, gaRespawnPointList::instance());
    // Each manager listens once, so the scene files linked every trigger once.
    const auto& listeners = gaEntityManager::instance()->listeners();
    EXPECT_EQ(1u, countOf(listeners, triggers));
    EXPECT_EQ(1u, countOf(listeners, gaGateManager::instance()));
    // The strip's finish line, 400 m down the strip and facing along it.
    size_t finishLines = 0;
    for (gaTriggerBase* t : triggers->general) finishLines += dynamic_cast<gaTriggerFinishLine*>(t) ? 1 : 0;
    EXPECT_EQ(1u, finishLines);
    EXPECT_FLOAT_EQ(400.0f, gaTriggerFinishLine::sPosition.z);
    const elVec3 along = gaRaceLevel::current().finishDirection();
    EXPECT_FLOAT_EQ(1.0f, along.z);
    loader.unload();
    EXPECT_EQ(nullptr, gaEntityManager::instance());
    EXPECT_EQ(nullptr, gaTriggerManager::instance());
    EXPECT_EQ(nullptr, gaGateManager::instance());
    EXPECT_EQ(nullptr, gaSlalomManager::instance());
    EXPECT_EQ(nullptr, gaRespawnPointList::instance());
    // A second level load starts from nothing again.
    loader.begin();
    loader.load();
    EXPECT_EQ(1u, countOf(gaEntityManager::instance()->listeners(), gaTriggerManager::instance()));
    loader.unload();
}

// A lap-less event ends at the line itself: the car driven up to the line
// and, in the second case, over it.
TEST_F(LevelTriggers, ACarDrivenOverTheFinishLineEndsTheRace) {
    struct Case {
        float lastZ;
        bool ends;
    } cases[] = {{396.0f, false}, {420.0f, true}};
    for (const Case& c : cases) {
        gaEventSetup::instance()->lapCount = 100;
        gaLoaderBE loader;
        loader.begin();
        loader.load();
        gaRaceManager* race = gaRaceManager::instance();
        ASSERT_NE(nullptr, race);
        gaPlayerList* list = gaPlayerList::instance();
        ASSERT_TRUE(list && !list->allPlayers.empty());
        gaPlayerBase* player = list->allPlayers[0];
        ASSERT_NE(nullptr, player->getVehicle());
        gaRaceLevel& level = gaRaceLevel::current();
        level.run(gaRaceStep::resetTriggers);
        level.run(gaRaceStep::resetSlalom);
        EXPECT_FALSE(race->goToResults);
        for (float z = 380.0f; z <= c.lastZ; z += 2.0f) {
            player->transform.row[3] = elVec3(0.0f, 0.0f, z);
            level.run(gaRaceStep::updateTriggers);
            level.run(gaRaceStep::updateGates);
            level.run(gaRaceStep::updateSlalom);
        }
        EXPECT_EQ(c.ends, race->goToResults != 0) << c.lastZ;
        EXPECT_EQ(c.ends, race->finished != 0) << c.lastZ;
        loader.unload();
    }
}

// A respawn takes the nearest point and stands the car along the point's
// direction; a level without points has none to give.
TEST_F(LevelTriggers, RespawnTakesTheNearestPointFacingItsDirection) {
    gaLoaderBE loader;
    loader.begin();
    loader.load();
    gaRaceLevel& level = gaRaceLevel::current();
    gaRespawnPointList* points = gaRespawnPointList::instance();
    ASSERT_NE(nullptr, points);
    // The strip's own points put aside, then two known ones.
    points->points.clear();
    elMatrix43 at;
    EXPECT_FALSE(level.respawnTransform(elVec3(0, 0, 100), at));
    points->add(elVec3(0, 0, 2), elVec3(0, 0, 50));
    points->add(elVec3(-3, 0, 0), elVec3(10, 0, 300));
    struct Case {
        elVec3 from, position, forward;
    } cases[] = {{elVec3(0, 0, 100), elVec3(0, 0, 50), elVec3(0, 0, 1)},
                 {elVec3(0, 0, 250), elVec3(10, 0, 300), elVec3(-1, 0, 0)}};
    for (const Case& c : cases) {
        ASSERT_TRUE(level.respawnTransform(c.from, at)) << c.from.z;
        EXPECT_FLOAT_EQ(c.position.x, at.row[3].x) << c.from.z;
        EXPECT_FLOAT_EQ(c.position.z, at.row[3].z) << c.from.z;
        EXPECT_NEAR(c.forward.x, at.row[2].x, 1e-5f) << c.from.z;
        EXPECT_NEAR(c.forward.z, at.row[2].z, 1e-5f) << c.from.z;
        EXPECT_NEAR(1.0f, at.row[1].y, 1e-5f) << c.from.z;
    }
    loader.unload();
}

}  // namespace
