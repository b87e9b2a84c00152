// The wall of death: reset draws, level steps, which pieces rise in front of the car,
// groups, activation and the gates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/level/obstacles/wallofdeath.h"

namespace {

// Stands in for a wall piece. Joining or leaving the world sets up, resetTrigger lowers it and
// zeroes time and target, and counters record the arm, stop and reset calls. Its animation length
// of 10 is the target a rising piece gets.
struct FakePiece : gaWallPieceTrigger {
    elVec3 position;
    bool up = false;
    float length = 10.0f, time = 0.0f, target = 0.0f;
    int armed = 0, stopped = 0, resets = 0;
    elVec3 getPosition() const override { return position; }
    bool isUp() const override { return up; }
    void joinWorld() override { up = true; }
    void leaveWorld() override { up = false; }
    float getAnimationLength() const override { return length; }
    float getAnimationTime() const override { return time; }
    float getAnimationTarget() const override { return target; }
    void setAnimationTarget(float t) override { target = t; }
    void armEffect() override { ++armed; }
    void stopEffect() override { ++stopped; }
    void resetTrigger() override {
        ++resets;
        up = false;
        time = target = 0.0f;
    }
};

// The service lambdas in SetUp capture nothing, so they read and write these globals instead.
std::vector<FakePiece> g_pieces;
// firstPlayer copies this runner into the manager each time it is asked, so changing it moves the
// car between updates.
gaWallOfDeathManager::Runner g_runner;
// The game's generator word: a reset draws from it and changes it, unless the race is finished.
uint32_t g_gameWord = 99;
bool g_finished = false;
int g_floorRemoved = 0;
// 25 is the event type under which pieces rise in these tests; OutsideItsEventNothingRises
// switches it to 3.
int g_eventType = 25;

class WallOfDeath : public ::testing::Test {
protected:
    // Every global is restored first so each test begins with four untouched pieces, a car at the
    // origin and an unfinished race.
    void SetUp() override {
        g_pieces.assign(4, FakePiece());
        g_runner = {};
        g_runner.transform.setIdentity();  // at the origin looking along +z
        g_gameWord = 99;
        g_finished = false;
        g_floorRemoved = 0;
        g_eventType = 25;
        auto& s = gaWallOfDeathManager::services;
        s = {};
        s.eventType = [] { return g_eventType; };
        s.raceFinished = [] { return g_finished; };
        s.gameRandomWord = [] { return &g_gameWord; };
        s.firstPlayer = [](gaWallOfDeathManager::Runner& r) {
            r = g_runner;
            return true;
        };
        // Indices outside the piece vector give null instead of reading past its end.
        s.triggerAt = [](int32_t i) -> gaWallPieceTrigger* {
            return i >= 0 && size_t(i) < g_pieces.size() ? &g_pieces[size_t(i)] : nullptr;
        };
        s.removeFloor = [] { ++g_floorRemoved; };
    }
    void TearDown() override { gaWallOfDeathManager::services = {}; }

