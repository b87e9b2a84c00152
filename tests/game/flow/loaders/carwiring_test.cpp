// The cars' race services: installed and removed with the race flow; the level
// environment's build-up table and kick-up windows, the effects manager's exhaust
// models, the stunt tracker's requests, the air circles' bonus for completed
// tricks, and the parachute's snapshot moment and achievement flag, each quiet
// while the object behind it is missing.
#include <gtest/gtest.h>

#include "tests/support/msggroups.h"
#include "engine/visual/visual3d.h"
#include "game/effects/fxmanager.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "game/flow/loaders/carwiring.h"
#include "game/flow/loaders/raceflow.h"
#include "game/base/raceachievementflags.h"
#include "game/level/levelenvironment.h"
#include "game/players/playerlist.h"
#include "game/race/racemanager.h"
#include "game/players/playerlocal.h"
#include "game/results/snapshot.h"
#include "game/stats/msggroupmanager.h"
#include "game/stats/datatracker.h"
#include "game/stunts/specialsrecord.h"
#include "game/stunts/stunttracker.h"
#include "game/vehicle/carsnapshots.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/driver/cartricks.h"
#include "game/vehicle/driver/driveranim.h"
#include "game/vehicle/driver/parachute.h"
#include "game/vehicle/driverfixture.h"
#include "game/vehicle/effects/careffectservices.h"
#include "support/fakeinput.h"
#include "support/flowworld.h"

namespace {

// Setup starts the game and installs the car hooks; TearDown removes them and destroys the
// singletons the tests may create, so each test starts without a stunt tracker, flags, effects
// manager or level.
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

// The test uninstalls first to show the hooks empty, then checks that the race flow's install sets
// every hook and its uninstall clears them.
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
    // Reinstalling leaves the hooks as SetUp had them for TearDown's uninstall.
    gaInstallCarWiring();
}

// Without a level there is no build-up entry; with one, surface kind 11 returns the dirt entry's
// speed 4 and rate 0.5, and the kick-up windows return the level's four limits in order.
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

// The pool is emptied down to one model, so a second acquire finds none and the pool's exhausted
// count becomes 1; releasing clears that model's in-use bit and it can be taken again.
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
    // The values 9 and -1 mark the outputs, so any write by a call that returns false would show.
    uint8_t flags[4] = {9, 9, 9, 9};
    float held = -1.0f;
    // No tracker and no local player: nothing read, nothing written.
    EXPECT_FALSE(gaCarTrickRequests::read(0, flags, held));
    gaStuntTracker* stunts = gaStuntTracker::create();
    ASSERT_NE(stunts, nullptr);
    stunts->trickRequested[1] = 1;
    stunts->trickHoldTime = 0.75f;
    // A tracker alone is not enough: with no local player the request is not read and the outputs
    // keep their marks.
    EXPECT_FALSE(gaCarTrickRequests::read(0, flags, held));
    EXPECT_EQ(flags[1], 9);
    EXPECT_FLOAT_EQ(held, -1.0f);
}

