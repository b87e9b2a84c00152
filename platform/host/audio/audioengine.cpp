/*
 * Wraps SDL audio in an engine that owns one mastering voice and a list of source voices, and sums
 * the sources into the master's interleaved float output. Output is pulled either by the SDL
 * device callback or, in offline mode, by render in 10 ms steps; both go through mix while holding
 * the engine's recursive lock. A process-wide config is copied into each engine at create, and a
 * per-call fault table lets tests make the next create calls fail.
 */
#include "platform/host/audio/audioengine.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "platform/host/audio/reverb.h"
#include "platform/host/audio/sourcevoice.h"

namespace host {
namespace {
// Guards g_config only; the fault counters are atomics and take no lock.
std::mutex g_configLock;
// Stereo low-passes run side by side: enough to fill the processor's gaps, few
// enough that the waiting voices' samples stay in the cache.
constexpr size_t kLowPassBatch = 16;
AudioEngineConfig g_config;

// Fault plan for one AudioCall: the next skip calls pass, then the following count calls fail.
struct Fault {
    std::atomic<uint32_t> skip{0};
    std::atomic<uint32_t> count{0};
};
Fault g_faults[static_cast<int>(AudioCall::Count)];
}  // namespace

void setAudioEngineConfig(const AudioEngineConfig& config) {
    std::lock_guard<std::mutex> guard(g_configLock);
    g_config = config;
}

AudioEngineConfig audioEngineConfig() {
    std::lock_guard<std::mutex> guard(g_configLock);
    return g_config;
}

void audioInjectFault(AudioCall call, uint32_t count, uint32_t skip) {
    Fault& f = g_faults[static_cast<int>(call)];
    f.skip = skip;
    f.count = count;
}

void audioClearFaults() {
    for (Fault& f : g_faults) {
        f.skip = 0;
        f.count = 0;
    }
}

// Example: count 2, skip 1 makes the first call pass, the second and third fail, and later calls
// pass again. With count 0 the skip value is ignored.
bool audioTakeFault(AudioCall call) {
    Fault& f = g_faults[static_cast<int>(call)];
    if (f.count == 0) return false;
    if (f.skip > 0) {
        --f.skip;
        return false;
    }
    --f.count;
    return true;
}

AudioResult AudioEngine::create(AudioEngine** out) {
    if (!out) return AudioResult::InvalidCall;
    *out = nullptr;
    // The fault is checked before anything is allocated or SDL is touched, so an injected failure
    // leaves nothing to clean up.
    if (audioTakeFault(AudioCall::CreateEngine)) return AudioResult::InjectedFault;
    AudioEngine* engine = new AudioEngine(audioEngineConfig());
    // Offline engines never start SDL audio; m_sdlAudio records whether the destructor must shut
    // the subsystem down again.
    if (!engine->m_config.offline) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: %s\n", SDL_GetError());
            delete engine;
            return AudioResult::EngineFailed;
        }
        engine->m_sdlAudio = true;
    }
    *out = engine;
    return AudioResult::Ok;
}

AudioEngine::~AudioEngine() {
    // The device is closed first, so its callback stops before the voices it mixes are freed.
    closeDevice();
    std::vector<SourceVoice*> sources;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        sources.swap(m_sources);
        delete m_master;
        m_master = nullptr;
    }
    // The voices are deleted outside the lock, after m_sources has already been emptied by the
    // swap.
    for (SourceVoice* v : sources) delete v;
    if (m_sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioResult AudioEngine::getDeviceDetails(uint32_t index, AudioDeviceDetails* out) {
    // Only device 0 exists. The config's channels and rate are the defaults, and the SDL default
    // device overrides each one that it reports as positive.
    if (!out || index != 0) return AudioResult::InvalidCall;
    if (audioTakeFault(AudioCall::DeviceDetails)) return AudioResult::InjectedFault;
    *out = AudioDeviceDetails{};
    out->channels = m_config.deviceChannels;
    out->sampleRate = m_config.deviceRate;
    std::snprintf(out->name, sizeof out->name, "%s", m_config.offline ? "offline" : "default");
    if (!m_config.offline) {
        SDL_AudioSpec spec{};
        char* name = nullptr;
        if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0) {
            if (spec.channels > 0) out->channels = spec.channels;
            if (spec.freq > 0) out->sampleRate = static_cast<uint32_t>(spec.freq);
            if (name) std::snprintf(out->name, sizeof out->name, "%s", name);
            SDL_free(name);
        }
    }
    out->channelMask = standardChannelMask(out->channels);
    return AudioResult::Ok;
}

