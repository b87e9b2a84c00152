// What the archive tests stand on: the flow's game world, a string table, the
// UI manager with the sprite table and a small font in every slot, the game's
// views laid out at 1280 x 720, a screen fade, a sound log behind the game's
// sound front, a profile with the gallery's lock rows, a graphics device that
// knows the archives' sheet and all gallery cut-ups but one, and player 0's
// pad with shoulder buttons, stick and triggers.
#pragma once
#include <cstring>
#include <set>
#include <string>

#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/audio/audiomanager.h"
#include "game/base/game.h"
#include "game/base/steptime.h"
#include "game/hub/archives/archivemenu.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/ui/uispritetable.h"
#include "support/fakegraphicsdevice.h"
#include "support/flowworld.h"
#include "tests/engine/ui/uiinputdoubles.h"
#include "tests/engine/ui/uitestfont.h"
#include "tools/stringtable/stringtablewriter.h"

inline const char* const kArchiveStrings = R"(
key archivesOption 0
gb Archives
key AM_GalleryBtn 0
gb Gallery
key AM_TutorialsBtn 0
gb Tutorials
key CreditsTitle 0
gb Credits
key selectButtonText 0
gb Select
key AM_ExitBtn 0
gb Exit
key AM_ExamineBtn 0
gb Examine
key AM_WatchBtn 0
gb Watch
key BackButtonText 0
gb Back
key AM_HudTut 0
gb Hud
key AM_ProgressionTut 0
gb Progression
)";

// The gallery's rows, each opened by an event.
inline const char* const kArchiveLocks = R"(
items = {
  { "CON01", "e1" }, { "CON02", "e1" }, { "CON03", "e1" }, { "CON04", "e1" }, { "CON05", "e1" },
  { "CON06", "e1" }, { "CON07", "e1" }, { "CON08", "e1" }, { "CON09", "e1" }, { "CON10", "e1" },
  { "VCBINK01", "e1" }, { "VCBINK02", "e1" }, { "VCBINK03", "e1" }, { "VCBINK04", "e1" },
  { "VCBINK05", "e1" }, { "VCBINK06", "e1" }, { "VCBINK07", "e1" },
}
)";

// Fake graphics device sized 1280 x 720, the same size the views are laid out at below.
class archiveDevice : public FakeGraphicsDevice {
public:
    archiveDevice() : FakeGraphicsDevice(1280.0f, 720.0f) {}
    // Any set's "Sheet1_Add" is found at 1024 x 512. In the gallery set, every name but
    // missingImage is found at imageW x imageH. Every other lookup fails.
    bool findTexture(const elTextureResource& set, const char* name, float& w, float& h) override {
        if (std::strcmp(name, "Sheet1_Add") == 0) {
            w = 1024.0f;
            h = 512.0f;
            return true;
        }
        if (std::strcmp(set.c_str(), elTextureResource("BE/3DMenus/Archives/Gallery").c_str()) == 0 &&
            missingImage != name) {
            w = imageW;
            h = imageH;
            return true;
        }
        return false;
    }
    // Defaults to CON10, one of the lock rows, so that gallery entry has no picture; tests can
    // change it to pick another.
    std::string missingImage = "CON10";
    float imageW = 1600.0f, imageH = 1000.0f;
};

class shoulderPad : public UIFakePad {
public:
    unsigned pressed = 0;
    // True when any bit of the mask is set in pressed, so a test sets pressed for one update and
    // clears it afterwards.
    bool wasPressed(unsigned m) override { return (pressed & m) != 0; }
};

class archivePadDevice : public UIFakeDevice {
public:
    shoulderPad shoulders;
    float axes[2] = {0.0f, 0.0f};
    archivePadDevice() { hasPad = true; }
    // The shoulder pad exists only while hasPad is set; clearing hasPad makes this return null.
    elInputDeviceX360* getX360Pad() override { return hasPad ? &shoulders : nullptr; }
    // Folds any index onto the two stored axes, so index 2 reads axes[0] and index 3 reads
    // axes[1].
    float getAxis(int index) override { return axes[index & 1]; }
};

