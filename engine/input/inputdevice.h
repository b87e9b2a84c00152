#pragma once
// One player's input: pad and keyboard/mouse merged into a button mask, a
// direction mask, two sticks and two analogue axes.
#include "engine/core/math/vec.h"

class elInputDeviceX360;
class elInputDevicePC;
class elInputDeviceTouch;
class elInputDevicePointer;
class elInputDeviceCursor;

// Engine button bits; one layout for pads, key bindings and every reader.
// The direction mask uses the four direction bits.
enum : unsigned {
    elButtonA = 0x1,
    elButtonB = 0x2,
    elButtonX = 0x4,
    elButtonY = 0x8,
    elButtonStart = 0x10,
    elButtonBack = 0x20,
    elButtonUp = 0x40,
    elButtonDown = 0x80,
    elButtonLeft = 0x100,
    elButtonRight = 0x200,
    elButtonRightStick = 0x400,
};

class elInputDevice {
public:
    // Masks with several bits ask about any of them.
    virtual bool isDown(unsigned mask) = 0;
    // Any masked bit down now and none of them down before.
    virtual bool wasPressed(unsigned mask) = 0;
    virtual bool wasReleased(unsigned mask) = 0;
    virtual bool wasDirectionPressed(unsigned mask) = 0;
    virtual unsigned getButtons() = 0;
    virtual unsigned getDirections() = 0;
    virtual unsigned getPressedButtons() = 0;
    virtual unsigned getPressedDirections() = 0;
    // Index 0 left stick, 1 right stick; y positive up.
    virtual elVec2 getStick(int index) = 0;
    // Index 0 left trigger, 1 right trigger; 0..1.
    virtual float getAxis(int index) = 0;
    // Left mouse button pressed or mouse moved in this update.
    virtual bool hasPointerActivity() = 0;
    virtual elVec2 getPointerPosition() = 0;
    virtual float getPointerDistance() = 0;
    virtual bool isPointerInside() = 0;
    virtual bool isPointerValid() = 0;
    // A short full-strength vibration.
    virtual void rumble() = 0;
    virtual elInputDeviceX360* getX360Pad() = 0;
    virtual elInputDevicePC* getPCInput() = 0;
    // Pointer roll in radians; the mouse has none.
    virtual float getPointerAngle() { return 0.0f; }
    // Sub-devices that no device on this platform has.
    virtual elInputDevicePointer* getPointerDevice() { return nullptr; }
    virtual elInputDeviceCursor* getCursorDevice() { return nullptr; }
    virtual elInputDeviceTouch* getTouchDevice() { return nullptr; }
    virtual ~elInputDevice() = default;
};
