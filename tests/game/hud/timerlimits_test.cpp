// The race timer's frames for a clock that is infinite or past the int range: the
// whole part reads the int range's top and the tenths stay a digit.
#include <gtest/gtest.h>

#include <limits>

#include "game/hud/meters/huditemtimer.h"

TEST(TimerLimits, InfiniteAndHugeClocks) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float t;
        int32_t minutes, tens, units, tenths;
        bool warning;
    } cases[] = {
        // 2147483647 s: 7 past the minute, the strip's last minutes frame.
        {inf, 15, 0, 7, 0, false},
        {3e9f, 15, 0, 7, 9, false},
        {3.4e38f, 15, 0, 7, 9, false},
        {-inf, 0, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        int32_t f[6];
        bool warning = false;
        gaHUDItemTimer::frames(c.t, f, warning);
        EXPECT_EQ(c.tenths, f[0]) << c.t;
        EXPECT_EQ(c.units, f[2]) << c.t;
        EXPECT_EQ(c.tens, f[3]) << c.t;
        EXPECT_EQ(c.minutes, f[5]) << c.t;
        EXPECT_EQ(c.warning, warning) << c.t;
    }
}
