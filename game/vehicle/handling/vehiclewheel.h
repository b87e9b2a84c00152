#pragma once
// gaVehicleWheel: one wheel of the handling model. Holds where its suspension
// ray met the ground this step, its compression and travel, and a small
// kinematic body ("Wheel") that follows the wheel so that other objects can
// collide with the tyre.

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

class elPhysBody;
class gaPhys;

class gaVehicleWheel {
public:
    gaVehicleWheel();
    ~gaVehicleWheel();
    gaVehicleWheel(const gaVehicleWheel&) = delete;
    gaVehicleWheel& operator=(const gaVehicleWheel&) = delete;

    // Clears the contact state; attachment point, travel, radius and the
    // travel limits stay.
    void reset();
    // The raw compression, and the compression clamped to half the travel.
    void setCompression(float c);
    // Fully extended: off the ground, nothing under it.
    void extend();
    elVec3 worldAttachPoint(const elMatrix43& body, float xShift) const;
    // Follows the compression for the visuals and moves the wheel body.
    void updateVisual(float dt);
    // The wheel body, parked until the first step moves it.
    void createBody(const elMatrix43& transform);
    // Takes the wheel body out of the world and deletes it.
    void destroyBody();

    bool onGround = false;
    elVec3 contactNormal{0, 1, 0};
    elVec3 contactPoint;
    int32_t hitIndex = 0;
    float load = 0.0f;
    elVec3 attachPoint;
    float compression = 0.0f;
    float smoothCompression = 0.0f;
    float shownCompression = 0.0f;
    float travel = 0.0f;
    float rawCompression = 0.0f;
    float radius = 0.0f;
    float spinAngle = 0.0f;
    elPhysBody* contactBody = nullptr;
    float travelBottom = 0.0f;
    float travelTop = 0.0f;
    int32_t surfaceKind = -1;
    int32_t surfaceFlags = 0;
    int32_t surfaceMaterial = 0;
    float compressionOverride = 0.0f;
    gaPhys* wheelBody = nullptr;
    elMatrix43 wheelTransform;
};
