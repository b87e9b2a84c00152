/*
 * Plays queued PCM buffers of 8 or 16 bits through one voice, reading their bytes in place through
 * audioData. submitBuffer queues each buffer with its play and loop regions. render walks the
 * queue's front at the frequency ratio into a scratch block, low-passes it and runs the optional
 * reverb. mixInto then adds that block to the engine's mix through the output matrix and volume.
 * Every public call takes the engine's recursive lock, so a callback fired during render can call
 * back in. In each pass render must run before mixInto and lowPassShare, because it sets the
 * per-pass flags and the snapshots of volume, matrix and filter that those two read.
 */
#include "platform/host/audio/sourcevoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/host/audio/audioengine.h"
#include "platform/host/audio/lowpass.h"
#include "platform/host/audio/matrixmix.h"
#include "platform/host/audio/resample.h"

namespace host {
namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
// Volumes are clamped to plus or minus 2^24 rather than rejected.
constexpr float kMaxVolume = 16777216.0f;
}  // namespace

// m_outChannels is capped at kMaxChannels to fit the matrix, while m_mixStride keeps the full
// output count as the distance between frames in the engine's mix.
SourceVoice::SourceVoice(AudioEngine* engine, const WaveFormat& format, float maxRatio, VoiceCallback* callback,
                         uint32_t outputChannels, uint32_t outputRate)
    : m_engine(engine),
      m_format(format),
      m_maxRatio(maxRatio),
      m_callback(callback),
      m_outChannels(std::min<uint32_t>(outputChannels, kMaxChannels)),
      m_mixStride(outputChannels),
      m_outRate(outputRate) {
    // Default routing: channel i to output i; a mono source to the first two outputs.
    uint32_t src = m_format.channels;
    // m_matrix holds one row per destination: entry d * src + s is the gain from source s to
    // output d.
    for (uint32_t c = 0; c < src; ++c)
        if (c < m_outChannels) m_matrix[c * src + c] = 1.0f;
    // With one source channel the row stride is 1, so index 1 is output 1 from source 0: a mono
    // voice plays on the first two outputs.
    if (src == 1 && m_outChannels >= 2) m_matrix[1] = 1.0f;
}

void SourceVoice::destroy() {
    // Removed from the engine before deletion so no later pass reaches the freed voice; the
    // pointer is invalid afterwards.
    m_engine->removeSource(this);
    delete this;
}

AudioResult SourceVoice::start() {
    Guard guard(m_engine->lock());
    m_started = true;
    // Starting again ends any effect tail, so the voice renders normally.
    m_tail = false;
    return AudioResult::Ok;
}

AudioResult SourceVoice::stop(bool playTails) {
    Guard guard(m_engine->lock());
    bool wasStarted = m_started;
    m_started = false;
    // A tail plays only when the voice was playing and has an effect to ring. Otherwise the effect
    // is cleared, so a restart does not hear old reverb.
    m_tail = playTails && wasStarted && m_effect != nullptr;
    if (!m_tail && m_effect) m_effect->reset();
    return AudioResult::Ok;
}

bool SourceVoice::started() const {
    Guard guard(m_engine->lock());
    return m_started;
}

