// The generic readouts: what each id writes on its glyph row, the colours,
// the pop row's bursts and time popups, freezing, and the event icon.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "game/base/steptime.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemgeneric.h"
#include "hudfakes.h"

namespace {

// Lists a row's frames, -1 for a missing or hidden cell, then drops trailing -1s: an empty vector
// means nothing shows, while a leading hidden cell stays, as in the platform counter's {-1, 7}.
std::vector<int32_t> row(const elSSP<elVisual2d> (&cells)[gaHUDItemGeneric::kGlyphs]) {
    std::vector<int32_t> out;
    for (const elSSP<elVisual2d>& c : cells) out.push_back(c && c->shown ? c->frame : -1);
    while (!out.empty() && out.back() == -1) out.pop_back();
    return out;
}

// Compares red, green and blue only; alpha is not checked.
void expectColour(const elVisual2d& v, float r, float g, float b) {
    EXPECT_FLOAT_EQ(v.colour.x, r);
    EXPECT_FLOAT_EQ(v.colour.y, g);
    EXPECT_FLOAT_EQ(v.colour.z, b);
}

class ReadoutTest : public ::testing::Test {
protected:
    // 60 updates make one second, so 30 updates are half a second.
    void SetUp() override { stepTimeUnscaled = stepTimeScaled = 1.0f / 60.0f; }
    // Each call replaces the previous item, creates the new one and calls show with false first,
    // the opposite of the call HiddenReadoutsShowNothing uses to hide.
    gaHUDItemGeneric& make(int32_t id) {
        item = elSSP<gaHUDItemGeneric>(new gaHUDItemGeneric(&hud, 0, id));
        item->create();
        item->show(false, 1.0f, 0.0f, false);
        return *item;
    }
    // Tests set these fields before make or update; they are the values the readouts show.
    FakeHUDSources sources;
    gaHUD hud{0};
    elSSP<gaHUDItemGeneric> item;
};

// The clocks stand on the scene with no plate: their digits are drawn with
// ordinary blending (their strip's dark rim keeps them readable over a pale
// sky); the readouts on plates add their digits' light.
TEST_F(ReadoutTest, ClocksBlendTheirDigitsAndPlatedReadoutsAddThem) {
    for (const int32_t id : {kHUDRaceClock, kHUDCountdownClock}) {
        gaHUDItemGeneric& clock = make(id);
        for (const elSSP<elVisual2d>& d : clock.digits) {
            ASSERT_TRUE(d) << id;
            // additive 0 means ordinary blending for every clock digit.
            EXPECT_EQ(0, d->additive) << id;
        }
    }
    gaHUDItemGeneric& distance = make(kHUDDistanceReadout);
    ASSERT_TRUE(distance.plate);
    for (const elSSP<elVisual2d>& d : distance.digits) {
        ASSERT_TRUE(d);
        // The plated distance readout draws every digit additively.
        EXPECT_EQ(1, d->additive);
    }
}

TEST_F(ReadoutTest, ClocksWriteMinutesSecondsAndHundredths) {
    sources.clock = 83.456f;
    gaHUDItemGeneric& clock = make(kHUDRaceClock);
    clock.update();
    // 83.456 s reads 01:23.45, frames 12 and 13 being the two separators; the hundredths are
    // truncated, not rounded (45.6 gives 45).
    EXPECT_EQ(row(clock.digits), (std::vector<int32_t>{0, 1, 12, 2, 3, 13, 4, 5}));
    expectColour(*clock.digits[0], 1, 1, 1);
    // Clocks have no plate.
    EXPECT_FALSE(clock.plate);
    // The countdown clock stops at 0 and reads pink under five seconds.
    sources.countdown = -2.0f;
    gaHUDItemGeneric& countdown = make(kHUDCountdownClock);
    countdown.update();
    // A countdown of -2 s clamps to 00:00.00 and reads pink (1, 0.5, 0.5).
    EXPECT_EQ(row(countdown.digits), (std::vector<int32_t>{0, 0, 12, 0, 0, 13, 0, 0}));
    expectColour(*countdown.digits[0], 1, 0.5f, 0.5f);
    // From 100 minutes the clock holds at 99:59.99.
    sources.clock = 7000.0f;
    gaHUDItemGeneric& longClock = make(kHUDRaceClock);
    longClock.update();
    // 7000 s, past 100 minutes, holds at 99:59.99.
    EXPECT_EQ(row(longClock.digits), (std::vector<int32_t>{9, 9, 12, 5, 9, 13, 9, 9}));
}

TEST_F(ReadoutTest, AFrozenClockKeepsItsValue) {
    sources.clock = 10.0f;
    gaHUDItemGeneric& clock = make(kHUDRaceClock);
    clock.update();
    // With live cleared the clock keeps 10 s even though the source moves to 20; cell 3 is the
    // tens of seconds, 1 frozen, 2 after reset unfreezes it.
    clock.live = 0;
    sources.clock = 20.0f;
    clock.update();
    EXPECT_EQ(row(clock.digits)[3], 1);
    EXPECT_FLOAT_EQ(clock.frozenValue, 10.0f);
    clock.reset();
    clock.update();
    EXPECT_EQ(row(clock.digits)[3], 2);
}

TEST_F(ReadoutTest, PositionAndLaps) {
    sources.type = 9;
    sources.visiblePlayers = 3;
    sources.rank = 2;
    gaHUDItemGeneric& position = make(kHUDPositionReadout);
    position.update();
    // Rank 2 of 3 players reads 3/3 (frame 16 is the separator) in red; rank 1 reads 2/3 in green,
    // so the shown place is rank plus one.
    EXPECT_EQ(row(position.digits), (std::vector<int32_t>{3, 16, 3}));
    expectColour(*position.digits[0], 1, 0, 0);
    sources.rank = 1;
    position.update();
    EXPECT_EQ(row(position.digits), (std::vector<int32_t>{2, 16, 3}));
    expectColour(*position.digits[0], 0, 1, 0);
    // Two-digit places are written digit by digit.
    sources.rank = 10;
    sources.visiblePlayers = 12;
    position.update();
    // Rank 10 of 12 reads 11/12, each number written digit by digit.
    EXPECT_EQ(row(position.digits), (std::vector<int32_t>{1, 1, 16, 1, 2}));

    sources.type = 30;
    sources.laps = 3;
    sources.lap = -1;
    gaHUDItemGeneric& laps = make(kHUDLapsReadout);
    laps.update();
    // Lap -1 reads 1 of 3 in green; lap 7 reads 3 of 3, never past the count.
    EXPECT_EQ(row(laps.digits), (std::vector<int32_t>{1, 16, 3}));
    expectColour(*laps.digits[0], 0, 1, 0);
    sources.lap = 7;
    laps.update();
    EXPECT_EQ(row(laps.digits), (std::vector<int32_t>{3, 16, 3}));
    // A lap count of 0 or 51 hides the row, the plate and the icon.
    for (int32_t count : {0, 51}) {
        sources.laps = count;
        laps.update();
        EXPECT_TRUE(row(laps.digits).empty()) << count;
        EXPECT_FALSE(laps.plate->shown) << count;
        EXPECT_FALSE(laps.icon->shown) << count;
    }
}

TEST_F(ReadoutTest, CountersAndTheirBurst) {
    sources.type = 12;
    gaHUDItemGeneric& counter = make(kHUDCounterReadout);
    counter.update();
    // The counter leads with frame 10; a value that has not changed leaves the pop row empty.
    EXPECT_EQ(row(counter.digits), (std::vector<int32_t>{10, 0}));
    EXPECT_TRUE(row(counter.popDigits).empty());
    sources.records[0].counter = 7;
    counter.update();
    EXPECT_EQ(row(counter.digits), (std::vector<int32_t>{10, 7}));
    // A change bursts: the pop row copies the glyphs, grows and fades.
    EXPECT_EQ(row(counter.popDigits), (std::vector<int32_t>{10, 7}));
    // After 30 updates (0.5 s) the pop row has grown past 1.5 and faded below 0.6; 40 more (about
    // 1.17 s in all) clear it.
    for (int i = 0; i < 30; ++i) counter.update();
    EXPECT_GT(counter.popDigits[1]->scale.x, 1.5f);
    EXPECT_LT(counter.popDigits[1]->colour.w, 0.6f);
    for (int i = 0; i < 40; ++i) counter.update();
    EXPECT_TRUE(row(counter.popDigits).empty());
    sources.records[0].counter = 12;
    counter.update();
    EXPECT_EQ(row(counter.digits), (std::vector<int32_t>{10, 1, 2}));

    // Type 21 shows platformCount behind a hidden first cell.
    sources.type = 21;
    sources.records[0].platformCount = 7;
    gaHUDItemGeneric& platforms = make(kHUDCounterReadout);
    platforms.update();
    EXPECT_EQ(row(platforms.digits), (std::vector<int32_t>{-1, 7}));
}

TEST_F(ReadoutTest, SpeedsWithTheUnits) {
    sources.type = 11;
    sources.imperialUnits = false;
    sources.records[0].speedCheckTotal = 88.0f;
    gaHUDItemGeneric& speed = make(kHUDSpeedReadout);
    speed.update();
    // 88 reads 141 with metric units, under the "KPHUpper" label.
    EXPECT_EQ(row(speed.digits), (std::vector<int32_t>{1, 4, 1}));
    EXPECT_EQ(speed.label->key, "KPHUpper");
    // A standing car reads 999, like one off the scale.
    sources.records[0].speedCheckTotal = 0.0f;
    speed.update();
    // A total of 0 reads 999, and so does 1000 in imperial units: the row never passes three
    // nines.
    EXPECT_EQ(row(speed.digits), (std::vector<int32_t>{9, 9, 9}));
    sources.imperialUnits = true;
    sources.records[0].speedCheckTotal = 1000.0f;
    speed.update();
    EXPECT_EQ(row(speed.digits), (std::vector<int32_t>{9, 9, 9}));
    EXPECT_EQ(speed.label->key, "MPHUpper");
}

TEST_F(ReadoutTest, DistancesWithTheDragRaceSign) {
    struct Case {
        int32_t type;
        float feet;
        std::vector<int32_t> glyphs;
    } cases[] = {{14, 1500.7f, {11, 1, 5, 0, 0}},
                 {14, -20.0f, {15, 2, 0}},
                 {14, 0.4f, {0}},
                 {8, -20.0f, {0}},
                 {8, std::numeric_limits<float>::quiet_NaN(), {0}},
                 {8, 123.0f, {1, 2, 3}}};
    // Type 14 writes a sign, frame 11 ahead or 15 behind, and drops it near zero (0.4 reads 0);
    // 1500.7 truncates to 1500; type 8 writes no sign, and both negative and NaN read 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feet);
        sources.type = c.type;
        sources.records[0].distance = c.feet;
        gaHUDItemGeneric& distance = make(kHUDDistanceReadout);
        distance.update();
        EXPECT_EQ(row(distance.digits), c.glyphs);
    }
    sources.type = 14;
    sources.records[0].distance = -20.0f;
    gaHUDItemGeneric& behind = make(kHUDDistanceReadout);
    behind.update();
    // Behind the leader the sign reads pink and the digits red.
    expectColour(*behind.digits[0], 1, 0.5f, 0.5f);
    expectColour(*behind.digits[1], 1, 0, 0);
    // The units follow the profile.
    sources.imperialUnits = false;
    sources.records[0].distance = 1000.0f;
    behind.update();
    // With metric units 1000 feet reads 304 after sign frame 11, under "HUD_Meters".
    EXPECT_EQ(row(behind.digits), (std::vector<int32_t>{11, 3, 0, 4}));
    EXPECT_EQ(behind.label->key, "HUD_Meters");
}

