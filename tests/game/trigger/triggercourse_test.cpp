// The trigger course level read through the scene manager and the entity
// manager with the trigger factories in place: a car driven step by step up
// the road passes the gate chain, the slalom and the finish line.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/scenemanager.h"
#include "game/camera/cameraset.h"
#include "game/base/event/eventsetup.h"
#include "game/base/steptime.h"
#include "game/level/entitymanager.h"
#include "game/trigger/cullingvolume.h"
#include "game/trigger/gates/gate.h"
#include "game/trigger/gates/respawnpoints.h"
#include "game/trigger/gates/slalom.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerscenefactories.h"
#include "support/memoryfiles.h"
#include "support/triggerracedouble.h"
#include "tools/kvscwriter.h"

namespace {

// Loads the trigger course test level from its scene text, writes it as an in-memory scene file,
// and lets the entity manager build every trigger through the installed factories. SetUp creates
// the trigger, gate and slalom managers and the respawn list before loading the scenes, and sorts
// the slalom gates after loading; TearDown destroys them and clears the factory makers and trigger
// hooks so that the next test starts empty. step places car 0 at a given z along the road, sets
// its distance and lap, and then runs the trigger, gate and slalom updates in that order.
std::string levelSource(const char* name) {
    // Falls back to the working directory when the variable is unset; a file that cannot be opened
    // yields an empty source.
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/data/levels/tst/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TriggerCourse : public ::testing::Test {
protected:
    void SetUp() override {
        kvscScene scene;
        std::string error;
        // The level is parsed from text, and the parsed scene is then added as a binary file under
        // the scenes path.
        ASSERT_TRUE(parseKvscText(levelSource("tst_t1.scene"), scene, &error)) << error;
        files.add("scenes/tst/tst_t1.kvsc", writeKvsc(scene));
        gaEventSetup::create()->trackName = elName("tst_t1");
        // A high lap count, so laps never end the race here and the finish line is what ends it.
        race.laps = 100;
        race.hasPath = true;
        stepTimeScaled = stepTimeUnscaled = 1.0f / 60.0f;
        // Clears the factory makers before installing them, so that makers left from an earlier
        // test are not used.
        gaEntityManager::clearFactoryMakers();
        installTriggerFactories();
        gaEntityManager::create();
        // The loader's part: the managers and the respawn list before the scenes.
        gaTriggerManager::create();
        gaGateManager::create();
        slalom = gaSlalomManager::create();
        gaRespawnPointList::create();
        gaEntityManager::instance()->loadLevelScenes();
        // After the sort, the slalom gates are expected to stand at z 150, 170 and 190.
        slalom->sortGates();
    }
    void TearDown() override {
        gaSlalomManager::destroy();
        gaGateManager::destroy();
        gaTriggerManager::destroy();
        gaRespawnPointList::destroy();
        gaEntityManager::destroy();
        gaEntityManager::clearFactoryMakers();
        gaEntityManager::setTriggerHooks({});
        gaCameraSet::destroy();
        gaEventSetup::destroy();
    }
    void raceReset() {
        gaTriggerManager::instance()->resetForRace();
        // Puts the slalom back at its first gate.
        slalom->setCurrentGate(0, false);
    }
    void step(float z) {
        race.place(0, elVec3(0, 0, z));
        race.cars[0].distance = z;
        // The lap is -1 before z 0 and 0 from z 0 on.
        race.cars[0].lap = z >= 0 ? 0 : -1;
        gaTriggerManager::instance()->update();
        gaGateManager::instance()->update();
        slalom->update();
    }
    memoryFileManager files;
    TriggerRaceDouble race;
    gaSlalomManager* slalom = nullptr;
};

TEST_F(TriggerCourse, EveryEntityBecomesItsTrigger) {
    gaTriggerManager* m = gaTriggerManager::instance();
    EXPECT_EQ(m->cullingVolumes.size(), 3u);
    EXPECT_EQ(gaGateManager::instance()->gates.size(), 3u);
    ASSERT_EQ(slalom->gates.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(slalom->gates[i]->position().z, 150.0f + 20 * i);
    EXPECT_EQ(gaRespawnPointList::instance()->points.size(), 2u);
    ASSERT_EQ(gaGateManager::instance()->gates[0]->linkedGates.size(), 1u);
    EXPECT_EQ(gaGateManager::instance()->gates[0]->linkedGates[0]->gateId, 2);
    // Links: a space after the comma is skipped, one before it is kept, a self-link gives nothing.
    EXPECT_EQ(m->cullingVolumes[0]->neighbours.size(), 1u);
    EXPECT_EQ(m->cullingVolumes[2]->neighbours.size(), 1u);
    EXPECT_EQ(m->cullingVolumes[2]->neighbours[0]->getName(), "road_north");
    // The ramp and the forget-magic plate are cullable: held by the south volume.
    EXPECT_EQ(m->cullingVolumes[0]->members.size(), 2u);
}

TEST_F(TriggerCourse, ACarDrivesThroughTheGatesAndTheSlalomToTheFinish) {
    auto& car = race.addCar(elVec3(), true);
    car.view = 0;
    car.hasDistance = true;
    car.velocity = elVec3(0, 0, 60);
    raceReset();
    auto& gates = gaGateManager::instance()->gates;
    float z = 0.0f;
    // With a velocity of 60 and a 1/60 s step, each step moves the car one unit. The loop stops as
    // soon as the race ends, so the final z shows where the finish fired.
    for (; z <= 310.0f && !race.raceEnded; z += 1.0f) {
        step(z);
        if (z == 95.0f) {
            for (auto* g : gates) EXPECT_FALSE(g->isEnabled()) << "each gate switches off behind the car";
            EXPECT_TRUE(gaGateManager::instance()->gateEntered);
        }
    }
    EXPECT_TRUE(race.raceEnded);
    // The finish is expected within 3 units of z 300.
    EXPECT_NEAR(z, 300.0f, 3.0f);
    // One "score 60 0" entry is expected for each of the three slalom gates.
    EXPECT_EQ(race.count("score 60 0"), 3);
    EXPECT_TRUE(slalom->finished);
    EXPECT_TRUE(race.logged("clearMagic 0"));
    // 3.0 s after the last gate the chain starts over, even after a clean run.
    EXPECT_EQ(race.count("requestReset 0"), 1);
    auto* north = gaTriggerManager::instance()->cullingVolumes[1];
    // At the end, the north volume is expected to be active and linked once for view 0.
    EXPECT_TRUE(north->active);
    EXPECT_EQ(north->linkCount[0], 1);
}

TEST_F(TriggerCourse, TheSameRunTwiceGivesTheSameLog) {
    auto& car = race.addCar(elVec3(), true);
    car.view = 0;
    car.hasDistance = true;
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        race.log.clear();
        race.raceEnded = false;
        raceReset();
        // Starting at -5 makes each run cross z 0, and the 0.75 steps differ from the one-unit
        // drive above.
        for (float z = -5.0f; z <= 310.0f; z += 0.75f) step(z);
        // The first run's log is the reference. The second run must match it entry for entry, so
        // raceReset has to restore all the state the log depends on.
        if (run == 0)
            first = race.log;
        else
            EXPECT_EQ(race.log, first);
    }
    EXPECT_FALSE(first.empty());
}

}  // namespace
