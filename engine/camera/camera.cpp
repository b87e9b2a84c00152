/*
 * Derives the camera's aspect, the cached sine and cosine of half the field of view, and the
 * world-space normals of its four frustum side planes; eye and forward are copied from the
 * transform rows.
 */
#include "engine/camera/camera.h"

#include <cmath>

#include "engine/graphics/graphicsdevice.h"

namespace {
constexpr float kDegToRad = 0.017453293f;
}

elCamera::elCamera() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    aspect = (graphics && graphics->isNarrowAspect()) ? kNarrowAspect : kWideAspect;
    setFov(60.0f);
}

float elCamera::aspectForScreen(float width, float height) {
    // A zero, negative or NaN height falls back to wide; 1024x768 gives 1.33, which is narrow,
    // while 1920x1080 gives 1.78, which is wide.
    if (!(height > 0.0f)) return kWideAspect;
    return (width / height <= kNarrowRatioLimit) ? kNarrowAspect : kWideAspect;
}

void elCamera::setFov(float degrees) {
    fov = degrees;
    const float half = degrees * 3.14159265f / 360.0f;
    sinHalfFov = std::sin(half);
    cosHalfFov = std::cos(half);
}

void elCamera::computeFrustumPlanes() {
    const float a = fov * 0.5f * kDegToRad;
    const float t = std::tan(a);
    // Horizontal half-angle: a fov of 60 gives t 0.577, times 16/9 is 1.026, so h is about 45.7
    // degrees.
    const float h = std::atan2(t * aspect, 1.0f);
    elVec3 local[4];
    // Orthographic views keep untilted axis normals.
    if (orthographic) {
        local[0] = elVec3(1, 0, 0);
        local[1] = elVec3(-1, 0, 0);
        local[2] = elVec3(0, 1, 0);
        local[3] = elVec3(0, -1, 0);
    } else {
        elMatrix43 r;
        r.setRotationY(h);
        local[0] = elVec3(1, 0, 0).rotatedBy(r);
        r.setRotationY(-h);
        local[1] = elVec3(-1, 0, 0).rotatedBy(r);
        r.setRotationX(-a);
        local[2] = elVec3(0, 1, 0).rotatedBy(r);
        r.setRotationX(a);
        local[3] = elVec3(0, -1, 0).rotatedBy(r);
    }
    for (int i = 0; i < 4; ++i) sidePlanes[i] = local[i].rotatedBy(transform);
    tanHalfFov = t;
    eye = transform.row[3];
    forward = transform.row[2];
}
