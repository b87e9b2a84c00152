// The results intro and count: curves, the count's length, the time bonus, goal
// ticks and the duel that never counts.
#include <gtest/gtest.h>

#include <cmath>

#include "game/results/resultstally.h"

namespace {

// One frame at 60 Hz, so each second the tally runs is about 60 frames in the counts below.
constexpr float kFrame = 1.0f / 60.0f;
// Goal targets of 1e9, which none of these results comes near, so no goal is reached.
constexpr float kNoGoals[3] = {1e9f, 1e9f, 1e9f};

// Frames until the count starts (the intro's first two phases).
int runIntro(gaResultsTally& tally) {
    // The 1000-frame cap makes this return even when the tally never leaves kWaiting, as in the
    // duel, so the test does not hang.
    int frames = 0;
    while (tally.tallyState == gaResultsTally::kWaiting && frames < 1000) {
        tally.update(kFrame);
        ++frames;
    }
    return frames;
}

TEST(resultsCurves, LinearSegmentsAndAnglesReduced) {
    // The curve is linear between keys and holds its end values outside them. At 0.075, halfway
    // from 8 to 0.8, it reads 4.4. At 0.2, halfway from 0.8 to 2.0, it reads 1.4. At -1 and 2 it
    // reads 8 and 2.
    static constexpr gaResultsCurveKey keys[] = {{0.0f, 8.0f}, {0.15f, 0.8f}, {0.25f, 2.0f}, {1.0f, 2.0f}};
    const gaResultsCurve scale = {keys, 4, 1, 9};
    const struct {
        float t;
        float value;
    } cases[] = {{-1.0f, 8.0f}, {0.0f, 8.0f}, {0.075f, 4.4f}, {0.15f, 0.8f}, {0.2f, 1.4f}, {0.6f, 2.0f}, {2.0f, 2.0f}};
    for (const auto& c : cases) EXPECT_NEAR(c.value, evaluateCurve(c.t, scale), 1e-5f) << c.t;
    // Values of these two curves come back reduced into 0..2π: -1 reads 2π - 1 and 7 reads 7 - 2π.
    // Where the third field is 0, the reduced value is also negated.
    static constexpr gaResultsCurveKey turn[] = {{0.0f, -1.0f}, {1.0f, 7.0f}};
    const gaResultsCurve kept = {turn, 2, 1, 4};
    const gaResultsCurve negated = {turn, 2, 0, 4};
    EXPECT_NEAR(6.2831853f - 1.0f, evaluateCurve(0.0f, kept), 1e-5f);
    EXPECT_NEAR(7.0f - 6.2831853f, evaluateCurve(1.0f, kept), 1e-5f);
    EXPECT_NEAR(-(7.0f - 6.2831853f), evaluateCurve(1.0f, negated), 1e-5f);
}

TEST(resultsTally, ZeroResultWithoutBonusEndsOnTheFirstCountingFrame) {
    gaResultsTally tally;
    // A result of 0 with no bonus points, so once the intro ends the count has nothing to add.
    tally.reset(1, 0.0f, 0.0f, 0, 0.0f, false, false, kNoGoals);
    const int intro = runIntro(tally);
    // Phases 0 and 1, a second each, and a frame for each change of phase.
    EXPECT_NEAR(122, intro, 2);
    // The single frame after the intro is enough to end the count and show the bonus step.
    tally.update(kFrame);
    EXPECT_EQ(gaResultsTally::kDone, tally.tallyState);
    EXPECT_TRUE(tally.bonusShown);
}

TEST(resultsTally, CountTakesTwoSecondsThenTheBonusOne) {
    gaResultsTally tally;
    const float goals[3] = {500.0f, 1100.0f, 1300.0f};
    // The result is 1000 and the bonus 250, against goals of 500, 1100 and 1300. The count alone
    // can only reach the first goal, and the bonus then lifts the total past the second.
    tally.reset(1, 0.0f, 1000.0f, 250, 25.0f, false, false, goals);
    runIntro(tally);
    int frames = 0;
    // This loop covers the count of the base result only; it stops once 1000 is displayed.
    while (tally.displayedValue < 1000.0f && frames < 1000) {
        tally.update(kFrame);
        ++frames;
        // Sixty frames is half of the two-second count, so about 500 is shown and the 500 goal has
        // just ticked.
        if (frames == 60) {
            EXPECT_NEAR(500.0f, tally.displayedValue, 10.0f);
            EXPECT_TRUE(tally.goalReached[0]);
            EXPECT_FALSE(tally.goalReached[1]);
        }
    }
    EXPECT_NEAR(120, frames, 2);
    EXPECT_GE(tally.ticks, 30);
    frames = 0;
    // The bonus stage then moves the 250 bonus into the value until the tally is done, 1000 + 250
    // = 1250.
    while (tally.tallyState != gaResultsTally::kDone && frames < 1000) {
        tally.update(kFrame);
        ++frames;
    }
    // Three frames of panel steps, a second of counting and the closing frame.
    EXPECT_NEAR(64, frames, 2);
    EXPECT_FLOAT_EQ(1250.0f, tally.displayedValue);
    EXPECT_FLOAT_EQ(0.0f, tally.timeLeftShown);
    EXPECT_TRUE(tally.goalReached[1]) << "reached with the bonus";
    EXPECT_FALSE(tally.goalReached[2]);
}

TEST(resultsTally, LowerIsBetterGoalsTickAsSoonAsTheCountRuns) {
    gaResultsTally tally;
    const float goals[3] = {70.0f, 60.05f, 50.0f};
    // With lower-is-better on and a result of 60.1, each goal is judged against the final result
    // on the first counting frame, not as the displayed value passes it.
    tally.reset(30, 0.0f, 60.1f, 0, 0.0f, true, false, goals);
    runIntro(tally);
    tally.update(kFrame);
    EXPECT_TRUE(tally.goalReached[0]);
    EXPECT_TRUE(tally.goalReached[1]) << "60.05 + 0.1 is above 60.1";
    EXPECT_FALSE(tally.goalReached[2]);
}

TEST(resultsTally, FailedEventTicksNoGoals) {
    gaResultsTally tally;
    const float goals[3] = {1.0f, 2.0f, 3.0f};
    tally.reset(1, 0.0f, 100.0f, 0, 0.0f, false, true, goals);
    // 600 frames is ten seconds, far past the intro and the count, so the tally is done either
    // way.
    for (int i = 0; i < 600; ++i) tally.update(kFrame);
    EXPECT_EQ(gaResultsTally::kDone, tally.tallyState);
    for (bool reached : tally.goalReached) EXPECT_FALSE(reached);
}

TEST(resultsTally, DuelNeverCounts) {
    gaResultsTally tally;
    // Type 6 stops in intro phase 3 and stays in kWaiting, so nothing is ever counted.
    tally.reset(6, 0.0f, 7.5f, 0, 0.0f, false, false, kNoGoals);
    for (int i = 0; i < 600; ++i) tally.update(kFrame);
    EXPECT_EQ(3, tally.introPhase);
    EXPECT_EQ(gaResultsTally::kWaiting, tally.tallyState);
    EXPECT_FLOAT_EQ(0.0f, tally.displayedValue);
}

}  // namespace
