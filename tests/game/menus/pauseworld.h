// The pause screens' test world: the real state machine and save game, the
// level's input manager, and doubles for the input devices, the audio engine
// (recording group fades) and the graphics device's PC part.
#pragma once
#include <string>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphics/graphicsdevicepc.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/input/inputmanager.h"
#include "game/race/racelevel.h"
#include "support/fakegraphicsdevice.h"
#include "support/flowworld.h"
#include "tests/engine/ui/uiinputdoubles.h"


// Key codes that the redefine-keys tests put into the fake mouse's pressed set and then compare
// with the input manager's bindings.
constexpr int kEscape = 27, kShiftLeft = 160, kLetterX = 88;

// Records the audio groups faded.
class FadeLog : public UISoundLog {
public:
    // Holds one entry per fadeGroups call, in call order; the volume test clears it before each
    // change and expects exactly one mask.
    std::vector<uint32_t> fadedMasks;
    void fadeGroups(uint32_t mask, float, float) override { fadedMasks.push_back(mask); }
};

// Keeps the display state in public fields, so a test sets what the options page reads and counts
// what the page applies and saves.
class FakePC : public elGraphicsDevicePC {
public:
    // The graphics test expects these four modes to give two list entries, so the two 1280 x 720
    // rates count as one size and 1024 x 768 is left out.
    std::vector<DisplayMode> modes{{1024, 768, 60, 0}, {1280, 720, 60, 0}, {1280, 720, 75, 0}, {1920, 1080, 60, 0}};
    // Matches a listed size, which the graphics test expects to open the resolution selector at
    // index 0; applyDisplaySettings overwrites it.
    DisplaySettings current{1280, 720, 60, 0};
    bool fullScreen = false;
    uint32_t anisotropy = 4, largestAnisotropy = 8;
    bool halfSpeed = false;
    int32_t shadow = 2;
    bool refuseShadow = false;
    bool refuseSave = false;
    // applyDisplaySettings and saveDisplaySettings each add one to these on every call, even when
    // the save reports failure.
    int modeSwitches = 0, saves = 0;
    uint32_t getDisplayModeCount() override { return uint32_t(modes.size()); }
    const DisplayMode* getDisplayMode(uint32_t i) override { return i < modes.size() ? &modes[i] : nullptr; }
    // Reports fullScreen as stored and always sets the third out value to true.
    void getDisplaySettings(DisplaySettings& s, bool& full, bool& flag) override {
        s = current;
        full = fullScreen;
        flag = true;
    }
    void getWindowSize(uint32_t& w, uint32_t& h) override {
        w = current.width;
        h = current.height;
    }
    uint32_t getMultisampleSupport() override { return 0; }
    // Always succeeds and ignores its last argument, so every call counts as a mode switch.
    bool applyDisplaySettings(const DisplaySettings& s, bool full, bool) override {
        ++modeSwitches;
        current = s;
        fullScreen = full;
        return true;
    }
    void setPostEffectQuality(int32_t, bool) override {}
    int32_t getPostEffectQuality() override { return 0; }
    // Clamps to largestAnisotropy, so asking for 16 with a largest of 8 stores 8.
    void setMaxAnisotropy(uint32_t v, bool) override { anisotropy = v > largestAnisotropy ? largestAnisotropy : v; }
    uint32_t getMaxAnisotropy() override { return anisotropy; }
    void setHalfSpeedOption(bool on, bool) override { halfSpeed = on; }
    bool getHalfSpeedOption() override { return halfSpeed; }
    // While refuseShadow is set, the index stays as it was and false is returned, which the
    // options page answers by resetting its shadow selector.
    bool setShadowScaleIndex(int32_t i) override {
        if (refuseShadow) return false;
        shadow = i;
        return true;
    }
    int32_t getShadowScaleIndex() override { return shadow; }
    bool isForeground() override { return true; }
    bool displayDevice = true;
    bool hasDisplayDevice() override { return displayDevice; }
    // As the device does: no write without a display device.
    bool saveDisplaySettings() override {
        // Counted before the check, so a saves count of zero shows that the page made no call at
        // all.
        ++saves;
        return displayDevice && !refuseSave;
    }
    void setLetterbox(bool) override {}
    bool getLetterbox() override { return false; }
    void setContexts2dFlag(bool) override {}
    bool getContexts2dFlag() override { return false; }
    void requestScreenshot(const char*, int32_t, uint32_t) override {}
    void requestCapture(const char*, const elMatrix43&, int32_t, uint32_t, uint32_t) override {}
};

class GraphicsWithPC : public FakeGraphicsDevice {
public:
    FakePC pc;
    bool withPC = true;
    // When withPC is false, the device reports no PC part.
    elGraphicsDevicePC* getPCInterface() override { return withPC ? &pc : nullptr; }
    // The pause sheet's size when set (0 x 0: no sheet).
    float sheetWidth = 0.0f, sheetHeight = 0.0f;
    // Finds only a texture named Pause_Sheet, and only once sheetWidth is positive; the set
    // argument is not looked at.
    bool findTexture(const elTextureResource& set, const char* name, float& w, float& h) override {
        if (sheetWidth <= 0.0f || !name || std::string(name) != "Pause_Sheet") return false;
        w = sheetWidth;
        h = sheetHeight;
        return true;
    }
};

class PauseScreens : public ::testing::Test {
protected:
    // Fixes both clocks at one sixtieth of a second, creates the save game and the state machine,
    // and installs a new input manager as the level's; TearDown clears that pointer before keys is
    // destroyed.
    void SetUp() override {
        stepTimeUnscaled = stepTimeScaled = 1.0f / 60.0f;
        gaSaveGame::create();
        states = gaStateManager::create();
        // Pad 0 starts absent, and tests that need it set hasPad themselves.
        input.devices[0].hasPad = false;
        keys = std::make_unique<gaInputManager>();
        gaLevelInputManager = keys.get();
    }
    void TearDown() override { gaLevelInputManager = nullptr; }
    // One frame: the state machine's update, then the devices' step.
    void frame(unsigned buttons = 0) {
        // Buttons last only this frame, because the next frame() call overwrites them, with zero
        // by default.
        input.devices[0].buttons = buttons;
        states->update();
        input.step();
    }
    // Each press is two state-machine updates: one with the buttons down and one with them up.
    void press(unsigned buttons) {
        frame(buttons);
        frame();
    }
    // Runs one frame with the code in the fake mouse's pressed set, which is where the redefine
    // screen looks while it captures a key.
    void pressKey(int code) {
        input.devices[0].mouse.pressed.insert(code);
        frame();
    }
    // Settings live in the save game, so they carry over between open() calls within one test.
    gaSaveGameChunkSettings& settings() { return gaSaveGame::instance()->settings; }

    flowWorld world;
    UIFakeInput input;
    FadeLog audioEngine;
    GraphicsWithPC graphics;
    gaStateManager* states = nullptr;
    std::unique_ptr<gaInputManager> keys;
};
