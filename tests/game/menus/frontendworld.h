// What the front-end screen tests stand on: the game world of the flow tests with its
// recording host, the UI manager with the sprite table and a small font in every
// slot, a string table, the game's views, and a player-0 pad that records vibration.
#pragma once
#include <string>
#include <vector>

#include "engine/graphics/graphicsdevicepc.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "game/base/game.h"
#include "game/base/steptime.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/ui/uispritetable.h"
#include "support/fakegraphicsdevice.h"
#include "support/flowworld.h"
#include "tests/engine/ui/uiinputdoubles.h"
#include "tests/engine/ui/uitestfont.h"
#include "tools/stringtable/stringtablewriter.h"

// Keeps every vibrate call in order, so a test can read back the strengths and duration asked of
// player 0's pad.
class vibrationPad : public UIFakePad {
public:
    struct Call {
        unsigned short left, right;
        float seconds;
    };
    std::vector<Call> calls;
    void vibrate(unsigned short left, unsigned short right, float seconds) override {
        calls.push_back({left, right, seconds});
    }
};

// Returns the recording pad only while hasPad is set; only stick 0 reads the settable value, and
// any other index gives a zero vector.
class frontEndDevice : public UIFakeDevice {
public:
    vibrationPad vibration;
    elVec2 stick;
    elInputDeviceX360* getX360Pad() override { return hasPad ? &vibration : nullptr; }
    elVec2 getStick(int index) override { return index == 0 ? stick : elVec2(); }
};

// The elSingleton base is built with this object, which registers it as the input manager for code
// that looks up the instance.
class frontEndInput : public elInputManager, public elSingleton<elInputManager> {
public:
    frontEndDevice devices[4];
    frontEndInput() : elSingleton<elInputManager>(this) {
        // All four devices start with a pad attached.
        for (frontEndDevice& d : devices) d.hasPad = true;
    }
    // The player number is masked to 0..3, so player 5 reads device 1.
    elInputDevice* getDevice(int player) override { return &devices[player & 3]; }
    int getPlatformIndex(int) override { return -1; }
    bool isInputAvailable() override { return true; }
    bool isInputReady() override { return true; }
    void setActiveDevices(unsigned) override {}
    unsigned getActiveDevices() override { return 0xF; }
    void update() override {}
    // Steps each device once; tests call this between frames to advance pad state.
    void step() {
        for (frontEndDevice& d : devices) d.step();
    }
};

// Each entry is a key line followed by its gb text, in the source form that parseStringSource
// reads.
inline const char* const kFrontEndStrings = R"(
key BackButtonText 0
gb Back
key ContinueButtonText 0
gb Continue
key OkButtonText 0
gb OK
key SaveButtonText 0
gb Save
key CancelButtonText 0
gb Cancel
key OptionsStr 0
gb Options
key PlayerControls 0
gb Player %d controls
key CreditsTitle 0
gb Credits
key CreditsProgramming 0
gb Programming
key selecteButtonText 0
gb Select
)";

// The graphics device with its PC side: a mode list, the current settings and a
// switch that can be refused.
class displayDevice : public FakeGraphicsDevice, public elGraphicsDevicePC {
public:
    // The device reports a 1280x720 screen unless a test changes width or height.
    displayDevice() : FakeGraphicsDevice(1280.0f, 720.0f) {}
    // With pcOn false there is no PC interface, which is the no-device case of the display options
    // tests.
    elGraphicsDevicePC* getPCInterface() override { return pcOn ? this : nullptr; }
    uint32_t getDisplayModeCount() override { return static_cast<uint32_t>(modes.size()); }
    // An index past the list yields null rather than a mode.
    const DisplayMode* getDisplayMode(uint32_t i) override { return i < modes.size() ? &modes[i] : nullptr; }
    void getDisplaySettings(DisplaySettings& s, bool& full, bool& flag) override {
        s = current;
        full = fullScreen;
        flag = displayFlag;
    }
    void getWindowSize(uint32_t& w, uint32_t& h) override {
        w = current.width;
        h = current.height;
    }
    uint32_t getMultisampleSupport() override { return 0; }
    // Every attempt is recorded before refuse is checked, so a refused switch still appears in
    // applied; current changes only on success.
    bool applyDisplaySettings(const DisplaySettings& s, bool full, bool flag) override {
        applied.push_back(s);
        appliedFullScreen.push_back(full);
        appliedFlag.push_back(flag);
        if (refuse) return false;
        current = s;
        return true;
    }
    void setPostEffectQuality(int32_t, bool) override {}
    int32_t getPostEffectQuality() override { return 0; }
    void setMaxAnisotropy(uint32_t, bool) override {}
    uint32_t getMaxAnisotropy() override { return 0; }
    void setHalfSpeedOption(bool, bool) override {}
    bool getHalfSpeedOption() override { return false; }
    bool setShadowScaleIndex(int32_t) override { return true; }
    int32_t getShadowScaleIndex() override { return 0; }
    bool isForeground() override { return true; }
    bool hasDisplayDevice() override { return true; }
    bool saveDisplaySettings() override { return true; }
    void setLetterbox(bool) override {}
    bool getLetterbox() override { return false; }
    void setContexts2dFlag(bool) override {}
    bool getContexts2dFlag() override { return false; }
    void requestScreenshot(const char*, int32_t, uint32_t) override {}
    void requestCapture(const char*, const elMatrix43&, int32_t, uint32_t, uint32_t) override {}

