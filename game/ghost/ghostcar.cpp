/*
 * Converts between a live car and a ghost's per-frame state. gaGhostSampleOfCar copies the car's
 * matrix rows, position, steering, wheels, heading, drive flags and driver layers into a sample
 * for the recorder. gaGhostApplyToCar takes the ghost's frameC and writes it back onto the car and
 * the vehicle body. It measures velocity from ghost.lastPosition, which each call updates, so
 * calls should come once per shown frame. A set teleport flag makes one call report zero velocity.
 */
#include "game/ghost/ghostcar.h"

#include <cmath>

#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Rows 0 to 2 are the orientation and row 3 is the position, the layout the car's transform uses.
elMatrix43 transformOf(const gaGhostCarState& s) {
    elMatrix43 m;
    m.row[0] = s.rows[0];
    m.row[1] = s.rows[1];
    m.row[2] = s.rows[2];
    m.row[3] = s.position;
    return m;
}

}  // namespace

gaGhostSample gaGhostSampleOfCar(const gaCar& car) {
    gaGhostSample sample;
    gaGhostCarState& s = sample.state;
    for (int i = 0; i < 3; ++i) s.rows[i] = car.transform.row[i];
    s.position = car.transform.row[3];
    s.steer = car.steerPose;
    for (size_t i = 0; i < 4 && i < car.wheels.size(); ++i) s.wheels[i] = car.wheels[i].wheelValue;
    const elVec3& forward = car.transform.row[2];
    // The heading is the forward row's angle about the vertical axis: a forward of (0,0,1) gives
    // 0, and (1,0,0) gives pi/2.
    s.heading = std::atan2(forward.x, forward.z);
    s.driving = car.braking;
    s.reversing = car.reversing;
    s.throttleOn = car.throttleOn;
    // The driver's animation layers, when the car seats a driver; -1 marks a layer
    // that is not running.
    sample.layersActive = static_cast<bool>(car.driverAnim);
    for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i) {
        float time = -1.0f, weight = -1.0f;
        // A layer the car does not report is recorded with the not-running mark -1 for both
        // values.
        if (!car.getAnimLayer(i, time, weight)) time = weight = -1.0f;
        s.layerTime[i] = time;
        s.layerWeight[i] = weight;
    }
    return sample;
}

void gaGhostApplyToCar(gaGhost& ghost, gaCar* car, gaVehiclePhys* vehicle, int32_t eventType) {
    const gaGhostCarState& s = ghost.frameC;
    const elMatrix43 at = transformOf(s);
    // 1. The body follows the recording; it is not simulated.
    if (vehicle) vehicle->resetTransform(vehicle->modelToBodyTransform(at), false);
    // 4. The velocity from the position change over the frame's step.
    const float dt = s.step > 0.0f ? s.step : ghost.frameStep;
    // For example, a move of 0.5 along x with dt 1/60 gives a velocity of 30 along x. A dt of zero
    // gives zero velocity instead of a division.
    elVec3 velocity = dt > 0.0f ? (s.position - ghost.lastPosition) * (1.0f / dt) : elVec3();
    // After a jump the position change is not real motion, so velocity is zeroed. The flag is
    // cleared so that only this one frame is affected.
    if (ghost.teleport) {
        velocity = elVec3();
        ghost.teleport = 0;
        ghost.vehicleStateSent = 0;
    }
    // This is updated even without a car, so the next frame's velocity is measured from here.
    ghost.lastPosition = s.position;
    if (car) {
        // 2. The car's pose.
        car->transform = at;
        car->position = at.row[3];
        if (!car->poseLocked) car->steerPose = eventType == 9 ? -s.steer : s.steer;
        for (size_t i = 0; i < 4 && i < car->wheels.size(); ++i) car->wheels[i].wheelValue = s.wheels[i];
        car->braking = s.driving;
        car->reversing = s.reversing;
        car->notReversing = s.reversing ? 0 : 1;
        car->throttleOn = s.throttleOn;
        // 5. The car's motion.
        car->velocity = velocity;
        // Both speeds are unsigned: the projection onto the forward row (row 2) and the side row
        // (row 0).
        car->forwardSpeed = std::fabs(elVec3::dot(velocity, at.row[2]));
        car->lateralSpeed = std::fabs(elVec3::dot(velocity, at.row[0]));
        // 6. Every animation layer from the recording (a layer not running disables).
        for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i) car->setAnimLayer(i, s.layerTime[i], s.layerWeight[i]);
    }
    if (vehicle) {
        vehicle->setLinearVelocity(velocity);
        vehicle->forwardSpeed = std::fabs(elVec3::dot(velocity, at.row[2]));
        vehicle->lateralSpeed = std::fabs(elVec3::dot(velocity, at.row[0]));
    }
}
