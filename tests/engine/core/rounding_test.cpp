// Rounding to the nearest integer: halves go up (toward +infinity), and values
// no int can hold stop at the ends instead of overflowing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/math/rounding.h"

// Halves round toward +infinity, not to even: 2.5 gives 3, -0.5 gives 0 and -2.5 gives -2. Values
// beyond the int range, including the infinities, stop at INT32_MAX or INT32_MIN, and NaN gives 0.
TEST(Rounding, NearestIntRoundsHalvesUpAndStaysInRange) {
    const struct {
        float x;
        int32_t wanted;
    } cases[] = {
        {0.0f, 0},      {0.49f, 0},   {0.5f, 1},   {1.5f, 2},     {2.5f, 3},       {-0.5f, 0},
        {-0.51f, -1},   {-1.5f, -1},  {-2.5f, -2}, {119.6f, 120}, {1e10f, INT32_MAX}, {-1e10f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX}, {-std::numeric_limits<float>::infinity(), INT32_MIN},
        {std::nanf(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.wanted, nearestInt(c.x)) << c.x;
}

TEST(Rounding, TruncationTowardZeroSaturatesAndNaNGivesZero) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        int32_t wanted32;
        int64_t wanted64;
    } cases[] = {
        {0.0, 0, 0},
        {2.9, 2, 2},
        {-2.9, -2, -2},
        {2147483647.5, INT32_MAX, 2147483647},
        {-2147483648.9, INT32_MIN, -2147483648LL},
        {1e30, INT32_MAX, INT64_MAX},
        {-1e30, INT32_MIN, INT64_MIN},
        {inf, INT32_MAX, INT64_MAX},
        {-inf, INT32_MIN, INT64_MIN},
        {std::nan(""), 0, 0},
    };
    for (const auto& c : cases) {
        // Truncation drops the fraction toward zero, so 2147483647.5 gives exactly INT32_MAX and
        // -2147483648.9 gives INT32_MIN. 1e30 and the infinities saturate in both widths, and NaN
        // gives 0.
        EXPECT_EQ(c.wanted32, truncToInt(c.x)) << c.x;
        EXPECT_EQ(c.wanted64, truncToInt64(c.x)) << c.x;
    }
}