AudioResult AudioEngine::createMasteringVoice(MasteringVoice** out, uint32_t channels, uint32_t rate) {
    if (!out) return AudioResult::InvalidCall;
    *out = nullptr;
    if (audioTakeFault(AudioCall::MasteringVoice)) return AudioResult::InjectedFault;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // An engine holds a single mastering voice, so a second request fails until the first is
    // destroyed.
    if (m_master) return AudioResult::InvalidCall;
    AudioDeviceDetails details;
    // A zero channel count or rate means "use the device's". Only the zero argument is replaced; a
    // nonzero one is kept.
    if (channels == 0 || rate == 0) {
        // The device's own values; asked without using up an injected fault.
        details.channels = m_config.deviceChannels;
        details.sampleRate = m_config.deviceRate;
        if (!m_config.offline) {
            SDL_AudioSpec spec{};
            char* name = nullptr;
            if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0) {
                if (spec.channels > 0) details.channels = spec.channels;
                if (spec.freq > 0) details.sampleRate = static_cast<uint32_t>(spec.freq);
                SDL_free(name);
            }
        }
        if (channels == 0) channels = details.channels;
        if (rate == 0) rate = details.sampleRate;
    }
    // Limits are checked after the defaults are filled in, so a device that reports an
    // out-of-range rate also ends in UnsupportedFormat.
    if (channels < 1 || channels > 64 || rate < kMinSampleRate || rate > kMaxSampleRate)
        return AudioResult::UnsupportedFormat;
    if (!m_config.offline && !openDevice(channels, rate)) return AudioResult::DeviceFailed;
    m_master = new MasteringVoice(this, channels, rate, standardChannelMask(channels));
    // Unpausing comes only after m_master is set, so the first callback already has a voice to mix
    // into.
    if (!m_config.offline) SDL_PauseAudioDevice(m_device, 0);
    *out = m_master;
    return AudioResult::Ok;
}

bool AudioEngine::openDevice(uint32_t channels, uint32_t rate) {
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_F32SYS;
    // SDL is asked for at most 8 channels, even though the master may accept up to 64.
    want.channels = static_cast<uint8_t>(std::min<uint32_t>(channels, 8));
    want.samples = static_cast<uint16_t>(m_config.deviceFrames);
    want.callback = &AudioEngine::deviceCallback;
    want.userdata = this;
    // SDL converts whatever the hardware needs; the mixer always sees what it asked.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        std::fprintf(stderr, "audio: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

void AudioEngine::closeDevice() {
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
}

void AudioEngine::deviceCallback(void* self, uint8_t* stream, int length) {
    AudioEngine* engine = static_cast<AudioEngine*>(self);
    std::lock_guard<std::recursive_mutex> guard(engine->m_lock);
    uint32_t channels = engine->m_master ? engine->m_master->channels() : 2;
    // length is in bytes: for example, 4096 bytes at 2 channels gives 4096 / 8 = 512 float frames.
    uint32_t frames = static_cast<uint32_t>(length) / (sizeof(float) * channels);
    // With no master voice the buffer is filled with silence instead of being mixed.
    if (!engine->m_master) {
        std::memset(stream, 0, static_cast<size_t>(length));
        return;
    }
    engine->mix(reinterpret_cast<float*>(stream), frames);
}

AudioResult AudioEngine::createSourceVoice(SourceVoice** out, const WaveFormat& format, float maxRatio,
                                           VoiceCallback* callback) {
    if (!out) return AudioResult::InvalidCall;
    *out = nullptr;
    if (audioTakeFault(AudioCall::SourceVoice)) return AudioResult::InjectedFault;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_master) return AudioResult::InvalidCall;
    if (!format.isPlayablePcm()) return AudioResult::UnsupportedFormat;
    // A NaN or infinite ratio is rejected. Other values are clamped, so 0.5 becomes 1.0.
    if (!std::isfinite(maxRatio)) return AudioResult::InvalidCall;
    maxRatio = std::clamp(maxRatio, 1.0f, kMaxFrequencyRatioLimit);
    SourceVoice* voice =
        new SourceVoice(this, format, maxRatio, callback, m_master->channels(), m_master->sampleRate());
    m_sources.push_back(voice);
    *out = voice;
    return AudioResult::Ok;
}

