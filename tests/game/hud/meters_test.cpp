// The race meters: speedometer, timer, tyre heat, tokens and wheelie balance,
// and the sweep the round meters share. The game is a small readings double.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math/colour.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "game/base/steptime.h"
#include "game/hud/hud.h"
#include "game/hud/meters/huditemspeedo.h"
#include "game/hud/meters/huditemtimer.h"
#include "game/hud/meters/huditemtireheat.h"
#include "game/hud/meters/huditemtokens.h"
#include "game/hud/meters/huditemwheeliebalance.h"
#include "game/hud/meters/meterarc.h"
#include "game/hud/meters/meterreadings.h"

namespace {

// NaN and infinity are fed to each meter to check how bad readings are clamped.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Every per-player argument is ignored. goal starts at 10, and clearSecondaryClock only counts its
// calls.
class fakeReadings : public gaHUDMeterReadings {
public:
    float speedValue = 0, heat = 0, score = 0, goal = 10, clock = 0;
    int32_t tokenCount = 0;
    bool imperial = false;
    int32_t clearedClocks = 0;
    float speed(int32_t) override { return speedValue; }
    bool imperialUnits() override { return imperial; }
    float tyreHeat(int32_t) override { return heat; }
    int32_t tokens(int32_t) override { return tokenCount; }
    float wheelieScore() override { return score; }
    float wheelieGoal() override { return goal; }
    float raceClock() override { return clock; }
    void clearSecondaryClock() override { ++clearedClocks; }
};

class Meters : public ::testing::Test {
protected:
    // Installs the readings and sets both clocks to 0.1 s. TearDown uninstalls them and zeroes the
    // clocks, so later tests start from neither.
    void SetUp() override {
        gaHUDMeterReadings::install(&readings);
        stepTimeScaled = stepTimeUnscaled = 0.1f;
    }
    void TearDown() override {
        gaHUDMeterReadings::install(nullptr);
        stepTimeScaled = stepTimeUnscaled = 0.0f;
    }
    fakeReadings readings;
};

// Metric readout is speed x 3.6 truncated, so 27.8 gives 100.08, which reads 100; imperial reads
// 62. Digits cap at 999, so 1080 and INT32_MAX both show 9 9 9. NaN and negative speeds read 0.
TEST_F(Meters, SpeedoReadout) {
    struct Case {
        float v;
        bool imperial;
        int32_t readout;
        int32_t digits[3];
    } cases[] = {
        {27.8f, false, 100, {1, 0, 0}}, {27.8f, true, 62, {0, 6, 2}}, {0.0f, false, 0, {0, 0, 0}},
        {300.0f, false, 1080, {9, 9, 9}}, {kNaN, false, 0, {0, 0, 0}}, {kInf, false, INT32_MAX, {9, 9, 9}},
        {-5.0f, false, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const int32_t n = gaHUDItemSpeedo::readout(c.v, c.imperial);
        EXPECT_EQ(c.readout, n) << c.v;
        int32_t d[3];
        gaHUDItemSpeedo::digits(n, d);
        EXPECT_EQ(c.digits[0], d[0]);
        EXPECT_EQ(c.digits[1], d[1]);
        EXPECT_EQ(c.digits[2], d[2]);
    }
}

// The first update after switching units only records imperial = 1; the readout changes to 62 on
// the update after that. reset zeroes lastReadout and every digit frame.
TEST_F(Meters, SpeedoSwitchesUnitOnTheNextUpdateAndResetsToZero) {
    gaHUDItemSpeedo speedo(nullptr, 0);
    speedo.create();
    speedo.visible = 1;
    readings.speedValue = 27.8f;
    speedo.update();
    EXPECT_EQ(100, speedo.lastReadout);
    readings.imperial = true;
    speedo.update();
    EXPECT_EQ(1, speedo.imperial);
    speedo.update();
    EXPECT_EQ(62, speedo.lastReadout);
    speedo.reset();
    EXPECT_EQ(0, speedo.lastReadout);
    for (auto& d : speedo.digit) EXPECT_EQ(0, d->frame);  // "000" after a reset
    speedo.destroy();
}

// The unit label is drawn over every piece of the dial (its plates, its mark
// and the digits), so none of them covers it, and adds its glyphs' light,
// through both units.
TEST_F(Meters, SpeedoLabelIsAdditiveOverTheDial) {
    // Each unit is checked after its own update, because the label may be rebuilt when the unit
    // changes.
    gaHUDItemSpeedo speedo(nullptr, 0);
    speedo.create();
    speedo.visible = 1;
    for (bool imperial : {false, true}) {
        readings.imperial = imperial;
        speedo.update();
        ASSERT_TRUE(speedo.label);
        ASSERT_TRUE(speedo.label->getVisualGroup());
        EXPECT_EQ(1, speedo.label->getVisualGroup()->additive) << imperial;
        EXPECT_EQ(speedo.label->layer, speedo.label->getVisualGroup()->renderOrder) << imperial;
        for (const elSSP<elVisual2d>* piece :
             {&speedo.dialBack, &speedo.dialOverlay, &speedo.dialMark, &speedo.digit[0], &speedo.digit[1], &speedo.digit[2]}) {
            ASSERT_TRUE(*piece);
            EXPECT_GT(speedo.label->layer, (*piece)->renderOrder) << imperial;
        }
    }
    speedo.destroy();
}

// HUD 1 has half scale and an origin at x 640. With no layout element, shownPos x is the origin,
// 640, and the dial back sits there at scale 1, not at the HUD's 0.5.
TEST_F(Meters, SpeedoInSplitScreenMovesButKeepsItsSize) {
    gaHUD hud(1);
    hud.scale = elVec2(0.5f, 0.5f);
    hud.origin = elVec2(640.0f, 0.0f);
    gaHUDItemSpeedo speedo(&hud, 1);
    speedo.create();
    EXPECT_FLOAT_EQ(640.0f, speedo.shownPos.x);  // no layout element: P0 = (0, 0)
    EXPECT_FLOAT_EQ(640.0f, speedo.dialBack->position.x);
    EXPECT_FLOAT_EQ(1.0f, speedo.dialBack->scale.x);
    speedo.destroy();
}

TEST_F(Meters, TimerFrames) {
    struct Case {
        float t;
        int32_t minutes, tens, units, tenths;
        bool warning;
    } cases[] = {
        {75.36f, 1, 1, 5, 3, false}, {-4.0f, 0, 0, 0, 0, true}, {10.0f, 0, 1, 0, 0, true},
        {600.0f, 10, 0, 0, 0, false}, {1e9f, 15, 4, 0, 0, false}, {kNaN, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        int32_t f[6];
        bool warning = false;
        gaHUDItemTimer::frames(c.t, f, warning);
        EXPECT_EQ(c.tenths, f[0]) << c.t;
        EXPECT_EQ(gaHUDItemTimer::kPoint, f[1]);
        EXPECT_EQ(c.units, f[2]) << c.t;
        EXPECT_EQ(c.tens, f[3]) << c.t;
        EXPECT_EQ(gaHUDItemTimer::kColon, f[4]);
        EXPECT_EQ(c.minutes, f[5]) << c.t;
        EXPECT_EQ(c.warning, warning) << c.t;
    }
}

TEST_F(Meters, TimerWarningStripStaysUntilReset) {
    // No event mask sets the timer's bit: a HUD whose mask has it.
    gaHUDItemTimer timer(nullptr, 0);
    timer.create();
    readings.clock = 8.0f;
    timer.update();
    EXPECT_EQ(0, timer.warningPending);
    const elVec2 warned = timer.digit[0]->regionLower;
    readings.clock = 30.0f;
    timer.update();
    EXPECT_EQ(warned.y, timer.digit[0]->regionLower.y);
    timer.reset();
    EXPECT_EQ(1, timer.warningPending);
    EXPECT_EQ(1, readings.clearedClocks);
    EXPECT_NE(warned.y, timer.digit[0]->regionLower.y);
    timer.destroy();
}

// build gives 160 points as 80 inner and outer pairs. At 0.5 the first 72 points are white. Of
// pair 39, only the outer point 79 is black, and every point from 80 on is black. A NaN fraction
// blacks every point.
TEST(MeterArc, HeatFiftyColours) {
    vectorfast<elVisual2d::polygonPoint> points;
    gaMeterArc arc;
    arc.build(points, elVec2(1, 1));
    ASSERT_EQ(160u, points.size());
    gaMeterArc::colour(points, 0.5f);
    const uint32_t white = elColour(1, 1, 1, 1).packRgba();
    const uint32_t black = elColour(0, 0, 0, 1).packRgba();
    for (int32_t i = 0; i < 72; ++i) EXPECT_EQ(white, points[size_t(i)].colour) << i;
    EXPECT_EQ(black, points[79].colour);  // the outer vertex of pair 39
    EXPECT_NE(black, points[78].colour);
    for (int32_t i = 80; i < 160; ++i) EXPECT_EQ(black, points[size_t(i)].colour) << i;
    gaMeterArc::colour(points, kNaN);
    for (const auto& p : points) EXPECT_EQ(black, p.colour);
    // The first pair: inner radius 30 at angle -pi, outer 64 + 64 x 0.5.
    EXPECT_NEAR(-30.0f, points[0].y, 1e-3f);
    EXPECT_NEAR(-96.0f, points[1].y, 1e-3f);
    EXPECT_NEAR((64.0f - 96.0f) / 128.0f, points[1].v, 1e-5f);
}

// The arc keeps its sweep, so building again at another scale, or from the kept sweep, must match
// a fresh arc's build exactly. Changing textureSize forces a new sweep, so u differs.
TEST(MeterArc, ARepeatedBuildEqualsAFreshOne) {
    vectorfast<elVisual2d::polygonPoint> a, b, c;
    gaMeterArc arc, fresh;
    arc.build(a, elVec2(1, 1));
    arc.build(a, elVec2(0.5f, 0.5f));
    arc.build(b, elVec2(0.5f, 0.5f));  // from the kept sweep
    fresh.build(c, elVec2(0.5f, 0.5f));
    ASSERT_EQ(160u, b.size());
    for (size_t i = 0; i < 160; ++i) {
        EXPECT_EQ(c[i].x, a[i].x);
        EXPECT_EQ(c[i].x, b[i].x);
        EXPECT_EQ(c[i].v, b[i].v);
    }
    // Another texture size builds anew.
    arc.textureSize = elVec2(148, 148);
    arc.build(b, elVec2(0.5f, 0.5f));
    EXPECT_NE(c[1].u, b[1].u);
}

// A heat of 100 sets burstLatch and leaves two tweens, the burst and the fade. Dropping to 50 and
// rising to 100 again adds none, because the latch holds. reset clears the latch and sets alpha to
// 0.2.
TEST_F(Meters, TyreHeatBurstsOnceUntilReset) {
    gaHUDItemTireHeat heat(nullptr, 0);
    heat.create();
    heat.reset();
    heat.visible = 1;
    readings.heat = 100.0f;
    heat.update();
    EXPECT_EQ(1, heat.burstLatch);
    ASSERT_EQ(1u, heat.tweens.tweens.size() - 1);  // burst, then the fade of glow and backs
    const size_t after = heat.tweens.tweens.size();
    readings.heat = 50.0f;
    heat.update();
    readings.heat = 100.0f;
    heat.update();
    EXPECT_LE(heat.tweens.tweens.size(), after);
    heat.reset();
    EXPECT_EQ(0, heat.burstLatch);
    EXPECT_FLOAT_EQ(0.2f, heat.alpha);
    heat.destroy();
}

// Sampling comes about every 1/15 s, about 0.067 s, so with 0.02 s steps the first update leaves
// lastHeat at -1. Three more updates, 0.08 s in all, take a sample with infinity clamped to 1.
// Four more take a NaN sample as 0.
TEST_F(Meters, TyreHeatSamplesAboutFifteenTimesASecond) {
    gaHUDItemTireHeat heat(nullptr, 0);
    heat.create();
    heat.reset();
    stepTimeScaled = stepTimeUnscaled = 0.02f;
    readings.heat = 30.0f;
    heat.update();  // 0.02 s: not yet
    EXPECT_FLOAT_EQ(-1.0f, heat.lastHeat);
    readings.heat = kInf;
    heat.update();
    heat.update();
    heat.update();
    EXPECT_FLOAT_EQ(1.0f, heat.lastHeat);  // inf is clamped
    readings.heat = kNaN;
    for (int i = 0; i < 4; ++i) heat.update();
    EXPECT_FLOAT_EQ(0.0f, heat.lastHeat);
    heat.destroy();
}

// The offset is a fraction of the whole UI screen, 0.36 of its width and 0.7 of its height, even
// though this HUD covers half the screen.
TEST_F(Meters, TyreHeatOffsetFollowsTheWholeScreen) {
    gaHUD hud(1);
    hud.scale = elVec2(0.5f, 0.5f);
    hud.origin = elVec2(640.0f, 0.0f);
    gaHUDItemTireHeat heat(&hud, 1);
    heat.create();
    const elVec2 screen = getUIScreenSize(false);
    EXPECT_FLOAT_EQ(0.36f * screen.x, heat.offset.x);
    EXPECT_FLOAT_EQ(0.7f * screen.y, heat.offset.y);
    heat.destroy();
}

// The result is score / goal clamped to [0, 1], so 5 / 10 gives 0.5 and 12 / 10 gives 1. A goal of
// 0 with a positive score gives 1, a negative goal with a score of 0 gives 0, and a NaN score
// gives 0.
TEST_F(Meters, WheelieFraction) {
    EXPECT_FLOAT_EQ(0.5f, gaHUDItemWheelieBalance::fraction(5, 10));
    EXPECT_FLOAT_EQ(1.0f, gaHUDItemWheelieBalance::fraction(12, 10));
    EXPECT_FLOAT_EQ(1.0f, gaHUDItemWheelieBalance::fraction(3, 0));
    EXPECT_FLOAT_EQ(0.0f, gaHUDItemWheelieBalance::fraction(0, -1));
    EXPECT_FLOAT_EQ(0.0f, gaHUDItemWheelieBalance::fraction(kNaN, 10));
}

// The stored balance is clamped to [0, 90], with NaN stored as 0. The marker sits at -126, 0 and
// +126 from shownPos.y for 0, 45 and 90 degrees. A score of 20 against the goal of 10 gives a
// fraction of 1, lights point 150 white and starts no tween.
TEST_F(Meters, WheelieMarkerAndScore) {
    gaHUDItemWheelieBalance wheelie(nullptr, 3);
    wheelie.create();
    wheelie.reset();
    const float y = wheelie.shownPos.y;
    struct Case {
        float angle, markerY, stored;
    } cases[] = {{45, 0, 45}, {0, -126, 0}, {90, 126, 90}, {120, 126, 90}, {-5, -126, 0}, {kNaN, -126, 0}};
    for (const Case& c : cases) {
        wheelie.setBalance(c.angle);
        wheelie.update();
        EXPECT_FLOAT_EQ(y + c.markerY, wheelie.marker->position.y) << c.angle;
        EXPECT_FLOAT_EQ(c.stored, wheelie.balance) << c.angle;
    }
    // A score at or above the goal lights the whole sweep, without a burst.
    readings.score = 20.0f;
    stepTimeScaled = 0.1f;
    wheelie.update();
    EXPECT_FLOAT_EQ(1.0f, wheelie.lastFraction);
    EXPECT_TRUE(wheelie.tweens.tweens.empty());
    EXPECT_EQ(elColour(1, 1, 1, 1).packRgba(), wheelie.meter->polygon[150].colour);
    wheelie.destroy();
}

// The shown count only rises, so 3 and -4 after 42 keep 42. digits caps 150 at 99, and 7 has a
// tens digit of 0. reset returns the shown count to 0, and cutLabel cuts a 30-character label to
// 23.
TEST_F(Meters, TokensOnlyRise) {
    gaHUDItemTokens tokens(nullptr, 0);
    tokens.create();
    tokens.visible = 1;
    struct Case {
        int32_t count, shown;
    } cases[] = {{7, 7}, {42, 42}, {3, 42}, {-4, 42}, {150, 150}};
    for (const Case& c : cases) {
        readings.tokenCount = c.count;
        tokens.update();
        EXPECT_EQ(c.shown, tokens.shown) << c.count;
    }
    int32_t u = 0, t = 0;
    gaHUDItemTokens::digits(150, u, t);
    EXPECT_EQ(9, u);
    EXPECT_EQ(9, t);
    gaHUDItemTokens::digits(7, u, t);
    EXPECT_EQ(0, t);
    tokens.reset();
    EXPECT_EQ(0, tokens.shown);
    EXPECT_EQ(std::string(23, 'x'), gaHUDItemTokens::cutLabel(std::string(30, 'x').c_str()));
    tokens.destroy();
}

}  // namespace
