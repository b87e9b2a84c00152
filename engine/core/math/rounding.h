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