TEST_F(ReadoutTest, SignedTimes) {
    gaHUDItemGeneric& split = make(kHUDSignedTime);
    split.value = 2.5f;
    split.update();
    // 2.5 reads +0:02.5 in green, tenths after frame 13; -0.04 reads -0:00.0 in white.
    EXPECT_EQ(row(split.digits), (std::vector<int32_t>{11, 0, 12, 0, 2, 13, 5}));
    expectColour(*split.digits[0], 0, 1, 0);
    split.value = -0.04f;
    split.update();
    EXPECT_EQ(row(split.digits), (std::vector<int32_t>{15, 0, 12, 0, 0, 13, 0}));
    expectColour(*split.digits[0], 1, 1, 1);
    split.valueSign = -1;
    split.value = 700.0f;
    split.update();
    // With valueSign -1, 700 caps at 9:59.9 behind frame 11 and reads red.
    EXPECT_EQ(row(split.digits), (std::vector<int32_t>{11, 9, 12, 5, 9, 13, 9}));
    expectColour(*split.digits[0], 1, 0, 0);
}

TEST_F(ReadoutTest, APenaltyPopsUpInRedAndTintsTheClock) {
    sources.countdown = 30.0f;
    gaHUDItemGeneric& clock = make(kHUDCountdownClock);
    clock.update();
    // The pop row's resting y is taken before the popup so its rise can be measured.
    const float restY = clock.popDigits[0]->position.y;
    clock.showValue(-3.2f);
    // showValue(-3.2) writes -0:03.2 in red on the pop row, and the next update tints the clock
    // pink.
    EXPECT_EQ(row(clock.popDigits), (std::vector<int32_t>{15, 0, 12, 0, 3, 13, 2}));
    expectColour(*clock.popDigits[0], 1, 0, 0);
    clock.update();
    expectColour(*clock.digits[0], 1, 0.5f, 0.5f);
    for (int i = 0; i < 30; ++i) clock.update();
    // Rising by 50 units over the second.
    EXPECT_LT(clock.popDigits[0]->position.y, restY - 20.0f);
    for (int i = 0; i < 40; ++i) clock.update();
    // 70 updates after the popup it has ended and the clock is white again.
    EXPECT_EQ(clock.popping, 0);
    expectColour(*clock.digits[0], 1, 1, 1);
}

