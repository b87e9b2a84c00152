/*
 * Holds each message's base, scale and cap, and computes a message's points as scale x base^value.
 * A table of answers for the whole values 0..7 of every id is filled once at start-up by the same
 * computation. messagePoints returns a stored number for those values and uses messagePointsByRule
 * for any other value, so both paths give the same result for a given id and value.
 */
#include "game/stats/messagepoints.h"

#include <cmath>
#include <limits>

// Base, scale and cap per message id. Kept as is: message 17 scores 100, not the 1000
// of its neighbours' pattern (the event tables were tuned around it).
const gaMessagePoints kMessagePointsTable[kMessageCount] = {
    {1.0f, 500.0f, 500.0f},  // 0
    {1.0f, 200.0f, -1.0f},  // 1
    {1.0f, 10000.0f, -1.0f},  // 2
    {1.0f, 25000.0f, -1.0f},  // 3
    {1.0f, 1000.0f, -1.0f},  // 4
    {3.0f, 750.0f, -1.0f},  // 5
    {1.0f, 50000.0f, -1.0f},  // 6
    {2.5f, 1000.0f, -1.0f},  // 7
    {1.0f, 125.0f, -1.0f},  // 8
    {1.0f, 250.0f, -1.0f},  // 9
    {1.0f, 500.0f, -1.0f},  // 10
    {1.0f, 1000.0f, -1.0f},  // 11
    {1.0f, 2000.0f, -1.0f},  // 12
    {1.0f, 4000.0f, -1.0f},  // 13
    {1.0f, 125.0f, -1.0f},  // 14
    {1.0f, 250.0f, -1.0f},  // 15
    {1.0f, 500.0f, -1.0f},  // 16
    {1.0f, 100.0f, -1.0f},  // 17
    {1.0f, 2000.0f, -1.0f},  // 18
    {1.0f, 4000.0f, -1.0f},  // 19
    {1.0f, 125.0f, -1.0f},  // 20
    {1.0f, 250.0f, -1.0f},  // 21
    {1.0f, 500.0f, -1.0f},  // 22
    {1.0f, 1000.0f, -1.0f},  // 23
    {1.0f, 2000.0f, -1.0f},  // 24
    {1.0f, 4000.0f, -1.0f},  // 25
    {1.0f, 125.0f, -1.0f},  // 26
    {1.0f, 250.0f, -1.0f},  // 27
    {1.0f, 500.0f, -1.0f},  // 28
    {1.0f, 1000.0f, -1.0f},  // 29
    {1.0f, 2000.0f, -1.0f},  // 30
    {1.0f, 4000.0f, -1.0f},  // 31
    {1.0f, 1000.0f, -1.0f},  // 32
    {1.0f, 2000.0f, -1.0f},  // 33
    {1.0f, 4000.0f, -1.0f},  // 34
    {1.0f, 1500.0f, -1.0f},  // 35
    {1.0f, 1000.0f, -1.0f},  // 36
    {1.0f, 1000.0f, -1.0f},  // 37
    {1.0f, 0.0f, -1.0f},  // 38
    {1.0f, 0.0f, -1.0f},  // 39
    {1.0f, 0.0f, -1.0f},  // 40
    {1.0f, 1000.0f, -1.0f},  // 41
    {1.0f, 2000.0f, -1.0f},  // 42
    {1.0f, 5000.0f, -1.0f},  // 43
    {1.0f, 1000.0f, -1.0f},  // 44
    {1.0f, 5000.0f, -1.0f},  // 45
    {1.0f, 1000.0f, -1.0f},  // 46
    {1.0f, 1000.0f, -1.0f},  // 47
    {1.0f, 5000.0f, -1.0f},  // 48
    {2.0f, 100.0f, -1.0f},  // 49
    {3.0f, 100.0f, -1.0f},  // 50
    {2.0f, 100.0f, -1.0f},  // 51
    {2.0f, 100.0f, -1.0f},  // 52
    {2.0f, 100.0f, -1.0f},  // 53
    {1.0f, 0.0f, -1.0f},  // 54
    {1.0f, 500.0f, -1.0f},  // 55
    {1.0f, 0.0f, -1.0f},  // 56
    {1.0f, 0.0f, -1.0f},  // 57
    {1.0f, 500.0f, -1.0f},  // 58
    {1.0f, 0.0f, -1.0f},  // 59
    {1.0f, 1000.0f, -1.0f},  // 60
    {1.0f, 0.0f, -1.0f},  // 61
    {1.0f, 0.0f, -1.0f},  // 62
    {1.0f, 0.0f, -1.0f},  // 63
    {1.0f, 0.0f, -1.0f},  // 64
    {1.0f, 0.0f, -1.0f},  // 65
    {1.0f, 0.0f, -1.0f},  // 66
    {1.0f, 0.0f, -1.0f},  // 67
    {1.0f, 100.0f, -1.0f},  // 68
    {1.0f, 250.0f, -1.0f},  // 69
    {1.0f, 1000.0f, -1.0f},  // 70
    {1.0f, 6000.0f, -1.0f},  // 71
    {1.0f, 100.0f, -1.0f},  // 72
    {1.0f, 100.0f, -1.0f},  // 73
    {1.0f, 100.0f, -1.0f},  // 74
    {1.0f, 5000.0f, -1.0f},  // 75
    {1.0f, 200.0f, -1.0f},  // 76
    {1.0f, 500.0f, -1.0f},  // 77
    {1.0f, 100.0f, -1.0f},  // 78
    {1.0f, 7000.0f, -1.0f},  // 79
    {1.0f, 100.0f, -1.0f},  // 80
    {1.0f, 100.0f, -1.0f},  // 81
    {1.0f, 100.0f, -1.0f},  // 82
    {1.0f, 100.0f, -1.0f},  // 83
    {1.0f, 100.0f, -1.0f},  // 84
    {1.0f, 1000.0f, -1.0f},  // 85
    {1.0f, 1000.0f, -1.0f},  // 86
    {1.0f, 2000.0f, -1.0f},  // 87
    {1.0f, 1000.0f, -1.0f},  // 88
    {1.0f, 500.0f, -1.0f},  // 89
    {1.0f, 2000.0f, -1.0f},  // 90
    {1.0f, 500.0f, -1.0f},  // 91
    {1.0f, 500.0f, -1.0f},  // 92
    {1.0f, 1000.0f, -1.0f},  // 93
    {1.0f, 1000.0f, -1.0f},  // 94
    {1.0f, 1000.0f, -1.0f},  // 95
    {1.0f, 500.0f, -1.0f},  // 96
    {1.0f, 100.0f, -1.0f},  // 97
    {1.0f, 0.0f, -1.0f},  // 98
    {1.0f, 1000.0f, -1.0f},  // 99
    {1.0f, 1000.0f, -1.0f},  // 100
    {1.0f, 0.0f, -1.0f},  // 101
    {1.0f, 0.0f, -1.0f},  // 102
    {1.0f, 100.0f, -1.0f},  // 103
    {1.0f, 1000.0f, -1.0f},  // 104
    {1.0f, 0.0f, -1.0f},  // 105
    {1.0f, 0.0f, -1.0f},  // 106
};

