// The cars' services during a race: the level environment's dirt, mud, shadow colours
// and shadow-map model, the first camera controller's bumper camera, the player list's
// distances, the race manager's showroom flag, the snapshot moments, the on-fire
// overlay and the effects' reference velocity, each with its quiet answer while the
// level object behind it is missing.
#include <gtest/gtest.h>

#include "game/camera/cameraboom.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/effects/fxmanager.h"
#include "game/flow/loaders/racecarhost.h"
#include "game/flow/loaders/raceflow.h"
#include "game/level/levelenvironment.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/race/racemanager.h"
#include "game/results/snapshot.h"
#include "support/flowworld.h"

namespace {

// Each test starts from a fresh game with no level objects. TearDown destroys every singleton a
// test may create, so the next test again sees each of them missing.
class raceCarHostTest : public ::testing::Test {
protected:
    void SetUp() override { world.initGame(); }
    void TearDown() override {
        gaFxManager::destroy();
        gaCameraSet::destroy();
        gaLevelEnvironment::destroy();
        gaRaceManager::destroy();
        gaPlayerList::destroy();
    }
    flowWorld world;
    // The host is a singleton held by reference, so every test talks to the same object; only the
    // level objects around it change.
    gaRaceCarHost& host = gaRaceCarHost::instance();
};

TEST_F(raceCarHostTest, LevelValuesReachTheCars) {
    float mud[4];
    elVec4 first, second;
    // No level: the quiet defaults.
    EXPECT_FLOAT_EQ(0.0f, host.levelDirtDefault());
    // With no level, the mud colour's second component comes out as 0.25; only that entry is
    // checked here.
    host.levelMudColour(mud);
    EXPECT_FLOAT_EQ(0.25f, mud[1]);
    EXPECT_FALSE(host.levelShadowColours(first, second));
    EXPECT_FALSE(host.levelShadowMapModel().isValid());

    gaLevelEnvironment* level = gaLevelEnvironment::create();
    ASSERT_NE(nullptr, level);
    level->dirtDefault = 0.35f;
    level->mudColour = elVec4(0.5f, 0.4f, 0.3f, 0.9f);
    level->shadowColour = elVec4(0.1f, 0.2f, 0.3f, 0.7f);
    level->shadowAmbientColour = elVec4(0.01f, 0.02f, 0.03f, 0.6f);
    level->shadowMapModel = elModelResource("tracks/tst/tst_d1_shadowmap");
    EXPECT_FLOAT_EQ(0.35f, host.levelDirtDefault());
    host.levelMudColour(mud);
    EXPECT_FLOAT_EQ(0.5f, mud[0]);
    EXPECT_FLOAT_EQ(0.4f, mud[1]);
    EXPECT_FLOAT_EQ(0.3f, mud[2]);
    EXPECT_FLOAT_EQ(0.9f, mud[3]);
    // Once a level exists the call returns true, filling the first vector from shadowColour and
    // the second from shadowAmbientColour.
    ASSERT_TRUE(host.levelShadowColours(first, second));
    EXPECT_EQ(level->shadowColour, first);
    EXPECT_EQ(level->shadowAmbientColour, second);
    EXPECT_STREQ("tracks/tst/tst_d1_shadowmap", host.levelShadowMapModel().c_str());
}

TEST_F(raceCarHostTest, OnlyTheFirstControllersBumperCameraCounts) {
    gaCarHost::BumperCamera camera;
    EXPECT_FALSE(host.bumperCamera(camera));
    gaCameraSet* set = gaCameraSet::create(2);
    ASSERT_NE(nullptr, set);
    // The second controller on the bumper camera is not looked at.
    set->controllers[1]->currentId = gaCameraIdBumper;
    EXPECT_FALSE(host.bumperCamera(camera));
    set->controllers[0]->currentId = gaCameraIdBumper;
    // The camera's player comes from this playerIndex, which is 1 here.
    set->controllers[0]->playerIndex = 1;
    // The cast assumes the camera stored under the bumper id is a gaCameraBoom; its alpha fields
    // become minAlpha, innerRadius and outerRadius.
    auto* boom = static_cast<gaCameraBoom*>(set->controllers[0]->getCamera(gaCameraIdBumper));
    boom->showVehicle = true;
    boom->minAlpha = 0.3f;
    boom->alphaInnerRadius = 2.5f;
    boom->alphaOuterRadius = 9.0f;
    ASSERT_TRUE(host.bumperCamera(camera));
    EXPECT_EQ(1, camera.player);
    EXPECT_TRUE(camera.showVehicle);
    EXPECT_FLOAT_EQ(0.3f, camera.minAlpha);
    EXPECT_FLOAT_EQ(2.5f, camera.innerRadius);
    EXPECT_FLOAT_EQ(9.0f, camera.outerRadius);
    // Moving controller 0 off the bumper id makes the answer false again, so the host reads
    // currentId on each call.
    set->controllers[0]->currentId = gaCameraIdChase;
    EXPECT_FALSE(host.bumperCamera(camera));
}

TEST_F(raceCarHostTest, DistancesAndTheShowroomFlag) {
    // -1 is the answer with no player list.
    EXPECT_FLOAT_EQ(-1.0f, host.playerDistance(0, 1));
    EXPECT_FALSE(host.showroom());
    gaPlayerList* players = gaPlayerList::create();
    players->distance[0][1] = 12.5f;
    EXPECT_FLOAT_EQ(12.5f, host.playerDistance(0, 1));
    // Indices outside 0 to kMaxPlayers-1 give -1 instead of a table read: for example -1 as the
    // first index, or kMaxPlayers as the second.
    EXPECT_FLOAT_EQ(-1.0f, host.playerDistance(-1, 1));
    EXPECT_FLOAT_EQ(-1.0f, host.playerDistance(0, gaPlayerBase::kMaxPlayers));
    gaRaceManager* race = gaRaceManager::create();
    // presentation 1 is what makes showroom() true.
    race->presentation = 1;
    EXPECT_TRUE(host.showroom());
}

TEST_F(raceCarHostTest, SnapshotMomentsArmTheirDelayedTimer) {
    host.armSnapshotMoment(6);  // no snapshot system: nothing to arm
    ga3dSnapShot snap;
    ga3dSnapShot::current = &snap;
    struct armCase {
        int32_t reason;
        int32_t timer;  // -1: no timer
    };
    // Reason 6 arms timer 1, 8 arms timer 3 and 5 arms timer 0, while 4 and 9 arm no timer.
    for (const armCase c : {armCase{6, 1}, armCase{8, 3}, armCase{5, 0}, armCase{4, -1}, armCase{9, -1}}) {
        // All four timers are reset to -1 before each reason, so a 0 can only come from this call.
        for (float& t : snap.delayedRequest) t = -1.0f;
        host.armSnapshotMoment(c.reason);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(i == c.timer ? 0.0f : -1.0f, snap.delayedRequest[i]) << "reason " << c.reason << " timer " << i;
    }
    // The snapshot lives on the stack, so current is cleared before it goes out of scope.
    ga3dSnapShot::current = nullptr;
}

TEST_F(raceCarHostTest, TheOnFireOverlayCyclesUntilTheFireEnds) {
    host.onFireOverlay(0, true);  // no effects manager: nothing happens
    gaFxManager* fx = gaFxManager::create();
    ASSERT_NE(nullptr, fx);
    // Nonzero values are set first so the start's reset can be seen: intensity becomes 1 and
    // cycles become 0.
    fx->fireIntensity = 0.3f;
    fx->fireCycles = 4;
    // Player 1's time and delay are given nonzero values, so their zeroing on a start is visible.
    gaFxPlayerState& s = fx->playerStates[1];
    s.time = 0.7f;
    s.delay = 0.2f;
    host.onFireOverlay(1, true);
    EXPECT_EQ(gaFxPlayerState::onFire, s.state);
    EXPECT_FLOAT_EQ(0.0f, s.delay);
    EXPECT_FLOAT_EQ(0.0f, s.time);
    EXPECT_FLOAT_EQ(1.0f, s.value);
    EXPECT_FLOAT_EQ(1.0f, fx->fireIntensity);
    EXPECT_EQ(0, fx->fireCycles);
    // The end lets the running cycle finish: the cycle time is left alone.
    s.time = 0.9f;
    fx->fireCycles = 2;
    fx->fireIntensity = 0.5f;
    host.onFireOverlay(1, false);
    EXPECT_EQ(gaFxPlayerState::onFire, s.state);
    EXPECT_FLOAT_EQ(0.9f, s.time);
    EXPECT_FLOAT_EQ(0.0f, s.value);
    EXPECT_FLOAT_EQ(0.5f, fx->fireIntensity);
    EXPECT_EQ(0, fx->fireCycles);
    // Views outside the twelve are ignored.
    host.onFireOverlay(12, true);
    host.onFireOverlay(-1, true);
    EXPECT_FLOAT_EQ(0.5f, fx->fireIntensity);
    EXPECT_EQ(gaFxPlayerState::idle, fx->playerStates[0].state);
}

TEST_F(raceCarHostTest, WithoutALocalPlayerTheReferenceVelocityIsZero) {
    // The vector is zero with no player list, and also with a freshly made list that has no local
    // player.
    EXPECT_EQ(elVec3(), host.referenceVelocity());
    gaPlayerList::create();
    EXPECT_EQ(elVec3(), host.referenceVelocity());
}

TEST_F(raceCarHostTest, TheRaceFlowInstallsIt) {
    // Installing the race flow makes gaCarHost::get() return this host; uninstalling makes it
    // return a different object.
    gaRaceFlow::install();
    EXPECT_EQ(&gaCarHost::get(), static_cast<gaCarHost*>(&host));
    gaRaceFlow::uninstall();
    EXPECT_NE(&gaCarHost::get(), static_cast<gaCarHost*>(&host));
}

}  // namespace
