// Ghost players: the list builds them from the event; a scripted ghost loads its
// file and a missing or damaged one stays invisible but ranked; the local player
// records its run and a ghost plays it back onto its car, outside the physics
// world and without collisions; a paused ghost keeps to its start; restarts rewind;
// the ghost-driver rule scores closeness to the ghost.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/msggroups.h"
#include "engine/physics/physworld.h"
#include "game/ghost/ghost.h"
#include "game/stats/msggroupmanager.h"
#include "game/players/playerghost.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/race/race.h"
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/stats/datatracker.h"
#include "game/vehicle/handling/collbox.h"
#include "game/vehicle/vehiclefixture.h"
#include "support/flowworld.h"
#include "tools/ghostwriter/ghostrecording.h"

namespace {

// One game sub-step at 60 Hz. It is also the spacing of the points written by straightRun.
constexpr float kDt = 1.0f / 60.0f;

// A straight run along +z at 20 m/s, one point a frame.
std::vector<uint8_t> straightRun(int frames, const std::string& damage = "") {
    // Frame i lies at z = 20 * i / 60, so frame 60 is at z 20, with x fixed at 5. A non-empty
    // damage string is passed to the writer to produce a damaged file.
    std::vector<ghostWriterPoint> points;
    for (int i = 0; i < frames; ++i) {
        ghostWriterPoint p;
        p.x = 5.0f;
        p.z = 20.0f * float(i) * kDt;
        points.push_back(p);
    }
    return writeGhostRecording(points, 1, damage);
}

class GhostPlayerTest : public VehicleWorldTest {
protected:
    void SetUp() override {
        VehicleWorldTest::SetUp();
        gaGameHost::install(&host);
        gaEventSetup* setup = gaEventSetup::create();
        // Recordings for this event are looked up under ghosts/tst_ghosts/.
        setup->event.goals[0].type = 30;
        setup->event.eventName = "tst_ghosts";
        setup->mode = 1;
        setup->lapCount = 1;
        flatGround(0.0f, 0, 500.0f);
        sampleManager();
        race = gaRaceManager::create();
        // Sub-steps are scaled to kDt, and the race clock already stands at one second when each
        // test starts.
        stepTimeScaled = kDt;
        raceClock = 1.0f;
    }
    void TearDown() override {
        gaPlayerList::destroy();
        gaCollManager::destroy();
        gaRaceManager::destroy();
        gaMsgGroupManager::destroy();
        destroyGameWorld();
        gaGameHost::install(nullptr);
        // The ghost registry is cleared so that no recording carries over into the next test.
        gaGhostRegistry::instance().clear();
        stepTimeScaled = 0.0f;
        VehicleWorldTest::TearDown();
    }
    // One local player on the sample car and the ghosts the event asks for.
    gaPlayerList& buildList(int32_t opponents, bool testGhost) {
        gaEventSetup* setup = gaEventSetup::instance();
        // The player records are replaced by a single one on "quontel". The opponent count sets
        // how many scripted ghosts there are, and replayAsGhost adds a test ghost.
        setup->players.clear();
        gaPlayerRecord record;
        record.vehicle = elName("quontel");
        setup->players.push_back(record);
        setup->event.opponents = uint8_t(opponents);
        setup->event.replayAsGhost = testGhost ? 1 : 0;
        gaPlayerList& list = *gaPlayerList::create();
        list.buildPlayers();
        list.createVehicles();
        return list;
    }
    // The race start: every player shown, reset, and released.
    void startRace(gaPlayerList& list) {
        // Each player is shown first, then reset, then started. A ghost that is reset but not yet
        // started stays paused (see APausedGhostKeepsItsCarAtTheStart).
        for (gaPlayerBase* p : list.allPlayers) p->setVisible(true);
        list.resetForRace();
        for (gaPlayerBase* p : list.allPlayers) p->onRaceStart();
    }
    // One game sub-step of the vehicles and the players.
    void step(gaPlayerList& list) {
        // The vehicles finish their step, the physics runs, and then the players update from it.
        for (gaVehiclePhys* v : manager->vehicles) v->postStep();
        manager->stepSimulation();
        list.update(kDt);
    }
    recordingHost host;
    gaRaceManager* race = nullptr;
};

TEST_F(GhostPlayerTest, TheListBuildsTestAndScriptedGhostsAfterTheLocalPlayers) {
    struct Case {
        int32_t opponents;
        bool testGhost;
        std::vector<int32_t> kinds;
    } cases[] = {{0, false, {}}, {1, false, {2}}, {2, true, {0, 2, 2}}, {0, true, {0}}};
    for (const Case& c : cases) {
        gaPlayerList& list = buildList(c.opponents, c.testGhost);
        // ASSERT rather than EXPECT, because the loop below indexes the ghost list by the expected
        // kinds.
        ASSERT_EQ(c.kinds.size(), list.ghostPlayers.size()) << c.opponents;
        EXPECT_EQ(1 + c.kinds.size(), list.allPlayers.size());
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            auto* ghost = static_cast<gaPlayerGhost*>(list.ghostPlayers[i]);
            EXPECT_EQ(ghost, list.ghostByNumber[i]);
            EXPECT_EQ(int32_t(i) + 1, ghost->index);
            EXPECT_EQ(c.kinds[i], ghost->kind);
            EXPECT_STREQ(c.kinds[i] == 0 ? "GHOST Test!" : "GHOST AI!", ghost->name);
            EXPECT_EQ(elName("quontel"), ghost->vehicleId) << "the first local player's vehicle";
            EXPECT_TRUE(ghost->isGhost());
            EXPECT_FALSE(ghost->isLocal());
        }
        gaPlayerList::destroy();
    }
}

