// The level environment's links to the race: the start rig driven by the intro's
// calls, the race-under-way answer and the wing-trail livery.
#include "game/level/levelfixture.h"

#include "game/flow/loaders/levelracewiring.h"
#include "game/level/entitylauncher.h"
#include "game/players/playerlist.h"
#include "game/race/racemanager.h"

namespace {

class runningEffect : public gaLevelEffect {
public:
    void start() override { running = true; }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }
    void resetEmitters() override {}
    void update(float) override {}
    bool running = false;
};

gaLevelEffect* makeEffect(const char*, float, const elMatrix43&) { return new runningEffect(); }

class bareSystem : public gaLevelParticleSystem {
public:
    void update(float) override {}
    void reset() override {}
    void empty() override {}
    bool isEmpty() const override { return true; }
    void emit(const gaParticleEmit&) override {}
};

gaLevelParticleSystem* makeSystem(gaLevelParticleKind) { return new bareSystem(); }

class LevelRaceWiring : public LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        views(1);
        gaInstallLevelRaceHooks();
        gaLevelEnvironment::setParticleMakers({&makeSystem, nullptr, &makeEffect});
        for (int i = 0; i < gaEntityLauncher::kSlots; ++i) {
            elMatrix43 m;
            m.row[3] = elVec3(float(i), 0, 0);
            graphics.nodes[std::string(gaEntityLauncher::kNodesModel) + "#" + gaEntityLauncher::kSlotNames[i]] = m;
        }
    }
    void TearDown() override {
        gaRemoveLevelRaceHooks();
        gaRaceManager::destroy();
        LevelWorld::TearDown();
    }
    static bool running(const gaEntityLauncher& l, int slot) { return l.effects[slot] && l.effects[slot]->isRunning(); }
};

TEST_F(LevelRaceWiring, TheIntroArmsBurnsAndFiresTheRig) {
    setup->startType = 2;
    gaLevelEnvironment* env = make();
    env->loadParticleSets();
    ASSERT_TRUE(env->launcher);
    gaEntityLauncher& rig = *env->launcher;
    rig.reset();
    EXPECT_EQ(rig.barHeld, 1);

    // Before the countdown: active, the bar let go, the steam leaks on.
    gaLauncherArm();
    EXPECT_EQ(rig.active, 1);
    EXPECT_EQ(rig.barHeld, 0);
    for (int slot = 6; slot < 12; ++slot) EXPECT_TRUE(running(rig, slot)) << slot;
    for (int slot = 0; slot < 6; ++slot) EXPECT_FALSE(running(rig, slot)) << slot;

    // Ticks 4, 3 and 2 burn the exhaust for half a second; the rig has not fired.
    gaLauncherBurn(0.5f, false);
    EXPECT_FLOAT_EQ(rig.burnTime[0], 0.5f);
    EXPECT_TRUE(running(rig, 0));
    EXPECT_EQ(rig.fired, 0);
    EXPECT_TRUE(running(rig, 6));

    // The last tick: a 1.5 s burn, the rig fires and the leaks stop.
    gaLauncherBurn(1.5f, true);
    EXPECT_FLOAT_EQ(rig.burnLength[5], 1.5f);
    EXPECT_EQ(rig.fired, 1);
    for (int slot = 6; slot < 12; ++slot) EXPECT_FALSE(running(rig, slot)) << slot;

    // A race that starts at once clears both bytes.
    gaLauncherClear();
    EXPECT_EQ(rig.active, 0);
    EXPECT_EQ(rig.barHeld, 0);
}

TEST_F(LevelRaceWiring, RaceUnderWayFollowsTheRaceManager) {
    ASSERT_NE(gaLevelEnvironment::raceUnderWay, nullptr);
    EXPECT_FALSE(gaLevelEnvironment::raceUnderWay());
    gaRaceManager* race = gaRaceManager::create();
    EXPECT_FALSE(gaLevelEnvironment::raceUnderWay());
    race->intro.raceStarted = 1;
    EXPECT_TRUE(gaLevelEnvironment::raceUnderWay());
}

TEST_F(LevelRaceWiring, NoJetMeansNoWingTrails) {
    ASSERT_NE(gaLevelEnvironment::wingTrailLivery, nullptr);
    EXPECT_EQ(gaLevelEnvironment::wingTrailLivery(), -1);
    gaLevelEnvironment* env = make();
    env->loadParticleSets();
    EXPECT_EQ(env->system(gaLevelParticleKind::wingTrail), nullptr);
}

}  // namespace
