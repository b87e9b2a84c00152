// The bullet-train run: its phases, the lead and gauge, the train's speed
// factor, and a level without a finish line.
#include <gtest/gtest.h>

#include "game/events/bullettrain.h"

namespace {

gaBulletTrainRun running() {
    gaBulletTrainRun run;
    gaBulletTrainRun::Inputs in;
    in.countdownActive = false;
    run.update(in);
    in.raceStarted = true;
    run.update(in);
    EXPECT_EQ(run.phase, gaBulletTrainRun::kRunning);
    return run;
}

TEST(BulletTrainRunTest, WaitsForTheCountdownAndTheStart) {
    gaBulletTrainRun run;
    gaBulletTrainRun::Inputs in;
    in.countdownActive = true;
    in.raceStarted = true;
    run.update(in);
    EXPECT_EQ(run.phase, gaBulletTrainRun::kIntro);
    in.countdownActive = false;
    in.raceStarted = false;
    run.update(in);
    EXPECT_EQ(run.phase, gaBulletTrainRun::kWaiting);
    run.update(in);
    EXPECT_EQ(run.phase, gaBulletTrainRun::kWaiting);
    in.raceStarted = true;
    run.update(in);
    EXPECT_EQ(run.phase, gaBulletTrainRun::kRunning);
    EXPECT_EQ(run.progress, 0.0f);
}

TEST(BulletTrainRunTest, PlayerLevelWithTheTrainShowsGaugeMinimumAndKeepsSpeed) {
    gaBulletTrainRun run = running();
    gaBulletTrainRun::Inputs in;
    in.raceStarted = true;
    in.dt = 0.0f;  // the train stands at the start, as does the player
    in.finishDistance = 2000.0f;
    in.playerDistance = 0.0f;
    run.update(in);
    EXPECT_FLOAT_EQ(run.gauge, 0.1f);
    EXPECT_FLOAT_EQ(run.speedFactor, 1.0f);
}

TEST(BulletTrainRunTest, SpeedFactorFollowsTheLead) {
    struct Case {
        float playerDistance;
        float factor;
    };
    // progress after one frame is tiny: the lead is about the player's distance.
    const Case cases[] = {{50.0f, 1.15f}, {5.0f, 1.0f}, {-150.0f, 0.85f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerDistance);
        gaBulletTrainRun run = running();
        gaBulletTrainRun::Inputs in;
        in.raceStarted = true;
        in.dt = 0.02f;
        in.finishDistance = 2000.0f;
        in.playerDistance = c.playerDistance;
        for (int i = 0; i < 10; ++i) run.update(in);
        EXPECT_NEAR(run.speedFactor, c.factor, 1e-5f);
    }
}

TEST(BulletTrainRunTest, LeadTableWithWrappedAndMissingFinish) {
    struct Case {
        float finish, player, lead;
    };
    const Case cases[] = {
        {1000.0f, 500.0f, 500.0f},   // half way
        {1000.0f, 1200.0f, 1000.0f}, // past the finish: counts as at it
        {1000.0f, 1600.0f, 0.0f},    // wrapped distance: counts as the start
        {0.0f, 300.0f, 0.0f},        // no finish line: no division by zero
        {-5.0f, 300.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        gaBulletTrainRun run = running();
        gaBulletTrainRun::Inputs in;
        in.raceStarted = true;
        in.finishDistance = c.finish;
        in.playerDistance = c.player;
        run.update(in);
        EXPECT_FLOAT_EQ(run.lead, c.lead);
        EXPECT_TRUE(std::isfinite(run.gauge));
    }
}

TEST(BulletTrainRunTest, TrainArrivesAfterItsRunAndMovesAlongItsAxis) {
    gaBulletTrainRun run = running();
    gaBulletTrainRun::Inputs in;
    in.raceStarted = true;
    in.dt = 1.0f;
    in.finishDistance = 1000.0f;
    in.playerDistance = 0.0f;  // 100 m behind soon: the train slows, so it takes longer than 78 s
    int frames = 0;
    bool arrived = false;
    while (!arrived && frames < 200) {
        arrived = run.update(in);
        ++frames;
    }
    EXPECT_TRUE(arrived);
    EXPECT_EQ(run.phase, gaBulletTrainRun::kArrived);
    EXPECT_GT(frames, 78);
    EXPECT_FALSE(run.update(in));  // once
    // The model runs backwards along its axis from the start point.
    EXPECT_LT(run.position.z, gaBulletTrainRun::kStartPoint.z - 2000.0f);
}

TEST(BulletTrainRunTest, RestartPutsTheTrainBack) {
    gaBulletTrainRun run = running();
    gaBulletTrainRun::Inputs in;
    in.raceStarted = true;
    in.dt = 1.0f;
    run.update(in);
    run.update(in);
    run.restart();
    EXPECT_EQ(run.phase, gaBulletTrainRun::kIntro);
    EXPECT_EQ(run.progress, 0.0f);
    EXPECT_EQ(run.speedFactor, 1.0f);
    EXPECT_FLOAT_EQ(run.position.z, gaBulletTrainRun::kStartPoint.z);
}

TEST(DuelGaugeTest, ValuesNearZeroShowAMinimum) {
    EXPECT_FLOAT_EQ(gaDuelGaugeValue(0.03f, 120.0f), 0.1f);
    EXPECT_FLOAT_EQ(gaDuelGaugeValue(-0.5f, 30.0f), -0.1f);
    EXPECT_FLOAT_EQ(gaDuelGaugeValue(60.0f, 120.0f), 0.5f);
    EXPECT_FLOAT_EQ(gaDuelGaugeValue(-60.0f, 30.0f), -2.0f);
}

}  // namespace
