// The message-points table: base, scale and cap of every points message id 0..106.
#pragma once
#include <cstdint>

struct gaMessagePoints {
    float base;
    float scale;
    // No cap when not above 0.
    float cap;
};

inline constexpr int32_t kMessageCount = 107;

extern const gaMessagePoints kMessagePointsTable[kMessageCount];

// The rule for any value (messagePoints without its table of whole values).
int32_t messagePointsByRule(int32_t id, float value);

// Scorers pass small whole values (counts, multipliers, 0 for the base points) in
// nearly every call: those answers are computed once, by the same rule.
inline constexpr int32_t kWholeMessageValues = 8;
struct gaWholeValuePoints {
    gaWholeValuePoints();
    int32_t points[kMessageCount][kWholeMessageValues];
};
extern const gaWholeValuePoints g_wholeValuePoints;

// scale x base^value, reduced to the cap when there is one, truncated toward zero and
// saturated to the int32 range (NaN gives 0). Ids outside 0..106 give 0.
inline int32_t messagePoints(int32_t id, float value) {
    if (id < 0 || id >= kMessageCount) return 0;
    if (value >= 0.0f && value < static_cast<float>(kWholeMessageValues)) {
        const int32_t whole = static_cast<int32_t>(value);
        if (static_cast<float>(whole) == value) return g_wholeValuePoints.points[id][whole];
    }
    return messagePointsByRule(id, value);
}
