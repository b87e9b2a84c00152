#include "platform/win/graphics/frames/framehandover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/frames/rendercommands.h"
#include "platform/win/graphics/frames/renderframe.h"

namespace {

// A clock that never makes the pacing wait: every reading is a whole
// refresh (10 ms at a 10 ms interval) after the previous one.
class SteppingClock : public wsPacingClock {
public:
    uint64_t readCounter() override { return now += 100000; }
    double ticksPerMicrosecond() override { return 10.0; }
    void sleepMilliseconds(uint32_t) override {}
    uint64_t now = 0;
};

// Records what the render thread ran, in order. Frame ids travel in
// frameNumber; a frame's interval count is taken from its stepCount so the
// recording side can check which frame's count it reads back.
class LogExecutor : public wsFrameExecutor {
public:
    bool executeCommand(wsRenderCommand& command) override {
        log.push_back(-1 - command.kind);
        return command.kind == wsRenderCommand::quality;
    }
    bool drawFrame(wsFrameRecord& frame) override {
        log.push_back(int(frame.frameNumber));
        return true;
    }
    float displayInterval() const override { return 10.0f; }
    bool holdsHalfSpeed(const wsFrameRecord&) const override { return false; }
    std::vector<int> log;
};

struct RenderSide {
    explicit RenderSide(wsFrameHandOver& h) : handOver(h) {}
    wsFrameHandOver& handOver;
    LogExecutor executor;
    wsFramePacer pacer;
    SteppingClock clock;
    void once() { renderOneFrame(handOver, pacer, clock, executor); }
};

TEST(FrameHandOver, FramesAreDrawnInOrderAndIntervalsComeBackPerBuffer) {
    wsFrameHandOver handOver;
    RenderSide render(handOver);
    wsFrameRecord records[2];
    std::vector<uint32_t> stepCounts;

    std::thread game([&] {
        for (uint32_t frame = 1; frame <= 6; ++frame) {
            uint32_t i = (frame - 1) & 1;
            stepCounts.push_back(handOver.waitForBuffer(i));
            records[i].reset();
            records[i].frameNumber = frame;
            handOver.submit(i, &records[i]);
        }
    });
    for (int n = 0; n < 6; ++n) render.once();
    game.join();

    EXPECT_EQ(render.executor.log, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // A buffer never drawn reports 0; afterwards every frame lasted one
    // refresh of the stepping clock.
    ASSERT_EQ(stepCounts.size(), 6u);
    EXPECT_EQ(stepCounts[0], 0u);
    EXPECT_EQ(stepCounts[1], 0u);
    for (size_t n = 2; n < 6; ++n) EXPECT_EQ(stepCounts[n], 1u) << n;
    EXPECT_EQ(handOver.currentIndex(), 0u);
}

TEST(FrameHandOver, SkippedFrameIsReleasedWithoutDrawingOrNewIntervals) {
    wsFrameHandOver handOver;
    RenderSide render(handOver);
    wsFrameRecord record;
    // Frame 1 drawn into buffer 0 (one interval), frame 2 skipped in buffer 1.
    handOver.waitForBuffer(0);
    record.frameNumber = 1;
    handOver.submit(0, &record);
    render.once();
    wsFrameRecord skipped;
    skipped.skip = 1;
    skipped.frameNumber = 2;
    handOver.waitForBuffer(1);
    handOver.submit(1, &skipped);
    render.once();

    EXPECT_EQ(render.executor.log, (std::vector<int>{1}));
    EXPECT_EQ(handOver.intervals(0), 1u);
    EXPECT_EQ(handOver.intervals(1), 0u);
    EXPECT_EQ(handOver.currentIndex(), 0u);  // the skipped buffer still advanced
    EXPECT_TRUE(handOver.frameFree[1].wait(0));
}

TEST(FrameHandOver, CommandWaitsForBothBuffersAndKeepsTheIndex) {
    wsFrameHandOver handOver;
    RenderSide render(handOver);
    wsFrameRecord record;
    record.frameNumber = 7;
    handOver.waitForBuffer(0);
    handOver.submit(0, &record);  // buffer 0 busy until drawn

    std::atomic<bool> sent{false};
    bool result = false;
    std::thread game([&] {
        wsQualityCommand command;
        result = handOver.sendCommand(command);
        sent = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(sent.load());  // still waiting for buffer 0

    render.once();  // draws frame 7 and frees buffer 0
    render.once();  // runs the command on buffer 1
    game.join();
    EXPECT_TRUE(sent.load());
    EXPECT_TRUE(result);
    EXPECT_EQ(render.executor.log, (std::vector<int>{7, -1 - wsRenderCommand::quality}));
    // The command did not consume a buffer: the next frame goes to buffer 1.
    EXPECT_EQ(handOver.currentIndex(), 1u);
    EXPECT_TRUE(handOver.frameFree[0].wait(0));
    EXPECT_TRUE(handOver.frameFree[1].wait(0));
}

TEST(FrameHandOver, CommandResultFalseIsReported) {
    wsFrameHandOver handOver;
    RenderSide render(handOver);
    bool result = true;
    std::thread game([&] {
        wsShadowScaleCommand command;
        result = handOver.sendCommand(command);
    });
    render.once();
    game.join();
    EXPECT_FALSE(result);
}

TEST(FrameHandOver, StopReleasesEveryBlockedSender) {
    wsFrameHandOver handOver;
    wsFrameRecord records[2];
    // Both buffers handed over, nobody drawing: the recorder and a command
    // sender both block.
    handOver.submit(0, &records[0]);
    handOver.submit(1, &records[1]);
    std::atomic<int> released{0};
    bool commandResult = true;
    std::thread recorder([&] {
        handOver.waitForBuffer(0);
        ++released;
    });
    std::thread sender([&] {
        wsQualityCommand command;
        commandResult = handOver.sendCommand(command);
        ++released;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(released.load(), 0);
    handOver.requestStop();
    recorder.join();
    sender.join();
    EXPECT_EQ(released.load(), 2);
    EXPECT_FALSE(commandResult);

    // Afterwards nothing waits: sends fail at once, buffers are not waited for,
    // and the render side does nothing.
    wsQualityCommand command;
    EXPECT_FALSE(handOver.sendCommand(command));
    handOver.frameFree[0].reset();
    EXPECT_EQ(handOver.waitForBuffer(0), 0u);
    RenderSide render(handOver);
    render.once();
    EXPECT_TRUE(render.executor.log.empty());
}

TEST(FrameHandOver, StopCommandEndsTheLoopAndFreesTheSender) {
    wsFrameHandOver handOver;
    // An executor that handles the stop command as the render device does.
    struct StopExecutor : LogExecutor {
        wsFrameHandOver* handOver = nullptr;
        bool executeCommand(wsRenderCommand& command) override {
            LogExecutor::executeCommand(command);
            if (command.kind != wsRenderCommand::stop) return false;
            handOver->markStopped();
            return true;
        }
    } executor;
    executor.handOver = &handOver;
    wsFramePacer pacer;
    SteppingClock clock;
    bool result = false;
    std::thread game([&] {
        wsStopCommand command;
        result = handOver.sendCommand(command);
    });
    renderOneFrame(handOver, pacer, clock, executor);
    game.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(handOver.isStopRequested());
    renderOneFrame(handOver, pacer, clock, executor);  // returns at once
    EXPECT_EQ(executor.log.size(), 1u);
}

}  // namespace
