// The special-event race states on a recording level: which level names set
// them up, and what they ask of the race when their events end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/events/bullettrain.h"
#include "game/events/helicopter.h"
#include "game/events/jetduel.h"
#include "game/events/snowballduel.h"
#include "game/events/eventlevel.h"

namespace {

// A sound that only counts what it is asked.
class CountingSound : public elAudio {
public:
    // Each play is counted and marks the sound as on; stop only clears the flag, so a test sees
    // both how often a sound started and whether it still runs.
    void play() override {
        ++plays;
        on = true;
    }
    void pause() override {}
    void stop() override { on = false; }
    bool isPlaying() override { return on; }
    bool isPaused() override { return false; }
    uint32_t markerCount() override { return 0; }
    int32_t plays = 0;
    bool on = false;
};

// A level that records what the event states ask of the race: sounds made, crashes, crushes,
// wipe-outs, race ends, results, time scale and control mask.
class RecordingLevel : public gaEventLevel {
public:
    std::vector<std::string> soundKeys;
    std::vector<CountingSound*> sounds;
    int32_t chopperResets = 0;
    // Each sound made is returned in the smart pointer and its raw pointer is also kept in sounds,
    // so tests can read its counts.
    elSSP<elAudio> makeTableSound(const char* key) override {
        soundKeys.push_back(key);
        auto* s = new CountingSound();
        sounds.push_back(s);
        return elSSP<elAudio>(s);
    }
    void resetChopper() override { ++chopperResets; }
    std::string name = "r26_event";
    int32_t type = 6;
    float clock = 0.0f;
    bool started = true;
    bool results = false;
    int32_t ended = 0;
    int32_t failed = -1;
    float result = -1.0f;
    float scale = -1.0f;
    bool crashed = false;
    int32_t crashes = 0, crushes = 0, wipeOuts = 0;
    bool chopperTouching = false, chopperStopped = true;
    int32_t mask = 127;

