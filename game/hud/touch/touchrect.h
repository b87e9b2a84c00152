#pragma once
// touchRect: a screen rectangle in UI units (y grows downwards) that a touch
// or a click can land in; all four edges belong to it.
#include "engine/core/math/vec.h"

struct touchRect {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

    // A point that is not finite is inside nothing.
    bool contains(const elVec2& p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};