    // A manager past its start delay with the car above the exit height.
    static void running(gaWallOfDeathManager& wall) {
        // reset() runs first because it draws a new start delay; forcing elapsed to equal that
        // delay afterwards makes the next update treat the start delay as just over.
        wall.reset();
        wall.startDelay = 4.0f;
        wall.elapsed = 4.0f;
        wall.started = 1;
    }
    // Places the fake at the given point and registers a piece that stays up for 3 s and waits 2 s
    // before rising again; group -1 is used for ungrouped pieces.
    static void addPiece(gaWallOfDeathManager& wall, int index, const elVec3& at, int group = -1) {
        g_pieces[size_t(index)].position = at;
        gaWallOfDeathManager::Piece p;
        p.index = index;
        p.groupId = group;
        p.timeOut = 3.0f;
        p.timeIn = 2.0f;
        wall.addPiece(p);
    }
};

TEST_F(WallOfDeath, ResetsAfterAFinishedRaceReplayTheSameDraws) {
    gaWallOfDeathManager wall;
    wall.reset();
    const float firstDelay = wall.startDelay;
    const uint32_t firstSeed = wall.seed;
    // The first reset of a fresh race moves the game's word and draws a start delay between 3.5
    // and 4.5 s.
    EXPECT_NE(g_gameWord, 99u) << "a fresh race draws from the game's generator";
    EXPECT_GE(firstDelay, 3.5f);
    EXPECT_LE(firstDelay, 4.5f);

    // While the race counts as finished, every reset replays the stored seed and delay and leaves
    // the game's word alone.
    g_finished = true;
    const uint32_t word = g_gameWord;
    for (int i = 0; i < 2; ++i) {
        wall.reset();
        EXPECT_EQ(wall.seed, firstSeed);
        EXPECT_EQ(wall.startDelay, firstDelay);
    }
    EXPECT_EQ(g_gameWord, word);

    // Once the race is not finished, the next reset draws a new seed.
    g_finished = false;
    wall.reset();
    EXPECT_NE(wall.seed, firstSeed);
}

// The cases fit one level for every 15 s past the start delay, capped at 5: 14.9 s gives 1, 15 s
// gives 2, 45 s gives 4, and 60 or 600 s give 5.
TEST_F(WallOfDeath, MorePiecesMayRiseTheLongerThePlayerLasts) {
    const struct {
        float into;  // seconds past the start delay
        int32_t level;
    } cases[] = {{0.0f, 1}, {14.9f, 1}, {15.0f, 2}, {45.0f, 4}, {60.0f, 5}, {600.0f, 5}};
    for (const auto& c : cases) {
        gaWallOfDeathManager wall;
        // The piece sits behind the car so that only the level changes; a zero-length update is
        // still enough to recompute it.
        addPiece(wall, 0, elVec3(0, 0, -100));
        running(wall);
        wall.elapsed = 4.0f + c.into;
        wall.update(0.0f);
        EXPECT_EQ(wall.level, c.level) << c.into;
    }
}

// A piece rises only when it is 15 to 40 units along the car's facing direction and not reached
// too soon. At 30 per second, 20 units are covered in about 0.67 s, which is too soon; at 20 per
// second they take 1 s, which is allowed.
TEST_F(WallOfDeath, PiecesRiseBetween15And40UnitsAheadAndNotTooSoonBeforeThePass) {
    const struct {
        const char* what;
        elVec3 piece;
        elVec3 velocity;
        bool rises;
    } cases[] = {
        {"15 ahead, standing", {0, 0, 15}, {0, 0, 0}, true},
        {"14.9 ahead", {0, 0, 14.9f}, {0, 0, 0}, false},
        {"40 ahead", {0, 0, 40}, {0, 0, 0}, true},
        {"40.01 ahead", {0, 0, 40.01f}, {0, 0, 0}, false},
        {"20 ahead at 30 per second", {0, 0, 20}, {0, 0, 30}, false},
        {"20 ahead at 20 per second", {0, 0, 20}, {0, 0, 20}, true},
        {"driving away", {0, 0, 20}, {0, 0, -20}, false},
        {"beside the car", {20, 0, 0}, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        g_pieces.assign(4, FakePiece());
        gaWallOfDeathManager wall;
        addPiece(wall, 0, c.piece);
        running(wall);
        g_runner.velocity = c.velocity;
        wall.update(1.0f / 60);
        EXPECT_EQ(g_pieces[0].up, c.rises) << c.what;
        EXPECT_EQ(wall.raisedCount, c.rises ? 1 : 0) << c.what;
        if (c.rises) {
            // A rising piece targets its full animation length, 10, and arms its effect once.
            EXPECT_EQ(g_pieces[0].target, 10.0f) << c.what;
            EXPECT_EQ(g_pieces[0].armed, 1) << c.what;
        }
    }
}

// At level 1 only one piece may be up at a time, so even a group mate of the raised piece stays
// down.
TEST_F(WallOfDeath, AtLevelOneNoSecondPieceRisesNotEvenOfTheGroup) {
    gaWallOfDeathManager wall;
    addPiece(wall, 0, elVec3(0, 0, 20), 7);
    addPiece(wall, 1, elVec3(2, 0, 25), 7);
    addPiece(wall, 2, elVec3(-2, 0, 30));
    running(wall);
    for (int i = 0; i < 10; ++i) wall.update(1.0f / 60);
    EXPECT_TRUE(g_pieces[0].up);
    EXPECT_FALSE(g_pieces[1].up);
    EXPECT_FALSE(g_pieces[2].up);
    EXPECT_EQ(wall.raisedCount, 1);
}

// At level 2 a group mate rises together with the first piece even though it sits 100 units ahead.
// The piece in group 8 lies behind the car and stays down.
TEST_F(WallOfDeath, AGroupRisesTogetherWhileTheLevelAllows) {
    gaWallOfDeathManager wall;
    addPiece(wall, 0, elVec3(0, 0, 20), 7);
    addPiece(wall, 1, elVec3(0, 0, 100), 7);  // too far ahead to rise alone
    addPiece(wall, 2, elVec3(60, 0, -60), 8);
    running(wall);
    wall.elapsed = 4.0f + 15.0f;  // level 2 from the next update
    wall.update(1.0f / 60);
    EXPECT_EQ(wall.level, 2);
    EXPECT_TRUE(g_pieces[0].up);
    EXPECT_TRUE(g_pieces[1].up);
    EXPECT_EQ(g_pieces[1].target, 10.0f);
    EXPECT_FALSE(g_pieces[2].up);
    // Its timer is the first piece's, then counts down in its own update.
    EXPECT_FLOAT_EQ(wall.pieces[1].timer, wall.pieces[0].timer - 1.0f / 60);
}

// Once passed, the first update multiplies the piece's remaining up-time by 0.2, and the timer
// runs out within 10 frames.
TEST_F(WallOfDeath, APieceLeftBehindSinksAndWaitsItsTimeIn) {
    gaWallOfDeathManager wall;
    addPiece(wall, 0, elVec3(0, 0, 20));
    running(wall);
    wall.update(1.0f / 60);
    ASSERT_TRUE(g_pieces[0].up);
    // The car passes it: its up-time shrinks by 0.2 a frame.
    g_runner.transform.setTranslation(elVec3(0, 0, 30));
    const float before = wall.pieces[0].timer;
    wall.update(0.0f);
    EXPECT_FLOAT_EQ(wall.pieces[0].timer, before * 0.2f);
    int frames = 0;
    while (wall.pieces[0].timer > 0.0f && frames < 100) {
        wall.update(1.0f / 60);
        ++frames;
    }
    EXPECT_LT(frames, 10);
    // The frame its time ran out it sinks: target 0, still in the world.
    EXPECT_EQ(g_pieces[0].target, 0.0f);
    EXPECT_TRUE(g_pieces[0].up);
    wall.update(1.0f / 60);  // animation is down: leaves the world
    EXPECT_FALSE(g_pieces[0].up);
    EXPECT_EQ(wall.raisedCount, 0);
    // After the piece leaves the world, its timer restarts at its time-in of 2 s and the raised
    // count drops to 0.
    EXPECT_NEAR(wall.pieces[0].timer, 2.0f, 1e-6f);
}

// With another event type the level starts at 0 and no piece rises, even on a manager already
// running.
TEST_F(WallOfDeath, OutsideItsEventNothingRises) {
    g_eventType = 3;
    gaWallOfDeathManager wall;
    EXPECT_EQ(wall.level, 0);
    addPiece(wall, 0, elVec3(0, 0, 20));
    running(wall);
    wall.update(1.0f / 60);
    EXPECT_FALSE(g_pieces[0].up);
}

// Activating twice opens the floor only once. Both gates turn at 1/timeToRotate, 0.5 per second,
// until they reach their own maximum: gate a stops at 1 after 2 s, gate b at 2 after 4 s.
TEST_F(WallOfDeath, ActivationOpensTheFloorOnceAndGatesTurnAtOneOverTheirTime) {
    gaWallOfDeathManager wall;
    gaWallOfDeathManager::Gate a, b;
    a.maxRotAngle = 1.0f;
    a.timeToRotate = 2.0f;
    b.maxRotAngle = 2.0f;
    b.timeToRotate = 2.0f;
    wall.addGate(a);
    wall.addGate(b);
    wall.reset();
    wall.activate();
    wall.activate();
    EXPECT_EQ(g_floorRemoved, 1);
    const struct {
        float seconds;
        float a, b;
    } steps[] = {{1.0f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.5f}, {1.0f, 1.0f, 2.0f}, {1.0f, 1.0f, 2.0f}};
    for (const auto& s : steps) {
        wall.update(s.seconds);
        EXPECT_FLOAT_EQ(wall.gates[0].angle, s.a);
        EXPECT_FLOAT_EQ(wall.gates[1].angle, s.b);
    }
    // A reset sets the gate angles back to zero and lets the next activation open the floor again.
    wall.reset();
    EXPECT_EQ(wall.gates[1].angle, 0.0f);
    wall.activate();
    EXPECT_EQ(g_floorRemoved, 2) << "a new race opens the floor again";
}

// Reset draws a delay of 3.5 to 4.5 s, so a 5 s update ends the wait, yet nothing starts while the
// car is below the exit height of 5. Once it is at y 5, the next update starts the wall and the
// piece rises.
TEST_F(WallOfDeath, WaitsForTheStartDelayAndTheExitHeight) {
    gaWallOfDeathManager wall;
    addPiece(wall, 0, elVec3(0, 0, 20));
    wall.reset();
    wall.exitHeight = 5.0f;
    EXPECT_TRUE(wall.isWaiting());
    wall.update(5.0f);
    EXPECT_FALSE(wall.isWaiting());
    EXPECT_EQ(wall.started, 0);
    EXPECT_FALSE(g_pieces[0].up);
    g_runner.transform.setTranslation(elVec3(0, 5, 0));
    g_pieces[0].position = elVec3(0, 5, 20);
    wall.update(1.0f / 60);
    EXPECT_EQ(wall.started, 1);
    EXPECT_TRUE(g_pieces[0].up);
}

}  // namespace
