// A playable instance of a named sound. The game sets the public fields and calls
// play, pause and stop; the audio manager applies them once a frame.
#pragma once
#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"

class elAudio : public virtual elSSPBase {
public:
    ~elAudio() override = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() = 0;
    virtual bool isPaused() = 0;
    // Markers of the bound entry; 0 while none is bound.
    virtual uint32_t markerCount() = 0;

    int32_t positional = 0;  // 1: placed in 3D against the listeners
    elAudioName name;
    elVec3 position;
    elVec3 position2;  // not read by the engine
    uint32_t groupMask = 0;
    float volume[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // the first is the playback volume
    float pitch = 0.0f;                          // octaves
    float groupPitch = 0.0f;                     // octaves, written by the group pitch
    float minDistance = 5.0f;
    float maxDistance = 70.0f;
    float dopplerScale = 1.0f;
    int32_t reserved = 30;  // not read by the engine
    int32_t startMarker = 0;
    int32_t endMarker = -1;
    int32_t loopStartMarker = 0;
    bool looped = false;
    bool resetVelocity = true;   // the next 3D update uses zero velocity
    bool followListener = false; // placed at listener 0
};
