// What the menu tests stand on: the UI manager with the sprite table and a small
// font in every slot, input and audio doubles, and a host whose fade the test
// drives.
#pragma once
#include <string>
#include <vector>

#include "engine/graphics/graphicsdevicepc.h"
#include "engine/ui/uimanager.h"
#include "game/base/gamehost.h"
#include "game/flow/flowservices.h"
#include "game/ui/uispritetable.h"
#include "support/fakegraphicsdevice.h"
#include "tests/engine/ui/uiinputdoubles.h"
#include "tests/engine/ui/uitestfont.h"

class menuHost : public gaGameHost {
public:
    bool fading = false;
    std::vector<std::string> fades;
    std::vector<std::string> bindings;
    bool isFading() override { return fading; }
    void startFade(int32_t view, float target, float seconds) override {
        fades.push_back(std::to_string(view) + " " + std::to_string(int(target)) + " " + std::to_string(seconds));
    }
    void bindMenuKey(uint32_t bit, int32_t key) override {
        bindings.push_back(std::to_string(bit) + ":" + std::to_string(key));
    }
};

// A device with the PC part: the fixed UI size and the letterbox, whose screen
// size is then the largest 16:9 rectangle of the window.
class menuDevice : public FakeGraphicsDevice, public elGraphicsDevicePC {
public:
    using FakeGraphicsDevice::FakeGraphicsDevice;
    bool letterbox = false;
    elGraphicsDevicePC* getPCInterface() override { return this; }
    elVec2 getScreenSize(bool zero) override {
        if (zero) return elVec2(0, 0);
        if (!letterbox) return elVec2(width, height);
        const float h16 = float(int(width / 1.7777778f + 0.5f));
        return height < h16 ? elVec2(float(int(height * 1.7777778f + 0.5f)), height) : elVec2(width, h16);
    }
    uint32_t getDisplayModeCount() override { return 0; }
    const DisplayMode* getDisplayMode(uint32_t) override { return nullptr; }
    void getDisplaySettings(DisplaySettings&, bool&, bool&) override {}
    void getWindowSize(uint32_t&, uint32_t&) override {}
    uint32_t getMultisampleSupport() override { return 0; }
    bool applyDisplaySettings(const DisplaySettings&, bool, bool) override { return false; }
    void setPostEffectQuality(int32_t, bool) override {}
    int32_t getPostEffectQuality() override { return 0; }
    void setMaxAnisotropy(uint32_t, bool) override {}
    uint32_t getMaxAnisotropy() override { return 0; }
    void setHalfSpeedOption(bool, bool) override {}
    bool getHalfSpeedOption() override { return false; }
    bool setShadowScaleIndex(int32_t) override { return false; }
    int32_t getShadowScaleIndex() override { return 0; }
    bool isForeground() override { return true; }
    bool hasDisplayDevice() override { return true; }
    bool saveDisplaySettings() override { return false; }
    void setLetterbox(bool on) override { letterbox = on; }
    bool getLetterbox() override { return letterbox; }
    void setContexts2dFlag(bool) override {}
    bool getContexts2dFlag() override { return false; }
    void requestScreenshot(const char*, int32_t, uint32_t) override {}
    void requestCapture(const char*, const elMatrix43&, int32_t, uint32_t, uint32_t) override {}
};

struct menuWorld {
    menuDevice graphics{1280.0f, 720.0f};
    UISoundLog sounds;
    UIFakeInput input;
    menuHost host;
    gaGameHost* previousHost;
    elUIManager* ui;
    menuWorld() {
        previousHost = gaGameHost::install(&host);
        // As the start-up: what the game object and the state machine ask of the flow.
        gaInstallFlowServices();
        ui = elUIManager::createInstance();
        gaUISpriteTable::create();
        for (elSSP<elUIFont>& f : ui->fonts) f = uitest::font();
        // A pad on player 0: prompts show pictures unless a test unplugs it.
        input.devices[0].hasPad = true;
    }
    ~menuWorld() {
        gaUISpriteTable::destroy();
        elUIManager::destroyInstance();
        gaGameHost::install(previousHost);
    }
    UIFakeDevice& pad() { return input.devices[0]; }
    void keyboardOnly() { input.devices[0].hasPad = false; }
};
