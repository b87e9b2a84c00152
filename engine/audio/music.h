// A music object: one streamed track, counted like sounds. The game sets the channel
// volumes before playing; the platform applies play, pause and stop once a frame.
#pragma once
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"

class elMusic : public virtual elSSPBase {
public:
    ~elMusic() override = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() = 0;

    // Non-zero: the streamer leaves the voice's channel volumes and pitch alone.
    int32_t manualVolume = 0;
    elAudioName name;
    uint32_t groupMask = 0;
    // One per channel of the stream; tracks have at most four channels.
    float volume[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float pitch = 0.0f;       // octaves
    float groupPitch = 0.0f;  // written by the group pitch; music does not use it
    int32_t reserved = 31;    // not read
    bool looped = false;
};
