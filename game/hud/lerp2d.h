#pragma once
// lerp2d: moves a 2-vector in place part of the way toward another.
#include "engine/core/math/vec.h"

// a := a + (b - a) * t, per component.
inline void lerp2d(elVec2& a, const elVec2& b, float t) {
    a.x += (b.x - a.x) * t;
    a.y += (b.y - a.y) * t;
}
