// The game's audio front: sound table, level music and pause ducking arrive with the
// audio subsystem. Until then it counts its per-step updates and keeps its paused bytes.
#pragma once
#include <cstdint>

#include "game/flow/singleton.h"

class gaAudioManager : public gaSingleton<gaAudioManager> {
public:
    static constexpr const char* kSingletonName = "gaAudioManager";

    // Per step, from the state machine (not while the video or loading screen runs).
    void update() { ++updates; }
    // Pause ducking of all groups and its undoing.
    void pause() { paused = 1; }
    void resume() { paused = 0; }
    void releaseLevelAudio() {}
    void stopLevelMusic() {}

    uint8_t inLevel = 0;
    uint8_t paused = 0;
    uint32_t updates = 0;
};