TEST_F(GhostPlayerTest, AMissingOrDamagedFileGivesAnInvisibleGhostThatIsStillRanked) {
    // Of the four ghosts, file 001 is missing and files 002 and 003 are damaged, so only ghost 0
    // loads and is shown.
    files.add("ghosts/tst_ghosts/ghost_000.bin", straightRun(120));
    files.add("ghosts/tst_ghosts/ghost_002.bin", straightRun(120, "version"));
    files.add("ghosts/tst_ghosts/ghost_003.bin", straightRun(120, "rate0"));
    gaPlayerList& list = buildList(4, false);
    startRace(list);
    const bool loaded[4] = {true, false, false, false};
    for (size_t i = 0; i < 4; ++i) {
        auto* ghost = static_cast<gaPlayerGhost*>(list.ghostPlayers[i]);
        EXPECT_EQ(loaded[i], ghost->loaded != 0) << i;
        EXPECT_EQ(loaded[i], ghost->visible != 0) << i;
    }
    for (int i = 0; i < 10; ++i) step(list);
    // All five players are ranked: the local player and four ghosts. The three that are not
    // visible come last.
    ASSERT_EQ(5u, list.ranking.size());
    // The two visible players first; the three invisible ghosts after them.
    for (size_t r = 0; r < 5; ++r) EXPECT_EQ(r < 2, list.ranking[r]->visible != 0) << r;
}

TEST_F(GhostPlayerTest, AnEventNameThatCannotStandInAPathLoadsNothing) {
    // A file is placed exactly where ".." would lead, so only the name check keeps it from
    // loading.
    files.add("ghosts/../ghost_000.bin", straightRun(30));
    gaEventSetup::instance()->event.eventName = "..";
    gaPlayerList& list = buildList(1, false);
    EXPECT_EQ(0, static_cast<gaPlayerGhost*>(list.ghostPlayers[0])->loaded);
}

