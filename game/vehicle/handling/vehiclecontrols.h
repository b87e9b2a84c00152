#pragma once
// gaVehicleControls: the control record a player hands to its vehicle once
// per frame; the handling model shapes it into steering, throttle, e-brake
// and the air inputs once per physics step.

#include <cstdint>

struct gaPlayerControls;

struct gaVehicleControls {
    float accelerate = 0.0f;      // 0..1
    float brake = 0.0f;           // 0..1
    float reverse = 0.0f;         // 0..1, read only with separateReverse
    uint8_t separateReverse = 0;  // reverse drives backwards, brake brakes to standstill
    float steerAxis = 0.0f;       // -1..1
    float stickY = 0.0f;          // -1..1, pitch and lean
    uint8_t assistFlag = 0;
    float spareValue = 0.0f;
    int32_t gearRequest = 0;      // +1 up, -1 down, 0 automatic
    uint8_t ebrakeButton = 0;
    uint8_t secondButton = 0;
    float rollAxis = 0.0f;        // air roll (pointer and touch input)
    float groundPitchAxis = 0.0f; // pitch on the ground for kinds other than 1 to 6
    uint8_t actionButton = 0;

    // The player's record as the vehicle reads it; all zero while the
    // player's input is disabled.
    static gaVehicleControls fromPlayer(const gaPlayerControls& pc, bool inputEnabled);
};
