// The audio manager of this platform: made once by the main game thread, started after
// the online statistics, updated once a frame after the screen fades.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/audio/audiomanager.h"
#include "engine/core/singleton.h"

class wsAudioManager : public elAudioManager, public elSingleton<elAudioManager> {
public:
    static wsAudioManager* create();
    static wsAudioManager* instance() { return s_self; }

    wsAudioManager();
    ~wsAudioManager() override;

    // Starts the audio engine; the result is not used by the start-up.
    bool init();
    void update(int32_t steps, float seconds);

    // Set when the command line asks for silence; nothing audible is played then.
    std::atomic<uint8_t> muted{0};
    bool started = false;
    uint32_t updates = 0;

private:
    static inline wsAudioManager* s_self = nullptr;
};