namespace {

// The rule itself: scale x base^value, capped, truncated and saturated.
int32_t computePoints(int32_t id, float value) {
    // No bounds check here: both callers pass an id already known to lie in 0..106.
    const gaMessagePoints& m = kMessagePointsTable[id];
    // Example: id 5 (base 3, scale 750) at value 2 gives 750 x 9 = 6750. At value 0 every id gives
    // its scale, since base^0 is 1. A negative value gives a fraction of the scale: id 7 at -1
    // gives 1000 / 2.5 = 400.
    float points = m.scale * std::pow(m.base, value);
    // Only id 0 has a positive cap, and with base 1 its 500 never exceeds it. The -1 of every
    // other id means no cap.
    if (m.cap > 0.0f && points > m.cap) points = m.cap;
    // Saturated: a large value would overflow the conversion to an integer.
    if (std::isnan(points)) return 0;
    // 2^31 is exact in float while INT32_MAX is not, so the test is >= 2^31. Anything below it
    // converts without overflow.
    if (points >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    // -2^31 itself fits in int32, so returning the minimum for it gives the same value a
    // conversion would.
    if (points <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(points);
}

}  // namespace

gaWholeValuePoints::gaWholeValuePoints() {
    // Fills all 107 x 8 entries by calling computePoints at values 0..7. The table it reads is
    // constant-initialized, so that table is complete before this constructor runs.
    for (int32_t id = 0; id < kMessageCount; ++id)
        for (int32_t v = 0; v < kWholeMessageValues; ++v) points[id][v] = computePoints(id, static_cast<float>(v));
}

// A namespace-scope const object, constructed once during this file's dynamic initialization.
const gaWholeValuePoints g_wholeValuePoints;

int32_t messagePointsByRule(int32_t id, float value) {
    // This range check guards the direct indexing in computePoints.
    if (id < 0 || id >= kMessageCount) return 0;
    return computePoints(id, value);
}
