#pragma once
// Scripted pads and window services for the input tests.
#include <climits>
#include <map>
#include <utility>
#include <vector>

#include "platform/host/pad/pad.h"
#include "platform/win/input/inputhost.h"

struct FakePads : hostpad::Backend {
    struct Pad {
        bool present = false;
        hostpad::PadState state;
        bool batteryOk = true;
        hostpad::BatteryInfo battery;
    };
    // The slot is used as an index with no check, so every caller must pass a value below
    // hostpad::kSlots.
    Pad pads[hostpad::kSlots];
    std::vector<std::pair<int, std::pair<int, int>>> sent;  // slot, (left, right)
    // Counts every getState call, whether the pad is present or not.
    int polls[hostpad::kSlots] = {};
    bool enabled = true;

    FakePads() { hostpad::setBackend(this); }
    ~FakePads() override { hostpad::setBackend(nullptr); }

    // Plugs a pad in and gives its readings a new packet number.
    void set(int slot, const hostpad::PadState& s) {
        pads[slot].present = true;
        // The packet number is read before the state is overwritten, so each set raises it from n
        // to n+1, whatever packet the new state carries.
        uint32_t packet = pads[slot].state.packet + 1;
        pads[slot].state = s;
        pads[slot].state.packet = packet;
    }
    void unplug(int slot) { pads[slot].present = false; }

    bool getState(int slot, hostpad::PadState& out) override {
        ++polls[slot];
        // An absent pad reports failure and leaves out unchanged, but the poll is still counted.
        if (!pads[slot].present) return false;
        out = pads[slot].state;
        return true;
    }
    bool setVibration(int slot, uint16_t left, uint16_t right) override {
        if (!pads[slot].present) return false;
        sent.push_back({slot, {left, right}});
        return true;
    }
    bool getBattery(int slot, hostpad::BatteryInfo& out) override {
        // Fails when the pad is absent or when batteryOk is false.
        if (!pads[slot].present || !pads[slot].batteryOk) return false;
        out = pads[slot].battery;
        return true;
    }
    void enable(bool on) override { enabled = on; }
};

struct FakeHost : wsInputHost {
    // operator[] inserts false for a code never set, so any key not mentioned reads as up.
    std::map<int, bool> held;
    int captures = 0, releases = 0;
    bool wheelOk = true;
    unsigned wheelSetting = 3;
    int cursorX = 0, cursorY = 0;        // screen
    int clientLeft = 100, clientTop = 50;  // client origin on the screen
    int pictureX = 0, pictureY = 0;
    float width = 1280.0f, height = 720.0f;
    bool cursorVisible = false;
    int shapeCalls = 0;
    bool lastShape = false;

    FakeHost() { wsSetInputHost(this); }
    ~FakeHost() override { wsSetInputHost(nullptr); }

    // Puts the cursor at a point of the client area.
    void moveTo(int clientX, int clientY) {
        // The stored position is in screen coordinates, so getCursorPos later returns the client
        // point plus the client origin.
        cursorX = clientX + clientLeft;
        cursorY = clientY + clientTop;
    }

    bool tracksAll = false;  // like the window host: isKeyDown knows every key

    std::map<int, bool> buttonsHeld;  // the mouse's own state, by button index

    bool isKeyDown(int code) override { return held[code]; }
    bool isMouseButtonDown(int button) override { return buttonsHeld[button]; }
    bool tracksAllKeys() override { return tracksAll; }
    void captureMouse() override { ++captures; }
    void releaseMouse() override { ++releases; }
    bool getWheelScrollLines(unsigned& lines) override {
        lines = wheelSetting;
        return wheelOk;
    }
    bool getCursorPos(int& x, int& y) override {
        x = cursorX;
        y = cursorY;
        return true;
    }
    void setCursorPos(int x, int y) override {
        cursorX = x;
        cursorY = y;
    }
    void screenToClient(int& x, int& y) override {
        // The value is widened to long long before the subtraction, so extreme ints saturate
        // instead of overflowing: INT_MIN minus 100 stays INT_MIN.
        x = clampInt((long long)x - clientLeft);
        y = clampInt((long long)y - clientTop);
    }
    static int clampInt(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }
    void clientToScreen(int& x, int& y) override {
        x = clampInt((long long)x + clientLeft);
        y = clampInt((long long)y + clientTop);
    }
    void setCursorShape(bool arrow) override {
        ++shapeCalls;
        lastShape = arrow;
    }
    bool isCursorVisible() override { return cursorVisible; }
    void setCursorVisible(bool on) override { cursorVisible = on; }
    void getPictureOffset(int& x, int& y) override {
        x = pictureX;
        y = pictureY;
    }
    void getScreenSize(float& w, float& h) override {
        w = width;
        h = height;
    }
};
