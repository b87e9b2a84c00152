#pragma once
// Swaps the level's scenes (or the whole track) without a full reload, behind
// a fade and the loading screen; the hub and the race's pending actions use it.
#include <cstdint>
#include <string>

#include "game/base/singleton.h"

class gaSceneSwapper : public gaSingleton<gaSceneSwapper> {
public:
    static constexpr const char* kSingletonName = "gaSceneSwapper";
    enum Phase : int32_t { kIdle = 0, kFadeOut = 1, kWaiting = 2, kLoadingScreen = 3, kFadeIn = 4, kDone = 5 };

    // One sub-step of the swap's phases.
    void update();
    // Reloads the level's scenes under the queued name; the first local player
    // goes back to its start.
    void swapScenes();
    void swapTrack();
    // The level-manager teardown before a swap: the camera set-ups of the
    // scenes left behind are emptied.
    void releaseLevelObjects();
    // False in the hub state (30) and in the event set-up's mode 2.
    bool isEventRunning() const;
    // Queues a swap to a level and the state to enter afterwards.
    void queue(const char* level, int32_t state, bool loadingScreen);

    std::string queuedName;
    int32_t targetState = 51;
    int32_t phase = kIdle;
    uint8_t active = 0;
    uint8_t loadingScreen = 0;
    // Swaps run (for traces and tests).
    int32_t swaps = 0;
};
