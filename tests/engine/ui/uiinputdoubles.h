// Doubles for UI input tests: a scripted player device (buttons, directions,
// mouse), an input manager of four of them, and an audio manager that only
// records the names of the sounds played.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audiomanager.h"
#include "engine/core/singleton.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicepc.h"
#include "engine/input/inputdevicex360.h"
#include "engine/input/inputmanager.h"

// The mouse and keyboard side. held and pressed hold input codes, position starts at (-1, -1), and
// bindings keep one key per single-bit mask.
class UIFakeMouse : public elInputDevicePC {
public:
    std::set<int> held, pressed;
    bool cursorShown = true;
    elVec2 position{-1, -1};
    int bindings[16] = {};
    elInputDevice* getOwner() override { return nullptr; }
    bool isPrimary() override { return true; }
    bool isDown(int code) override { return held.count(code) != 0; }
    bool wasPressed(int code) override { return pressed.count(code) != 0; }
    bool wasReleased(int) override { return false; }
    bool isDoubleClicked(int) override { return false; }
    int getWheel(int) override { return 0; }
    elVec2 getMousePosition() override { return position; }
    void setUseReferenceSize(bool) override {}
    void showCursor(bool on) override { cursorShown = on; }
    bool isCursorShown() override { return cursorShown; }
    void setMouseCapture(bool) override {}
    elVec2 getMouseDelta() override { return {}; }
    // Only a mask with exactly one of the low 16 bits set selects a slot; any other mask stores
    // nothing, and getKeyBinding answers 0 for it.
    void setKeyBinding(unsigned bit, int key) override {
        for (int i = 0; i < 16; ++i)
            if (bit == (1u << i)) bindings[i] = key;
    }
    int getKeyBinding(unsigned bit) override {
        for (int i = 0; i < 16; ++i)
            if (bit == (1u << i)) return bindings[i];
        return 0;
    }
};

// Reports no buttons, sticks or triggers; only connected can be changed by a test.
class UIFakePad : public elInputDeviceX360 {
public:
    bool connected = true;
    elInputDevice* getOwner() override { return nullptr; }
    bool isConnected() override { return connected; }
    bool isDown(unsigned) override { return false; }
    bool wasPressed(unsigned) override { return false; }
    bool wasReleased(unsigned) override { return false; }
    elVec2 getStick(int) override { return {}; }
    float getTrigger(int) override { return 0; }
    void vibrate(unsigned short, unsigned short, float) override {}
    void setVibrationEnabled(bool) override {}
    bool isVibrationEnabled() override { return true; }
    int getBatteryLevel() override { return 4; }
};

// Buttons and directions are set for the step; step() makes the current
// state the previous one.
class UIFakeDevice : public elInputDevice {
public:
    // Current and previous masks for buttons and directions; the pressed and released queries
    // compare the two.
    unsigned buttons = 0, previousButtons = 0;
    unsigned directions = 0, previousDirections = 0;
    bool pointerActive = false;
    bool hasMouse = true;
    bool hasPad = false;
    int rumbles = 0;
    elVec2 stick{0, 0};
    UIFakeMouse mouse;
    UIFakePad pad;

    // Call once per simulated step after the UI has read input. The current masks become the
    // previous ones and the mouse's pressed set empties, while held mouse codes stay down until
    // release.
    void step() {
        previousButtons = buttons;
        previousDirections = directions;
        mouse.pressed.clear();
    }
    // The left button goes down at p this step (and stays held).
    void click(const elVec2& p) {
        mouse.position = p;
        mouse.pressed.insert(elInputMouseLeft);
        mouse.held.insert(elInputMouseLeft);
        pointerActive = true;
    }
    // Clears every held mouse code, not only the left button.
    void release() { mouse.held.clear(); }

