// A voice: one mixer source voice with its own reverb instance and positional
// emitter, reused by exact format. The mixer thread's callbacks write only the
// playing flag and the last finished buffer; the main thread reads them one update
// later.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/core/math/vec.h"
#include "platform/host/audio/positional.h"
#include "platform/host/audio/reverb.h"
#include "platform/host/audio/sourcevoice.h"

class wsAudioManager;

class wsAudioVoice : public host::VoiceCallback {
public:
    // Null when the source voice or its reverb cannot be made (the second shows a
    // message).
    static wsAudioVoice* create(wsAudioManager& manager, const host::WaveFormat& format);
    ~wsAudioVoice() override;

    // Default matrix, frequency ratio 1, last position and pitch forgotten.
    void reset();
    void attachReverb(bool wanted, const host::ReverbParams& params);
    void setLowPass(bool wanted);
    // Raises the generation and drops every queued buffer.
    void flushBuffers();
    // A buffer context: the generation's low 4 bits on top, the buffer number below.
    uint32_t context(uint32_t buffer) const { return (generation.load() << 28) | (buffer & 0x0FFFFFFFu); }

    void onStreamEnd() override;
    void onBufferEnd(uint32_t context) override;

    host::WaveFormat format;
    host::SourceVoice* source = nullptr;
    host::ReverbEffect* reverb = nullptr;
    bool reverbAttached = false;
    bool lowPassOn = false;
    host::SoundDspSettings dsp;
    host::SoundEmitter emitter;
    // Room for 8 source channels into 8 outputs.
    float matrix[64] = {};
    uint32_t matrixSize = 0;
    uint32_t outputChannels = 0;
    elVec3 lastPosition;
    float lastPitch = -1.0f;
    std::atomic<uint32_t> generation{0};
    std::atomic<bool> playing{false};
    std::atomic<uint32_t> lastFinished{0};

private:
    wsAudioVoice() = default;
};
