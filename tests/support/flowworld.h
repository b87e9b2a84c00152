// The game-wide world of the game flow for tests: a recording device host, an in-memory
// file manager, and a teardown that destroys every game-wide singleton and the game
// object, so that each test starts from nothing.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/audio/audiogame.h"
#include "game/audio/audiomanager.h"
#include "game/audio/subtitle.h"
#include "game/audio/voeventmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/loadermanager.h"
#include "game/base/raceachievementflags.h"
#include "game/flow/stateboot.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/flow/flowservices.h"
#include "game/stats/msggroupmanager.h"
#include "game/online/achievementmanager.h"
#include "game/online/onlinerequests.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/stats/datatracker.h"
#include "game/ui/layoutmanager.h"
#include "game/ui/uispritetable.h"
#include "support/memoryfiles.h"

class recordingHost : public gaGameHost {
public:
    float frameSeconds() override { return frame; }
    void screenSize(float& w, float& h) override {
        w = width;
        h = height;
    }
    void flushDebug() override { ++flushes; }
    void resetDebugBatch() override { ++batchResets; }
    void updateInput() override { ++inputUpdates; }
    void updateUI() override { ++uiUpdates; }
    bool isFading() override { return fading; }
    void setClearColour(int32_t view, const elColour& c) override {
        calls.push_back("clear " + std::to_string(view) + " " + std::to_string(c.r) + " " + std::to_string(c.a));
    }
    void snapFadeToBlack(int32_t view, int32_t channel) override {
        calls.push_back("snap " + std::to_string(view) + " " + std::to_string(channel));
    }
    void startFade(int32_t view, float target, float seconds) override {
        char text[64];
        std::snprintf(text, sizeof text, "fade %d %.1f %.2f", int(view), double(target), double(seconds));
        calls.push_back(text);
    }
    void bindMenuKey(uint32_t bit, int32_t key) override {
        calls.push_back("bind " + std::to_string(bit) + " " + std::to_string(key));
    }
    void loadStringGroups(uint32_t mask, int32_t language) override {
        calls.push_back("strings " + std::to_string(mask) + " " + std::to_string(language));
    }
    void unloadStringGroups(uint32_t mask) override { calls.push_back("unload strings " + std::to_string(mask)); }
    void setStringGroupMask(uint32_t mask, bool keep) override {
        calls.push_back("mask " + std::to_string(mask) + " " + std::to_string(keep));
    }
    void setPlatformSuffix(const char* suffix) override { calls.push_back(std::string("suffix ") + suffix); }
    bool platformFlag(int32_t which) override { return flags[which & 1]; }

    float frame = 1.0f / 60.0f;
    float width = 1280.0f;
    float height = 720.0f;
    bool fading = false;
    bool flags[2] = {false, false};
    int inputUpdates = 0;
    int uiUpdates = 0;
    int flushes = 0;
    int batchResets = 0;
    std::vector<std::string> calls;
};

inline void destroyGameWorld() {
    gaHotSeatMultiplayerManager::destroy();
    gaDataTracker::destroy();
    gaAchievementManager::destroy();
    gaLoaderManager::destroy();
    gaEventSetup::destroy();
    gaSaveGame::destroy();
    gaPlayerSetup::destroy();
    gaRaceAchievementFlags::destroy();
    gaUnlockManager::destroy();
    gaLayoutManager::destroy();
    gaProgression::destroy();
    gaStateManager::destroy();
    gaVoEventManager::destroy();
    gaAudioManager::destroy();
    gaSubtitle::destroy();
    gaUISpriteTable::destroy();
    gaOnline::Requests::destroy();
    gaMsgGroupManager::destroy();
    delete gaGame::instance();
    // The game's initialisation installs the flow's audio link; the next world
    // starts from the stand-alone one (which always wants subtitles).
    gaSetAudioGameLink(nullptr);
    gaGame::levelReflectionMode = nullptr;
    gaStateBoot::sceneLinkSwitch = false;
}

// Installs the host for its lifetime and destroys the world at the end.
class flowWorld {
public:
    flowWorld() {
        m_previous = gaGameHost::install(&host);
        // What the game object and the state machine ask of the flow, as the
        // start-up installs it.
        gaInstallFlowServices();
    }
    ~flowWorld() {
        destroyGameWorld();
        gaGameHost::install(nullptr);
        stepTimeScaled = 0.0f;
        stepTimeScaledPrevious = 0.0f;
    }
    flowWorld(const flowWorld&) = delete;
    flowWorld& operator=(const flowWorld&) = delete;

    // The game object, initialised.
    gaGame* initGame() {
        gaGame* game = gaGame::create();
        game->init();
        return game;
    }

    recordingHost host;
    memoryFileManager files;

private:
    gaGameHost* m_previous = nullptr;
};