    bool isDown(unsigned m) override { return (buttons & m) != 0; }
    // True only if some bit of m is down now and no bit of m was down on the previous step.
    bool wasPressed(unsigned m) override { return (buttons & m) && !(previousButtons & m); }
    bool wasReleased(unsigned m) override { return !(buttons & m) && (previousButtons & m); }
    bool wasDirectionPressed(unsigned m) override { return (directions & m) && !(previousDirections & m); }
    unsigned getButtons() override { return buttons; }
    unsigned getDirections() override { return directions; }
    // Bits down now that were up on the previous step; e.g. buttons 0b110 with previous 0b010
    // gives 0b100.
    unsigned getPressedButtons() override { return buttons & ~previousButtons; }
    unsigned getPressedDirections() override { return directions & ~previousDirections; }
    elVec2 getStick(int index) override { return index == 0 ? stick : elVec2(0, 0); }
    float getAxis(int) override { return 0; }
    bool hasPointerActivity() override { return pointerActive; }
    elVec2 getPointerPosition() override { return mouse.position; }
    float getPointerDistance() override { return 0; }
    bool isPointerInside() override { return true; }
    bool isPointerValid() override { return true; }
    void rumble() override { ++rumbles; }
    // hasPad and hasMouse decide whether the owned pad and mouse are handed out or nullptr is
    // returned.
    elInputDeviceX360* getX360Pad() override { return hasPad ? &pad : nullptr; }
    elInputDevicePC* getPCInput() override { return hasMouse ? &mouse : nullptr; }
};

// Constructing one registers it as the elInputManager singleton, and it serves four scripted
// devices.
class UIFakeInput : public elInputManager, public elSingleton<elInputManager> {
public:
    UIFakeDevice devices[4];
    // The active-device mask starts with only bit 0 set.
    unsigned active = 1;
    UIFakeInput() : elSingleton<elInputManager>(this) {}
    // player & 3 maps any index onto the four devices: 4 gives device 0 and -1 gives device 3.
    elInputDevice* getDevice(int player) override { return &devices[player & 3]; }
    int getPlatformIndex(int) override { return -1; }
    bool isInputAvailable() override { return true; }
    bool isInputReady() override { return true; }
    void setActiveDevices(unsigned m) override { active = m; }
    unsigned getActiveDevices() override { return active; }
    void update() override {}
    // Steps all four devices at once.
    void step() {
        for (UIFakeDevice& d : devices) d.step();
    }
};

// Constructing one registers it as the elAudioManager singleton. It keeps the names passed to
// playSound and preloadSound, and every other override does nothing.
class UISoundLog : public elAudioManager, public elSingleton<elAudioManager> {
public:
    std::vector<elAudioName> played, preloaded;
    UISoundLog() : elSingleton<elAudioManager>(this) {}
    // Names compare as tokens (case and separators folded).
    int count(const char* name) const {
        // Builds one elAudioName from name and counts the played entries equal to it.
        const elAudioName wanted(name);
        int n = 0;
        for (const elAudioName& s : played) n += s == wanted;
        return n;
    }
    void createSound(elSSP<elAudio>&, const elAudioName&, int32_t, uint32_t) override {}
    void createSound2(elSSP<elAudio>&, const elAudioName&, int32_t, uint32_t) override {}
    void createMusic(elSSP<elMusic>&, const elAudioName&, bool, int32_t, uint32_t) override {}
    void playSound(elSSP<elAudio>&, const elAudioName& name, int32_t, float, float, const elVec3*, uint32_t,
                   const float*) override {
        // Only the name is kept; the handle, volume, position and other arguments are dropped.
        played.push_back(name);
    }
    void playLoadingSound(elSSP<elAudio>&, const elAudioName&, int32_t, float, float, const elVec3*, uint32_t) override {}
    void setListenerCount(uint32_t) override {}
    uint32_t getListenerCount() override { return 1; }
    void setListener(uint32_t, const elMatrix43&) override {}
    float nearestListener(const elVec3&, uint32_t*) override { return 0.0f; }
    void prepareAll() override {}
    void preloadSound(const elAudioName& name) override { preloaded.push_back(name); }
    void loadBank(const char*) override {}
    void flush() override {}
    void unloadBank(const elAudioName&) override {}
    void setGroupVolume(uint32_t, float) override {}
    void setGroupVolumes(uint32_t, float) override {}
    float getGroupVolume(uint32_t) override { return 1.0f; }
    void setGroupPitch(uint32_t, float) override {}
    void fadeGroups(uint32_t, float, float) override {}
    void resumeGroups(uint32_t) override {}
    void pauseGroups(uint32_t) override {}
    void stopGroups(uint32_t) override {}
    void setReverb(bool, float, uint32_t, float) override {}
    void setLowPass(int32_t, uint32_t, float) override {}
    void resetVelocities() override {}
    void setReverbEnabled(bool) override {}
    void updateLoadingSounds(float) override {}
};
