// The stunt detectors: rotations in the air, jumps, landings, wheelies and
// stoppies, with a recording host standing in for the car and the statistics.
#include <gtest/gtest.h>

#include "stunthostfake.h"

namespace {

class StuntTrackerTest : public ::testing::Test, public StuntFixture {
protected:
    void SetUp() override {
        // Forward speed of 10 m/s along z; the sign of the angular velocity's x picks forward or
        // backward flip messages.
        host.car.velocity = elVec3(0.0f, 0.0f, 10.0f);
        host.car.angularVelocity = elVec3(1.0f, 0.0f, 0.0f);
    }
    // Airborne long enough for rotations to count.
    void launch() {
        takeOff();
        // Three 0.3 s frames in the air before any turn is fed in.
        frames(3);
    }
    // One frame in which each named axis completes a quarter turn.
    void quarterTurn(bool a0, bool a1, bool a2) {
        // Each call writes 1.5 fresh into the chosen angles, so every call is one more quarter
        // turn on those axes.
        if (a0) host.car.rotation[0] = 1.5f;
        if (a1) host.car.rotation[1] = 1.5f;
        if (a2) host.car.rotation[2] = 1.5f;
        tracker.update();
    }
};

TEST_F(StuntTrackerTest, FullTurnAboutRightAxisScoresHalfThenFull) {
    launch();
    // After one quarter nothing; after two the half turn 9; after four the full turn 10, with
    // voice 13 for each.
    quarterTurn(true, false, false);
    EXPECT_TRUE(host.scores.empty());
    quarterTurn(true, false, false);
    EXPECT_EQ(host.ids(), std::vector<int32_t>{9});
    quarterTurn(true, false, false);
    EXPECT_EQ(host.ids(), std::vector<int32_t>{9});
    quarterTurn(true, false, false);
    EXPECT_EQ(host.ids(), (std::vector<int32_t>{9, 10}));
    EXPECT_EQ(tracker.quarterTurns[0], 4u);
    EXPECT_EQ(host.voices, (std::vector<int32_t>{13, 13}));
}

TEST_F(StuntTrackerTest, FullTurnsAboutRightAndUpAxesInOneFrameScoreOnce) {
    launch();
    for (int i = 0; i < 4; ++i) quarterTurn(true, true, false);
    // Half turns: 9 and 27; the full turns together: 32 once.
    EXPECT_EQ(host.ids(), (std::vector<int32_t>{9, 27, 32}));
}

TEST_F(StuntTrackerTest, BackwardFlipUsesReversedMessages) {
    host.car.angularVelocity = elVec3(-1.0f, 0.0f, 0.0f);
    launch();
    for (int i = 0; i < 4; ++i) quarterTurn(true, false, false);
    EXPECT_EQ(host.ids(), (std::vector<int32_t>{15, 16}));
}

TEST_F(StuntTrackerTest, SlowFlatSpinIsMessage35) {
    host.car.velocity = elVec3(0.0f, 0.0f, 1.0f);  // about 2 mph
    launch();
    quarterTurn(false, true, false);
    quarterTurn(false, true, false);
    EXPECT_EQ(host.ids(), std::vector<int32_t>{35});
}

TEST_F(StuntTrackerTest, GroundClearsTheTurnCounters) {
    launch();
    quarterTurn(true, false, false);
    land();
    tracker.update();
    EXPECT_EQ(tracker.quarterTurns[0], 0u);
}

TEST_F(StuntTrackerTest, SixtyMetreJumpScoresAtFiftyAndOnCleanLanding) {
    launch();
    // Twelve frames of 5 m make 60 m: past the 50 m mark (message 41 for a fixed 1000) but short
    // of message 42.
    for (int i = 0; i < 12; ++i) {
        host.car.position.x += 5.0f;
        tracker.update();
    }
    ASSERT_NE(host.find(41), nullptr);
    EXPECT_EQ(host.find(41)->points, 1000);
    EXPECT_EQ(host.find(42), nullptr);
    EXPECT_FLOAT_EQ(tracker.jumpDistance, 60.0f);
    land();
    tracker.update();
    // The clean landing pays message 43 for a fixed 4000 and clears the jump distance.
    ASSERT_NE(host.find(43), nullptr);
    EXPECT_EQ(host.find(43)->points, 4000);
    EXPECT_EQ(tracker.jumpDistance, 0.0f);
}

TEST_F(StuntTrackerTest, JumpLandingOnTwoWheelsPastTheGraceScoresNothing) {
    launch();
    for (int i = 0; i < 12; ++i) {
        host.car.position.x += 5.0f;
        tracker.update();
    }
    host.car.onGround = true;
    host.car.wheelDown[0] = host.car.wheelDown[1] = true;
    // Only two wheels down for 0.3 s, longer than the grace, so the later full landing pays
    // nothing.
    frames(3);  // the 0.2 s grace runs out
    host.car.wheelDown[2] = host.car.wheelDown[3] = true;
    tracker.update();
    EXPECT_EQ(host.find(43), nullptr);
}

TEST_F(StuntTrackerTest, NoJumpScoringInTheDragRace) {
    // Event type 14 is the drag race; no jump messages at all and no distance kept.
    host.type = 14;
    launch();
    for (int i = 0; i < 20; ++i) {
        host.car.position.x += 5.0f;
        tracker.update();
    }
    land();
    tracker.update();
    EXPECT_EQ(host.find(41), nullptr);
    EXPECT_EQ(host.find(42), nullptr);
    EXPECT_EQ(host.find(43), nullptr);
    EXPECT_EQ(tracker.jumpDistance, 0.0f);
}

TEST_F(StuntTrackerTest, CleanLandingAfterLongJumpScores96WithAirTime) {
    takeOff();
    // 25 frames of 0.1 s give the 2.5 s of air time that message 96 carries as its value.
    frames(25);  // 2.5 s
    land();
    host.car.angularVelocity = elVec3(0.5f, 0.0f, 0.0f);
    tracker.update();
    const StuntScore* s = host.find(96);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->value, 2.5f, 1e-4f);
    EXPECT_EQ(host.find(95), nullptr);
}

