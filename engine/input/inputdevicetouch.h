#pragma once
// A touch screen behind a player device: up to five touch points in UI screen
// units and a motion (accelerometer) vector. No device on this platform has
// one; touch overlays and swipe detection ask for it and skip when absent.
#include "engine/core/math/vec.h"

class elInputDeviceTouch {
public:
    static constexpr int kTouchCount = 5;
    virtual ~elInputDeviceTouch() = default;
    // The step touch point `index` (0..4) went down.
    virtual bool touchBegan(int index) = 0;
    // The step it was lifted.
    virtual bool touchEnded(int index) = 0;
    virtual bool touchHeld(int index) = 0;
    virtual void getTouchPosition(elVec2& out, int index) = 0;
    virtual void getMotion(float out[3]) = 0;
    virtual void configureTouch(int a, int b) = 0;
    virtual void configureMotion(int a, int b, float c) = 0;
};

// A pointing sub-device with its own press and release queries.
class elInputDevicePointer {
public:
    virtual ~elInputDevicePointer() = default;
    virtual bool wasPressed() = 0;
    virtual bool wasReleased() = 0;
};

// The pointer-cursor sub-device: whether its cursor shows.
class elInputDeviceCursor {
public:
    virtual ~elInputDeviceCursor() = default;
    virtual bool isShown() = 0;
    virtual void enable() = 0;
    virtual void disable() = 0;
};
