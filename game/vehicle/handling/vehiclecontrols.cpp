#include "game/vehicle/handling/vehiclecontrols.h"

#include "game/input/playercontrols.h"

gaVehicleControls gaVehicleControls::fromPlayer(const gaPlayerControls& pc, bool inputEnabled) {
    gaVehicleControls c;
    if (!inputEnabled) return c;
    // The first six fields in order.
    c.accelerate = pc.accelerate;
    c.brake = pc.brake;
    c.reverse = pc.spareValue;
    c.separateReverse = pc.spareFlag;
    c.steerAxis = pc.steer;
    c.stickY = pc.pitch;
    // The three button bytes, and the flag after them.
    c.ebrakeButton = pc.drift;
    c.secondButton = pc.trick1;
    c.actionButton = pc.action;
    c.assistFlag = pc.keyboardControlled;
    // The two pointer axes: the second is the roll, the first the ground pitch.
    c.rollAxis = pc.roll;
    c.groundPitchAxis = pc.leanPitch;
    c.spareValue = 0.0f;
    c.gearRequest = 0;
    return c;
}
