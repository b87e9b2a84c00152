// Touch-screen doubles: a touch device with five points driven step by step,
// a mouse, and one input device per player that may have either, behind an
// input manager that registers itself as the engine's input service.
#pragma once
#include <utility>
#include <vector>

#include "engine/core/singleton.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicepc.h"
#include "engine/input/inputdevicetouch.h"
#include "engine/input/inputmanager.h"

// Each query checks its index first: an index outside 0..kTouchCount-1 reads as not touching, at
// position (0, 0). The configure calls only record what was asked.
class FakeTouchScreen : public elInputDeviceTouch {
public:
    struct Point {
        bool began = false, held = false, ended = false;
        elVec2 pos{0, 0};
    };
    // One entry per touch slot; tests and the fuzzer write these directly or through down, move
    // and up.
    Point points[kTouchCount];
    float motion[3] = {0, 0, 0};
    // Every configureTouch pair, in call order, so a test can see what the code under test set up.
    std::vector<std::pair<int, int>> touchConfigs;
    std::vector<float> motionConfigs;

    static bool valid(int i) { return i >= 0 && i < kTouchCount; }
    bool touchBegan(int i) override { return valid(i) && points[i].began; }
    bool touchEnded(int i) override { return valid(i) && points[i].ended; }
    bool touchHeld(int i) override { return valid(i) && points[i].held; }
    void getTouchPosition(elVec2& out, int i) override { out = valid(i) ? points[i].pos : elVec2(0, 0); }
    void getMotion(float out[3]) override {
        for (int k = 0; k < 3; ++k) out[k] = motion[k];
    }
    void configureTouch(int a, int b) override { touchConfigs.emplace_back(a, b); }
    // Only the sum of the three arguments is kept, so a test can check the total, not each part.
    void configureMotion(int a, int b, float c) override { motionConfigs.push_back(float(a) + float(b) + c); }

    // A finger goes down, moves, lifts; `next` ends the step's began and ended.
    void down(int i, elVec2 p) { points[i] = Point{true, true, false, p}; }
    void move(int i, elVec2 p) { points[i].pos = p; }
    // began is left as it was. A finger put down and lifted in the same step therefore reports
    // both began and ended until next.
    void up(int i) {
        points[i].held = false;
        points[i].ended = true;
    }
    // held and the position survive, so a finger kept down stays held across steps.
    void next() {
        for (Point& p : points) p.began = p.ended = false;
    }
};

// Only button code 256 answers; every other code reads as up. There is no wheel or delta, and the
// cursor reports as shown.
class FakeMouse : public elInputDevicePC {
public:
    bool down = false, pressed = false, released = false;
    elVec2 position{0, 0};
    static constexpr int kLeft = 256;
    elInputDevice* getOwner() override { return nullptr; }
    bool isPrimary() override { return true; }
    bool isDown(int code) override { return code == kLeft && down; }
    bool wasPressed(int code) override { return code == kLeft && pressed; }
    bool wasReleased(int code) override { return code == kLeft && released; }
    bool isDoubleClicked(int) override { return false; }
    int getWheel(int) override { return 0; }
    elVec2 getMousePosition() override { return position; }
    void setUseReferenceSize(bool) override {}
    void showCursor(bool) override {}
    bool isCursorShown() override { return true; }
    void setMouseCapture(bool) override {}
    elVec2 getMouseDelta() override { return {}; }
    void setKeyBinding(unsigned, int) override {}
    int getKeyBinding(unsigned) override { return 0; }

    // A click sets the position and both down and pressed. The following next clears pressed,
    // while down lasts until lift.
    void click(elVec2 p) {
        position = p;
        down = pressed = true;
        released = false;
    }
    // lift keeps the last position, so a release is reported where the press was.
    void lift() {
        down = pressed = false;
        released = true;
    }
    void next() { pressed = released = false; }
};

// The buttons, sticks and axes all read as idle. The mouse is handed out only while hasMouse is
// set, and the touch screen only while hasTouch is set, so a caller can switch which one a reader
// sees between calls.
class FakeTouchDevice : public elInputDevice {
public:
    bool hasTouch = true;
    bool hasMouse = false;
    // Starts at (-1, -1); nothing here moves it.
    elVec2 pointer{-1, -1};
    FakeTouchScreen touch;
    FakeMouse mouse;

    bool isDown(unsigned) override { return false; }
    bool wasPressed(unsigned) override { return false; }
    bool wasReleased(unsigned) override { return false; }
    bool wasDirectionPressed(unsigned) override { return false; }
    unsigned getButtons() override { return 0; }
    unsigned getDirections() override { return 0; }
    unsigned getPressedButtons() override { return 0; }
    unsigned getPressedDirections() override { return 0; }
    elVec2 getStick(int) override { return {}; }
    float getAxis(int) override { return 0; }
    bool hasPointerActivity() override { return false; }
    elVec2 getPointerPosition() override { return pointer; }
    float getPointerDistance() override { return 0; }
    bool isPointerInside() override { return false; }
    bool isPointerValid() override { return false; }
    void rumble() override {}
    elInputDeviceX360* getX360Pad() override { return nullptr; }
    elInputDevicePC* getPCInput() override { return hasMouse ? &mouse : nullptr; }
    elInputDeviceTouch* getTouchDevice() override { return hasTouch ? &touch : nullptr; }
};

// The constructor registers this object as the engine's elInputManager singleton through its base.
// getDevice masks the player with 3, so any number, negative ones included, lands on one of the
// four devices: -1 gives devices[3].
class FakeTouchInput : public elInputManager, public elSingleton<elInputManager> {
public:
    FakeTouchDevice devices[4];
    FakeTouchInput() : elSingleton<elInputManager>(this) {}
    elInputDevice* getDevice(int player) override { return &devices[player & 3]; }
    int getPlatformIndex(int) override { return -1; }
    bool isInputAvailable() override { return true; }
    bool isInputReady() override { return true; }
    void setActiveDevices(unsigned) override {}
    // Always reports one active device, whatever setActiveDevices was given.
    unsigned getActiveDevices() override { return 1; }
    void update() override {}
    FakeTouchDevice& first() { return devices[0]; }
};
