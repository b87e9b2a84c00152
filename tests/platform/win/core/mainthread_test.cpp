/*
 * These tests drive wsMainThread through a Recorder that is both its services object and its game,
 * logging every call so the full call sequence can be compared. A frame ends in publishProfile,
 * which advances the frame counter. quitRequested is checked against that counter,
 * takeCloseRequest fires on one chosen frame, and each frame's endFrame value becomes the next
 * frame's step count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "platform/win/core/mainthread.h"

namespace {

// Records every call of the frame loop, the game's included, in one log.
class Recorder : public wsMainThreadServices, public elGame {
public:
    std::vector<std::string> log;
    // The loop stops once this many frames have completed.
    int framesBeforeQuit = 2;
    // -1 means a close is never requested.
    int closeOnFrame = -1;
    bool vetoClose = false;
    // Returned by startUp; false exercises the failed-start path.
    bool startUpResult = true;
    bool quit = false;
    int frame = 0;
    // Cycled by frame index: frame 0 returns 2, frame 1 returns 3, frame 2 returns 2 again.
    std::vector<uint32_t> intervals{2, 3};

    void note(const std::string& s) { log.push_back(s); }

    bool startUp(const char* commandLine) override {
        note(std::string("startUp ") + commandLine);
        return startUpResult;
    }
    bool quitRequested() override {
        // Once set, quit stays true, so a requestQuit earlier in the frame also ends the loop.
        if (frame >= framesBeforeQuit) quit = true;
        return quit;
    }
    void requestQuit() override {
        note("requestQuit");
        quit = true;
    }
    elGame* game() override { return this; }
    float frameSeconds() override {
        note("frameSeconds");
        return 0.5f;
    }
    void refreshWindowFlags() override { note("windowFlags"); }
    void updateInput(float seconds) override { note("input " + std::to_string(seconds)); }
    bool takeCloseRequest() override { return frame == closeOnFrame; }
    void updateGame(int32_t steps, float seconds) override {
        note("game " + std::to_string(steps) + " " + std::to_string(seconds));
    }
    void updateScreenFades(int32_t steps, float) override { note("fades " + std::to_string(steps)); }
    void updateAudio(int32_t steps, float) override { note("audio " + std::to_string(steps)); }
    uint32_t endFrame() override {
        note("endFrame");
        // frame still holds the number of completed frames here, because publishProfile runs after
        // endFrame.
        return intervals[static_cast<size_t>(frame) % intervals.size()];
    }
    void dispatchLoads() override { note("loads"); }
    void pollLeaderboard() override { note("leaderboard"); }
    void runOnlineCallbacks() override { note("callbacks"); }
    void publishProfile() override {
        note("profile");
        // The only place frame advances, so takeCloseRequest and endFrame see the count of
        // completed frames.
        ++frame;
    }
    void shutDown() override { note("shutDown"); }

    // elGame
    void init() override {}
    void update(int32_t, float) override {}
    const char* getTitle() override { return "t"; }
    bool onCloseRequest() override {
        note("onCloseRequest");
        return vetoClose;
    }
};

// Expected log of one frame. The input entry is steps times seconds, printed by std::to_string
// with six decimals: 2 steps at 0.5 gives "input 1.000000".
std::vector<std::string> oneFrame(int steps, float seconds) {
    return {"frameSeconds", "windowFlags", "input " + std::to_string(steps * seconds),
            "game " + std::to_string(steps) + " " + std::to_string(seconds), "fades " + std::to_string(steps),
            "audio " + std::to_string(steps), "endFrame", "loads", "leaderboard", "callbacks", "profile"};
}

}  // namespace

// Three frames: the first has 1 step, the second takes 2 from frame 0's endFrame, and the third
// takes 3 from frame 1's endFrame.
TEST(MainThread, FrameOrderFirstStepCountOneThenTheReturnedIntervals) {
    Recorder r;
    r.framesBeforeQuit = 3;
    wsMainThread thread(&r);
    thread.commandLine = "-nosound";
    EXPECT_EQ(thread.run(), 0u);
    std::vector<std::string> expected{"startUp -nosound"};
    for (int steps : {1, 2, 3}) {
        auto f = oneFrame(steps, 0.5f);
        expected.insert(expected.end(), f.begin(), f.end());
    }
    expected.push_back("shutDown");
    EXPECT_EQ(r.log, expected);
}

// The close comes on frame 1, whose step count is 2, so its input line reads 1.000000. requestQuit
// sets quit, the frame finishes, and the next check of quitRequested ends the loop with frame at
// 2.
TEST(MainThread, UnvetoedCloseQuitsInTheSameIterationAfterTheGameIsAsked) {
    Recorder r;
    r.framesBeforeQuit = 100;
    r.closeOnFrame = 1;
    wsMainThread thread(&r);
    EXPECT_EQ(thread.run(), 0u);
    EXPECT_EQ(r.frame, 2) << "the loop ends at the top of the next iteration";
    auto at = std::find(r.log.begin(), r.log.end(), "onCloseRequest");
    ASSERT_NE(at, r.log.end());
    EXPECT_EQ(*(at - 1), "input 1.000000") << "asked after the input update";
    EXPECT_EQ(*(at + 1), "requestQuit");
    EXPECT_EQ((at + 2)->rfind("game ", 0), 0u) << "the rest of the frame still runs";
    EXPECT_EQ(r.log.back(), "shutDown");
}

// onCloseRequest returning true keeps the game running, so no requestQuit is logged and all four
// frames run.
TEST(MainThread, VetoedCloseKeepsRunning) {
    Recorder r;
    r.framesBeforeQuit = 4;
    r.closeOnFrame = 0;
    r.vetoClose = true;
    wsMainThread thread(&r);
    EXPECT_EQ(thread.run(), 0u);
    EXPECT_EQ(r.frame, 4);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "requestQuit"), 0);
}

TEST(MainThread, FailedStartUpRunsNoFrameAndNoShutdown) {
    Recorder r;
    r.startUpResult = false;
    wsMainThread thread(&r);
    EXPECT_EQ(thread.run(), static_cast<uint32_t>(-1));
    // The command line is left empty, so startUp logs its prefix and a trailing space only.
    EXPECT_EQ(r.log, std::vector<std::string>{"startUp "});
    // Default-constructed, with no services object at all.
    wsMainThread none;
    EXPECT_EQ(none.run(), static_cast<uint32_t>(-1)) << "no services: a failed start, not a crash";
}

TEST(MainThread, RunsOnItsOwnThread) {
    Recorder r;
    r.framesBeforeQuit = 1;
    wsMainThread thread(&r);
    ASSERT_TRUE(thread.start(false));
    ASSERT_TRUE(thread.waitForExit(host::kWaitForever));
    // Preset to 99 so that an exitCode call that writes nothing cannot pass as 0.
    uint32_t code = 99;
    EXPECT_TRUE(thread.handle->exitCode(code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(r.log.back(), "shutDown");
}