// Reasons 5 to 8 map to timers 0 to 3, so reason 8 arms timer 3 to 0.0, reasons 4 and 9 are
// ignored, and an unarmed timer holds -1; without a snapshot or flags object the calls do nothing.
TEST_F(carWiringTest, ParachuteArmsTheSnapshotTimerOfReasonEightAndSetsItsFlag) {
    gaParachuteServices& services = gaParachuteServices::get();
    services.armSnapshotMoment(8);  // no snapshot: nothing happens
    services.setParachuteAchievement();
    ga3dSnapShot snapshot;
    // The static current pointer is restored before the local snapshot goes out of scope, so it is
    // never left pointing at a destroyed object.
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

// One ground track point becomes one surface segment: kind from the slot, flag from onGround, the
// point and normal, then (uRight, uLeft, vPerUnit), the half width, and the colour's alpha in
// values[3].
TEST_F(carWiringTest, CarsRecordTrackSegmentsAndNodePosesIntoTheSnapshots) {
    gaCarTrackPoint p;
    p.slot = 6;
    p.onGround = true;
    p.point = elVec3(1, 2, 3);
    p.normal = elVec3(0, 1, 0);
    p.uRight = 0.25f;
    p.uLeft = 0.3125f;
    p.halfWidth = 0.15f;
    p.vPerUnit = 1.0f;
    p.colour = elColour(0.1f, 0.2f, 0.3f, 0.4f);
    gaCarSnapshots::recordTrackPoint(p);  // no snapshot system: nothing kept
    EXPECT_FALSE(gaCarSnapshots::showing());
    ga3dSnapShot snapshot;
    ga3dSnapShot* previous = ga3dSnapShot::current;
    ga3dSnapShot::current = &snapshot;
    // Segments are recorded only with eventMode and ready set on the current snapshot.
    snapshot.eventMode = 1;
    snapshot.ready = 1;
    gaCarSnapshots::recordTrackPoint(p);
    ASSERT_EQ(snapshot.surfaceSegments.size(), 1u);
    const gaSurfaceSegment& s = snapshot.surfaceSegments.front();
    EXPECT_EQ(s.kind, 6);
    EXPECT_EQ(s.flag, 1);
    EXPECT_EQ(s.points[0], p.point);
    EXPECT_EQ(s.points[1], p.normal);
    EXPECT_EQ(s.points[2], elVec3(0.25f, 0.3125f, 1.0f));
    EXPECT_FLOAT_EQ(s.width, 0.15f);
    EXPECT_FLOAT_EQ(s.values[3], 0.4f);
    // A car's node poses: stored on the frame after a capture, replayed while it shows.
    std::unique_ptr<gaCarNodeSnapshot> nodes = gaCarSnapshots::makeNodes();
    ASSERT_NE(nodes, nullptr);
    // A capture of view 0 this frame makes the first onNodes call store the poses and the bytes.
    snapshot.captured.push_back(0);
    snapshot.justCaptured = 1;
    elMatrix43 m[2];
    m[1].row[3] = elVec3(4, 5, 6);
    uint8_t bytes[2] = {255, 128};
    nodes->onNodes(0.0f, m, bytes, 2);
    EXPECT_EQ(snapshot.nodeDataTaken, 1);
    snapshot.viewIndex = 0;
    EXPECT_TRUE(gaCarSnapshots::showing());
    elMatrix43 live[2];
    uint8_t liveBytes[2] = {0, 0};
    // While the snapshot shows view 0, onNodes overwrites the live poses and bytes with the stored
    // ones: node 1's row 3 becomes (4, 5, 6) and its byte 128.
    nodes->onNodes(0.0f, live, liveBytes, 2);
    EXPECT_EQ(live[1].row[3], elVec3(4, 5, 6));
    EXPECT_EQ(liveBytes[1], 128);
    ga3dSnapShot::current = previous;
}

// Each plane sets bit 1 << kind in the mask: sand 9 gives 0x200 and gravel 11 gives 0x800, and the
// 0x40 flag on the first plane leaves kind 9 unchanged.
TEST_F(carWiringTest, TheLevelsSurfaceMaskHoldsEveryGroundKindOfItsCollision) {
    ASSERT_NE(gaCarEffectServices::surfaceMask, nullptr);
    EXPECT_EQ(gaCarEffectServices::surfaceMask(), 0u);  // no level
    gaLevelEnvironment* level = gaLevelEnvironment::create();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(gaCarEffectServices::surfaceMask(), 0u);
    // Planes of sand (9) and gravel (11), the high four bits (flags) ignored.
    level->collisionPrimitives.push_back(new elPlane3dPrimitive(elVec3(0, 1, 0), 0.0f, 1, 9 | 0x40));
    level->collisionPrimitives.push_back(new elPlane3dPrimitive(elVec3(0, 1, 0), -5.0f, 1, 11));
    EXPECT_EQ(gaCarEffectServices::surfaceMask(), 0x200u | 0x800u);
    level->collisionPrimitives.clear();
}

// Both answers come from the first local player: the drag distance needs that player's race stats,
// claimed for index 1 to match the player, and the ready flag is the player's prompt.
TEST_F(carWiringTest, ParachuteReadyFlagAndDragDistanceAreTheFirstLocalPlayers) {
    gaParachuteServices& services = gaParachuteServices::get();
    float distance = -1.0f;
    EXPECT_FALSE(services.parachuteReady());
    EXPECT_FALSE(services.dragDistance(distance));
    gaPlayerLocal player(1);
    gaPlayerList& list = *gaPlayerList::create();
    list.allPlayers.push_back(&player);
    list.localPlayers.push_back(&player);
    // Without race statistics there is no distance.
    EXPECT_FALSE(services.dragDistance(distance));
    // An existing tracker from startup is reused; one is created only if none exists.
    gaDataTracker* tracker = gaDataTracker::instance() ? gaDataTracker::instance() : gaDataTracker::create();
    tracker->claimStats(1);
    gaRaceStats* stats = tracker->getPlayerStats(1);
    ASSERT_NE(stats, nullptr);
    stats->goalDistance = 42.5f;
    ASSERT_TRUE(services.dragDistance(distance));
    EXPECT_FLOAT_EQ(distance, 42.5f);
    // The parachute zone arms the button: that is the ready flag, and deploying clears it.
    player.promptActive = 1;
    EXPECT_TRUE(services.parachuteReady());
    services.clearParachuteReady();
    EXPECT_EQ(player.promptActive, 0);
    EXPECT_FALSE(services.parachuteReady());
    // The player is a local object, so it is taken out of the lists before the list is destroyed.
    list.allPlayers.clear();
    list.localPlayers.clear();
    gaPlayerList::destroy();
}

// With no race manager rumble is allowed; an input lock blocks rumble and marks input locked,
// raceEffectsOn follows the race's effects flag, and the parachute's rumble reaches pad 0 only.
TEST_F(carWiringTest, PadsRumbleAndCarsSmokeAsTheRaceManagersFlagsSay) {
    FakeInputManager input;
    gaParachuteServices& services = gaParachuteServices::get();
    ASSERT_NE(gaCarDamageServices::rumbleAllowed, nullptr);
    // Without a race manager nothing holds the pads back.
    const bool ownRace = gaRaceManager::instance() == nullptr;
    if (!ownRace) gaRaceManager::instance()->inputLock = 0;
    EXPECT_TRUE(gaCarDamageServices::rumbleAllowed());
    gaRaceManager* race = ownRace ? gaRaceManager::create() : gaRaceManager::instance();
    EXPECT_TRUE(gaCarDamageServices::rumbleAllowed());
    EXPECT_FALSE(services.inputLocked());
    race->inputLock = 1;
    EXPECT_FALSE(gaCarDamageServices::rumbleAllowed());
    EXPECT_TRUE(services.inputLocked());
    race->inputLock = 0;
    // The cars' smoke follows the race's effects flag.
    ASSERT_NE(gaCarEffectServices::raceEffectsOn, nullptr);
    EXPECT_TRUE(gaCarEffectServices::raceEffectsOn());
    race->effects = 0;
    EXPECT_FALSE(gaCarEffectServices::raceEffectsOn());
    race->effects = 1;
    // The parachute's rumble is the first pad's.
    services.rumble(1.0f, 0.1f);
    EXPECT_EQ(input.devices[0].rumbles, 1);
    EXPECT_EQ(input.devices[1].rumbles, 0);
    if (ownRace) gaRaceManager::destroy();
}

// A rider scored by the race: the wiring's trick hooks, the data tracker and the
// specials record, with the trick buttons pressed step by step.
struct CircleRider {
    // Builds a car for the owner, gives it 120-frame animation layers and keeps it off the ground,
    // so tricks run in the air.
    DriverWorld world;
    DriverOwner owner{1};
    std::unique_ptr<gaCar> car;
    gaCarDriverInputs in;
    explicit CircleRider(int32_t index) {
        owner.index = index;
        car = world.make(owner);
        giveLayerLengths(*car, 120);
        car->reset();
        setTouching(*car, false);
        in.frameTime = 1.0f / 30.0f;  // one frame of a layer per step
        // A full hold time, so a requested trick counts as held.
        in.trickHeldTime = 1.0f;
    }
    gaCarDriverAnimState& s() { return car->driverAnimState; }
    // One step with only trick r requested (-1 none).
    void step(int32_t r) {
        // Exactly one trick is requested per step and the other three are cleared.
        for (int32_t i = 0; i < 4; ++i) in.trickRequest[i] = i == r ? 1 : 0;
        car->updateTricks(in);
    }
    // Busy while any of the four trick animations runs.
    bool busy() { return s().lazyBoy || s().superMan || s().nackNackLeft || s().nackNackRight; }
    // Latches trick r and holds it until it reaches its hold (its hold message).
    void holdTrick(int32_t r) {
        step(r);
        // Up to 60 more steps with the request held, until the trick reaches its hold phase 2.
        for (int i = 0; i < 60 && s().trickPhase != 2; ++i) step(r);
        ASSERT_EQ(s().trickPhase, 2);
    }
    void releaseUntilDone() {
        // The 400-step cap keeps a trick that never ends from looping forever.
        for (int i = 0; i < 400 && busy(); ++i) step(-1);
        ASSERT_FALSE(busy());
    }
};

// Tally 37 is the circle bonus, 1000 points each time it scores; it scores only for the car whose
// stats were claimed, and only after the trick completes inside a circle or within the grace after
// leaving, which lies between the half second and the two seconds tried here.
TEST_F(carWiringTest, ACompletedTrickInsideAnAirCircleScoresTheCircleBonusOnce) {
    enum Circle { None, Inside, LeftHalfASecondAgo, LeftTwoSecondsAgo };
    enum Ending { PlayedOut, LandedCompleted, WreckedLanding, LookBackThenPlayedOut };
    struct Case {
        const char* what;
        Circle circle;
        Ending ending;
        int32_t car;
        int32_t bonuses;
    };
    const Case cases[] = {
        {"played out in the air inside", Inside, PlayedOut, 0, 1},
        {"played out outside every circle", None, PlayedOut, 0, 0},
        {"within the grace after leaving", LeftHalfASecondAgo, PlayedOut, 0, 1},
        {"after the grace", LeftTwoSecondsAgo, PlayedOut, 0, 0},
        {"landed after going out past its frame", Inside, LandedCompleted, 0, 1},
        {"landed mid-trick: wrecked, not completed", Inside, WreckedLanding, 0, 0},
        {"a look back ends, then the nac-nac plays out", Inside, LookBackThenPlayedOut, 0, 1},
        {"another player's car: the race record is not its own", Inside, PlayedOut, 1, 0},
    };
    gaMsgGroupManager* groups = gaTestAllMessages();
    ASSERT_NE(groups, nullptr);
    gaDataTracker* tracker = gaDataTracker::instance() ? gaDataTracker::instance() : gaDataTracker::create();
    ASSERT_NE(tracker, nullptr);
    gaSpecialsRecord& record = gaSpecialsRecord::current();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stats are cleared and claimed for player 0 in each case, with recording on, so car 1 has
        // no record of its own.
        tracker->stats.reset();
        tracker->claimStats(0);
        tracker->recording = 1;
        record.reset();
        // Every case but None enters a circle; the leaving cases then exit it and advance the
        // record's clock by 0.5 s or 2 s.
        if (c.circle != None) record.setInCircle(true, gaSpecialsRecord::kCircleGraceSeconds);
        if (c.circle == LeftHalfASecondAgo || c.circle == LeftTwoSecondsAgo) {
            record.setInCircle(false, gaSpecialsRecord::kCircleGraceSeconds);
            record.update(c.circle == LeftHalfASecondAgo ? 0.5f : 2.0f);
        }
        CircleRider rider(c.car);
        // Trick 0 ends with message 51 unless the case changes it.
        int32_t endMessage = 51;
        switch (c.ending) {
            case PlayedOut:
                rider.holdTrick(0);
                rider.releaseUntilDone();
                break;
            case LandedCompleted:
                rider.holdTrick(0);
                // The car waits in the air until the trick counts as completed while still
                // animating, then touches down.
                for (int i = 0; i < 200 && !rider.s().trickCompleted; ++i) rider.step(-1);
                ASSERT_TRUE(rider.busy());
                setTouching(*rider.car, true);
                rider.step(-1);
                break;
            case WreckedLanding:
                rider.holdTrick(0);
                // Touching down at the hold wrecks the trick, so neither the bonus nor any end
                // message from 49 to 53 may appear.
                setTouching(*rider.car, true);
                rider.step(-1);
                endMessage = -1;
                break;
            case LookBackThenPlayedOut:
                rider.holdTrick(3);
                // Trick 3 is held until its chain reaches phase 2, then released; its own message
                // is 53 and the nac-nac's end is 52.
                for (int i = 0; i < 200 && rider.s().chainPhase != 2; ++i) rider.step(3);
                ASSERT_EQ(rider.s().chainPhase, 2);
                rider.releaseUntilDone();
                endMessage = 53;
                break;
        }
        ASSERT_FALSE(rider.busy());
        const gaRaceStats& stats = tracker->stats;
        EXPECT_EQ(stats.tallies[37].count, c.bonuses);
        EXPECT_EQ(stats.tallies[37].total, 1000 * c.bonuses);
        if (c.car == 0 && endMessage >= 0) EXPECT_EQ(stats.tallies[endMessage].count, 1) << "the trick's own message";
        if (c.ending == LookBackThenPlayedOut) EXPECT_EQ(stats.tallies[52].count, 1) << "the nac-nac's own end";
        if (c.ending == WreckedLanding) {
            for (int32_t id : {49, 50, 51, 52, 53}) EXPECT_EQ(stats.tallies[id].count, 0) << id;
        }
    }
    // The specials record is shared, so its circle state is cleared for later tests.
    record.reset();
}

}  // namespace