AudioResult SourceVoice::submitBuffer(const AudioBuffer& b) {
    Guard guard(m_engine->lock());
    uint32_t frameBytes = m_format.blockAlign;
    // The byte count must be a whole number of frames: with 4-byte frames, 10 bytes is rejected.
    if (!b.audioData || b.audioBytes == 0 || b.audioBytes % frameBytes != 0) return AudioResult::InvalidCall;
    uint32_t frames = b.audioBytes / frameBytes;
    // A full queue is reported before the range checks, so a bad buffer on a full queue gets
    // QueueFull.
    if (m_queue.size() >= kMaxQueuedBuffers) return AudioResult::QueueFull;
    Queued q;
    q.buffer = b;
    if (b.playBegin >= frames) return AudioResult::OutOfRange;
    // playLength 0 means to the end: 1000 frames with playBegin 200 give playEnd 1000. The sum is
    // done in 64 bits so begin plus length cannot wrap.
    uint64_t playEnd = b.playLength == 0 ? frames : static_cast<uint64_t>(b.playBegin) + b.playLength;
    if (playEnd > frames) return AudioResult::OutOfRange;
    q.playEnd = static_cast<uint32_t>(playEnd);
    if (b.loopCount > kMaxLoopCount && b.loopCount != kLoopInfinite) return AudioResult::OutOfRange;
    if (b.loopCount > 0) {
        // loopLength 0 loops to playEnd. The loop must start inside the play region and end at or
        // before its end.
        uint64_t loopEnd = b.loopLength == 0 ? playEnd : static_cast<uint64_t>(b.loopBegin) + b.loopLength;
        if (b.loopBegin < b.playBegin || b.loopBegin >= loopEnd || loopEnd > playEnd) return AudioResult::OutOfRange;
        q.loopEnd = static_cast<uint32_t>(loopEnd);
    } else if (b.loopBegin != 0 || b.loopLength != 0) {
        // Loop fields without a loop count are an error rather than ignored.
        return AudioResult::InvalidCall;
    }
    // Only the AudioBuffer fields are kept; samples are read through audioData in later passes, so
    // the bytes must stay valid while the buffer is queued.
    m_queue.push_back(q);
    return AudioResult::Ok;
}

AudioResult SourceVoice::flush() {
    Guard guard(m_engine->lock());
    // The buffer being played stays when the voice is started and has begun it; every buffer
    // behind it goes.
    size_t keep = (m_started && m_begun && !m_queue.empty()) ? 1 : 0;
    size_t first = m_flushed.size();
    while (m_queue.size() > keep) {
        // Popped from the back, so contexts arrive newest first; the reverse below restores queued
        // order for just the ones added by this call.
        m_flushed.push_back(m_queue.back().buffer.context);
        m_queue.pop_back();
    }
    // Reported in the order they were queued.
    std::reverse(m_flushed.begin() + static_cast<long>(first), m_flushed.end());
    // With nothing kept the position restarts, so the next buffer begins at its playBegin.
    if (keep == 0) {
        m_begun = false;
        m_frame = 0;
        m_fraction = 0.0;
    }
    return AudioResult::Ok;
}

void SourceVoice::reportFlushed() {
    if (m_flushed.empty()) return;
    std::vector<uint32_t> contexts;
    // Swapped out first, so a callback that flushes again adds to a fresh list instead of the one
    // being walked.
    contexts.swap(m_flushed);
    if (m_callback)
        for (uint32_t c : contexts) m_callback->onBufferEnd(c);
}

uint32_t SourceVoice::queuedBuffers() const {
    Guard guard(m_engine->lock());
    return static_cast<uint32_t>(m_queue.size());
}

uint64_t SourceVoice::samplesPlayed() const {
    Guard guard(m_engine->lock());
    return m_played;
}

AudioResult SourceVoice::setVolume(float volume) {
    // Infinities and NaN are rejected, while large finite values are clamped.
    if (!std::isfinite(volume)) return AudioResult::InvalidCall;
    Guard guard(m_engine->lock());
    m_volume = std::clamp(volume, -kMaxVolume, kMaxVolume);
    return AudioResult::Ok;
}

float SourceVoice::volume() const {
    Guard guard(m_engine->lock());
    return m_volume;
}

AudioResult SourceVoice::setFrequencyRatio(float ratio) {
    if (!std::isfinite(ratio)) return AudioResult::InvalidCall;
    Guard guard(m_engine->lock());
    // Clamped into [kMinFrequencyRatio, m_maxRatio], the maximum given at creation.
    m_ratio = std::clamp(ratio, kMinFrequencyRatio, m_maxRatio);
    return AudioResult::Ok;
}

