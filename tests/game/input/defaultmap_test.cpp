// The default keyboard and mouse map, end to end: key and mouse messages as
// the window sends them, through the input manager's key table, the keyboard
// device's engine-bit bindings and a fresh profile's 21 control keys, into a
// driving player's control record. Mouse left drives, mouse right brakes, A
// and D (or the arrows) steer, W and S (or the arrows) pitch, Shift leans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/input/inputmanager.h"
#include "game/input/inputservices.h"
#include "platform/win/input/input.h"
#include "platform/win/input/input_fakes.h"
#include "platform/win/input/inputmanager.h"

namespace {


struct DefaultMap : ::testing::Test {
    FakePads pads;  // no pad connected: the keyboard drives
    FakeHost host;
    wsInputManager input;

    void SetUp() override {
        gaSetInputServices(nullptr);  // the game's own stand-in with a fresh profile's keys
        input.createDevices();
        input.activate();
    }
    void press(int code, bool down) {
        if (code == 256) {
            input.onMouseMessage(down ? wsMsgLButtonDown : wsMsgLButtonUp, 0);
        } else if (code == 160 || code == 162) {
            host.held[code] = down;  // modifiers come from the system's key state
        } else if (code == 258) {
            input.onMouseMessage(down ? wsMsgRButtonDown : wsMsgRButtonUp, 0);
        } else {
            input.onKeyMessage(down ? wsMsgKeyDown : wsMsgKeyUp, unsigned(code));
        }
    }
};

TEST_F(DefaultMap, KeysAndMouseButtonsDriveTheCar) {
    constexpr int kShift = 160, kControl = 162, kReturn = 13, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
    struct Case {
        const char* what;
        std::vector<int> held;
        float accelerate, brake, steer, pitch, roll;
        int drift, trick1, trick2, action, camera;
    };
    const Case cases[] = {
        {"left mouse button", {256}, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"right mouse button", {258}, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"A", {'A'}, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {"D", {'D'}, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0},
        {"left arrow", {kLeft}, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {"right arrow", {kRight}, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0},
        {"W", {'W'}, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {"S", {'S'}, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0},
        {"up arrow", {kUp}, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {"down arrow", {kDown}, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0},
        {"Z", {'Z'}, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0},
        {"C", {'C'}, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
        // Shift is the lean key and no throttle; Control is bound to nothing.
        {"Shift", {kShift}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"Control", {kControl}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"Shift and A", {kShift, 'A'}, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0},
        {"X", {'X'}, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {"Q", {'Q'}, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        {"E", {'E'}, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {"Return", {kReturn}, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        {"T", {'T'}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    };
    gaInputManager m;
    for (const Case& c : cases) {
        for (int code : c.held) press(code, true);
        input.update(1.0f / 60.0f);
        m.update();
        const gaPlayerControls& r = m.controls(0);
        EXPECT_EQ(r.keyboardControlled, 1) << c.what;
        EXPECT_FLOAT_EQ(r.accelerate, c.accelerate) << c.what;
        EXPECT_FLOAT_EQ(r.brake, c.brake) << c.what;
        EXPECT_FLOAT_EQ(r.steer, c.steer) << c.what;
        EXPECT_FLOAT_EQ(r.pitch, c.pitch) << c.what;
        EXPECT_FLOAT_EQ(r.roll, c.roll) << c.what;
        EXPECT_EQ(r.drift, c.drift) << c.what;
        EXPECT_EQ(r.trick1, c.trick1) << c.what;
        EXPECT_EQ(r.trick2, c.trick2) << c.what;
        EXPECT_EQ(r.action, c.action) << c.what;
        EXPECT_EQ(r.changeCamera, c.camera) << c.what;
        for (int code : c.held) press(code, false);
        input.update(1.0f / 60.0f);
        m.update();
    }
}

// The menu buttons of the keyboard: Return confirms, Escape goes back and
// pauses, Backspace is Start, Tab is Back, F1 the right stick's press.
TEST_F(DefaultMap, MenuKeysSetTheEngineButtons) {
    const struct {
        int key;
        unsigned bit;
    } cases[] = {{13, 0x1}, {27, 0x2}, {'X', 0x4}, {'Y', 0x8}, {8, 0x10}, {9, 0x20}, {112, 0x400}};
    for (const auto& c : cases) {
        press(c.key, true);
        input.update(1.0f / 60.0f);
        EXPECT_TRUE(input.device(0)->isDown(c.bit)) << c.key;
        press(c.key, false);
        input.update(1.0f / 60.0f);
        EXPECT_FALSE(input.device(0)->isDown(c.bit)) << c.key;
    }
}

}  // namespace