AudioResult AudioEngine::createReverb(ReverbEffect** out) {
    if (!out) return AudioResult::InvalidCall;
    *out = nullptr;
    if (audioTakeFault(AudioCall::Reverb)) return AudioResult::InjectedFault;
    *out = new ReverbEffect();
    return AudioResult::Ok;
}

void AudioEngine::removeSource(SourceVoice* voice) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = std::find(m_sources.begin(), m_sources.end(), voice);
    if (it != m_sources.end()) m_sources.erase(it);
}

void AudioEngine::removeMaster(MasteringVoice* voice) {
    // The device is closed before the lock is taken, so the callback cannot still be mixing into
    // the master once it is cleared.
    if (!m_config.offline) closeDevice();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_master == voice) m_master = nullptr;
}

AudioResult AudioEngine::render(float* out, uint32_t frameCount) {
    // Only offline engines render on request; live engines are driven by the device callback.
    if (!m_config.offline || !out) return AudioResult::InvalidCall;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_master) return AudioResult::InvalidCall;
    // Mixes in steps of rate / 100 frames (at least 1). For example, 1000 frames at 48000 Hz mixes
    // 480, 480, then 40.
    uint32_t quantum = std::max<uint32_t>(1, m_master->sampleRate() / 100);
    uint32_t channels = m_master->channels();
    while (frameCount > 0) {
        uint32_t n = std::min(frameCount, quantum);
        mix(out, n);
        out += static_cast<size_t>(n) * channels;
        frameCount -= n;
    }
    return AudioResult::Ok;
}

void AudioEngine::mix(float* out, uint32_t frames) {
    uint32_t channels = m_master->channels();
    size_t count = static_cast<size_t>(frames) * channels;
    // Cleared by the first voice that adds to it (or at the end, when none does).
    m_mixBuffer.resize(count);
    float* mix = m_mixBuffer.data();
    bool fresh = true;
    bool clipped = false;
    // Every voice reports its flushed buffers before any rendering of this pass starts.
    for (SourceVoice* v : m_sources) v->reportFlushed();
    // Callbacks may submit to other voices; iterate over a copy of the list. Each voice
    // renders in turn (with its callbacks). The stereo low-passes are gathered and run
    // side by side, eight at a time; the voices from the first one gathered on wait for
    // that and then add to the mix, so every voice adds in list order.
    std::vector<SourceVoice*> sources = m_sources;
    std::vector<SourceVoice*> waiting;
    m_lowPasses.clear();
    // Only the final add gets out, so that voice can write the clamped result itself. clipped
    // keeps just that call's result, and when it is Clipped, mix returns without copying.
    auto add = [&](SourceVoice* v, bool last) {
        SourceVoice::Mixed done = v->mixInto(mix, frames, fresh, last ? out : nullptr);
        if (done != SourceVoice::Mixed::Nothing) fresh = false;
        clipped = done == SourceVoice::Mixed::Clipped;
    };
    auto mixWaiting = [&](bool last) {
        lowPassStereoBatch(m_lowPasses.data(), static_cast<uint32_t>(m_lowPasses.size()), frames);
        for (SourceVoice* v : waiting) add(v, last && v == waiting.back());
        m_lowPasses.clear();
        waiting.clear();
    };
    for (size_t i = 0; i < sources.size(); ++i) {
        SourceVoice* v = sources[i];
        const bool last = i + 1 == sources.size();
        v->render(frames);
        StereoLowPass share;
        if (v->lowPassShare(&share)) m_lowPasses.push_back(share);
        // Once one voice has a low-pass share, every voice after it, with or without a share,
        // queues behind it. This keeps the additions in list order.
        if (m_lowPasses.empty()) {
            add(v, last);
            continue;
        }
        waiting.push_back(v);
        // A batch runs at kLowPassBatch shares or at the last voice. Running it also empties
        // m_lowPasses, so the next voice adds directly again.
        if (m_lowPasses.size() == kLowPassBatch || last) mixWaiting(last);
    }
    if (clipped) return;
    // When no voice added anything, the buffer still holds whatever resize left in it, so it is
    // zeroed before the copy.
    if (fresh) std::fill(mix, mix + count, 0.0f);
    for (size_t i = 0; i < count; ++i) out[i] = std::clamp(mix[i], -1.0f, 1.0f);
}

void MasteringVoice::destroy() {
    // The engine pointer is read before delete this, and removeMaster runs first so the engine
    // drops its pointer before the voice is freed.
    AudioEngine* engine = m_engine;
    engine->removeMaster(this);
    delete this;
}

}  // namespace host
