/*
 * Tests wsFramePacer, which holds each frame to a whole number of display refreshes and keeps a
 * frame-rate meter. FakeClock ticks 10 times per microsecond, costs 5 us per reading and sleeps
 * exactly as asked, so results do not depend on the machine. Each test calls start() and then
 * advances the clock by the frame's work time before pace(), which returns the refresh count and
 * records lastFrameMs. elapsedMs reads time since the pacer's reference point from a raw counter
 * value.
 */
#include "platform/win/graphics/frames/framepacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace {

// A 10 MHz counter: every reading costs 5 us, every sleep exactly its time.
class FakeClock : public wsPacingClock {
public:
    // Each reading moves time 50 ticks, 5 us, so spin loops always move forward and end.
    uint64_t readCounter() override {
        now += 50;
        ++reads;
        return now;
    }
    double ticksPerMicrosecond() override { return 10.0; }
    void sleepMilliseconds(uint32_t ms) override {
        ++sleeps;
        now += uint64_t(ms) * 10000;
    }
    void advanceMs(double ms) { now += uint64_t(ms * 10000.0); }

    uint64_t now = 1000;
    int reads = 0;
    int sleeps = 0;
};

constexpr float kInterval = 1000.0f / 60.0f;  // 60 Hz

// One frame: its work time, half-speed mode, the refresh count pace() should return, and the least
// time the frame should be held to.
struct PaceCase {
    const char* name;
    double frameMs;
    bool halfSpeed;
    uint32_t intervals;
    float heldUntilMs;  // lastFrameMs is at least this
};

class FramePacingTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(FramePacingTest, HoldsToWholeRefreshes) {
    const PaceCase& c = GetParam();
    FakeClock clock;
    wsFramePacer pacer;
    pacer.start(clock);
    clock.advanceMs(c.frameMs);
    EXPECT_EQ(pacer.pace(kInterval, c.halfSpeed, clock), c.intervals);
    EXPECT_GE(pacer.lastFrameMs, c.heldUntilMs);
    // Held no longer than a couple of counter readings past the target.
    EXPECT_LT(pacer.lastFrameMs, std::max<float>(c.heldUntilMs, float(c.frameMs)) + 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePacingTest,
    ::testing::Values(
        PaceCase{"Short", 10.0, false, 1, kInterval},
        PaceCase{"LongTakesTwo", 20.0, false, 2, 2 * kInterval},
        PaceCase{"SlightOverrunNotHeld", 18.0, false, 1, 18.0f},
        PaceCase{"HalfSpeedHeldToTwo", 10.0, true, 2, 2 * kInterval},
        PaceCase{"HalfSpeedLongFrame", 40.0, true, 3, 3 * kInterval - 0.01f},
        PaceCase{"ExactlyOneInterval", 16.7, false, 1, 16.7f}),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

TEST(FramePacing, SleepsOnlyWhileMoreThanTwoMillisecondsRemain) {
    FakeClock clock;
    wsFramePacer pacer;
    pacer.start(clock);
    clock.advanceMs(10.0);
    pacer.pace(kInterval, false, clock);
    // 6.67 ms remained: sleeps at 10, 11, 12, 13 and 14 ms, spins after 15.
    EXPECT_EQ(clock.sleeps, 5);
}

TEST(FramePacing, OverrunCountsTowardsTheNextFrame) {
    FakeClock clock;
    wsFramePacer pacer;
    pacer.start(clock);
    clock.advanceMs(18.0);
    ASSERT_EQ(pacer.pace(kInterval, false, clock), 1u);
    // The reference sits at the refresh boundary: 18 - 16.667 = 1.333 ms ago.
    float since = pacer.elapsedMs(clock.now, clock.ticksPerMicrosecond());
    EXPECT_NEAR(since, 18.0f - kInterval, 0.02f);
}

// The counter starts 0x100 ticks below where its low 32 bits wrap, and 5 ms adds 50000 ticks, so
// the low half wraps between start and pace().
TEST(FramePacing, ElapsedSurvivesCounterLowHalfWrapping) {
    FakeClock clock;
    clock.now = 0x1FFFFFF00ull;  // low half just below its wrap
    wsFramePacer pacer;
    pacer.start(clock);
    clock.advanceMs(5.0);
    EXPECT_NEAR(pacer.elapsedMs(clock.now, 10.0), 5.0f, 0.01f);
    EXPECT_EQ(pacer.pace(kInterval, false, clock), 1u);
}

// Before any frame the meter reads 60. Each 20 ms frame is held to two refreshes, 33.3 ms, so 30
// frames fill one second; fpsFrameCount returning to 0 marks when the average is taken, and the
// 100-frame cap ends the loop if it never does.
TEST(FramePacing, FrameRateMeterAveragesOverOneSecond) {
    FakeClock clock;
    wsFramePacer pacer;
    pacer.start(clock);
    EXPECT_FLOAT_EQ(pacer.framesPerSecond, 60.0f);
    // Thirty frames of two refreshes each: 30 frames per second.
    int frames = 0;
    do {
        clock.advanceMs(20.0);
        pacer.pace(kInterval, false, clock);
        ++frames;
    } while (pacer.fpsFrameCount != 0 && frames < 100);
    EXPECT_EQ(frames, 30);
    EXPECT_NEAR(pacer.framesPerSecond, 30.0f, 0.5f);
}

}  // namespace

TEST(FramePacing, IntervalThatIsNotPositiveCountsAsSixtyHertz) {
    // Zero, negative, NaN and infinite intervals all fall back to kDefaultDisplayInterval, so a 10
    // ms frame is held to that one default refresh.
    for (float interval : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        FakeClock clock;
        wsFramePacer pacer;
        pacer.start(clock);
        clock.advanceMs(10.0);
        EXPECT_EQ(pacer.pace(interval, false, clock), 1u) << interval;
        EXPECT_GE(pacer.lastFrameMs, wsFramePacer::kDefaultDisplayInterval) << interval;
        EXPECT_LT(pacer.lastFrameMs, wsFramePacer::kDefaultDisplayInterval + 0.05f) << interval;
    }
}
