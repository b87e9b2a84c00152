#pragma once
// Small helpers shared by the car's per-frame code.

#include "engine/core/math/mathfn.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/graphics/graphicsdevice.h"

// The length of the frame the car's per-frame work steps by: the graphics
// device's frame time, or 1/60 s before there is a device.
inline float frameSeconds() {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    return device ? device->getFrameSeconds() : 1.0f / 60.0f;
}

// Angle in degrees between two unit vectors, the dot product clamped first.
inline float angleDegrees(const elVec3& a, const elVec3& b) {
    return safeAcos(elVec3::dot(a, b)) * 57.29577791868205f;
}

// A point carried by a row-vector transform: rotated, then moved by the fourth row.
inline elVec3 transformPoint(const elMatrix43& m, const elVec3& p) {
    return m.row[0] * p.x + m.row[1] * p.y + m.row[2] * p.z + m.row[3];
}