float SourceVoice::frequencyRatio() const {
    Guard guard(m_engine->lock());
    return m_ratio;
}

AudioResult SourceVoice::setOutputMatrix(uint32_t sourceChannels, uint32_t destinationChannels, const float* matrix) {
    if (!matrix || sourceChannels != m_format.channels || destinationChannels == 0 ||
        destinationChannels > m_outChannels)
        return AudioResult::InvalidCall;
    for (uint32_t i = 0; i < sourceChannels * destinationChannels; ++i)
        if (!std::isfinite(matrix[i])) return AudioResult::InvalidCall;
    Guard guard(m_engine->lock());
    // Cleared first so outputs past destinationChannels get zero gain. The copy keeps the caller's
    // layout, one row of sourceChannels gains per output.
    std::fill(std::begin(m_matrix), std::end(m_matrix), 0.0f);
    std::copy(matrix, matrix + sourceChannels * destinationChannels, m_matrix);
    return AudioResult::Ok;
}

void SourceVoice::getOutputMatrix(uint32_t sourceChannels, uint32_t destinationChannels, float* matrix) const {
    Guard guard(m_engine->lock());
    uint32_t src = m_format.channels;
    // Entries outside the voice's outputs or channels read as zero, and the caller's
    // sourceChannels is the row stride of the result.
    for (uint32_t d = 0; d < destinationChannels; ++d)
        for (uint32_t s = 0; s < sourceChannels; ++s)
            matrix[d * sourceChannels + s] = (d < m_outChannels && s < src) ? m_matrix[d * src + s] : 0.0f;
}

AudioResult SourceVoice::setFilter(const FilterParams& p) {
    // A frequency of 1.0 is allowed and leaves the filter open, since render only filters below 1.
    if (!std::isfinite(p.frequency) || !std::isfinite(p.oneOverQ) || p.frequency <= 0.0f || p.frequency > 1.0f ||
        p.oneOverQ <= 0.0f || p.oneOverQ > 1.5f)
        return AudioResult::InvalidCall;
    Guard guard(m_engine->lock());
    m_filter = p;
    return AudioResult::Ok;
}

FilterParams SourceVoice::filter() const {
    Guard guard(m_engine->lock());
    return m_filter;
}

AudioResult SourceVoice::setEffect(ReverbEffect* effect) {
    Guard guard(m_engine->lock());
    if (effect && m_format.channels > 2) return AudioResult::InvalidCall;
    // Prepared only when newly attached, so setting the same effect again keeps its lines and any
    // sound in them. The voice never deletes the effect.
    if (effect && effect != m_effect) effect->prepare(m_format.channels, m_outRate);
    m_effect = effect;
    // Without an effect there is nothing to ring, so a pending tail ends.
    if (!m_effect) m_tail = false;
    return AudioResult::Ok;
}

AudioResult SourceVoice::setEffectParameters(const ReverbParams& params) {
    Guard guard(m_engine->lock());
    if (!m_effect) return AudioResult::InvalidCall;
    return m_effect->setParameters(params) ? AudioResult::Ok : AudioResult::InvalidCall;
}

ReverbEffect* SourceVoice::effect() const {
    Guard guard(m_engine->lock());
    return m_effect;
}

bool SourceVoice::loopActive(const Queued& q) const {
    // loopsDone counts completed loops; an infinite loop stays active.
    return q.buffer.loopCount == kLoopInfinite || q.loopsDone < q.buffer.loopCount;
}

void SourceVoice::readFrame(const Queued& q, uint32_t frame, float* out) const {
    uint32_t channels = m_format.channels;
    const uint8_t* p = q.buffer.audioData + static_cast<size_t>(frame) * m_format.blockAlign;
    if (m_format.bitsPerSample == 16) {
        for (uint32_t c = 0; c < channels; ++c) {
            // Little-endian signed 16 bits over 32768: 0x8000 gives -1.0 and 0x7fff just under
            // 1.0.
            int16_t s = static_cast<int16_t>(p[2 * c] | (p[2 * c + 1] << 8));
            out[c] = static_cast<float>(s) / 32768.0f;
        }
    } else {
        // 8-bit samples are unsigned around 128: 0 gives -1.0, 128 gives 0 and 255 gives 127/128.
        for (uint32_t c = 0; c < channels; ++c) out[c] = (static_cast<float>(p[c]) - 128.0f) / 128.0f;
    }
}

