// The drag strip's own small triggers (reverb, bloom, drift points, air
// circle, snapshot plate, drag-race end, parachute zone, a death pit beside
// the strip) made from its scene file by the real loader, and a car driven
// through them in the loaded level.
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
#include "game/trigger/drift/driftkinds.h"
#include "game/trigger/drift/hotspotpads.h"
#include "game/trigger/gates/gate.h"
#include "game/trigger/gates/respawnpoints.h"
#include "game/trigger/gates/slalom.h"
#include "game/trigger/kinds/cameratrigger.h"
#include "game/trigger/kinds/flamegate.h"
#include "game/trigger/kinds/pickups.h"
#include "game/trigger/kinds/propkinds.h"
#include "game/trigger/kinds/smallkinds.h"
#include "game/trigger/kinds/tripwire.h"
#include "game/trigger/kinds/universaltrigger.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerscenefactories.h"
#include "game/vehicle/vehiclefixture.h"
#include "stripfixture.h"
#include "support/flowworld.h"
#include "tools/kvscwriter.h"

namespace {

// Each test loads the drag strip through StripLevelTest's setup, with the scene file, cars and
// factories in place.
class StripTriggers : public StripLevelTest {};

// A trigger counts when dynamic_cast to T succeeds, so types derived from T are counted as T too.
template <typename T>
size_t countKind(const gaTriggerManager& m) {
    size_t n = 0;
    for (gaTriggerBase* t : m.general) n += dynamic_cast<T*>(t) ? 1 : 0;
    return n;
}

TEST_F(StripTriggers, EachKindIsMadeFromTheSceneFile) {
    gaLoaderBE loader;
    loader.begin();
    loader.load();
    gaTriggerManager* m = gaTriggerManager::instance();
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(1u, countKind<gaTriggerReverb>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerBloom>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerDriftPoints>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerAirCircle>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerSnapshot>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerDragRaceEnd>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerDragRaceParachuteZone>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerDeathPlane>(*m));
    EXPECT_EQ(5u, countKind<gaTriggerCameraTrigger>(*m)) << "one per camera-trigger name";
    EXPECT_EQ(1u, countKind<gaTriggerTripwire>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerUniversal>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerFlameGate>(*m));
    // Five pickups in all: three beside the strip and two boosts on it.
    EXPECT_EQ(5u, countKind<gaTriggerPickup>(*m)) << "three beside the strip, two boosts on it";
    EXPECT_EQ(1u, countKind<gaTriggerDriftDpad>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerDriftRslide>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerDriftHpad>(*m));
    EXPECT_EQ(1u, countKind<gaTriggerDriftGate>(*m));
    // The drift hpad trigger brings an hpad manager holding one pad; after unload the manager is
    // gone.
    ASSERT_NE(nullptr, gaHpadManager::instance());
    EXPECT_EQ(1u, gaHpadManager::instance()->pads.size());
    // The drag-race end trigger is also kept as the manager's dragRaceEndLine, found under the
    // name drag_end.
    ASSERT_NE(nullptr, m->dragRaceEndLine);
    EXPECT_EQ("drag_end", m->dragRaceEndLine->getName());
    loader.unload();
    EXPECT_EQ(nullptr, gaHpadManager::instance());
}

TEST_F(StripTriggers, ACarDrivenUpTheStripHoldsTheReverbAndFallsIntoThePit) {
    // reverbZoneCount is static, so it is zeroed before the drive instead of relying on what an
    // earlier test left.
    gaTriggerReverb::reverbZoneCount = 0;
    gaLoaderBE loader;
    loader.begin();
    loader.load();
    gaPlayerList* list = gaPlayerList::instance();
    ASSERT_TRUE(list && !list->allPlayers.empty());
    gaPlayerBase* player = list->allPlayers[0];
    gaRaceLevel& level = gaRaceLevel::current();
    // The triggers are reset before the car is moved.
    level.run(gaRaceStep::resetTriggers);
    uint32_t held = 0;
    // z runs from 0 to 250 in steps of 2, which is 126 positions. Steps of 2 stay exact in float,
    // so the 76th position is exactly 150 and the check below is reached.
    for (float z = 0.0f; z <= 250.0f; z += 2.0f) {
        // Row 3 of the transform is written as the car's position; each updateTriggers step tests
        // the triggers against it.
        player->transform.row[3] = elVec3(0.0f, 0.0f, z);
        level.run(gaRaceStep::updateTriggers);
        if (z == 150.0f) held = gaTriggerReverb::reverbZoneCount;
    }
    EXPECT_EQ(1u, held) << "inside the gantry's reverb";
    // By z 250 the car is past the gantry, so the count has dropped back to 0.
    EXPECT_EQ(0u, gaTriggerReverb::reverbZoneCount) << "released past it";
    EXPECT_EQ(0, player->deathPlaneHit);
    // Over the pit beside the strip, then through it.
    for (float y = 3.0f; y > -5.0f; y -= 0.25f) {
        player->transform.row[3] = elVec3(300.0f, y, 200.0f);
        level.run(gaRaceStep::updateTriggers);
    }
    EXPECT_EQ(1, player->deathPlaneHit);
    // Up the side road through the laser and the universal trigger.
    gaTriggerTripwire* laser = nullptr;
    gaTriggerUniversal* universal = nullptr;
    for (gaTriggerBase* t : gaTriggerManager::instance()->general) {
        if (auto* w = dynamic_cast<gaTriggerTripwire*>(t)) laser = w;
        if (auto* u = dynamic_cast<gaTriggerUniversal*>(t)) universal = u;
    }
    ASSERT_NE(nullptr, laser);
    ASSERT_NE(nullptr, universal);
    // The triggers are reset again before the side-road drive.
    level.run(gaRaceStep::resetTriggers);
    // z runs from 60 to 102 in steps of 1 at x 300 and height 0.5, which is 43 positions through
    // the laser and the universal trigger.
    for (float z = 60.0f; z <= 102.0f; z += 1.0f) {
        player->transform.row[3] = elVec3(300.0f, 0.5f, z);
        level.run(gaRaceStep::updateTriggers);
    }
    EXPECT_TRUE(laser->tripped);
    EXPECT_EQ(gaTriggerUniversal::kInside, universal->state);
    loader.unload();
}

}  // namespace
