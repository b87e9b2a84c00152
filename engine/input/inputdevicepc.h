#pragma once
// Keyboard and mouse behind a player device.
//
// Input codes: 0..255 are virtual-key codes; 256 left mouse button, 257
// middle, 258 right, 259 first extra button, 260 second extra button. Any
// other code is never down.
#include "engine/core/math/vec.h"

class elInputDevice;

enum : int {
    elInputMouseLeft = 256,
    elInputMouseMiddle = 257,
    elInputMouseRight = 258,
    elInputMouseExtra1 = 259,
    elInputMouseExtra2 = 260,
};

class elInputDevicePC {
public:
    virtual elInputDevice* getOwner() = 0;
    virtual bool isPrimary() = 0;
    virtual bool isDown(int code) = 0;
    virtual bool wasPressed(int code) = 0;
    virtual bool wasReleased(int code) = 0;
    // Mouse codes only.
    virtual bool isDoubleClicked(int code) = 0;
    // Whole lines of this update; axis 0 horizontal, 1 vertical.
    virtual int getWheel(int axis) = 0;
    virtual elVec2 getMousePosition() = 0;
    // Positions scaled into a 1280x720 space when on.
    virtual void setUseReferenceSize(bool on) = 0;
    virtual void showCursor(bool on) = 0;
    virtual bool isCursorShown() = 0;
    // Relative mode: the cursor is held at the centre and the mouse reports
    // its movement through getMouseDelta.
    virtual void setMouseCapture(bool on) = 0;
    virtual elVec2 getMouseDelta() = 0;
    // bit is one of the eleven engine button bits 0x1..0x400.
    virtual void setKeyBinding(unsigned bit, int key) = 0;
    virtual int getKeyBinding(unsigned bit) = 0;
    virtual ~elInputDevicePC() = default;
};
