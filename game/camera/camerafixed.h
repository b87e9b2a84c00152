#pragma once
// gaCameraFixed: the fixed shot (camera 19) standing at a level camera
// set-up, either looking along a fixed direction or following the car; and
// the factory that turns "FixedCamera" and "StaticCamera" scene entities into
// set-ups.

#include "engine/core/matrix43.h"
#include "game/camera/camera.h"

class gaCameraFixed : public gaCamera {
public:
    gaCameraFixed() : gaCamera(gaCameraIdFixed) {}

    void reset() override;
    void update(gaCameraPlayer* player, bool fixedStep) override;
    bool isCarCamera() override { return false; }

    elVec3 lookAtPoint;
    elVec3 lookAtOffset;
    bool lookFlag = false;
    bool trackingStarted = false;
    elVec3 smoothedTarget;
    elVec3 smoothedVelocity;
};

class gaCameraFixedFactory {
public:
    enum Mode { Fixed = 0, Static = 1 };
    explicit gaCameraFixedFactory(Mode mode) : mode(mode) {}

    // Stores a set-up under the entity's name in the camera set; fov is the
    // entity's "FOV" property, or null when it has none. Always handled.
    bool create(const char* entityName, const elMatrix43& transform, const float* fov);

    const Mode mode;
};
