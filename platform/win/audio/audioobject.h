// The base the audio manager updates, pauses, stops and fades its sound and music
// objects through.
#pragma once
#include <cstdint>

class wsAudioVoice;

class wsAudioObject {
public:
    virtual ~wsAudioObject() = default;
    // Binds the entry and a voice; with startDecoding, compressed sounds start their
    // first decoding. False when the object cannot play.
    virtual bool prepare(bool startDecoding) = 0;
    virtual void update(float dt) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual uint32_t getGroupMask() = 0;
    virtual void setFocusPaused(bool paused) = 0;
    // The manager is going while the object lives on: its voice and buffers go now,
    // and the object stays silent without reaching the manager again.
    virtual void detach() = 0;

    // Advances the object fade by dt.
    void advanceFade(float dt) {
        if (fadeDuration <= 0.0f || !(dt > 0.0f)) return;
        fadeElapsed += dt;
        if (fadeElapsed >= fadeDuration) {
            fadeGain = fadeTarget;
            fadeDuration = 0.0f;
            fadeElapsed = 0.0f;
        } else {
            fadeGain = fadeStart + (fadeTarget - fadeStart) * fadeElapsed / fadeDuration;
        }
    }

    wsAudioVoice* voice = nullptr;
    int32_t kind = 0;  // 0 sound, 1 music
    float fadeStart = 0.0f;
    float fadeTarget = 0.0f;
    float fadeDuration = 0.0f;
    float fadeElapsed = 0.0f;
    float fadeGain = 1.0f;
};