// Reads the frame that will follow m_frame without moving the position: the loop start at a live
// loop's end, else the next frame, else the next buffer's first frame. Returns false when nothing
// follows, which render treats as silence.
bool SourceVoice::nextFrame(float* out) const {
    const Queued& q = m_queue.front();
    if (q.buffer.loopCount > 0 && loopActive(q) && m_frame + 1 == q.loopEnd) {
        readFrame(q, q.buffer.loopBegin, out);
        return true;
    }
    if (m_frame + 1 < q.playEnd) {
        readFrame(q, m_frame + 1, out);
        return true;
    }
    if (m_queue.size() > 1) {
        readFrame(m_queue[1], m_queue[1].buffer.playBegin, out);
        return true;
    }
    return false;
}

void SourceVoice::beginFront() {
    // Runs once per buffer, when it becomes the one playing; onBufferStart fires here.
    m_begun = true;
    m_frame = m_queue.front().buffer.playBegin;
    if (m_callback) m_callback->onBufferStart(m_queue.front().buffer.context);
}

bool SourceVoice::advance() {
    // m_played counts every source frame stepped over, loop jumps included.
    ++m_played;
    Queued& q = m_queue.front();
    // m_frame + 1 == loopEnd means the loop's last frame has played: jump back, and count the loop
    // unless it is infinite.
    if (q.buffer.loopCount > 0 && loopActive(q) && m_frame + 1 == q.loopEnd) {
        m_frame = q.buffer.loopBegin;
        if (q.buffer.loopCount != kLoopInfinite) ++q.loopsDone;
        if (m_callback) m_callback->onLoopEnd(q.buffer.context);
        return true;
    }
    if (m_frame + 1 < q.playEnd) {
        ++m_frame;
        return true;
    }
    // Copied before pop_front destroys the entry q refers to, so the callbacks still get its
    // context and flags.
    AudioBuffer ended = q.buffer;
    m_queue.pop_front();
    m_begun = false;
    m_frame = 0;
    if (m_callback) {
        m_callback->onBufferEnd(ended.context);
        if (ended.flags & kBufferEndOfStream) m_callback->onStreamEnd();
    }
    // False tells the caller that the queue ran out and the position was reset.
    if (m_queue.empty()) return false;
    beginFront();
    return true;
}

