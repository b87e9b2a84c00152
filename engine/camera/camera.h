#pragma once
// elCamera: the projection camera every view holds.
//
// The camera controller writes the transform and field of view each frame and
// keeps the transform and FOV history for motion blur; the render view copies
// the camera and asks it for its frustum side planes before culling, which
// also refreshes the eye and forward direction that views, contexts and
// culling read. The transform's rows are right, up, forward and the eye.

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"

class elCamera : public virtual elSSPBase {
public:
    static constexpr float kNarrowAspect = 4.0f / 3.0f;
    static constexpr float kWideAspect = 16.0f / 9.0f;
    // Displays up to this width / height ratio count as narrow.
    static constexpr float kNarrowRatioLimit = 1.5555556f;

    // The aspect follows the graphics device's narrow-display answer once, here;
    // kept as is: a later display change does not reshape existing cameras.
    elCamera();
    ~elCamera() override = default;

    // The aspect for a display of that size in pixels.
    static float aspectForScreen(float width, float height);

    // Vertical field of view in degrees; caches the sine and cosine of half of it.
    void setFov(float degrees);
    // Fills the four side-plane normals and tanHalfFov from fov, aspect and the
    // transform's rotation; eye and forward follow the transform.
    void computeFrustumPlanes();

    // What a view-projection is made from lies in one block, from the up row to
    // the orthographic switch, with nothing else between: the screen queries
    // compare the block whole against the inputs of the projection they keep.
    elMatrix43 transform;
    float aspect;
    float nearDistance = 0.1f;
    float farDistance = 800.0f;
    float fov = 60.0f;
    float orthographicScale = 1.0f;
    bool orthographic = false;

    // World-space normals of the right, left, top and bottom side planes;
    // points inside the frustum lie on their negative side.
    elVec3 sidePlanes[4];
    float tanHalfFov = 0.0f;
    elMatrix43 previousTransform;
    elMatrix43 blurReferenceTransform;
    float sinHalfFov;
    float cosHalfFov;
    float previousFov = 60.0f;
    float olderFov = 60.0f;

    elVec3 eye{0, 0, 0};
    // A point lies behind the eye when dot(forward, eye - point) is positive.
    elVec3 forward{0, 0, 1};
    float projectionFactor = 1.0f;
    float minPixelSize = 1.0f;
    uint8_t neverCull = 0;  // 1: culls nothing
};
