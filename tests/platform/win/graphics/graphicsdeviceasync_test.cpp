/*
 * Tests the loading renderer, which records frames on its own thread, using a harness that plays
 * the device's recording side over a real hand-over. The harness's render thread runs
 * renderOneFrame against a clock that always reports two refreshes between readings and an
 * executor that counts loading frames. The harness alternates between its two records.
 * beginLoadingFrame waits for the next record and turns its interval count into the step count,
 * where a never-drawn record gives 0 and becomes 1. submitLoadingFrame resets that record, submits
 * it and flips the index. RecordingCallback keeps the step counts under a lock, since the loading
 * thread writes them while the test reads.
 */
#include "platform/win/graphics/graphicsdeviceasync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/graphics/frames/framehandover.h"
#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/frames/renderframe.h"

namespace {

// Every counter reading is two refreshes after the previous one, so every
// drawn frame reports two intervals.
class TwoRefreshClock : public wsPacingClock {
public:
    // Each reading advances 200000 ticks, which at 10 ticks per microsecond is 20 ms, or two of
    // the executor's 10 ms display intervals.
    uint64_t readCounter() override { return now += 200000; }
    double ticksPerMicrosecond() override { return 10.0; }
    void sleepMilliseconds(uint32_t) override {}
    uint64_t now = 0;
};

class CountingExecutor : public wsFrameExecutor {
public:
    bool executeCommand(wsRenderCommand&) override { return true; }
    // Only loading frames are counted, and every frame reports success.
    bool drawFrame(wsFrameRecord& frame) override {
        if (frame.loadingFrame) ++loadingFrames;
        return true;
    }
    float displayInterval() const override { return 10.0f; }
    bool holdsHalfSpeed(const wsFrameRecord&) const override { return false; }
    std::atomic<int> loadingFrames{0};
};

// The recording side of a graphics device over a real hand-over, with a
// render thread drawing whatever arrives.
class Harness : public wsLoadingFrameRecorder {
public:
    // The render thread runs from construction until quitRender is set, drawing whatever the
    // loading renderer submits.
    Harness() {
        renderThread = std::thread([this] {
            while (!quitRender.load()) renderOneFrame(handOver, pacer, clock, executor);
        });
    }
    ~Harness() override { stopRenderThread(); }
    // The render thread here is not the thread that requests the stop, so it
    // may sit in its wait for a frame: wake it.
    void stopRenderThread() {
        // quitRender is set before the wake-ups, so the loop leaves after the wait it is woken
        // from. Both frame-ready events are set because the thread may be waiting on either
        // record.
        quitRender = true;
        handOver.requestStop();
        handOver.frameReady[0].set();
        handOver.frameReady[1].set();
        if (renderThread.joinable()) renderThread.join();
    }
    uint32_t beginLoadingFrame() override {
        // A record that was never drawn gives 0 intervals, which is taken as one step.
        uint32_t steps = handOver.waitForBuffer(index);
        stepCount = steps ? steps : 1;
        return stepCount;
    }
    void submitLoadingFrame() override {
        // The record is reset before it is marked as a loading frame, so nothing from its earlier
        // use carries over.
        records[index].reset();
        records[index].loadingFrame = 1;
        handOver.submit(index, &records[index]);
        // The index alternates 0, 1, 0, … to match the hand-over's two records.
        index ^= 1;
        ++submitted;
    }
    float frameSeconds() override { return 0.01f; }
    bool renderStopRequested() override { return handOver.isStopRequested(); }