// Frames before the play or loop boundary step plainly: they are resampled in a tight
// loop. Only the frame at the boundary goes through advance(), which jumps back for a
// loop or ends the buffer (with its callbacks).
uint32_t SourceVoice::runPlain(double step, float* out, uint32_t maxFrames) {
    const Queued& q = m_queue.front();
    // While a loop is live its end bounds the walk; after the last loop the play end does.
    uint32_t boundary = (q.buffer.loopCount > 0 && loopActive(q)) ? q.loopEnd : q.playEnd;
    const uint32_t channels = m_format.channels;
    const uint32_t frameBytes = m_format.blockAlign;
    const uint8_t* data = q.buffer.audioData;
    const bool sixteen = m_format.bitsPerSample == 16;
    auto sample = [&](uint32_t frame, uint32_t c) -> float {
        const uint8_t* p = data + static_cast<size_t>(frame) * frameBytes;
        if (sixteen) {
            int16_t s;
            std::memcpy(&s, p + 2 * c, 2);
            return static_cast<float>(s) / 32768.0f;
        }
        return (static_cast<float>(p[c]) - 128.0f) / 128.0f;
    };
    uint32_t n = 0;
    if (step == 1.0 && m_fraction == 0.0) {
        // Equal rates: each output frame is the next source frame.
        uint32_t k = std::min(maxFrames, boundary - 1 - m_frame);
        if (sixteen) {
            const uint8_t* p = data + static_cast<size_t>(m_frame) * frameBytes;
            uint32_t count = k * channels;
            // Interleaved 16-bit frames are contiguous, so k frames are k * channels samples in
            // one pass.
            for (uint32_t i = 0; i < count; ++i) {
                int16_t s;
                std::memcpy(&s, p + 2 * i, 2);
                out[i] = static_cast<float>(s) / 32768.0f;
            }
        } else {
            for (uint32_t f = 0; f < k; ++f)
                for (uint32_t c = 0; c < channels; ++c) out[f * channels + c] = sample(m_frame + f, c);
        }
        m_frame += k;
        m_played += k;
        return k;
    }
    uint64_t fixedStep = 0, fixedFraction = 0;
    // s_plainPaths turns off every shortcut below, leaving only the general loop.
    if (sixteen && channels <= 2 && !s_plainPaths && inFixedPoint(step, m_fraction, &fixedStep, &fixedFraction)) {
        // The loop below in 32.32 fixed point: the same positions from integer adds,
        // with no double rounding chain from one frame to the next.
        uint32_t frame = m_frame;
        uint64_t fraction = fixedFraction;
        uint64_t played = 0;
        if (channels == 2) {
            // As many frames as surely stay clear of the boundary, in one run.
            const uint32_t furthest = static_cast<uint32_t>(fixedStep >> 32) + 1;
            const uint32_t clear = std::min(maxFrames, (boundary - 1 - frame) / furthest);
            const uint32_t start = frame;
            resampleStereoFixed(data, frame, fraction, fixedStep, out, clear, !s_narrowVectors);
            n = clear;
            // The position only moves forward in the run, so the frames passed are the difference.
            played = frame - start;
        }
        while (n < maxFrames) {
            const uint64_t next = fraction + fixedStep;
            const uint32_t steps = static_cast<uint32_t>(next >> 32);
            // Stops where this output's step would reach the boundary; that frame is left to the
            // loops below.
            if (frame + 1 >= boundary || frame + steps >= boundary) break;
            // The float of fraction · 2^-32 as a double, rounded once either way.
            const float t = static_cast<float>(static_cast<uint32_t>(fraction)) * 0x1p-32f;
            const uint8_t* p = data + static_cast<size_t>(frame) * frameBytes;
            float* o = out + static_cast<size_t>(n) * channels;
            lerpFrame16(p, frameBytes, channels, fraction == 0, t, o);
            ++n;
            fraction = next & 0xffffffffu;
            frame += steps;
            played += steps;
        }
        m_frame = frame;
        // fraction is below 2^32, so the double is exact.
        m_fraction = static_cast<double>(fraction) * 0x1p-32;
        m_played += played;
        // Otherwise the walk stopped short with frames still wanted, and the paths below carry on
        // from the same position.
        if (n == maxFrames || m_frame + 1 >= boundary) return n;
    }
    UnitStep unitStep;
    uint64_t units = 0;
    if (sixteen && channels <= 2 && !s_plainPaths && inUnits(step, m_fraction, &unitStep, &units)) {
        // The loop below with the fraction in whole units of the step's last bit: the
        // same positions from integer adds, rounded as the double sums are.
        uint64_t played = 0;
        // Writes after the n frames already made, and moves m_frame and units on through the
        // references.
        n += resampleInUnits(data, channels, boundary, m_frame, units, played, unitStep,
                             out + static_cast<size_t>(n) * channels, maxFrames - n);
        m_fraction = fromUnits(units, unitStep);
        m_played += played;
        if (n == maxFrames || m_frame + 1 >= boundary) return n;
    }
    // The general loop's walk on local copies, breaking before any step that reaches the boundary.
    if (sixteen && m_fraction != 0.0 && channels <= 2 && !s_plainPaths) {
        // Resampled 16-bit mono or stereo: locals in registers, stopping one step short
        // of the boundary so the general loop below handles the crossing.
        uint32_t frame = m_frame;
        double fraction = m_fraction;
        uint64_t played = 0;
        while (n < maxFrames) {
            double next = fraction + step;
            // Truncating the sum gives the whole frames to move and the rest becomes the new
            // fraction: 0.75 + 0.91875 moves one frame and leaves 0.66875.
            uint32_t steps = static_cast<uint32_t>(next);
            if (frame + 1 >= boundary || frame + steps >= boundary) break;
            float t = static_cast<float>(fraction);
            const uint8_t* p = data + static_cast<size_t>(frame) * frameBytes;
            float* o = out + static_cast<size_t>(n) * channels;
            lerpFrame16(p, frameBytes, channels, fraction == 0.0, t, o);
            ++n;
            fraction = next - steps;
            frame += steps;
            played += steps;
        }
        m_frame = frame;
        m_fraction = fraction;
        m_played += played;
        if (n == maxFrames || m_frame + 1 >= boundary) return n;
    }
    while (n < maxFrames && m_frame + 1 < boundary) {
        float t = static_cast<float>(m_fraction);
        float* o = out + static_cast<size_t>(n) * channels;
        for (uint32_t c = 0; c < channels; ++c) {
            float a = sample(m_frame, c);
            // At fraction 0 only the current frame is read.
            o[c] = m_fraction == 0.0 ? a : a + (sample(m_frame + 1, c) - a) * t;
        }
        ++n;
        m_fraction += step;
        uint32_t steps = static_cast<uint32_t>(m_fraction);
        m_fraction -= steps;
        // A step that stays short of the boundary is taken directly.
        if (m_frame + steps < boundary) {
            m_frame += steps;
            m_played += steps;
            continue;
        }
        // This step reaches the boundary: walk up to it, then across it one frame at a time.
        uint32_t plain = boundary - 1 - m_frame;
        m_frame += plain;
        m_played += plain;
        steps -= plain;
        while (steps-- > 0)
            if (m_queue.empty() || !advance()) {
                m_fraction = 0.0;
                m_ranDry = true;
                break;
            }
        // Returns at once, because advance may have popped the buffer that q, data and boundary
        // refer to.
        return n;
    }
    return n;
}

