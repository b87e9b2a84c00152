// The snowball duel: ball stages and smashing, crushing only past the body
// frame, a missing slide object, the ball's speed and the camera rumble.
#include <gtest/gtest.h>

#include "game/events/snowballduel.h"

namespace {

// Fixture that gives all three balls 800-frame paths and 20-frame slides, then drives a fresh run
// into the rolling phase before each test.
class SnowballDuelTest : public ::testing::Test {
protected:
    // The ball data is written before restart(), and the race is marked as started only on the
    // second update. The two expectations check that this sequence asks for rolling and reaches
    // kRolling.
    void SetUp() override {
        for (int k = 0; k < 3; ++k) {
            run.balls[k].pathLength = 800.0f;
            run.balls[k].hasSlide = true;
            run.balls[k].slideLastFrame = 20.0f;
        }
        run.restart();
        in.dt = 1.0f / 30.0f;  // one path frame per frame at speed 1
        run.update(in);
        in.raceStarted = true;
        run.update(in);
        EXPECT_TRUE(run.requests.startRolling);
        EXPECT_EQ(run.phase, gaSnowballDuelRun::kRolling);
    }
    // Steps the run n times with unchanged inputs, so an input set before the call holds for every
    // one of those steps.
    void frames(int n) {
        for (int i = 0; i < n; ++i) run.update(in);
    }
    gaSnowballDuelRun run;
    gaSnowballDuelRun::Inputs in;
};

// Each ball gets its own run, not the fixture's, with 900-frame paths, forced into kRolling on
// that ball, with the player overlapping it on every step. No crash may be asked for before that
// ball's body frame; one must follow within two more updates.
TEST_F(SnowballDuelTest, NoCrushBeforeEachBallsBodyFrame) {
    const float bodyFrames[3] = {605.0f, 675.0f, 550.0f};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        gaSnowballDuelRun r;
        for (auto& b : r.balls) b.pathLength = 900.0f;
        r.restart();
        r.phase = gaSnowballDuelRun::kRolling;
        r.current = k;
        gaSnowballDuelRun::Inputs i;
        i.dt = 1.0f / 30.0f;
        i.ballOverlapsPlayer = true;
        bool crashedEarly = false;
        // Stops once one more step could reach the body frame, e.g. for ball 1 when frame + 1
        // reaches 675. crashedEarly ORs every step's request, so a request that clears again is
        // still caught.
        while (r.frame + 1.0f < bodyFrames[k]) {
            r.update(i);
            crashedEarly = crashedEarly || r.requests.crashPlayer;
        }
        EXPECT_FALSE(crashedEarly);
        r.update(i);
        r.update(i);
        EXPECT_TRUE(r.requests.crashPlayer);
    }
}

// The player's own crash ends the duel on the first update, and the crushed request is raised only
// on that update.
TEST_F(SnowballDuelTest, CrashedPlayerIsCrushedAndTheDuelLost) {
    in.playerCrashed = true;
    run.update(in);
    EXPECT_TRUE(run.requests.crushed);
    EXPECT_EQ(run.phase, gaSnowballDuelRun::kCrushed);
    run.update(in);
    EXPECT_FALSE(run.requests.crushed);  // once
}

// Balls are taken in order. Each rolls until it asks for a smash, with 900 frames as a guard so a
// missing smash cannot loop forever.
TEST_F(SnowballDuelTest, BallsSmashIntoTheirSlidesOneAfterAnother) {
    struct Case {
        int ball;
        float smashFrame;
    };
    // The second ball smashes 55 frames before its path's end, the others 10.
    const Case cases[] = {{0, 790.0f}, {1, 745.0f}, {2, 790.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ball);
        ASSERT_EQ(run.current, c.ball);
        int smashedAt = -1;
        while (run.requests.smash < 0 && run.frame < 900.0f) run.update(in);
        // Rounds to the nearest whole frame, so a float frame just under 790 still counts as 790.
        smashedAt = int(run.frame + 0.5f);
        EXPECT_EQ(run.requests.smash, c.ball);
        EXPECT_EQ(smashedAt, int(c.smashFrame));
        // The stage ends once the path has ended and the slide has played through.
        in.slideFrame = 20.0f;
        while (run.requests.hitSound < 0) run.update(in);
        in.slideFrame = 0.0f;
        EXPECT_EQ(run.requests.hitSound, c.ball);
    }
    // After the third stage the duel is over and asks to stop rolling.
    EXPECT_EQ(run.phase, gaSnowballDuelRun::kDone);
    EXPECT_TRUE(run.requests.stopRolling);
}

// Without a slide the first ball never asks for a smash. It is still marked smashed, and the run
// moves on to ball 1 when its path ends.
TEST_F(SnowballDuelTest, MissingSlideObjectEndsTheStageWithThePath) {
    run.balls[0].hasSlide = false;
    bool smashRequested = false;
    while (run.current == 0 && run.frame < 900.0f) {
        run.update(in);
        smashRequested = smashRequested || run.requests.smash >= 0;
    }
    EXPECT_FALSE(smashRequested);
    EXPECT_EQ(run.current, 1);
    EXPECT_TRUE(run.balls[0].smashed);
}

// The rumble timer runs only while the ball is within 100 m (distance squared compared). Twelve
// steps at 150 m give nothing. Eight steps at 90 m make exactly one second and still no shake; the
// ninth starts it. The amplitude grows as the ball nears: 0.02 at 90 m, 0.03 at 30 m. At 101 m the
// timer is zeroed and the shake stops at once.
TEST_F(SnowballDuelTest, RumbleStartsOneSecondAfterComingWithinHundredMetres) {
    in.dt = 0.125f;  // exact steps: eight make a second
    in.ballDistanceSq = 150.0f * 150.0f;
    frames(12);
    EXPECT_FALSE(run.requests.shake);
    in.ballDistanceSq = 90.0f * 90.0f;
    frames(8);
    EXPECT_FALSE(run.requests.shake);  // exactly 1 s: not yet
    frames(1);
    EXPECT_TRUE(run.requests.shake);
    EXPECT_FLOAT_EQ(run.requests.shakeAmplitude, 0.02f);
    in.ballDistanceSq = 30.0f * 30.0f;
    frames(1);
    EXPECT_FLOAT_EQ(run.requests.shakeAmplitude, 0.03f);
    in.ballDistanceSq = 101.0f * 101.0f;  // out of range: the timer resets
    frames(1);
    EXPECT_EQ(run.shakeTimer, 0.0f);
    EXPECT_FALSE(run.requests.shake);
}

// Each case restarts, forces kRolling and sets the player's lead over the tracker. After ten steps
// the factor must be 0.85 when 51 behind, 1.15 when 21 ahead and 1.0 when level.
TEST_F(SnowballDuelTest, BallSpeedFollowsTheLead) {
    struct Case {
        float lead, factor;
    };
    const Case cases[] = {{-51.0f, 0.85f}, {21.0f, 1.15f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lead);
        run.restart();
        run.phase = gaSnowballDuelRun::kRolling;
        in.trackerDistance = 100.0f;
        in.playerDistance = 100.0f + c.lead;
        frames(10);
        EXPECT_NEAR(run.speedFactor, c.factor, 1e-5f);
    }
}

}  // namespace
