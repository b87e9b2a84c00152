#pragma once
// gaCameraOrbit: camera 20, circling a point at a radius and angular speed
// about an axis while looking at it. Only orbitStep moves it: the results and
// snapshot sequence writes the centre and steps it every frame.

#include "game/camera/camera.h"
#include "game/camera/cameraavoid.h"

class gaCameraOrbit : public gaCamera, public gaCameraAvoid {
public:
    gaCameraOrbit();

    void reset() override;
    bool isCarCamera() override { return false; }
    void setOrbit(float speed, float radius, const elVec3& axis);
    virtual void orbitStep(bool fixedStep);

    // How far the eye rises above the centre along the axis.
    static constexpr float kLift = 2.0f;
    // The least radius at which a box of these half extents, its middle
    // `below` under the centre, stands whole in a view of this (vertical)
    // field of view seen from the orbit's eye: the radius asked for, or more
    // when the box would not fit.
    static float framedRadius(float radius, const elVec3& halfExtents, float below, float fovDegrees);

    elVec3 orbitCentre;
    float orbitSpeed = 0.5f;
    float orbitRadius = 10.0f;
    // Wraps at +-100 radians: kept as is, the results sequence's timing was
    // tuned with it (the eye jumps when it wraps).
    float orbitAngle = 0.0f;
    elVec3 orbitAxis{0, 1, 0};
};