    const char* levelName() override { return name.c_str(); }
    int32_t eventType() override { return type; }
    bool flyCameraCurrent() override { return false; }
    void setControlMask(int32_t m) override { mask = m; }
    // One second per frame lets the train finish within a few hundred updates.
    float frameTime() override { return 1.0f; }
    bool paused() override { return true; }  // keeps the base race out of the way
    void setTimeScale(float s) override { scale = s; }
    bool countdownActive() override { return false; }
    bool raceStarted() override { return started; }
    bool goingToResults() override { return results; }
    void endRace() override {
        ++ended;
        results = true;
    }
    float trackDistance(const elVec3& at) override { return at.z; }
    elVec3 finishLinePosition() override { return elVec3(0.0f, 0.0f, 2000.0f); }
    // The player stands at the origin, track distance 0, while the finish line is 2000 ahead.
    elVec3 playerPosition() override { return elVec3(); }
    float playerSpeed() override { return 10.0f; }
    void setEventFailed(bool f) override { failed = f ? 1 : 0; }
    void setEventResult(float v, bool) override { result = v; }
    bool playerCrashed() override { return crashed; }
    void crashPlayer() override {
        ++crashes;
        crashed = true;
    }
    void crushPlayer() override { ++crushes; }
    std::vector<int32_t> snapshots;
    void requestSnapshot(int32_t reason) override { snapshots.push_back(reason); }
    void shakeCamera(float) override {}
    void wipeOutPlayer() override { ++wipeOuts; }
    void readProximityMines(gaProximityMinesConfig& out) override { out = gaProximityMinesConfig(); }
    void pathNodes(std::vector<gaHeliNode>& out) override { out.clear(); }
    bool chopperTouchesPlayer(bool& stopped) override {
        stopped = chopperStopped;
        return chopperTouching;
    }
};

class EventStatesTest : public ::testing::Test {
protected:
    void SetUp() override { previous = gaEventLevel::install(&level); }
    void TearDown() override { gaEventLevel::install(previous); }
    RecordingLevel level;
    gaEventLevel* previous = nullptr;
};

TEST_F(EventStatesTest, BulletTrainSetsUpOnlyOnItsOwnLevelAndEndsTheRaceWhenItArrives) {
    // These names show the match is exact and case sensitive: a suffix, upper case and a prefix
    // each fail.
    for (const char* name : {"r26_event_b", "R26_EVENT", "xr26_event"}) {
        level.name = name;
        gaRaceRedVorgat other;
        other.activate(0);
        EXPECT_FALSE(other.isSetUp()) << name;
    }
    level.name = "r26_event";
    gaRaceRedVorgat train;
    train.activate(0);
    ASSERT_TRUE(train.isSetUp());
    train.restart();
    // restart sets the time scale back to 1.
    EXPECT_EQ(level.scale, 1.0f);
    int guard = 0;
    while (train.run.phase != gaBulletTrainRun::kArrived && ++guard < 500) train.update();
    // The player never leaves distance 0, so the run ends with the event failed.
    EXPECT_EQ(level.failed, 1);
    EXPECT_EQ(level.ended, 1);
    // A further update after arrival does not end the race a second time.
    train.update();
    EXPECT_EQ(level.ended, 1);  // once
}

TEST_F(EventStatesTest, JetDuelWithoutItsPathStaysAPlainRace) {
    level.name = "g8_event";
    gaRaceDuel duel;
    duel.activate(0);
    EXPECT_FALSE(duel.isSetUp());
}

TEST_F(EventStatesTest, SnowballDuelWithoutItsPathsStaysAPlainRace) {
    level.name = "g13_event";
    gaRaceDuelG13 duel;
    duel.activate(0);
    EXPECT_FALSE(duel.isSetUp());
}

TEST_F(EventStatesTest, HelicopterLevelsAreMatchedByPartOfTheName) {
    // A name that only contains "y21" still selects the y21 level.
    level.name = "my_y21_event_v2";
    gaRaceYellowVorgat heli;
    heli.activate(0);
    EXPECT_EQ(heli.level(), gaHelicopterLevel::y21);
    level.name = "r26_event";
    gaRaceYellowVorgat none;
    none.activate(0);
    EXPECT_EQ(none.level(), gaHelicopterLevel::none);
}

TEST_F(EventStatesTest, ChopperCrashesThePlayerThenEndsTheRaceOnALaterFrame) {
    level.name = "y29_event";
    gaRaceYellowVorgat heli;
    heli.activate(0);
    // With the chopper touching and still moving, the first update crashes the player; the race
    // end, wipe-out, cleared control mask and outcome all come on the next update.
    level.chopperTouching = true;
    level.chopperStopped = false;
    heli.update();
    EXPECT_EQ(level.crashes, 1);
    EXPECT_EQ(level.ended, 0);
    heli.update();
    EXPECT_EQ(level.ended, 1);
    EXPECT_EQ(level.wipeOuts, 1);
    EXPECT_EQ(level.mask, 0);
    EXPECT_EQ(heli.chopper.outcome, 1);
    EXPECT_EQ(std::vector<int32_t>{7}, level.snapshots) << "the deciding moment is captured";
    // A third update ends nothing more.
    heli.update();
    EXPECT_EQ(level.ended, 1);
}

TEST_F(EventStatesTest, TheHelicopterFliesWithItsRotorSoundAndARestartSilencesIt) {
    for (const char* name : {"y21_event", "y29_event"}) {
        level.name = name;
        level.soundKeys.clear();
        level.sounds.clear();
        level.chopperResets = 0;
        gaRaceYellowVorgat heli;
        heli.activate(0);
        // The flying and the arrival sounds, both the table's rotor.
        ASSERT_EQ((std::vector<std::string>{"AmbientHelicopter", "AmbientHelicopter"}), level.soundKeys) << name;
        EXPECT_EQ(1, level.sounds[0]->plays) << "the flying sound starts with the event";
        EXPECT_EQ(0, level.sounds[1]->plays) << "the arrival waits for the last node";
        // restart stops both sounds.
        heli.restart();
        EXPECT_FALSE(level.sounds[0]->on);
        EXPECT_FALSE(level.sounds[1]->on);
        // The chopper goes back to its start with each restart.
        EXPECT_EQ(std::string(name) == "y29_event" ? 1 : 0, level.chopperResets) << name;
        // deactivate releases both sounds.
        heli.deactivate(0);
        EXPECT_FALSE(heli.flyingSound);
        EXPECT_FALSE(heli.arrivalSound);
    }
}

}  // namespace
