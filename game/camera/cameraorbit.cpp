/*
 * Moves the orbit camera around orbitCentre. orbitStep advances the angle and places the eye on a
 * circle across the axis, raised kLift along it. On variable steps it then shifts the eye and the
 * look point by the avoidance offset computed for the first local player's car. framedRadius lets
 * callers pick a radius that keeps a box in view.
 */
#include "game/camera/cameraorbit.h"

#include <algorithm>
#include <cmath>

#include "game/camera/cameraflow.h"
#include "game/camera/cameraplayer.h"

gaCameraOrbit::gaCameraOrbit() : gaCamera(gaCameraIdOrbit) { setProbeRadii(1.0f, 1.0f, 1.0f, 1.0f); }

void gaCameraOrbit::reset() {
    gaCamera::reset();
    gaCameraAvoid::reset();
    orbitAxis = elVec3(0, 1, 0);
    orbitSpeed = 0.5f;
    orbitRadius = 10.0f;
}

void gaCameraOrbit::setOrbit(float speed, float radius, const elVec3& axis) {
    orbitSpeed = speed;
    orbitRadius = radius;
    orbitAxis = axis;
}

float gaCameraOrbit::framedRadius(float radius, const elVec3& halfExtents, float below, float fovDegrees) {
    // A sphere about the centre holding the box fits when the eye is at least
    // its radius over the sine of half the field of view from the centre; a
    // tenth more leaves a margin round the car.
    constexpr float kMargin = 1.1f;
    // Half the field of view in radians, kept within 5 to 85 degrees so the sine below stays well
    // above zero.
    const float half = std::clamp(fovDegrees, 10.0f, 170.0f) * 0.5f * 3.14159265f / 180.0f;
    const elVec3 reached(std::fabs(halfExtents.x), std::fabs(halfExtents.y) + std::fabs(below), std::fabs(halfExtents.z));
    // Example: half extents (1, 0.75, 2.25), below 0, FOV 60. The length is about 2.574; with the
    // margin it is 2.831; divided by sin 30° it gives a reach of 5.663.
    const float reach = reached.length() * kMargin / std::sin(half);
    // The eye sits kLift above the circle, so the flat radius is sqrt(5.663² − 4), about 5.30.
    // Asking for 3 gives 5.30, and asking for 10 keeps 10. A reach of kLift or less gives 0.
    const float flat = reach > kLift ? std::sqrt(reach * reach - kLift * kLift) : 0.0f;
    return std::max(radius, flat);
}

void gaCameraOrbit::orbitStep(bool fixedStep) {
    gaCamera::update(nullptr, fixedStep);
    const float dt = gaCameraStep(fixedStep);
    orbitAngle += orbitSpeed * dt;
    // Keeps the angle within ±100 radians.
    if (orbitAngle > 100.0f)
        orbitAngle -= 100.0f;
    else if (orbitAngle < -100.0f)
        orbitAngle += 100.0f;

    const elVec3 a = orbitAxis.normalised();
    const elVec3 right = elVec3::cross(elVec3(0, 1, 0), a).normalised();
    const elVec3 third = elVec3::cross(a, right);
    elVec3 e = orbitCentre + right * (orbitRadius * std::cos(orbitAngle)) + a * kLift +
               third * (orbitRadius * std::sin(orbitAngle));
    eye = e;
    elVec3 lookAt = orbitCentre;
    const elVec3 up = a;

    // Fixed steps use the plain orbit without avoidance.
    if (!fixedStep) {
        gaCameraFlow& flow = gaCameraFlow::get();
        gaCameraPlayer* car = nullptr;
        for (gaCameraPlayer* p : flow.players)
            if (p && p->isLocal()) {
                car = p;
                break;
            }
        elMatrix43 look;
        matrix43LookAt(lookAt, e, look, up);
        // Avoidance works round the car's centre of mass, or round the orbit centre when no local
        // car exists, at the current eye distance.
        const elVec3 o = computeOffset(car, car ? car->getCentreOfMass() : lookAt, look, (e - lookAt).length());
        e += o;
        // The look point moves half as far as the eye.
        lookAt += o * 0.5f;
    }
    transform.setLookDirection(lookAt - e, up);
    transform.row[3] = e;
}
