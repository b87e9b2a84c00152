// The camera a view looks through: what views, contexts and culling read.
#pragma once

#include <cstdint>

#include "engine/core/ssp.h"
#include "engine/core/vec.h"

class elCamera : public virtual elSSPBase {
public:
    ~elCamera() override = default;

    elVec3 eye{0, 0, 0};
    // A point lies behind the eye when dot(forward, eye - point) is positive.
    elVec3 forward{0, 0, 1};
    elVec3 sidePlanes[4];
    float projectionFactor = 1.0f;
    float minPixelSize = 1.0f;
    uint8_t neverCull = 0;  // 1: culls nothing
};
