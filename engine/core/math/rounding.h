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