TEST_F(GhostPlayerTest, AScriptedGhostDrivesItsRecordingOutsideThePhysicsWorld) {
    files.add("ghosts/tst_ghosts/ghost_000.bin", straightRun(240));
    gaPlayerList& list = buildList(1, false);
    auto* ghost = static_cast<gaPlayerGhost*>(list.ghostPlayers[0]);
    ASSERT_EQ(1, ghost->loaded);
    startRace(list);
    ASSERT_NE(nullptr, ghost->vehicle);
    // The ghost car is kept out of the physics world, its collision box is off, and it is drawn at
    // kAlpha opacity.
    EXPECT_FALSE(ghost->vehicle->isInWorld()) << "it never pushes physics objects";
    ASSERT_TRUE(ghost->collisionBox);
    EXPECT_EQ(0, ghost->collisionBox->active) << "it never collides with cars";
    ASSERT_NE(nullptr, ghost->car);
    EXPECT_FLOAT_EQ(gaPlayerGhost::kAlpha, ghost->car->opacity);
    // Placed at the recording's first frame.
    EXPECT_NEAR(5.0f, ghost->position().x, 1e-3f);
    EXPECT_NEAR(0.0f, ghost->position().z, 1e-3f);
    // After 60 steps, the ghost should be near frame 60 at z 20. The margin of 0.5 allows for the
    // file's 59.94 Hz frames.
    for (int i = 0; i < 60; ++i) step(list);
    // A second at 20 m/s along +z (the file's 59.94 Hz frames run a little slower).
    EXPECT_NEAR(5.0f, ghost->position().x, 0.01f);
    EXPECT_NEAR(20.0f, ghost->position().z, 0.5f);
    EXPECT_NEAR(20.0f, ghost->car->forwardSpeed, 0.5f);
    // The car's transform follows the ghost's position, and its forward speed comes out at the
    // run's 20 m/s.
    EXPECT_NEAR(ghost->position().z, ghost->car->transform.row[3].z, 1e-4f);
    EXPECT_GT(ghost->pathDistance, 15.0f) << "ranked by how far it got";
    // A restart rewinds it to its first frame.
    startRace(list);
    EXPECT_NEAR(0.0f, ghost->position().z, 1e-3f);
    // After the rewind, a single step is about one frame, roughly 0.33 m, so the ghost stays under
    // 1 m.
    step(list);
    EXPECT_LT(ghost->position().z, 1.0f);
}

TEST_F(GhostPlayerTest, APausedGhostKeepsItsCarAtTheStart) {
    files.add("ghosts/tst_ghosts/ghost_000.bin", straightRun(120));
    gaPlayerList& list = buildList(1, false);
    auto* ghost = static_cast<gaPlayerGhost*>(list.ghostPlayers[0]);
    for (gaPlayerBase* p : list.allPlayers) p->setVisible(true);
    list.resetForRace();
    // A reset without onRaceStart leaves the ghost paused. Thirty steps then move neither its car
    // nor its start position.
    ASSERT_EQ(1, ghost->paused);
    for (int i = 0; i < 30; ++i) step(list);
    EXPECT_NEAR(0.0f, ghost->position().z, 1e-3f);
    EXPECT_NEAR(0.0f, ghost->startPosition.z, 1e-3f);
    ghost->onRaceStart();
    for (int i = 0; i < 30; ++i) step(list);
    // Once started, 30 steps cover about half a second of the run, near z 10.
    EXPECT_GT(ghost->position().z, 5.0f);
}

TEST_F(GhostPlayerTest, TheLocalPlayerRecordsItsRunAndATestGhostPlaysItBack) {
    gaPlayerList& list = buildList(0, true);
    gaPlayerLocal* me = list.localPlayers.front();
    auto* ghost = static_cast<gaPlayerGhost*>(list.ghostPlayers[0]);
    EXPECT_EQ(0, ghost->loaded) << "a test ghost loads nothing itself";
    startRace(list);
    ASSERT_NE(nullptr, me->getGhost());
    // From the race start, the local player's recorder is active in mode 0.
    EXPECT_EQ(0, me->getGhost()->mode);
    EXPECT_EQ(1, me->getGhost()->active);
    std::vector<elVec3> driven;
    for (int i = 0; i < 180; ++i) {
        me->controlsDisabled = 0;
        gaPlayerControls throttle;
        throttle.accelerate = 1.0f;
        // The car runs at full throttle throughout, with steering after frame 60 so the path
        // curves.
        throttle.steer = i > 60 ? 0.3f : 0.0f;
        // Without an input manager the record stands as set.
        me->controls = throttle;
        step(list);
        driven.push_back(me->car->transform.row[3]);
    }
    EXPECT_EQ(180, me->getGhost()->frameCount);
    // One frame is recorded for each step, and the data takes more than one byte per frame.
    EXPECT_GT(me->getGhost()->dataSize, 180u);
    EXPECT_GT(std::fabs(driven.back().z - driven.front().z), 5.0f) << "the car drove";

    // The recording handed to the test ghost plays back along the same path.
    ghost->getGhost()->borrowRecording(*me->getGhost());
    ghost->loaded = 1;
    ghost->setVisible(true);
    ghost->resetForRace(true);
    ghost->onRaceStart();
    EXPECT_NEAR(driven[0].z, ghost->position().z, 0.01f) << "starts at the first recorded frame";
    // Only the ghost is updated here, with no physics step, so its position comes from the
    // recording alone.
    for (int i = 0; i < 180; ++i) {
        ghost->update(kDt);
        const elVec3 d = ghost->position() - driven[size_t(i)];
        // Deltas are quantised to 1/16383 per axis and frame.
        EXPECT_LT(d.length(), 0.05f) << "frame " << i;
    }
}

