// The engine's sound service: creates and plays sounds, loads wave batches, places
// listeners, and drives 32 volume groups with fades, reverb and low-pass by group.
// Group masks: bit i is group i; a mask of 0 selects every group or object, except
// for setGroupVolumes, where it selects none.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/audio/audio.h"
#include "engine/audio/music.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/core/singleton.h"


class elAudioManager {
public:
    virtual ~elAudioManager() = default;
    static elAudioManager* instance() { return elSingleton<elAudioManager>::instance(); }

    virtual void createSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, uint32_t groupMask) = 0;
    virtual void createSound2(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, uint32_t groupMask) = 0;
    virtual void createMusic(elSSP<elMusic>& out, const elAudioName& name, bool streamed, int32_t manualVolume,
                             uint32_t groupMask) = 0;
    virtual void playSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, float volume, float pitch,
                           const elVec3* position, uint32_t groupMask, const float* distances) = 0;
    virtual void playLoadingSound(elSSP<elAudio>& out, const elAudioName& name, int32_t positional, float volume,
                                  float pitch, const elVec3* position, uint32_t groupMask) = 0;
    virtual void setListenerCount(uint32_t count) = 0;
    virtual uint32_t getListenerCount() = 0;
    virtual void setListener(uint32_t index, const elMatrix43& transform) = 0;
    virtual void reservedA(int32_t, int32_t) {}
    virtual float nearestListener(const elVec3& point, uint32_t* index) = 0;
    virtual void prepareAll() = 0;
    virtual void preloadSound(const elAudioName& name) = 0;
    virtual void loadBank(const char* directory) = 0;
    virtual void flush() = 0;
    virtual void unloadBank(const elAudioName& name) = 0;
    virtual void setGroupVolume(uint32_t group, float volume) = 0;
    virtual void setGroupVolumes(uint32_t mask, float volume) = 0;
    virtual float getGroupVolume(uint32_t group) = 0;
    virtual void setGroupPitch(uint32_t mask, float pitch) = 0;
    virtual void fadeGroups(uint32_t mask, float level, float seconds) = 0;
    virtual void resumeGroups(uint32_t mask) = 0;
    virtual void pauseGroups(uint32_t mask) = 0;
    virtual void stopGroups(uint32_t mask) = 0;
    virtual void setReverb(bool on, float amount, uint32_t groupMask, float unused) = 0;
    virtual void setLowPass(int32_t mode, uint32_t groupMask, float unused) = 0;
    virtual void resetVelocities() = 0;
    virtual void setReverbEnabled(bool enabled) = 0;
    virtual void reservedB(int32_t) {}
    virtual void updateLoadingSounds(float frameSeconds) = 0;
    // nearestListener of `count` points at once, without the index: out[i] for
    // points[i]. An engine that holds its listeners answers them in one pass.
    virtual void nearestListeners(const elVec3* points, size_t count, float* out)
    {
        for (size_t i = 0; i < count; ++i) out[i] = nearestListener(points[i], nullptr);
    }
};