    // Polls up to 2000 times at 1 ms, about two seconds, for count loading frames to be drawn.
    bool waitForFrames(int count) {
        for (int i = 0; i < 2000 && executor.loadingFrames.load() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return executor.loadingFrames.load() >= count;
    }

    wsFrameHandOver handOver;
    wsFramePacer pacer;
    TwoRefreshClock clock;
    CountingExecutor executor;
    wsFrameRecord records[2];
    uint32_t index = 0;
    uint32_t stepCount = 0;
    std::atomic<int> submitted{0};
    std::atomic<bool> quitRender{false};
    std::thread renderThread;
};

class RecordingCallback : public wsAsyncRenderCallback {
public:
    void render(uint32_t steps, float seconds) override {
        std::lock_guard<std::mutex> guard(lock);
        stepCounts.push_back(steps);
        lastSeconds = seconds;
    }
    std::vector<uint32_t> snapshot() {
        std::lock_guard<std::mutex> guard(lock);
        return stepCounts;
    }
    std::mutex lock;
    std::vector<uint32_t> stepCounts;
    float lastSeconds = 0.0f;
};

// The first frame of a run gets 1 step. Later frames reuse records drawn with two intervals each
// and get 2. After stopRendering the thread parks, with no callback and no further submissions.
TEST(LoadingRenderer, FramesKeepComingWhileTheGameThreadBlocks) {
    Harness harness;
    wsGraphicsDeviceAsync renderer(harness);
    ASSERT_TRUE(renderer.start(false));
    RecordingCallback callback;
    renderer.startRendering(&callback);
    EXPECT_TRUE(renderer.isRunning());
    // The test thread stands for the game thread: it blocks, frames still come.
    ASSERT_TRUE(harness.waitForFrames(6));
    renderer.stopRendering();
    EXPECT_FALSE(renderer.isRunning());
    EXPECT_EQ(renderer.currentCallback(), nullptr);

    auto steps = callback.snapshot();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[0], 1u);  // first frame of a run
    // Later frames get the interval count of the buffer being reused.
    EXPECT_EQ(steps.back(), 2u);
    for (uint32_t s : steps) EXPECT_TRUE(s == 1 || s == 2) << s;
    EXPECT_FLOAT_EQ(callback.lastSeconds, 0.01f);

    // Parked: nothing more is recorded.
    int submitted = harness.submitted.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(harness.submitted.load(), submitted);
    // waitForExit with a zero timeout expects the thread to be already gone once endThread has
    // returned.
    renderer.endThread();
    EXPECT_TRUE(renderer.waitForExit(0));
}

// stopRendering, called right after startRendering, still waits until at least one frame was
// submitted. Over three runs on the same thread, each run's first step count is 1 again.
TEST(LoadingRenderer, StopRightAfterStartWaitsForOneIterationAndAPark) {
    Harness harness;
    wsGraphicsDeviceAsync renderer(harness);
    ASSERT_TRUE(renderer.start(false));
    for (int round = 0; round < 3; ++round) {
        RecordingCallback callback;
        int before = harness.submitted.load();
        renderer.startRendering(&callback);
        renderer.stopRendering();
        EXPECT_GE(harness.submitted.load(), before + 1) << round;
        auto steps = callback.snapshot();
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps[0], 1u);  // every run starts at one step
    }
    renderer.endThread();
}

// A start while the renderer is already running is ignored: the first callback stays, and the
// second is never called.
TEST(LoadingRenderer, SecondStartKeepsTheFirstCallback) {
    Harness harness;
    wsGraphicsDeviceAsync renderer(harness);
    ASSERT_TRUE(renderer.start(false));
    RecordingCallback first, second;
    renderer.startRendering(&first);
    renderer.startRendering(&second);
    EXPECT_EQ(renderer.currentCallback(), &first);
    ASSERT_TRUE(harness.waitForFrames(3));
    renderer.stopRendering();
    EXPECT_TRUE(second.snapshot().empty());
    EXPECT_FALSE(first.snapshot().empty());
    // Stopping again does nothing.
    renderer.stopRendering();
    renderer.endThread();
}

TEST(LoadingRenderer, RenderDeviceStopEndsTheThreadOnItsOwn) {
    Harness harness;
    wsGraphicsDeviceAsync renderer(harness);
    ASSERT_TRUE(renderer.start(false));
    RecordingCallback callback;
    renderer.startRendering(&callback);
    ASSERT_TRUE(harness.waitForFrames(2));
    // Stopping the render side makes renderStopRequested true, so the loading thread ends itself
    // without endThread.
    harness.stopRenderThread();
    EXPECT_TRUE(renderer.waitForExit(5000));
    EXPECT_FALSE(renderer.isRunning());
    // A stop issued afterwards returns instead of waiting for a park.
    renderer.stopRendering();
    renderer.endThread();
}

// Ending a thread that was started but never asked to render submits no frame.
TEST(LoadingRenderer, EndThreadWhileParked) {
    Harness harness;
    wsGraphicsDeviceAsync renderer(harness);
    ASSERT_TRUE(renderer.start(false));
    renderer.endThread();
    EXPECT_TRUE(renderer.waitForExit(0));
    EXPECT_EQ(harness.submitted.load(), 0);
}

}  // namespace
