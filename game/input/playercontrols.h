#pragma once
// The control record of one race player, filled every race step by the game
// input manager. The vehicle takes the fields from `accelerate` through
// `spareValues`; the player copies the whole record.
#include <cstdint>

struct gaPlayerControls {
    float accelerate = 0.0f;  // 0..1
    float brake = 0.0f;       // 0..1
    float spareValue = 0.0f;
    uint8_t spareFlag = 0;
    float steer = 0.0f;  // -1..1, positive is left
    float pitch = 0.0f;  // -1..1, positive is forward
    uint8_t changeCamera = 0;  // pressed this step
    uint8_t drift = 0;
    uint8_t trick1 = 0;
    uint8_t trick2 = 0;
    float leanPitch = 0.0f;  // -1..1
    float roll = 0.0f;       // -1..1, positive is right
    uint8_t action = 0;      // pressed this step
    uint8_t keyboardControlled = 0;
    uint8_t spareFlag2 = 0;
    float spareValues[3] = {0.0f, 0.0f, 0.0f};
    float spareTable[9] = {};
    int32_t spareCount = 0;
    float spareAngle = -0.7853982f;  // minus a quarter of pi
    uint8_t spareEnabled = 1;

    // The values that hold for one step only.
    void clearStep() {
        accelerate = brake = spareValue = 0.0f;
        spareFlag = 0;
        steer = pitch = 0.0f;
        changeCamera = drift = trick1 = trick2 = 0;
        leanPitch = roll = 0.0f;
        action = keyboardControlled = spareFlag2 = 0;
    }
};
