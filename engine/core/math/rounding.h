#pragma once
// Rounding of floats to integers.
#include <cmath>
#include <cstdint>

// floor(x + 0.5) as an integer; NaN gives 0 and values beyond the int range stop at its ends.
inline int32_t nearestInt(float x) {
    if (std::isnan(x)) return 0;
    const double r = std::floor(static_cast<double>(x) + 0.5);
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// The integer part of x (toward zero), as a cast would give it for values in range;
// NaN gives 0 and values beyond the int range (infinities too) stop at its ends.
inline int32_t truncToInt(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// The same for the 64-bit range.
inline int64_t truncToInt64(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775807.0) return INT64_MAX;
    if (x <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(x);
}

// x in steps of 1 / stepsPerUnit (10: tenths, 100: hundredths), truncated toward zero,
// except that a value within float precision of a step counts as that step. A value
// settled to tenths is the float nearest them, just under or just over (15.4 is
// 15.3999996): truncated plainly it would read a step less than it stands for. The
// slack is four float steps of x, and never less than a thousandth of a step, so that
// a settled value less a whole number (a bonus) still counts as settled; anything
// further from a step (59.97 in tenths) is truncated.
inline int64_t truncToSteps(float x, int32_t stepsPerUnit) {
    const double scaled = static_cast<double>(x) * stepsPerUnit;
    const double nearest = std::round(scaled);
    const float magnitude = std::fabs(x);
    const double floatStep =
        static_cast<double>(std::nextafter(magnitude, HUGE_VALF)) - static_cast<double>(magnitude);
    const double slack = std::fmax(4.0 * floatStep * stepsPerUnit, 1e-3);
    return truncToInt64(std::fabs(scaled - nearest) <= slack ? nearest : scaled);
}
