// Input doubles: one scripted device (pad state and held keys) behind an
// input manager that registers itself as the engine's input service.
#pragma once
#include <set>

#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicepc.h"
#include "engine/input/inputmanager.h"

// Only isDown reflects test state, read from held. Presses, releases, the wheel and the mouse are
// always false or zero.
class FakeKeyboard : public elInputDevicePC {
public:
    std::set<int> held;
    elInputDevice* getOwner() override { return nullptr; }
    bool isPrimary() override { return true; }
    bool isDown(int code) override { return held.count(code) != 0; }
    bool wasPressed(int) override { return false; }
    bool wasReleased(int) override { return false; }
    bool isDoubleClicked(int) override { return false; }
    int getWheel(int) override { return 0; }
    elVec2 getMousePosition() override { return {}; }
    void setUseReferenceSize(bool) override {}
    void showCursor(bool) override {}
    bool isCursorShown() override { return false; }
    void setMouseCapture(bool) override {}
    elVec2 getMouseDelta() override { return {}; }
    void setKeyBinding(unsigned, int) override {}
    int getKeyBinding(unsigned) override { return 0; }
};

// buttons and pressed are bitmasks. isDown and wasPressed are true when any bit of the mask is
// set: with buttons 0b0101 and mask 0b0110, isDown is true.
class FakeInputDevice : public elInputDevice {
public:
    unsigned buttons = 0;
    unsigned pressed = 0;
    elVec2 sticks[2];
    float axes[2] = {0, 0};
    bool hasKeyboard = true;
    FakeKeyboard keyboard;

    bool isDown(unsigned mask) override { return (buttons & mask) != 0; }
    bool wasPressed(unsigned mask) override { return (pressed & mask) != 0; }
    bool wasReleased(unsigned) override { return false; }
    bool wasDirectionPressed(unsigned) override { return false; }
    unsigned getButtons() override { return buttons; }
    unsigned getDirections() override { return 0; }
    unsigned getPressedButtons() override { return pressed; }
    unsigned getPressedDirections() override { return 0; }
    // The index & 1 keeps the index within the two-element arrays: index 2 reads sticks[0], and -1
    // reads sticks[1].
    elVec2 getStick(int index) override { return sticks[index & 1]; }
    float getAxis(int index) override { return axes[index & 1]; }
    bool hasPointerActivity() override { return false; }
    elVec2 getPointerPosition() override { return {}; }
    float getPointerDistance() override { return 0; }
    bool isPointerInside() override { return false; }
    bool isPointerValid() override { return false; }
    // Rumble only counts its calls, so a test can check how often it was asked for.
    void rumble() override { ++rumbles; }
    int rumbles = 0;
    elInputDeviceX360* getX360Pad() override { return nullptr; }
    // Clearing hasKeyboard makes code that asks for PC input get null.
    elInputDevicePC* getPCInput() override { return hasKeyboard ? &keyboard : nullptr; }
};

class FakeInputManager : public elInputManager, public elSingleton<elInputManager> {
public:
    FakeInputDevice devices[4];
    // Passes itself to the singleton base, making it the engine's input manager while it lives.
    FakeInputManager() : elSingleton<elInputManager>(this) {}
    // Player & 3 folds any index onto the four devices; player 5 gets devices[1].
    elInputDevice* getDevice(int player) override { return &devices[player & 3]; }
    int getPlatformIndex(int) override { return -1; }
    bool isInputAvailable() override { return true; }
    bool isInputReady() override { return true; }
    void setActiveDevices(unsigned) override {}
    // Reports all four device bits as active; setActiveDevices is ignored, so this never changes.
    unsigned getActiveDevices() override { return 0xF; }
    void update() override {}
};
