// A positional looping source that level objects place (scene audio sources, the
// duels' jets and balls). It plays while a listener is inside its outer distance and
// group 6 is audible; one fading itself sets its volume from the squared distance,
// otherwise the engine attenuates it by distance.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/audio/audio.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"

class elAudioManager;

class gaSoundEmitter {
public:
    // Emitters play in the ambience group (mask 64).
    static constexpr uint32_t kGroup = 6;

    gaSoundEmitter(const elAudioName& name, float minDistance, float maxDistance, const elVec3& position, bool looped,
                   bool ownFade);
    ~gaSoundEmitter();
    gaSoundEmitter(const gaSoundEmitter&) = delete;
    gaSoundEmitter& operator=(const gaSoundEmitter&) = delete;

    void update();
    // The same step with the engine and the group-6 volume the caller read once for
    // every emitter of a frame.
    void update(elAudioManager& engine, float groupVolume);
    // Every emitter of a list, in order, one step each (the manager's frame).
    static void updateAll(gaSoundEmitter* const* emitters, size_t count, elAudioManager& engine, float groupVolume);
    elSSP<elAudio> getAudio() const { return sound; }
    void stopIfPlaying();

    elSSP<elAudio> sound;
    elVec3 position;
    float minDistanceSq = 0.0f;
    float maxDistanceSq = 0.0f;
    // Set once the emitter started its sound. A disabled emitter stops the sound but
    // keeps this set, so enabling it again starts nothing until the listener has left
    // and re-entered: owners that re-enable start the sound through getAudio.
    bool playing = false;
    bool enabled = true;
    bool ownFade = false;
    float volume = 0.0f;

private:
    // One step, d being the squared distance to the nearest listener and
    // kGroupAudible whether the group volume is above 0.
    template <bool kGroupAudible>
    void step(float groupVolume, float d);
};
