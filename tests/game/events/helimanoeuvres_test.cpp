// The helicopter's manoeuvres: the list's stepping, turn step counts, move-to speed
// ramps, face-target pauses and the hover's decision to pause near its anchor.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/mathfn.h"
#include "engine/visual/visual3d.h"
#include "game/events/helimanoeuvres.h"

namespace {

// Tests for the manoeuvres that each drive one elVisual3d's transform frame by frame at 60 Hz.
// They cover stepping through the manoeuvre list, turn step counts, the move-to speed ramp, the
// pause after a face-target, and the hover's sway and decision. Each manoeuvre's step answers true
// while it has more to do. The tests therefore count steps starting from 1, so the final step, the
// one that answers false, is included. Positions are read from transform.row[3] and the nose
// direction from row[2].
constexpr float kDt = 1.0f / 60.0f;

// Places the model at `at` with its nose along +z and up along +y, so turns and bearings start
// from a known heading.
elSSP<elVisual3d> heliFacingZ(const elVec3& at) {
    elSSP<elVisual3d> model(new elVisual3d());
    model->transform.setPositionAndLookDirection(at, elVec3(0.0f, 0.0f, 1.0f), elVec3(0.0f, 1.0f, 0.0f));
    return model;
}

// A fake manoeuvre that finishes after `left` steps and counts every step made. With left = 1, the
// very first step answers false.
struct Countdown {
    int32_t left = 0;
    int32_t steps = 0;
    bool step(float) {
        ++steps;
        return --left > 0;
    }
};

// Entry a finishes in the first list step, and b still gets its own step in that same frame. So
// both have one step, and only b is left in the list. Two more list steps bring b to 3 steps and
// empty the list.
TEST(heliManoeuvres, AFinishedEntryLeavesAndTheNextStepsInTheSameFrame) {
    Countdown a{1}, b{3};
    gaHeliManoeuvreList list;
    list.add(a);
    list.add(b);
    list.step(kDt);
    EXPECT_EQ(1, a.steps);
    EXPECT_EQ(1, b.steps);
    ASSERT_EQ(1u, list.size());
    list.step(kDt);
    list.step(kDt);
    EXPECT_EQ(3, b.steps);
    EXPECT_TRUE(list.empty());
}

TEST(heliManoeuvres, QuarterTurnOfFortyFiveStepsIsAllowed135OfPiOver270) {
    elSSP<elVisual3d> heli = heliFacingZ(elVec3());
    gaHeliTurn turn(heli.get());
    // The target at +x is a right angle off the +z nose. Given 45 steps, the turn is allowed 135,
    // three times as many, with an angle of pi / 270 per step; 135 * pi / 270 = pi / 2, exactly
    // the turn needed.
    turn.start(elVec3(10.0f, 0.0f, 0.0f), 45);
    EXPECT_EQ(135, turn.stepsAllowed);
    EXPECT_NEAR(kPi / 270.0f, turn.anglePerStep, 1e-6f);
    int32_t steps = 1;
    while (turn.step(kDt)) ++steps;
    // 134 or 135 counted steps are both accepted, since the last step may land on the target a
    // step early.
    EXPECT_GE(steps, 134);
    EXPECT_LE(steps, 135);
    EXPECT_NEAR(1.0f, heli->transform.row[2].x, 0.01f) << "nose round to the target";
    // A turn of less than 30 degrees takes the steps it is given.
    elSSP<elVisual3d> other = heliFacingZ(elVec3());
    gaHeliTurn small(other.get());
    // (1, 0, 10) lies about 6 degrees off the nose, so the 20 steps given are kept unchanged.
    small.start(elVec3(1.0f, 0.0f, 10.0f), 20);
    EXPECT_EQ(20, small.stepsAllowed);
}

TEST(heliManoeuvres, MoveToAtTheCurrentSpeedCruisesAtOnce) {
    elSSP<elVisual3d> heli = heliFacingZ(elVec3());
    gaHeliMoveTo move(heli.get());
    // A starting speed of 20.4, within reach of the asked 20, selects cruise at once. endSpeed is
    // then the per-frame distance, 20 / 60.
    move.velocity = elVec3(0.0f, 0.0f, 20.4f);
    move.start(elVec3(0.0f, 0.0f, 500.0f), 20.0f, kDt);
    EXPECT_EQ(gaHeliMoveTo::kCruise, move.mode);
    EXPECT_FLOAT_EQ(20.0f * kDt, move.endSpeed);
    EXPECT_TRUE(move.step(kDt));
    EXPECT_NEAR(20.0f * kDt, heli->transform.row[3].z, 1e-4f);
    EXPECT_NEAR(20.0f, move.velocity.length(), 1e-2f);
    // Its owner switches it off on arrival.
    move.active = 0;
    EXPECT_FALSE(move.step(kDt));
}

TEST(heliManoeuvres, MoveToFromStandstillRampsOverSixtyFramesWithCosineEasing) {
    elSSP<elVisual3d> heli = heliFacingZ(elVec3());
    gaHeliMoveTo move(heli.get());
    move.start(elVec3(0.0f, 0.0f, 1000.0f), 30.0f, kDt);
    ASSERT_EQ(gaHeliMoveTo::kAccelerate, move.mode);
    float expected = 0.0f;
    float ramp = 0.0f;
    int32_t frames = 0;
    while (move.mode == gaHeliMoveTo::kAccelerate && frames < 100) {
        // Each frame adds (1 - cos(ramp * pi / 2)) times the full per-frame distance, 30 / 60. The
        // ramp climbs by 1/60 from 0, so the first frame adds nothing and the sixtieth adds nearly
        // the full 0.5 m.
        expected += (1.0f - std::cos(ramp * kPi / 2.0f)) * (30.0f * kDt);
        ramp += 1.0f / 60.0f;
        move.step(kDt);
        ++frames;
    }
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
    EXPECT_NEAR(expected, heli->transform.row[3].z, 1e-2f);
    EXPECT_NEAR(30.0f, move.velocity.length(), 1.0f) << "near full speed by the end of the ramp";
    // distanceLeft counts down from the 1000 m asked for, by exactly the distance travelled.
    EXPECT_NEAR(1000.0f - heli->transform.row[3].z, move.distanceLeft, 1e-2f);
}

TEST(heliManoeuvres, FaceTargetOfOneHundredTwentyFramesPausesThirtyToNinety) {
    elRandomMT random;
    random.seed(7);
    for (int run = 0; run < 20; ++run) {
        elSSP<elVisual3d> heli = heliFacingZ(elVec3(0.0f, 30.0f, 0.0f));
        gaHeliFaceTarget face;
        // A 120-frame turn followed by a random pause of 30 to 90 frames, so the total step count
        // is 120 plus the pause.
        face.start(heli.get(), elVec3(50.0f, 0.0f, 0.0f), 120, random);
        EXPECT_GE(face.pauseFrames, 30);
        EXPECT_LE(face.pauseFrames, 90);
        int32_t steps = 1;
        while (face.step(kDt)) ++steps;
        EXPECT_EQ(120 + face.pauseFrames, steps);
        // Level with the target's bearing, not tilted down at it.
        EXPECT_NEAR(1.0f, heli->transform.row[2].x, 1e-3f);
        // The target lies 30 m below the helicopter, yet row[2].y stays 0: only the bearing is
        // followed.
        EXPECT_NEAR(0.0f, heli->transform.row[2].y, 1e-3f);
        EXPECT_NEAR(30.0f, heli->transform.row[3].y, 1e-5f) << "the position stays";
    }
}

TEST(heliManoeuvres, HoverNearItsAnchorPausesTwentyFramesElseReturns) {
    elRandomMT random;
    random.seed(3);
    struct Case {
        float yawDegrees;
        float offset;
        bool returns;
    } cases[] = {{5.0f, 0.5f, false}, {5.0f, 1.5f, true}, {20.0f, 0.0f, true}};
    for (const Case& c : cases) {
        elSSP<elVisual3d> heli = heliFacingZ(elVec3(0.0f, 20.0f, 0.0f));
        gaHeliHover hover(heli.get());
        hover.random = &random;
        hover.anchor = heli->transform;
        heli->transform.rotateWorldY(c.yawDegrees * kPi / 180.0f);
        heli->transform.row[3] += elVec3(c.offset, 0.0f, 0.0f);
        // An empty idle budget makes start pick kDecide and refill the budget with 45 to 180
        // frames.
        hover.idleBudget = 0;  // no sway left: the segment decides
        hover.start(gaHeliHover::kEventParameters);
        ASSERT_EQ(gaHeliHover::kDecide, hover.mode);
        EXPECT_GE(hover.idleBudget, 45);
        EXPECT_LE(hover.idleBudget, 180);
        EXPECT_TRUE(hover.step(kDt));
        EXPECT_EQ(c.returns ? gaHeliHover::kReturn : gaHeliHover::kPause, hover.mode) << c.yawDegrees << " " << c.offset;
        if (!c.returns) {
            EXPECT_EQ(20, hover.framesLeft);
            continue;
        }
        // Back at the anchor once the return has run.
        for (int32_t i = hover.framesLeft; i > 0; --i) hover.step(kDt);
        EXPECT_NEAR(0.0f, (heli->transform.row[3] - hover.anchor.row[3]).length(), 1e-3f);
        EXPECT_NEAR(1.0f, elVec3::dot(heli->transform.row[2], hover.anchor.row[2]), 1e-4f);
    }
}

TEST(heliManoeuvres, HoverSwaysAroundItsBaseAndSpendsItsIdleBudget) {
    elRandomMT random;
    random.seed(11);
    elSSP<elVisual3d> heli = heliFacingZ(elVec3(0.0f, 20.0f, 0.0f));
    gaHeliHover hover(heli.get());
    hover.random = &random;
    hover.anchor = heli->transform;
    hover.start(gaHeliHover::kEventParameters);
    ASSERT_EQ(gaHeliHover::kSway, hover.mode);
    EXPECT_GE(hover.segmentLength, 30);
    EXPECT_LE(hover.segmentLength, 45);
    // The first sway segment's length is taken out of kFirstIdleBudget, and what remains is kept
    // for later segments.
    EXPECT_EQ(gaHeliHover::kFirstIdleBudget - hover.segmentLength, hover.idleBudget);
    EXPECT_GE(std::fabs(hover.amplitude), 0.5f);
    EXPECT_LE(std::fabs(hover.amplitude), 1.0f);
    float highest = 0.0f;
    int32_t steps = 1;
    while (hover.step(kDt)) {
        highest = std::max(highest, std::fabs(heli->transform.row[3].y - 20.0f));
        ++steps;
    }
    EXPECT_LE(highest, std::fabs(hover.amplitude) + 1e-4f) << "the bob stays within its amplitude";
    EXPECT_GT(highest, 0.0f);
    // A segment runs its sway frames and then its pause frames before step answers false.
    EXPECT_EQ(hover.segmentLength + hover.pauseLength, steps);
}

}  // namespace