void SourceVoice::render(uint32_t frames) {
    // Cleared at the start so a pass that returns early mixes nothing and shares no filter work.
    m_passMixes = false;
    m_passLowPassWaits = false;
    if (!m_started && !m_tail) return;
    uint32_t channels = m_format.channels;
    m_scratch.resize(static_cast<size_t>(frames) * channels);
    uint32_t produced = 0;
    if (m_started) {
        if (m_callback) {
            // With the queue empty the callback is told how many bytes a full pass needs;
            // otherwise it gets 0.
            uint32_t required = m_queue.empty() ? frames * m_format.blockAlign : 0;
            m_callback->onPassStart(required);
        }
        // Source frames per output frame: ratio 1 from 44100 Hz to 48000 Hz gives 0.91875.
        double step = static_cast<double>(m_ratio) * m_format.samplesPerSec / m_outRate;
        float a[kMaxChannels];
        float b[kMaxChannels];
        while (produced < frames) {
            if (m_queue.empty()) break;
            if (!m_begun) beginFront();
            // Checked again after beginFront, whose onBufferStart callback runs before the front
            // buffer is read.
            if (m_queue.empty()) break;
            const Queued& q = m_queue.front();
            uint32_t boundary = (q.buffer.loopCount > 0 && loopActive(q)) ? q.loopEnd : q.playEnd;
            // Frames before the boundary go to runPlain in bulk; only the boundary frame is
            // handled one at a time below.
            if (m_frame + 1 < boundary) {
                m_ranDry = false;
                produced += runPlain(step, &m_scratch[static_cast<size_t>(produced) * channels], frames - produced);
                if (m_ranDry) break;
                continue;
            }
            // The frame at the boundary, read across it.
            readFrame(q, m_frame, a);
            float* out = &m_scratch[static_cast<size_t>(produced) * channels];
            if (m_fraction == 0.0) {
                std::copy(a, a + channels, out);
            } else {
                // The second sample comes from whatever plays next (the loop start or the next
                // buffer), or silence when nothing does.
                if (!nextFrame(b)) std::fill(b, b + channels, 0.0f);
                float t = static_cast<float>(m_fraction);
                for (uint32_t c = 0; c < channels; ++c) out[c] = a[c] + (b[c] - a[c]) * t;
            }
            ++produced;
            m_fraction += step;
            bool more = true;
            // Each whole frame of the step is one advance, so a step above 1 can cross a loop jump
            // or a buffer end and keep going.
            while (m_fraction >= 1.0 && more) {
                m_fraction -= 1.0;
                more = !m_queue.empty() && advance();
            }
            if (!more) {
                // Out of buffers: the position is reset and the rest of the block stays silent.
                m_fraction = 0.0;
                break;
            }
        }
    }
    // Anything not produced is silence. In a tail pass nothing is produced, so the effect is fed
    // zeros.
    std::fill(m_scratch.begin() + static_cast<long>(produced) * channels, m_scratch.end(), 0.0f);
    // Tail passes are not filtered.
    const bool filtered = m_started && m_filter.frequency < 1.0f;
    if (filtered) {
        // Low-pass, skipped while open. A stereo voice with no effect after it waits
        // for the engine's batch; the others are filtered here.
        if (channels == 2 && !m_effect && !s_plainPaths) {
            m_passLowPassWaits = true;
            // The filter is captured for lowPassShare, which the engine calls later in the pass.
            m_passFilter = m_filter;
        } else {
            lowPass(m_scratch.data(), frames, channels, m_filter.frequency, m_filter.oneOverQ, m_low, m_band);
        }
    }
    if (m_effect) {
        // The effect comes after the low-pass, which is then never left waiting.
        m_effect->process(m_scratch.data(), frames);
        // The tail ends once the effect has gone quiet, so the next render returns early.
        if (m_tail && !m_effect->ringing()) m_tail = false;
    }
    // The volume and matrix as they stand now: a callback below or of a later voice
    // changes the next pass only.
    m_passMixes = true;
    m_passVolume = m_volume;
    std::copy(m_matrix, m_matrix + static_cast<size_t>(m_outChannels) * channels, m_passMatrix);
    // True only when the scratch samples went through no filter or effect and the matrix is
    // exactly identity, which lets mixInto add them unchanged.
    m_passIdentity = !filtered && !m_effect && channels == 2 && m_outChannels == 2 && m_matrix[0] == 1.0f &&
                     m_matrix[1] == 0.0f && m_matrix[2] == 0.0f && m_matrix[3] == 1.0f;
    // onPassEnd pairs with onPassStart; both fire only while the voice is started.
    if (m_started && m_callback) m_callback->onPassEnd();
}

