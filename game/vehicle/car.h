#pragma once
// gaCar: the visible side of a player's vehicle. The handling model reads
// from it the vehicle id, the body extent, the two wheel offsets, whether
// the car lets a bike reverse, and which wheels are broken.

#include <cstdint>
#include <vector>

#include "engine/core/token.h"
#include "engine/core/vec.h"

class gaCar {
public:
    // One entry of the damaged-wheel list; broken while that wheel shows its
    // damage model.
    struct WheelDamage {
        uint8_t broken = 0;
    };

    // For an index inside the wheel-damage list: the index when that wheel is
    // broken, else -1. For any other index: the first broken wheel, else -1.
    int32_t findBrokenWheel(int32_t index) const;

    std::vector<WheelDamage> wheelDamageVisuals;
    elName vehicleId;
    elVec3 bodyExtent{2.0f, 1.0f, 4.0f};  // size of the body box per axis
    elVec3 rearWheelOffset{1.3f, 0.4f, -2.0f};
    elVec3 frontWheelOffset{1.3f, 0.4f, 2.0f};
    uint8_t reverseAllowed = 0;  // a bike may ride backwards
};
