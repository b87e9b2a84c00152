#pragma once
// The game pad behind a player device. Button masks here are the pad's own
// button word bits, not engine bits.
#include "engine/core/math/vec.h"

class elInputDevice;

class elInputDeviceX360 {
public:
    virtual elInputDevice* getOwner() = 0;
    virtual bool isConnected() = 0;
    virtual bool isDown(unsigned mask) = 0;
    virtual bool wasPressed(unsigned mask) = 0;
    virtual bool wasReleased(unsigned mask) = 0;
    virtual elVec2 getStick(int index) = 0;
    virtual float getTrigger(int index) = 0;
    // Motor speeds for a time in seconds; ignored while vibration is off.
    virtual void vibrate(unsigned short left, unsigned short right, float seconds) = 0;
    virtual void setVibrationEnabled(bool on) = 0;
    virtual bool isVibrationEnabled() = 0;
    // 0 empty, 1 low, 2 medium, 3 full, 4 no level (wired or unknown).
    virtual int getBatteryLevel() = 0;
    virtual ~elInputDeviceX360() = default;
};
