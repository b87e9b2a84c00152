// A source voice of the host mixer: a queue of buffers (with play and loop regions)
// played at a frequency ratio through a low-pass filter, an optional effect, a volume
// and an output matrix into the mastering voice. Callbacks reach the caller on the
// mixer thread in the order the events happen.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/host/audio/audiotypes.h"
#include "platform/host/audio/lowpass.h"
#include "platform/host/audio/reverb.h"

namespace host {

class AudioEngine;

class SourceVoice {
public:
    AudioResult start();
    // With tails the effect keeps sounding out what it holds; without, it falls silent.
    AudioResult stop(bool playTails);
    // Refused: no data, a size that is not whole frames, a play or loop region past the
    // data, a loop count above 254 other than 255, or 64 buffers already queued.
    AudioResult submitBuffer(const AudioBuffer& buffer);
    // Removes every queued buffer not yet begun (with the voice stopped, the one
    // playing too); each reports its buffer end, in order, at the next pass.
    AudioResult flush();
    // Buffers queued, the one playing included.
    uint32_t queuedBuffers() const;
    uint64_t samplesPlayed() const;
    bool started() const;

    // A volume that is not finite is refused (the old one stays); held to ±2^24.
    AudioResult setVolume(float volume);
    float volume() const;
    // Held to [1/1024, maximum ratio]; a ratio that is not finite is refused.
    AudioResult setFrequencyRatio(float ratio);
    float frequencyRatio() const;
    // Matrix [destination × sourceChannels + source]; refused when the source count is
    // not the voice's, the destination count exceeds the mastering voice's, or a value
    // is not finite. Outputs beyond the destination count get nothing.
    AudioResult setOutputMatrix(uint32_t sourceChannels, uint32_t destinationChannels, const float* matrix);
    void getOutputMatrix(uint32_t sourceChannels, uint32_t destinationChannels, float* matrix) const;
    // Refused for values that are not finite or outside (0, 1] / (0, 1.5].
    AudioResult setFilter(const FilterParams& params);
    FilterParams filter() const;
    // One effect (or none) processing the voice's own channels; only for 1 or 2.
    AudioResult setEffect(ReverbEffect* effect);
    AudioResult setEffectParameters(const ReverbParams& params);
    ReverbEffect* effect() const;

    const WaveFormat& format() const { return m_format; }
    float maxFrequencyRatio() const { return m_maxRatio; }
    void destroy();

    // Tests: every voice takes the general per-frame paths (double stepping, each
    // voice filtered on its own), which the fast paths must match sample for sample.
    static inline bool s_plainPaths = false;
    // Tests: the fast paths keep to 128-bit vectors on processors with wider ones.
    static inline bool s_narrowVectors = false;

private:
    friend class AudioEngine;
    SourceVoice(AudioEngine* engine, const WaveFormat& format, float maxRatio, VoiceCallback* callback,
                uint32_t outputChannels, uint32_t outputRate);

    struct Queued {
        AudioBuffer buffer;
        uint32_t playEnd = 0;
        uint32_t loopEnd = 0;
        uint32_t loopsDone = 0;
    };

    // One pass in three steps, each taken by the engine for every voice in turn:
    // render makes this voice's samples (its callbacks included) and notes the volume
    // and matrix they mix with; a stereo low-pass with no effect after it is left to
    // the engine's batch (lowPassShare); mixInto adds the samples to the mix
    // (frames × outputChannels). The first voice to add finds the mix not yet
    // cleared; given `clipped`, a voice may write the clipped output of the pass there
    // at once, as the last voice to add.
    enum class Mixed { Nothing, Added, Clipped };
    void render(uint32_t frames);
    bool lowPassShare(StereoLowPass* share);
    Mixed mixInto(float* mix, uint32_t frames, bool first, float* clipped) const;
    void reportFlushed();
    bool loopActive(const Queued& q) const;
    void readFrame(const Queued& q, uint32_t frame, float* out) const;
    // The frame after `frame` of the playing buffer, across loops and into the next
    // buffer; false at the end of the queue.
    bool nextFrame(float* out) const;
    // Steps one source frame; false when the queue ran out.
    bool advance();
    void beginFront();
    // Resamples frames of the playing buffer that need no boundary step into out;
    // returns the frames made.
    uint32_t runPlain(double step, float* out, uint32_t maxFrames);

    AudioEngine* m_engine;
    WaveFormat m_format;
    float m_maxRatio;
    VoiceCallback* m_callback;
    uint32_t m_outChannels;  // outputs a matrix reaches, at most 8
    uint32_t m_mixStride;    // the mastering voice's channels
    uint32_t m_outRate;

    std::deque<Queued> m_queue;
    std::vector<uint32_t> m_flushed;
    bool m_begun = false;  // the front buffer has started playing
    uint32_t m_frame = 0;
    double m_fraction = 0.0;
    uint64_t m_played = 0;
    bool m_started = false;
    bool m_tail = false;
    bool m_ranDry = false;  // the queue ended inside runPlain

    float m_volume = 1.0f;
    float m_ratio = 1.0f;
    float m_matrix[kMaxChannels * kMaxChannels] = {};
    FilterParams m_filter;
    float m_low[kMaxChannels] = {};
    float m_band[kMaxChannels] = {};
    ReverbEffect* m_effect = nullptr;
    std::vector<float> m_scratch;

    // The pass being made: whether the voice adds to it, with what, and whether its
    // low-pass still waits for the batch.
    bool m_passMixes = false;
    bool m_passIdentity = false;  // unfiltered, no effect, identity matrix
    bool m_passLowPassWaits = false;
    FilterParams m_passFilter;
    float m_passVolume = 1.0f;
    float m_passMatrix[kMaxChannels * kMaxChannels] = {};
};

}  // namespace host