TEST_F(ReadoutTest, HiddenReadoutsShowNothing) {
    sources.type = 12;
    gaHUDItemGeneric& counter = make(kHUDCounterReadout);
    counter.update();
    // show with true first and zero times acts at once: the readout goes inactive and its digits,
    // plate and icon all hide.
    counter.show(true, 0.0f, 0.0f, false);
    EXPECT_FALSE(counter.active);
    EXPECT_TRUE(row(counter.digits).empty());
    EXPECT_FALSE(counter.plate->shown);
    EXPECT_FALSE(counter.icon->shown);
}

TEST_F(ReadoutTest, EventIcons) {
    struct Case {
        int32_t type, overrideIcon, id, icon;
    } cases[] = {{0, -1, 9, 0},  {7, -1, 8, 1},  {7, -1, 11, 4}, {14, -1, 8, 1}, {14, -1, 11, 9},
                 {21, -1, 10, 3}, {21, -1, 8, 1}, {30, -1, 9, 2}, {40, -1, 9, 0}, {5, -1, 9, 1},
                 {5, 6, 9, 6}};
    // iconIndex maps event type, override and readout id to an icon; -1 means no override, while 6
    // replaces the icon that type 5 and id 9 give (1).
    for (const Case& c : cases)
        EXPECT_EQ(gaHUDItemGeneric::iconIndex(c.type, c.overrideIcon, c.id), c.icon) << c.type << " " << c.id;
}

}  // namespace
