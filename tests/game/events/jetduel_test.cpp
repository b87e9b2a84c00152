// The jet duel's phases: winning before touchdown, the crash, losing far behind
// with its one extension, the fly camera, the restart and the gauge.
#include <gtest/gtest.h>

#include "game/events/jetduel.h"

namespace {

// A duel with the jet and the player driven frame by frame (dt 1/30: one jet
// frame per frame).
class JetDuelTest : public ::testing::Test {
protected:
    // Tests gaJetDuelRun's phase machine on its own, with no level, feeding it hand-set Inputs
    // each frame. SetUp fixes the run's path lengths, restarts it and sets a frame time of 1/30 s,
    // so each update moves jetFrame forward by exactly one. It then makes the two updates that
    // reach kDuel, and every test starts from there. Tests set the jet's and the player's
    // distances directly, advance with runTo, and check the phase, the requests, the timers, the
    // time scale and the gauge. Inputs persist between updates, so a test changes only the fields
    // it needs.
    void SetUp() override {
        run.pathA = 1000.0f;
        run.pathB = 1100.0f;
        run.touchAndGo = 1500.0f;
        run.crashCameraPath = 300.0f;
        run.restart(false);
        in.dt = in.realDt = 1.0f / 30.0f;
        in.finishDistance = 1000.0f;
        in.raceStarted = true;
        run.update(in);  // intro -> waiting (no countdown)
        run.update(in);  // waiting -> duel
        EXPECT_EQ(run.phase, gaJetDuelRun::kDuel);
    }
    // Runs duel frames until the jet frame reaches `frame` (the jet and the
    // player stay at the given distances).
    void runTo(float frame) {
        while (run.phase == gaJetDuelRun::kDuel && run.jetFrame + 0.5f < frame) run.update(in);
    }
    gaJetDuelRun run;
    gaJetDuelRun::Inputs in;
};

TEST_F(JetDuelTest, CrossingTheFinishAtFrame924Wins) {
    // The player is ahead of the jet but short of the finish at 1000 m until the line below moves
    // them onto it.
    in.jetDistance = 900.0f;
    in.playerDistance = 990.0f;
    in.playerSpeed = 40.0f;
    runTo(923.0f);
    ASSERT_EQ(run.phase, gaJetDuelRun::kDuel);
    // Crossing on the jet's frame 924, still before touchdown, wins the duel.
    in.playerDistance = 1000.0f;  // over the line in the frame the jet reaches 924
    run.update(in);
    EXPECT_NEAR(run.jetFrame, 924.0f, 0.01f);
    EXPECT_EQ(run.phase, gaJetDuelRun::kPlayerWon);
    EXPECT_TRUE(run.requests.finale);
    EXPECT_TRUE(run.requests.clearEventFailed);
    // A win starts a 5 s end timer.
    EXPECT_FLOAT_EQ(run.endTimer, 5.0f);
    EXPECT_TRUE(run.requests.holdCarAudio) << "the car audio is held once the duel is decided";
}

TEST_F(JetDuelTest, TouchdownWithThePlayerCloseBehindStartsTheCrash) {
    in.jetDistance = 900.0f;
    in.playerDistance = 895.0f;  // 5 m behind
    // Identical to the winning test except that the player is behind, so frame 925 arrives with
    // the duel still open and touchdown starts the crash.
    in.playerSpeed = 40.0f;
    runTo(924.0f);
    ASSERT_EQ(run.phase, gaJetDuelRun::kDuel);
    run.update(in);
    EXPECT_NEAR(run.jetFrame, 925.0f, 0.01f);
    EXPECT_EQ(run.phase, gaJetDuelRun::kCrash);
    EXPECT_TRUE(run.requests.crashStarted);
    EXPECT_TRUE(run.requests.holdCarAudio);
}

TEST_F(JetDuelTest, FarBehindAtTouchdownLosesWithOneExtension) {
    in.jetDistance = 900.0f;
    in.playerDistance = 885.0f;  // 15 m behind
    // At 15 m behind, nothing is decided at touchdown. By jet frame 1001 the jet has won:
    // jetFarAhead is set, touchdownReached stays 0, and the end timer runs for 120 s.
    runTo(1001.0f);
    EXPECT_EQ(run.jetFarAhead, 1);
    EXPECT_EQ(run.touchdownReached, 0);
    ASSERT_EQ(run.phase, gaJetDuelRun::kJetWon);
    EXPECT_FLOAT_EQ(run.endTimer, 120.0f);
    in.playerDistance = 999.5f;  // reaches the finish later
    run.update(in);
    // Reaching the finish after losing cuts the end timer to 5 s once. replayPending stays 0.
    EXPECT_FLOAT_EQ(run.endTimer, 5.0f);
    EXPECT_EQ(run.replayPending, 0);
    bool ended = false;
    // 160 frames of 1/30 s make 5.33 s, longer than the 5 s left, so the timer runs out and an
    // endRace request appears on some frame.
    for (int i = 0; i < 160; ++i) {
        run.update(in);
        ended = ended || run.requests.endRace;
    }
    EXPECT_LT(run.endTimer, 0.0f);  // no second extension
    EXPECT_TRUE(ended);
}

TEST_F(JetDuelTest, FlyCameraFreezesTheJet) {
    in.flyCamera = true;
    for (int i = 0; i < 30; ++i) run.update(in);
    // Thirty frames under the fly camera leave jetFrame at 0. The first frame after it adds
    // exactly 1.
    EXPECT_EQ(run.jetFrame, 0.0f);
    in.flyCamera = false;
    run.update(in);
    EXPECT_NEAR(run.jetFrame, 1.0f, 1e-4f);
}

TEST_F(JetDuelTest, RestartDuringTheCrashSetsTheTimeScaleBack) {
    in.jetDistance = 900.0f;
    in.playerDistance = 895.0f;
    runTo(926.0f);
    ASSERT_EQ(run.phase, gaJetDuelRun::kCrash);
    in.jetCameraSq = 400.0f;
    in.jetPlayerSq = 400.0f;
    // A squared distance of 400 means the jet, the player and the camera are all 20 m apart. Ten
    // crash frames at that range slow time to below 0.9.
    in.cameraPlayerSq = 400.0f;
    for (int i = 0; i < 10; ++i) run.update(in);
    EXPECT_LT(run.timeScale, 0.9f);
    // Unlike restart(false) in SetUp, this restart lands in kWaiting with jetClock at 91 and
    // resets the time scale to 1.
    run.restart(true);
    EXPECT_EQ(run.timeScale, 1.0f);
    EXPECT_EQ(run.phase, gaJetDuelRun::kWaiting);
    EXPECT_FLOAT_EQ(run.jetClock, 91.0f);
}

TEST_F(JetDuelTest, CrashEndsWhenTheJetReachesTheCamera) {
    in.jetDistance = 900.0f;
    in.playerDistance = 895.0f;
    runTo(926.0f);
    ASSERT_EQ(run.phase, gaJetDuelRun::kCrash);
    // 50 is under 100, the square of 10 m, so the crash ends on this frame and the time scale
    // returns to 1.
    in.jetCameraSq = 50.0f;  // within 10 m
    run.update(in);
    EXPECT_EQ(run.phase, gaJetDuelRun::kSignalLost);
    EXPECT_EQ(run.timeScale, 1.0f);
    run.update(in);
    EXPECT_EQ(run.phase, gaJetDuelRun::kStaticPause);
    // Up to 16 more frames are allowed for the static pause to hand over to the replay, which
    // shows the camera feed for 8 s.
    for (int i = 0; i < 16 && run.phase != gaJetDuelRun::kReplay; ++i) run.update(in);
    EXPECT_EQ(run.phase, gaJetDuelRun::kReplay);
    EXPECT_TRUE(run.requests.showCameraFeed);
    EXPECT_FLOAT_EQ(run.endTimer, 8.0f);
}

TEST_F(JetDuelTest, TheSignalLostAndStaticPauseWaitForTheScreenFade) {
    in.jetDistance = 900.0f;
    in.playerDistance = 895.0f;
    runTo(926.0f);
    ASSERT_EQ(run.phase, gaJetDuelRun::kCrash);
    in.jetCameraSq = 50.0f;
    run.update(in);
    ASSERT_EQ(run.phase, gaJetDuelRun::kSignalLost);
    // While fadeIdle is false, neither kSignalLost nor kStaticPause moves on.
    in.fadeIdle = false;
    for (int i = 0; i < 5; ++i) run.update(in);
    EXPECT_EQ(run.phase, gaJetDuelRun::kSignalLost) << "held while a fade runs";
    in.fadeIdle = true;
    run.update(in);
    ASSERT_EQ(run.phase, gaJetDuelRun::kStaticPause);
    in.fadeIdle = false;
    for (int i = 0; i < 40; ++i) run.update(in);
    EXPECT_EQ(run.phase, gaJetDuelRun::kStaticPause) << "the pause does not count during a fade";
    // pauseTimer stays at 0 throughout the fade, so the pause starts counting only once the fade
    // is idle.
    EXPECT_FLOAT_EQ(0.0f, run.pauseTimer);
    in.fadeIdle = true;
    for (int i = 0; i < 40 && run.phase != gaJetDuelRun::kReplay; ++i) run.update(in);
    EXPECT_EQ(run.phase, gaJetDuelRun::kReplay);
}

TEST_F(JetDuelTest, GaugeFollowsTheLead) {
    struct Case {
        float lead, speed, gauge;
    };
    // Each case gives a lead in metres, a player speed and the gauge expected. Being behind by 60
    // m reads -1.5 at 40 m/s but -2.0 at 10 m/s, while being ahead by 60 m reads only 0.5.
    const Case cases[] = {{0.03f, 40.0f, 0.1f}, {-0.5f, 10.0f, -0.1f}, {60.0f, 40.0f, 0.5f}, {-60.0f, 40.0f, -1.5f},
                          {-60.0f, 10.0f, -2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lead);
        in.jetDistance = 100.0f;
        in.playerDistance = 100.0f + c.lead;
        in.playerSpeed = c.speed;
        run.update(in);
        EXPECT_NEAR(run.gauge, c.gauge, 1e-4f);
    }
}

TEST_F(JetDuelTest, JetEasesOffWhenThePlayerFallsBehindNearTheEnd) {
    // With the jet 250 m from the finish and the player 20 m behind, catchUp becomes -1 on the
    // first frame, and within 30 frames speedFactor settles at 0.85.
    in.jetDistance = 750.0f;  // 250 m from the finish
    in.playerDistance = 730.0f;
    run.update(in);
    EXPECT_EQ(run.catchUp, -1);
    for (int i = 0; i < 30; ++i) run.update(in);
    EXPECT_FLOAT_EQ(run.speedFactor, 0.85f);
}

}  // namespace
