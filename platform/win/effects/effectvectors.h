#pragma once
// Vector helpers shared by the effect renderers.
#include <cmath>

#include "engine/core/math/vec.h"

// `v` scaled to unit length, or `fallback` when its length is zero or not finite.
inline elVec3 unitOr(const elVec3& v, const elVec3& fallback) {
    const float length = v.length();
    if (!(length > 0.0f) || !std::isfinite(length)) return fallback;
    return v * (1.0f / length);
}

// The up axis of a light view looking along `forward`: +y, or +z for a view
// looking straight up or down (a look-at with a parallel up axis has no sides).
inline elVec3 upFor(const elVec3& forward) {
    const elVec3 up(0.0f, 1.0f, 0.0f);
    return std::fabs(elVec3::dot(unitOr(forward, up), up)) > 0.999f ? elVec3(0.0f, 0.0f, 1.0f) : up;
}