TEST_F(StuntTrackerTest, LandingCases) {
    struct Case {
        int airFrames;
        float spin;
        bool inverted;
        int32_t expected;  // -1 none
    };
    // Short air (1.5 s), too much spin on landing, or a clean inverted landing (95 with award 12)
    // against too wild a spin.
    const Case cases[] = {
        {25, 0.5f, false, 96}, {25, 1.5f, false, -1}, {15, 0.5f, false, -1},
        {25, 4.0f, true, 95},  {25, 9.5f, true, -1},
    };
    for (const Case& c : cases) {
        // Trace key airFrames * 100 + spin * 10, e.g. 25 frames at spin 0.5 show as 2505.
        SCOPED_TRACE(c.airFrames * 100 + int(c.spin * 10));
        // A fresh fixture per case installs its own host over the test's and restores it at the
        // end of the iteration; SetUp's velocities do not apply to it.
        StuntFixture f;
        f.takeOff();
        if (c.inverted) f.host.car.up = elVec3(0.0f, -1.0f, 0.0f);
        f.frames(c.airFrames);
        f.land();
        f.host.car.up = elVec3(0.0f, 1.0f, 0.0f);
        f.host.car.angularVelocity = elVec3(c.spin, 0.0f, 0.0f);
        f.tracker.update();
        const bool got95 = f.host.find(95) != nullptr, got96 = f.host.find(96) != nullptr;
        EXPECT_EQ(got95, c.expected == 95);
        EXPECT_EQ(got96, c.expected == 96);
        if (c.expected == 95) EXPECT_EQ(f.host.awards, std::vector<int32_t>{12});
    }
}

TEST_F(StuntTrackerTest, WheelieAndStoppieEndWithDistancePoints) {
    struct Case {
        int32_t state;
        int32_t openMessage, endMessage, points;
    };
    const Case cases[] = {{2, 55, 56, 123}, {3, 58, 59, 184}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        StuntFixture f;
        f.host.car.wheelieState = c.state;
        f.frames(10);
        ASSERT_NE(f.host.find(c.openMessage), nullptr);
        // The car has covered 12.3 m when the wheelie or stoppie ends on the next frame.
        f.host.car.position.z = 12.3f;
        f.tracker.update();
        f.host.car.wheelieState = 0;
        f.tracker.update();
        const StuntScore* s = f.host.find(c.endMessage);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->points, c.points);
        EXPECT_EQ(f.tracker.wheelieDistance, 0.0f);
        EXPECT_EQ(f.tracker.stoppieDistance, 0.0f);
    }
}

TEST_F(StuntTrackerTest, WheelieExtendsTheComboAtTheEventsInterval) {
    host.wheelieInterval = 0.5f;
    tracker.reset();  // the event's interval is read at the reset
    host.car.wheelieState = 2;
    // 21 frames are 2.1 s, which gives three combo extensions with message 55.
    frames(21);  // 1.5 s past the 0.5 s mark
    EXPECT_EQ(host.extended, (std::vector<int32_t>{55, 55, 55}));
}

TEST_F(StuntTrackerTest, NothingWhileTheRaceIsHalted) {
    host.halted = true;
    launch();
    for (int i = 0; i < 4; ++i) quarterTurn(true, false, false);
    EXPECT_TRUE(host.scores.empty());
    // While halted even the air time is not counted.
    EXPECT_EQ(tracker.airTime, 0.0f);
}

TEST_F(StuntTrackerTest, AirSlowMotionSlowsTheGameAndRecovers) {
    host.allowSlowMotion = true;
    launch();
    quarterTurn(true, false, false);
    quarterTurn(true, false, false);  // message 9: slow motion for 0.5 s
    // Half turn 9 opens 0.5 s of slow motion; seven frames on the scale sits at 0.3, and twenty
    // more bring it back to 1 with the timer empty.
    EXPECT_FLOAT_EQ(tracker.slowMotionTimer, 0.5f);
    frames(7);
    EXPECT_FLOAT_EQ(host.scale, 0.3f);
    frames(20);
    EXPECT_FLOAT_EQ(host.scale, 1.0f);
    EXPECT_EQ(tracker.slowMotionTimer, 0.0f);
}

}  // namespace