    bool pcOn = true;
    bool refuse = false;
    bool fullScreen = false;
    // The third display-settings flag returned by getDisplaySettings, which appliedFlag records
    // alongside each apply.
    bool displayFlag = true;
    std::vector<DisplayMode> modes;
    DisplaySettings current;
    std::vector<DisplaySettings> applied;
    std::vector<bool> appliedFullScreen, appliedFlag;
};

struct frontEndWorld {
    flowWorld world;
    displayDevice graphics;
    frontEndInput input;
    elUIManager* ui = nullptr;
    gaStateManager* states = nullptr;
    gaGame* game = nullptr;

    // If the string source fails to parse, no string files are added and the error is not
    // reported; the tables below then load without them.
    explicit frontEndWorld(const char* strings = kFrontEndStrings) {
        stringTable table;
        std::string error;
        if (parseStringSource(strings, "fixture", table, error)) {
            // The token file and one file per group and language are written into the world's
            // files before the string manager loads them.
            world.files.add("strings/tokens.dat", writeTokensDat(table));
            for (uint32_t g = 0; g < table.groupNames.size(); ++g)
                for (const std::string& language : table.languages)
                    world.files.add("strings/" + table.groupNames[g] + "/" + language + ".str",
                                    writeGroupFile(table, g, language));
        }
        elStringManager* manager = elStringManager::createInstance();
        manager->loadTokens(0xFFFFFFFFu, kLanguageGb);
        manager->loadGroups(1u, kLanguageGb);
        ui = elUIManager::createInstance();
        gaUISpriteTable::create();
        // Every font slot gets the same small test font, so text measuring works whichever font a
        // screen asks for.
        for (elSSP<elUIFont>& f : ui->fonts) f = uitest::font();
        states = gaStateManager::create();
        game = gaGame::create();
        // One view is made, matching the single player the display options check for after a mode
        // switch.
        game->createViews(1, false, false, false);
        // Both step times are fixed at 1/60 s, so timed transitions advance by a known amount per
        // update.
        stepTimeScaled = stepTimeUnscaled = 1.0f / 60.0f;
    }
    // Tears down the sprite table, the UI manager and the string manager in the reverse of their
    // creation order.
    ~frontEndWorld() {
        gaUISpriteTable::destroy();
        elUIManager::destroyInstance();
        elStringManager::destroyInstance();
    }
    frontEndDevice& pad(int player = 0) { return input.devices[player]; }
    // Presses the buttons for one update of the state, then lets them go.
    void press(gaState& state, unsigned buttons, int player = 0) {
        input.step();
        input.devices[player].buttons = buttons;
        state.update();
        input.step();
        input.devices[player].buttons = 0;
    }
    // The load-save state, cast to its class so tests can read its action, loaderMode and
    // nextState.
    gaLoadSaveScreen* loadSave() const { return static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)); }
    // True if the host recorded a call string exactly equal to call.
    bool faded(const std::string& call) const {
        for (const std::string& c : world.host.calls)
            if (c == call) return true;
        return false;
    }
};
