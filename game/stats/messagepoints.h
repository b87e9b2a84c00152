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

// scale x base^value, reduced to the cap when there is one, truncated toward zero and
// saturated to the int32 range (NaN gives 0). Ids outside 0..106 give 0.
int32_t messagePoints(int32_t id, float value);
