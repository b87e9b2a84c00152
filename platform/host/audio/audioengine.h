// The host mixer's engine: one mastering voice on an SDL2 output device, or offline,
// where the caller renders exactly the frames it asks for. Source voices mix into the
// mastering voice only; the float mix is clipped once, at the output.
//
// Every public call takes the engine lock, which is also held while the mixer renders
// and calls the voice callbacks, so callbacks may read a voice (its queued-buffer
// count) but must not destroy anything.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/host/audio/audiotypes.h"
#include "platform/host/audio/lowpass.h"

namespace host {

class SourceVoice;
class MasteringVoice;
class ReverbEffect;

struct AudioDeviceDetails {
    char name[64] = {};
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t channelMask = 0;
};

// Where an engine made by AudioEngine::create plays.
struct AudioEngineConfig {
    bool offline = false;
    // The offline device's details (also the SDL device's when it cannot be asked).
    uint32_t deviceChannels = 2;
    uint32_t deviceRate = 48000;
    // Samples per processing pass on the device; offline passes are rate / 100 frames.
    uint32_t deviceFrames = 1024;
};
void setAudioEngineConfig(const AudioEngineConfig& config);
AudioEngineConfig audioEngineConfig();

// Fault injection for tests: after `skip` successful calls of that kind, the next
// `count` fail with InjectedFault.
enum class AudioCall { CreateEngine, MasteringVoice, DeviceDetails, SourceVoice, Reverb, Count };
void audioInjectFault(AudioCall call, uint32_t count, uint32_t skip = 0);
void audioClearFaults();
// True (and one fault used up) when the call should fail.
bool audioTakeFault(AudioCall call);

class AudioEngine {
public:
    static AudioResult create(AudioEngine** out);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // channels / rate 0 take the device's own.
    AudioResult createMasteringVoice(MasteringVoice** out, uint32_t channels = 0, uint32_t sampleRate = 0);
    AudioResult getDeviceDetails(uint32_t index, AudioDeviceDetails* out);
    // maxRatio is held to [1, 1024]; the voice plays PCM 8/16-bit, 1..8 channels,
    // 1000..200000 Hz.
    AudioResult createSourceVoice(SourceVoice** out, const WaveFormat& format, float maxRatio, VoiceCallback* callback);
    // The effect belongs to the caller; destroy the voice that uses it first.
    AudioResult createReverb(ReverbEffect** out);

    bool offline() const { return m_config.offline; }
    MasteringVoice* masteringVoice() const { return m_master; }
    // Offline only: renders exactly frameCount frames of the mastering voice
    // (interleaved, its channel count) into out, clipped to [-1, 1].
    AudioResult render(float* out, uint32_t frameCount);

    // Used by the voices.
    std::recursive_mutex& lock() { return m_lock; }
    void removeSource(SourceVoice* voice);
    void removeMaster(MasteringVoice* voice);

private:
    explicit AudioEngine(const AudioEngineConfig& config) : m_config(config) {}
    static void deviceCallback(void* self, uint8_t* stream, int length);
    void mix(float* out, uint32_t frames);
    bool openDevice(uint32_t channels, uint32_t rate);
    void closeDevice();

    AudioEngineConfig m_config;
    std::recursive_mutex m_lock;
    MasteringVoice* m_master = nullptr;
    std::vector<SourceVoice*> m_sources;
    std::vector<float> m_mixBuffer;
    std::vector<StereoLowPass> m_lowPasses;
    uint32_t m_device = 0;
    bool m_sdlAudio = false;
};

class MasteringVoice {
public:
    uint32_t channels() const { return m_channels; }
    uint32_t sampleRate() const { return m_rate; }
    uint32_t channelMask() const { return m_mask; }
    void destroy();

private:
    friend class AudioEngine;
    MasteringVoice(AudioEngine* engine, uint32_t channels, uint32_t rate, uint32_t mask)
        : m_engine(engine), m_channels(channels), m_rate(rate), m_mask(mask) {}
    AudioEngine* m_engine;
    uint32_t m_channels;
    uint32_t m_rate;
    uint32_t m_mask;
};

}  // namespace host
