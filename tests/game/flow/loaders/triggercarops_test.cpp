// What the gates, pads, tokens and scene triggers do to the running game, on
// the drag strip loaded by the real loader with its one local car.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/msggroups.h"
#include "engine/physics/physworld.h"
#include "game/camera/camerachase.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/camerafixed.h"
#include "game/effects/fxmanager.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/base/raceachievementflags.h"
#include "game/stats/msggroupmanager.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/props/pickup.h"
#include "game/race/sceneswapper.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/trigger/kinds/pickups.h"
#include "game/trigger/triggerscoring.h"
#include "game/trigger/triggerrace.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "stripfixture.h"

namespace {

// Fixture that loads the drag strip with the real loader before each test and unloads it
// afterwards, so every test starts on a freshly loaded level. It keeps the first player in the
// list and the trigger race singleton for the test bodies.
class TriggerCarOps : public StripLevelTest {
protected:
    void SetUp() override {
        StripLevelTest::SetUp();
        // The loader is begun and then loaded, in that order. TearDown undoes this with unload
        // before the base fixture's teardown.
        loader.begin();
        loader.load();
        gaPlayerList* list = gaPlayerList::instance();
        // A fatal failure inside SetUp makes gtest skip the test body, so the tests can use
        // player, race, the vehicle and the car without checking them again.
        ASSERT_TRUE(list && !list->allPlayers.empty());
        player = list->allPlayers[0];
        race = gaTriggerRace::instance();
        ASSERT_NE(nullptr, race);
        ASSERT_NE(nullptr, player->getVehicle());
        ASSERT_NE(nullptr, player->car);
    }
    // Unloads before the base fixture tears down, the reverse of the order SetUp used.
    void TearDown() override {
        loader.unload();
        StripLevelTest::TearDown();
    }
    gaLoaderBE loader;
    gaPlayerBase* player = nullptr;
    gaTriggerRace* race = nullptr;
};

// Heat adds to the player's burnout meter and is clamped at zero. The fire and drift-gate calls
// each set a flag and a time on the car, and a car reset clears both flags.
TEST_F(TriggerCarOps, FlameAndDriftGatesHeatAndMarkTheCar) {
    const int32_t car = player->index;
    player->burnoutMeter = 0.0f;
    race->addHeat(car, 30);
    EXPECT_FLOAT_EQ(30.0f, player->burnoutMeter);
    // 30 plus -50 would give -20, but the meter is held at 0.
    race->addHeat(car, -50);
    EXPECT_FLOAT_EQ(0.0f, player->burnoutMeter) << "the heat never falls below 0";

    race->setOnFire(car, 3.0f);
    EXPECT_EQ(1, player->car->onFire);
    EXPECT_FLOAT_EQ(3.0f, player->car->onFireTime);
    race->setGateTimer(car, 3.0f);
    EXPECT_EQ(1, player->car->inDriftGate);
    EXPECT_FLOAT_EQ(3.0f, player->car->driftGateTime);
    // Only the two flags are checked after the reset, not the two times.
    player->car->reset();
    EXPECT_EQ(0, player->car->onFire);
    EXPECT_EQ(0, player->car->inDriftGate);

    // Cars the race does not have change nothing.
    race->addHeat(99, 5);
    // Index -1 and index 99 both name no car. The meter still reading 0 shows that none of the
    // three calls reached the player.
    race->setOnFire(-1, 3.0f);
    race->setGateTimer(99, 3.0f);
    EXPECT_FLOAT_EQ(0.0f, player->burnoutMeter);
}

// The aligner's calls: ray exclusion toggles both ways, setCarMotion sets orientation and velocity
// and clears spin, and zeroSpin and holdSteering each act on their own.
TEST_F(TriggerCarOps, TheAlignerTurnsTheBodyAndHidesItFromRays) {
    const int32_t car = player->index;
    gaVehiclePhys* v = player->getVehicle();
    // The body's ray-test exclusion (the world's rays then pass through it;
    // the physics tests show that part).
    EXPECT_FALSE(v->m_rayExcluded);
    race->setRayExcluded(car, true);
    EXPECT_TRUE(v->m_rayExcluded);
    race->setRayExcluded(car, false);
    EXPECT_FALSE(v->m_rayExcluded);

    // Facing +x where it stands, moving along it, no spin.
    v->setAngularVelocity(elVec3(0, 2, 0));
    elMatrix43 turned = player->transform;
    // Rows 0 to 2 form the rotation, with row 2 as the forward axis. Row 3 keeps the player's
    // position.
    turned.row[0] = elVec3(0, 0, -1);
    turned.row[1] = elVec3(0, 1, 0);
    turned.row[2] = elVec3(1, 0, 0);
    race->setCarMotion(car, turned, elVec3(20, 0, 0), true);
    // A row 2 x component near 1 means the body's forward axis now points along +x.
    EXPECT_NEAR(1.0f, v->m_transform.row[2].x, 1e-4f);
    EXPECT_NEAR(0.0f, (v->linearVelocity() - elVec3(20, 0, 0)).length(), 1e-3f);
    EXPECT_NEAR(0.0f, v->angularVelocity().length(), 1e-4f);
    // The model stays where the car stood: only the body's centre offset differs.
    EXPECT_NEAR(0.0f, (v->modelToBodyTransform(turned).translation() - v->m_transform.translation()).length(), 1e-4f);

    // Spin is given again so that zeroSpin is tested apart from setCarMotion.
    v->setAngularVelocity(elVec3(0, 2, 0));
    race->zeroSpin(car);
    EXPECT_NEAR(0.0f, v->angularVelocity().length(), 1e-4f);
    race->holdSteering(car);
    // holdSteering only sets steerRotationHold to 1 here; no other effect is checked.
    EXPECT_EQ(1, v->steerRotationHold);
}

TEST_F(TriggerCarOps, ABoostRunsTheTimerTheScreenEffectAndTheChaseKick) {
    // applyBoost is a function pointer that must be set once the level is loaded; the test calls
    // it directly.
    ASSERT_NE(nullptr, gaTriggerPickupServices::applyBoost);
    const int32_t car = player->index;
    gaVehiclePhys* v = player->getVehicle();
    gaCameraController* controller = race->cameraController(car);
    ASSERT_NE(nullptr, controller);
    // Makes the chase camera current, because the field-of-view kick is expected only on that
    // camera.
    controller->currentId = gaCameraIdChase;
    auto* chase = static_cast<gaCameraChase*>(controller->getCamera(gaCameraIdChase));
    ASSERT_NE(nullptr, chase);
    gaFxManager* fx = gaFxManager::instance();
    ASSERT_NE(nullptr, fx);
    gaFxPlayerState& state = fx->playerStates[player->index];
    // Resets the player's effect state to its default, so every value checked below comes from
    // this one boost.
    state = gaFxPlayerState();

    gaTriggerPickupServices::applyBoost(car);
    EXPECT_FLOAT_EQ(0.5f, v->boostTime);
    EXPECT_EQ(gaFxPlayerState::boost, state.state);
    EXPECT_FLOAT_EQ(0.0f, state.time);
    // The effect state stores the car's speed at the moment of the boost.
    EXPECT_FLOAT_EQ(v->speed(), state.value);
    EXPECT_FLOAT_EQ(0.3f, chase->fovBoostTime);
    EXPECT_FLOAT_EQ(49.999996f, chase->fovBoostRate);

    // A burning player keeps its fire; another camera gets no kick.
    state.state = gaFxPlayerState::onFire;
    chase->fovBoostTime = 0.0f;
    // With the bumper camera current, the chase camera's boost time must stay at the 0 set just
    // above.
    controller->currentId = gaCameraIdBumper;
    gaTriggerPickupServices::applyBoost(car);
    EXPECT_EQ(gaFxPlayerState::onFire, state.state);
    EXPECT_FLOAT_EQ(0.0f, chase->fovBoostTime);
    // Puts the chase camera back as current.
    controller->currentId = gaCameraIdChase;
}

// setPendingScenePath writes into the scene swapper's queued name, and pendingScenePath reads that
// same field back.
TEST_F(TriggerCarOps, SceneRequestsQueueOnTheSwapper) {
    gaSceneSwapper* swapper = gaSceneSwapper::instance();
    ASSERT_NE(nullptr, swapper);
    // Clears the queue first, so the empty result below does not depend on earlier tests.
    swapper->queuedName.clear();
    EXPECT_EQ("", race->pendingScenePath());
    race->setPendingScenePath("scenes/tst/tst_d2.kvsc");
    EXPECT_EQ("scenes/tst/tst_d2.kvsc", swapper->queuedName);
    EXPECT_EQ("scenes/tst/tst_d2.kvsc", race->pendingScenePath());
    // Leaves the swapper's queue empty again.
    swapper->queuedName.clear();
}

// registerToken returns 0 when it places a token, 1 when the token is already collected, and 2
// when it is not placed. Its second argument picks the colour list, whose count is kept in
// pickupCount.
TEST_F(TriggerCarOps, TheTokenRegisterAnswersPlacedCollectedAndFull) {
    auto* reg = gaTriggerPickupServices::registerToken;
    ASSERT_NE(nullptr, reg);
    gaSaveGameChunkProgression* p = gaSaveGame::instance()->progression.get();
    ASSERT_NE(nullptr, p);
    // Clears the progression so every colour count starts at 0.
    p->reset();
    EXPECT_EQ(0, reg(1, 2, "token_Ev_1"));
    EXPECT_EQ(1u, p->pickupCount[2]);
    // A name that differs only in letter case matches the first record, so the count stays at 1.
    EXPECT_EQ(0, reg(1, 2, "token_ev_1")) << "the same record, in any case";
    EXPECT_EQ(1u, p->pickupCount[2]);
    // The name is passed to collectTokenPickup as a writable array rather than as a string
    // literal.
    char name[] = "token_ev_1";
    p->collectTokenPickup(name, 2);
    EXPECT_EQ(1, reg(1, 2, "token_ev_1"));
    // A colour outside 0..3 uses the first list.
    EXPECT_EQ(0, reg(1, 7, "token_ev_2"));
    EXPECT_EQ(1u, p->pickupCount[0]);
    // Past 650 records of a colour the token is not placed.
    for (uint32_t i = 0; p->pickupCount[3] < gaSaveGameChunkProgression::kMaxPickups; ++i)
        ASSERT_EQ(0, reg(1, 3, ("fill_" + std::to_string(i)).c_str()));
    // Once colour 3 is full, a new name gets 2.
    EXPECT_EQ(2, reg(1, 3, "token_ev_651"));
    // An 80-character name also gets 2.
    EXPECT_EQ(2, reg(1, 3, std::string(80, 'x').c_str())) << "a name past its buffer";
    // Clears the progression again.
    p->reset();
}

// Two level tokens are placed. Collecting the second one of two awards achievement 31 exactly
// once, and the hot-seat query follows the manager's active field.
TEST_F(TriggerCarOps, LevelTokensCountTowardTheLevelAchievementAndHotSeatHidesThem) {
    gaRaceAchievementFlags* flags = gaRaceAchievementFlags::instance();
    ASSERT_NE(nullptr, flags);
    flags->levelTokenCount = 0;
    ASSERT_NE(nullptr, gaTriggerPickupServices::addLevelToken);
    gaTriggerPickupServices::addLevelToken();
    gaTriggerPickupServices::addLevelToken();
    ASSERT_NE(nullptr, gaPickupServices::triggerTokensPlaced);
    EXPECT_EQ(2u, gaPickupServices::triggerTokensPlaced());

    std::vector<int32_t> awards;
    // The award hook is a plain function pointer, so the lambda must not capture anything. A
    // static pointer gives it access to the local vector instead.
    static std::vector<int32_t>* s_awards = nullptr;
    s_awards = &awards;
    // Saves the installed hook so it can be restored after the check.
    auto* keep = gaPickupServices::award;
    gaPickupServices::award = [](int32_t id) { s_awards->push_back(id); };
    gaPickupCounts counts;
    // With two tokens placed, the first collection must not award 31.
    counts.collect(1);
    EXPECT_EQ(std::count(awards.begin(), awards.end(), 31), 0) << "one of two tokens";
    counts.collect(2);
    EXPECT_EQ(std::count(awards.begin(), awards.end(), 31), 1) << "both tokens of the level";
    // Restores the original hook and the token count.
    gaPickupServices::award = keep;
    flags->levelTokenCount = 0;

    gaHotSeatMultiplayerManager* seats = gaHotSeatMultiplayerManager::instance();
    ASSERT_NE(nullptr, seats);
    EXPECT_FALSE(gaTriggerPickupServices::hotSeat());
    seats->active = 1;
    // hotSeat follows seats->active directly, so setting it back to 0 leaves the manager as it was
    // found.
    EXPECT_TRUE(gaTriggerPickupServices::hotSeat());
    seats->active = 0;
}

// A message allowed by the groups adds its points to the player's pending score and appends its id
// to the message list. A disallowed message adds nothing.
TEST_F(TriggerCarOps, TriggerMessagesScoreThroughTheDataTracker) {
    gaTestAllMessages();
    gaDataTracker* tracker = gaDataTracker::instance();
    ASSERT_NE(nullptr, tracker);
    const int32_t car = player->index;
    // The stats slot is claimed before it is fetched, the same order claimedStats uses in the
    // player-state tests.
    tracker->claimStats(car);
    gaRaceStats* stats = tracker->getPlayerStats(car);
    ASSERT_NE(nullptr, stats);
    // Recording is switched on for the scoring and switched off at the end.
    tracker->recording = 1;
    const int32_t before = stats->pending;
    // The arguments are the message id, whether it is allowed and its priority, as messageAllowed
    // and messagePriority confirm below.
    gaTestSetMessage(3, true, 2);
    scoreTriggerMessage(3, car, 5000);
    EXPECT_EQ(before + 5000, stats->pending);
    EXPECT_EQ(3, stats->messages.back().id);
    // A message the groups do not allow scores nothing.
    gaTestSetMessage(4, false, 2);
    scoreTriggerMessage(4, car, 700);
    EXPECT_EQ(before + 5000, stats->pending);
    EXPECT_TRUE(race->messageAllowed(3));
    EXPECT_FALSE(race->messageAllowed(4));
    EXPECT_EQ(2, race->messagePriority(3));
    // Allows message 4 again, undoing the change made for this test.
    gaTestSetMessage(4, true, 2);
    tracker->recording = 0;
}

// Ending the drag race switches at once to the fixed camera. That camera copies the chase camera's
// eye and field of view and looks at the car.
TEST_F(TriggerCarOps, TheDragRaceEndShowsTheCarFromWhereTheCameraStood) {
    const int32_t car = player->index;
    gaCameraController* controller = race->cameraController(car);
    ASSERT_NE(nullptr, controller);
    gaCamera* chase = controller->getCamera(gaCameraIdChase);
    ASSERT_NE(nullptr, chase);
    controller->currentId = gaCameraIdChase;
    // No switch is left pending, so the only switch comes from showFinishCamera.
    controller->pendingId = 0;
    // Places the chase eye 2 up and 6 back from the car, so the fixed camera's copy of the eye can
    // be checked.
    chase->eye = player->transform.row[3] + elVec3(0, 2, -6);
    chase->setFov(62.0f);
    ASSERT_TRUE(race->showFinishCamera(car));
    auto* fixed = static_cast<gaCameraFixed*>(controller->getCamera(gaCameraIdFixed));
    ASSERT_NE(nullptr, fixed);
    // Switched at once: the fixed shot is the active camera.
    EXPECT_TRUE(fixed->active);
    // The fixed eye equals the chase eye, and the fixed camera looks at the car's position with
    // lookFlag cleared.
    EXPECT_EQ(player->transform.row[3] + elVec3(0, 2, -6), fixed->eye);
    EXPECT_EQ(player->transform.row[3], fixed->lookAtPoint);
    EXPECT_FALSE(fixed->lookFlag);
    EXPECT_FLOAT_EQ(62.0f, fixed->fov);
    // A second crossing changes nothing; a car without a controller neither.
    EXPECT_FALSE(race->showFinishCamera(car));
    EXPECT_FALSE(race->showFinishCamera(99));
}

}  // namespace