TEST_F(GhostPlayerTest, ARetryHandsTheTestGhostACopyOfTheRunJustDriven) {
    gaPlayerList& list = buildList(0, true);
    gaPlayerLocal* me = list.localPlayers.front();
    auto* ghost = static_cast<gaPlayerGhost*>(list.ghostPlayers[0]);
    // With nothing recorded yet, no ghost is handed a recording and the test ghost stays unloaded.
    EXPECT_EQ(0, list.handRecordingToTestGhosts()) << "nothing recorded yet";
    EXPECT_EQ(0, ghost->loaded);
    startRace(list);
    std::vector<elVec3> driven;
    for (int i = 0; i < 120; ++i) {
        me->controlsDisabled = 0;
        gaPlayerControls throttle;
        throttle.accelerate = 1.0f;
        me->controls = throttle;
        step(list);
        driven.push_back(me->car->transform.row[3]);
    }
    // One test ghost receives the run. Its buffer is the same size as the recorder's but separate,
    // so it survives when the recorder starts again.
    ASSERT_EQ(1, list.handRecordingToTestGhosts());
    EXPECT_EQ(1, ghost->loaded);
    EXPECT_EQ(me->getGhost()->dataSize, ghost->getGhost()->dataSize);
    EXPECT_NE(me->getGhost()->data(), ghost->getGhost()->data()) << "a copy, not the recorder's buffer";
    // The next attempt: the player records anew (standing still) while the ghost
    // drives the first run.
    startRace(list);
    for (int i = 0; i < 120; ++i) {
        me->controlsDisabled = 0;
        // Empty controls keep the player still while it records anew. The ghost must still follow
        // the first run frame by frame.
        me->controls = gaPlayerControls();
        step(list);
        const elVec3 d = ghost->position() - driven[size_t(i)];
        EXPECT_LT(d.length(), 0.05f) << "frame " << i;
    }
}

TEST_F(GhostPlayerTest, TheGhostDriverRuleScoresEveryThreeSecondsNearTheGhost) {
    // Goal 0 is switched to type 22, and the data tracker records messages for player 0 so that
    // each score shows up as a message.
    gaEventSetup::instance()->event.goals[0].type = 22;
    gaTestAllMessages();
    gaDataTracker* tracker = gaDataTracker::create();
    tracker->recording = 1;
    tracker->claimStats(0);
    struct Case {
        float distance;
        bool scores;
    } cases[] = {{3.0f, true}, {35.0f, false}, {50.0f, false}};
    for (const Case& c : cases) {
        gaPlayerList& list = *gaPlayerList::create();
        gaPlayerLocal* me = list.addLocalPlayer();
        gaPlayerGhost* ghost = list.addGhostPlayer(0);
        // The local player is placed at the origin, so the ghost's z is exactly the distance
        // between them.
        ghost->transform.row[3] = elVec3(0.0f, 0.0f, c.distance);
        me->transform = elMatrix43();
        gaRace state;
        tracker->stats.messages.clear();
        // At 60 calls a second, 170 calls fall short of three seconds. The further 20 carry past
        // it, and one message with id 97 appears only for the near case.
        for (int i = 0; i < 170; ++i) state.applyEventRules();
        EXPECT_EQ(0, tracker->getMessageCount()) << "not before three seconds";
        for (int i = 0; i < 20; ++i) state.applyEventRules();
        EXPECT_EQ(c.scores ? 1 : 0, tracker->getMessageCount()) << c.distance;
        if (c.scores) EXPECT_EQ(97, tracker->getFirstMessageId());
        gaPlayerList::destroy();
    }
}

}  // namespace