bool SourceVoice::lowPassShare(StereoLowPass* share) {
    // Shared once per pass: the flag is cleared, so a second call returns false.
    if (!m_passLowPassWaits) return false;
    m_passLowPassWaits = false;
    // Hands the engine the scratch block and the filter state, so it can low-pass the block in
    // place before mixInto reads it.
    share->samples = m_scratch.data();
    share->frequency = m_passFilter.frequency;
    share->oneOverQ = m_passFilter.oneOverQ;
    share->low = m_low;
    share->band = m_band;
    return true;
}

SourceVoice::Mixed SourceVoice::mixInto(float* mix, uint32_t frames, bool first, float* clipped) const {
    // Nothing when the last render returned early.
    if (!m_passMixes) return Mixed::Nothing;
    const uint32_t channels = m_format.channels;
    const float volume = m_passVolume;
    const float* in = m_scratch.data();
    if (m_passIdentity && channels == 2 && m_outChannels == 2 && m_mixStride == 2 && !s_plainPaths) {
        // The identity matrix on samples read straight from the source: l * 1 + r * 0
        // is l exactly (such a sample is never -0), so each output adds its own
        // channel, in one run over the interleaved samples. The first voice adds to
        // a mix not yet cleared (0 + its share, as onto a cleared one); the last
        // writes the clipped output at once.
        const uint32_t count = 2 * frames;
        // Only this path writes clipped; the others ignore it, leave the mix unclipped and report
        // Added.
        if (clipped) {
            if (first)
                for (uint32_t i = 0; i < count; ++i) clipped[i] = std::clamp(0.0f + in[i] * volume, -1.0f, 1.0f);
            else
                for (uint32_t i = 0; i < count; ++i) clipped[i] = std::clamp(mix[i] + in[i] * volume, -1.0f, 1.0f);
            return Mixed::Clipped;
        }
        if (first)
            for (uint32_t i = 0; i < count; ++i) mix[i] = 0.0f + in[i] * volume;
        else
            for (uint32_t i = 0; i < count; ++i) mix[i] += in[i] * volume;
        return Mixed::Added;
    }
    // The general paths add, so the first voice clears the whole mix, m_mixStride floats per
    // frame.
    if (first) std::fill(mix, mix + static_cast<size_t>(frames) * m_mixStride, 0.0f);
    // Output matrix: only the outputs some channel reaches are visited.
    const uint32_t out = m_outChannels;
    if (channels == 2 && out == 2 && m_mixStride == 2) {
        // Stereo into stereo, the common case, in one pass.
        const float g00 = m_passMatrix[0], g01 = m_passMatrix[1], g10 = m_passMatrix[2], g11 = m_passMatrix[3];
        // With s_plainPaths set, the scalar loop below does the same sums instead.
        if (!s_plainPaths) {
            mixStereoMatrix(in, mix, frames, {g00, g01, g10, g11}, volume, !s_narrowVectors);
        } else {
            for (uint32_t f = 0; f < frames; ++f) {
                float l = in[2 * f], r = in[2 * f + 1];
                mix[2 * f] += (l * g00 + r * g01) * volume;
                mix[2 * f + 1] += (l * g10 + r * g11) * volume;
            }
        }
        return Mixed::Added;
    }
    // m_passMatrix holds entry d * channels + c; outputs whose row is all zero are skipped.
    for (uint32_t d = 0; d < out; ++d) {
        float gains[kMaxChannels];
        bool any = false;
        for (uint32_t c = 0; c < channels; ++c) {
            gains[c] = m_passMatrix[d * channels + c];
            any = any || gains[c] != 0.0f;
        }
        if (!any) continue;
        // Output frames are m_mixStride floats apart, which can exceed m_outChannels when the
        // engine has more outputs than the matrix holds.
        float* dst = mix + d;
        if (channels == 1) {
            const float g = gains[0];
            for (uint32_t f = 0; f < frames; ++f) dst[static_cast<size_t>(f) * m_mixStride] += (in[f] * g) * volume;
        } else if (channels == 2) {
            const float g0 = gains[0], g1 = gains[1];
            for (uint32_t f = 0; f < frames; ++f)
                dst[static_cast<size_t>(f) * m_mixStride] += (in[2 * f] * g0 + in[2 * f + 1] * g1) * volume;
        } else {
            for (uint32_t f = 0; f < frames; ++f) {
                float sum = 0.0f;
                for (uint32_t c = 0; c < channels; ++c) sum += in[static_cast<size_t>(f) * channels + c] * gains[c];
                dst[static_cast<size_t>(f) * m_mixStride] += sum * volume;
            }
        }
    }
    return Mixed::Added;
}

}  // namespace host
