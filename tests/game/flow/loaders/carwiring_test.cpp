// The cars' race services: installed and removed with the race flow; the level
// environment's build-up table and kick-up windows, the effects manager's exhaust
// models, the stunt tracker's requests, and the parachute's snapshot moment and
// achievement flag, each quiet while the object behind it is missing.
#include <gtest/gtest.h>

#include "engine/visual/visual3d.h"
#include "game/effects/fxmanager.h"
#include "game/flow/loaders/carwiring.h"
#include "game/flow/loaders/raceflow.h"
#include "game/flow/raceachievementflags.h"
#include "game/level/levelenvironment.h"
#include "game/results/snapshot.h"
#include "game/stunts/stunttracker.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/driver/cartricks.h"
#include "game/vehicle/driver/driveranim.h"
#include "game/vehicle/driver/parachute.h"
#include "game/vehicle/effects/careffectservices.h"
#include "support/flowworld.h"

namespace {

class carWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.initGame();
        gaInstallCarWiring();
    }
    void TearDown() override {
        gaUninstallCarWiring();
        gaStuntTracker::destroy();
        gaRaceAchievementFlags::destroy();
        gaFxManager::destroy();
        gaLevelEnvironment::destroy();
    }
    flowWorld world;
};

TEST_F(carWiringTest, TheRaceFlowInstallsAndRemovesEveryService) {
    gaUninstallCarWiring();
    EXPECT_EQ(gaCarEffectServices::buildUpOf, nullptr);
    gaRaceFlow::install();
    EXPECT_NE(gaCarEffectServices::acquirePooledModel, nullptr);
    EXPECT_NE(gaCarEffectServices::releasePooledModel, nullptr);
    EXPECT_NE(gaCarEffectServices::buildUpOf, nullptr);
    EXPECT_NE(gaCarEffectServices::kickupWindows, nullptr);
    EXPECT_NE(gaCarEffectServices::spawnPuffs, nullptr);
    EXPECT_NE(gaCarEffectServices::emitEngineSmoke, nullptr);
    EXPECT_NE(gaCarDamageServices::glassParticles, nullptr);
    EXPECT_NE(gaCarDamageServices::partsParticles, nullptr);
    EXPECT_NE(gaCarDamageServices::damageParticles, nullptr);
    EXPECT_NE(gaCarTrickScoring::scoreMessage, nullptr);
    EXPECT_NE(gaCarTrickScoring::scoreMessageWithVoice, nullptr);
    EXPECT_NE(gaCarTrickScoring::voiceEvent, nullptr);
    EXPECT_NE(gaCarTrickRequests::read, nullptr);
    gaRaceFlow::uninstall();
    EXPECT_EQ(gaCarEffectServices::acquirePooledModel, nullptr);
    EXPECT_EQ(gaCarTrickRequests::read, nullptr);
    EXPECT_EQ(gaCarDamageServices::glassParticles, nullptr);
    // The parachute falls back to its quiet services.
    EXPECT_EQ(gaParachuteServices::get().currentCamera(), -1);
    gaInstallCarWiring();
}

TEST_F(carWiringTest, BuildUpAndKickupWindowsComeFromTheLevel) {
    float speed = -1.0f, rate = -1.0f;
    EXPECT_FALSE(gaCarEffectServices::buildUpOf(1, speed, rate));
    gaLevelEnvironment* level = gaLevelEnvironment::create();
    ASSERT_NE(level, nullptr);
    level->dirt[11] = elVec2(4.0f, 0.5f);
    level->minSpeedEmitKickup = 5.0f;
    level->maxSpeedEmitKickup = 40.0f;
    level->minSpeedEmitKickupAlpha = 10.0f;
    level->maxSpeedEmitKickupAlpha = 60.0f;
    ASSERT_TRUE(gaCarEffectServices::buildUpOf(11, speed, rate));
    EXPECT_FLOAT_EQ(speed, 4.0f);
    EXPECT_FLOAT_EQ(rate, 0.5f);
    // Surface kinds outside 0..15 have no entry.
    EXPECT_FALSE(gaCarEffectServices::buildUpOf(-1, speed, rate));
    EXPECT_FALSE(gaCarEffectServices::buildUpOf(16, speed, rate));
    float lo = 0, hi = 0, lo2 = 0, hi2 = 0;
    gaCarEffectServices::kickupWindows(lo, hi, lo2, hi2);
    EXPECT_FLOAT_EQ(lo, 5.0f);
    EXPECT_FLOAT_EQ(hi, 40.0f);
    EXPECT_FLOAT_EQ(lo2, 10.0f);
    EXPECT_FLOAT_EQ(hi2, 60.0f);
}

TEST_F(carWiringTest, ExhaustModelsComeFromTheEffectsPoolAndGoBack) {
    EXPECT_FALSE(gaCarEffectServices::acquirePooledModel(0));
    gaFxManager* fx = gaFxManager::create();
    ASSERT_NE(fx, nullptr);
    gaFxModelPool& pool = fx->pools[0];
    pool.clear();
    pool.primary[0].clear();
    elSSP<elVisual3d> model = new elVisual3d();
    pool.primary[0].push_back(model);
    elSSP<elVisual3d> got = gaCarEffectServices::acquirePooledModel(0);
    EXPECT_EQ(got.get(), model.get());
    // The only model is in use: none left, and the pool notes it.
    EXPECT_FALSE(gaCarEffectServices::acquirePooledModel(0));
    EXPECT_EQ(pool.exhausted, 1);
    gaCarEffectServices::releasePooledModel(0, got);
    EXPECT_FALSE(pool.inUse[0].test(0));
    EXPECT_EQ(gaCarEffectServices::acquirePooledModel(0).get(), model.get());
}

TEST_F(carWiringTest, TrickRequestsOnlyForTheFirstLocalPlayer) {
    uint8_t flags[4] = {9, 9, 9, 9};
    float held = -1.0f;
    // No tracker and no local player: nothing read, nothing written.
    EXPECT_FALSE(gaCarTrickRequests::read(0, flags, held));
    gaStuntTracker* stunts = gaStuntTracker::create();
    ASSERT_NE(stunts, nullptr);
    stunts->trickRequested[1] = 1;
    stunts->trickHoldTime = 0.75f;
    EXPECT_FALSE(gaCarTrickRequests::read(0, flags, held));
    EXPECT_EQ(flags[1], 9);
    EXPECT_FLOAT_EQ(held, -1.0f);
}

TEST_F(carWiringTest, ParachuteArmsTheSnapshotTimerOfReasonEightAndSetsItsFlag) {
    gaParachuteServices& services = gaParachuteServices::get();
    services.armSnapshotMoment(8);  // no snapshot: nothing happens
    services.setParachuteAchievement();
    ga3dSnapShot snapshot;
    ga3dSnapShot* previous = ga3dSnapShot::current;
    ga3dSnapShot::current = &snapshot;
    services.armSnapshotMoment(8);
    services.armSnapshotMoment(4);  // outside the four timers (reasons 5 to 8)
    services.armSnapshotMoment(9);
    EXPECT_FLOAT_EQ(snapshot.delayedRequest[3], 0.0f);
    EXPECT_FLOAT_EQ(snapshot.delayedRequest[0], -1.0f);
    ga3dSnapShot::current = previous;
    gaRaceAchievementFlags* flags = gaRaceAchievementFlags::create();
    ASSERT_NE(flags, nullptr);
    services.setParachuteAchievement();
    EXPECT_EQ(flags->parachuteUsed, 1);
    // Without a sound table the parachute has no sounds.
    EXPECT_EQ(services.createSound("parachuteFire"), nullptr);
}

}  // namespace