// Input manager that is always available and ready, reports one active device, and does nothing on
// update.
class archiveInput : public elInputManager, public elSingleton<elInputManager> {
public:
    archivePadDevice devices[4];
    // Registers itself as the elInputManager singleton as soon as the member is constructed, which
    // is before archiveWorld's constructor body runs.
    archiveInput() : elSingleton<elInputManager>(this) {}
    // Wraps the player number onto the four devices, so player 4 gets device 0.
    elInputDevice* getDevice(int player) override { return &devices[player & 3]; }
    int getPlatformIndex(int) override { return -1; }
    bool isInputAvailable() override { return true; }
    bool isInputReady() override { return true; }
    void setActiveDevices(unsigned) override {}
    unsigned getActiveDevices() override { return 1; }
    void update() override {}
};

// The members above ui are built before the constructor body and destroyed after the destructor
// body. The pointers refer to singletons created in the body.
struct archiveWorld {
    UISoundLog sounds;
    flowWorld world;
    archiveDevice graphics;
    archiveInput input;
    elScreenFade fade;
    elUIManager* ui = nullptr;
    gaGame* game = nullptr;
    gaSaveGame* save = nullptr;
    gaUnlockManager* unlocks = nullptr;

    explicit archiveWorld(int32_t views = 1) {
        stringTable table;
        std::string error;
        // When parsing fails, the error is dropped and no string files are added to the flow
        // world.
        if (parseStringSource(kArchiveStrings, "fixture", table, error)) {
            world.files.add("strings/tokens.dat", writeTokensDat(table));
            // Writes one file per group and language, at strings/<group>/<language>.str.
            for (uint32_t g = 0; g < table.groupNames.size(); ++g)
                for (const std::string& language : table.languages)
                    world.files.add("strings/" + table.groupNames[g] + "/" + language + ".str",
                                    writeGroupFile(table, g, language));
        }
        world.files.add("config/locked.luac", kArchiveLocks);
        elStringManager* manager = elStringManager::createInstance();
        manager->loadTokens(0xFFFFFFFFu, kLanguageGb);
        manager->loadGroups(1u, kLanguageGb);
        ui = elUIManager::createInstance();
        gaUISpriteTable::create();
        // Puts the test font in every font slot, so any font index a widget uses has a font.
        for (elSSP<elUIFont>& f : ui->fonts) f = uitest::font();
        gaStateManager::create();
        gaEventSetup::create();
        game = gaGame::create();
        game->createViews(views, false, false, false);
        // The active view count matches the number of views created.
        game->activeViewCount = views;
        game->layoutViews(1280, 720);
        gaAudioManager::create();
        unlocks = gaUnlockManager::create();
        save = gaSaveGame::create();
        // Every step advances by a fixed 1/60 s, both scaled and unscaled.
        stepTimeScaled = stepTimeUnscaled = 1.0f / 60.0f;
    }
    // Tears down the three instances in the reverse of the order they were created.
    ~archiveWorld() {
        gaUISpriteTable::destroy();
        elUIManager::destroyInstance();
        elStringManager::destroyInstance();
    }
    archivePadDevice& pad() { return input.devices[0]; }
    // Sets the buttons for this frame; the next step makes them the previous ones.
    void hold(unsigned buttons) {
        pad().step();
        pad().buttons = buttons;
    }
    void settle() {
        // Runs the fade for at most 240 frames of 1/60 s (4 s), stopping as soon as it is no
        // longer fading.
        for (int i = 0; i < 240 && fade.isFading(); ++i) fade.update(1, 1.0f / 60.0f);
    }
    // Counts how many times the sound with that name was logged.
    int sound(const char* name) const { return sounds.count(name); }
    std::string text(const char* key) const {
        const elStringManager* strings = elStringManager::instance();
        // Returns an empty string when no string manager instance exists.
        return strings ? strings->getText(key) : "";
    }
};
