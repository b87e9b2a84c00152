// The glyph rows of the numeric readouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/hud/readoutglyphs.h"

namespace {

using Row = gaReadoutRow;

// Keeps only the non-negative glyphs, in order, dropping the -1 that fills unused cells wherever
// it sits, so each expectation lists just the glyphs that are drawn.
std::vector<int32_t> shown(const Row& row) {
    std::vector<int32_t> out;
    for (int32_t g : row.glyphs)
        if (g >= 0) out.push_back(g);
    return out;
}

// Only red, green and blue are compared; alpha is left unchecked.
void expectGlyphColour(const elColour& c, float r, float g, float b) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
}

// The clock row is two minute digits, two second digits and two hundredths digits. For example,
// 83.456 s is 1 min 23.456 s, which shows 01:23.45 because the hundredths are cut, not rounded.
// Negative and NaN input both read as zero.
TEST(ReadoutGlyphs, Clock) {
    const struct {
        float seconds;
        std::vector<int32_t> glyphs;
    } cases[] = {
        {83.456f, {0, 1, Row::kMinutes, 2, 3, Row::kFraction, 4, 5}},
        {-2.0f, {0, 0, Row::kMinutes, 0, 0, Row::kFraction, 0, 0}},
        {std::numeric_limits<float>::quiet_NaN(), {0, 0, Row::kMinutes, 0, 0, Row::kFraction, 0, 0}},
        // From 100 minutes the strip has no cell: the clock stops at 99:59.99.
        {7000.0f, {9, 9, Row::kMinutes, 5, 9, Row::kFraction, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const Row row = gaReadoutGlyphs::clock(c.seconds);
        EXPECT_EQ(shown(row), c.glyphs);
        // The clock fills eight cells, so cells 8 and 9 of the row stay empty at -1.
        EXPECT_EQ(row.glyphs[8], -1);
        EXPECT_EQ(row.glyphs[9], -1);
    }
}

// The signed time row is a sign, one minute digit, two second digits and one tenths digit. With 0
// as the second argument, 2.5 is green and -0.04 is white. -0.04 keeps its minus sign while its
// digits cut to zero. 700 s (11:40) clamps to +9:59.9, and -700 with -1 is red.
TEST(ReadoutGlyphs, SignedTime) {
    Row row = gaReadoutGlyphs::signedTime(2.5f, 0);
    EXPECT_EQ(shown(row), (std::vector<int32_t>{Row::kPlus, 0, Row::kMinutes, 0, 2, Row::kFraction, 5}));
    expectGlyphColour(row.colour, 0, 1, 0);
    row = gaReadoutGlyphs::signedTime(-0.04f, 0);
    EXPECT_EQ(shown(row), (std::vector<int32_t>{Row::kMinus, 0, Row::kMinutes, 0, 0, Row::kFraction, 0}));
    expectGlyphColour(row.colour, 1, 1, 1);
    row = gaReadoutGlyphs::signedTime(700.0f, 1);
    EXPECT_EQ(shown(row), (std::vector<int32_t>{Row::kPlus, 9, Row::kMinutes, 5, 9, Row::kFraction, 9}));
    row = gaReadoutGlyphs::signedTime(-700.0f, -1);
    EXPECT_EQ(row.glyphs[0], Row::kMinus);
    expectGlyphColour(row.colour, 1, 0, 0);
    row = gaReadoutGlyphs::signedTime(std::numeric_limits<float>::infinity(), 0);
    // Infinity gives a minus sign over zero digits.
    EXPECT_EQ(row.glyphs[0], Row::kMinus) << "non-finite shows 0";
}

TEST(ReadoutGlyphs, Speed) {
    // Both 0 and 1000 read as 999.
    EXPECT_EQ(shown(gaReadoutGlyphs::speed(0)), (std::vector<int32_t>{9, 9, 9}));
    EXPECT_EQ(shown(gaReadoutGlyphs::speed(1000)), (std::vector<int32_t>{9, 9, 9}));
    EXPECT_EQ(shown(gaReadoutGlyphs::speed(141)), (std::vector<int32_t>{1, 4, 1}));
    // The speed is padded to three digits with leading zeros.
    EXPECT_EQ(shown(gaReadoutGlyphs::speed(7)), (std::vector<int32_t>{0, 0, 7}));
}

TEST(ReadoutGlyphs, PositionAndLaps) {
    // The first argument is zero-based, so position(2, 3) shows 3 of 3 in red and position(1, 3)
    // shows 2 of 3 in green.
    Row row = gaReadoutGlyphs::position(2, 3);
    EXPECT_EQ(shown(row), (std::vector<int32_t>{3, Row::kOf, 3}));
    expectGlyphColour(row.colour, 1, 0, 0);
    row = gaReadoutGlyphs::position(1, 3);
    EXPECT_EQ(shown(row), (std::vector<int32_t>{2, Row::kOf, 3}));
    expectGlyphColour(row.colour, 0, 1, 0);
    // Two-digit numbers are written digit by digit.
    EXPECT_EQ(shown(gaReadoutGlyphs::position(11, 12)), (std::vector<int32_t>{1, 2, Row::kOf, 1, 2}));

    // A lap count of 0 or 51 is refused. The row then draws nothing, while 50 is accepted further
    // down.
    for (int32_t count : {0, 51}) {
        EXPECT_FALSE(gaReadoutGlyphs::laps(0, count, row)) << count;
        EXPECT_TRUE(shown(row).empty());
    }
    // The lap number is zero-based and clamped to 0..count-1 before one is added. So -1 shows 1 of
    // 3 and 7 shows 3 of 3.
    ASSERT_TRUE(gaReadoutGlyphs::laps(-1, 3, row));
    EXPECT_EQ(shown(row), (std::vector<int32_t>{1, Row::kOf, 3}));
    ASSERT_TRUE(gaReadoutGlyphs::laps(7, 3, row));
    EXPECT_EQ(shown(row), (std::vector<int32_t>{3, Row::kOf, 3}));
    ASSERT_TRUE(gaReadoutGlyphs::laps(11, 50, row));
    EXPECT_EQ(shown(row), (std::vector<int32_t>{1, 2, Row::kOf, 5, 0}));
}

TEST(ReadoutGlyphs, Counter) {
    EXPECT_EQ(shown(gaReadoutGlyphs::counter(7)), (std::vector<int32_t>{Row::kCounterPrefix, 7}));
    EXPECT_EQ(shown(gaReadoutGlyphs::counter(12)), (std::vector<int32_t>{Row::kCounterPrefix, 1, 2}));
    // The counter shows no leading zero. A negative value shows 0 and 250 clamps to 99.
    EXPECT_EQ(shown(gaReadoutGlyphs::counter(-4)), (std::vector<int32_t>{Row::kCounterPrefix, 0}));
    EXPECT_EQ(shown(gaReadoutGlyphs::counter(250)), (std::vector<int32_t>{Row::kCounterPrefix, 9, 9}));
}

}  // namespace
