#pragma once
// gaCameraFixed: the fixed shot (camera 19) standing at a level camera
// set-up, either looking along a fixed direction or following the car; and
// the factory that turns "FixedCamera" and "StaticCamera" scene entities into
// set-ups.

#include "engine/core/math/matrix43.h"
#include "engine/scene/sceneentityfactory.h"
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

// One instance per type name: "FixedCamera" (follows the car) and
// "StaticCamera" (looks along the entity's forward row).
class gaCameraFixedFactory : public elSceneEntityFactory {
public:
    enum Mode { Fixed = 0, Static = 1 };
    explicit gaCameraFixedFactory(Mode mode) : mode(mode) {}

    // The scene entity: its "FOV" number when it has one. Always handled (1).
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
    // Stores a set-up under the entity's name in the camera set; fov is the
    // entity's "FOV" property, or null when it has none. Always handled.
    bool create(const char* entityName, const elMatrix43& transform, const float* fov);

    const Mode mode;
};
