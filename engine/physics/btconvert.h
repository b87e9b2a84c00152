#pragma once
// Conversions between the engine's vectors and Bullet's, for the files that
// hand values across.

#include <LinearMath/btVector3.h>

#include "engine/core/math/vec.h"

inline elVec3 toVec(const btVector3& v) { return elVec3(float(v.x()), float(v.y()), float(v.z())); }
inline btVector3 toBt(const elVec3& v) { return btVector3(v.x, v.y, v.z); }
