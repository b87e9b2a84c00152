/*
 * Runs a reverb separately on each channel. Each input sample goes through that channel's predelay
 * line and then feeds four damped feedback combs in parallel. The combs' sum passes through two
 * all-pass stages in series, is scaled, and is blended with the dry sample. prepare, or a change
 * of room size or reverb delay, rebuilds every line from the sample rate and room size; other
 * parameter changes only retune the combs' feedback and damping. process keeps the peak of its
 * last block, and ringing combines that peak with a scan of the lines to tell whether a stopped
 * voice still needs tail passes.
 */
#include "platform/host/audio/reverb.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {
// Delay lengths at 44100 Hz for a room of size 100; the right channel is spread a
// little so the two do not ring in step.
constexpr uint32_t kCombSamples[4] = {1116, 1188, 1277, 1356};
constexpr uint32_t kAllpassSamples[2] = {556, 441};
constexpr uint32_t kStereoSpread = 23;
constexpr float kAllpassGain = 0.5f;
// Level below which a sample counts as silent for ringing, about -120 dB.
constexpr float kSilence = 1e-6f;

// NaN fails both comparisons and infinities fail isfinite, so either is rejected as out of range.
bool finiteIn(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }
// Decibels to linear amplitude: 20 dB gives 10, -6 dB about 0.5.
float fromDb(float db) { return std::pow(10.0f, db / 20.0f); }
}  // namespace

bool ReverbEffect::setParameters(const ReverbParams& p) {
    if (!finiteIn(p.wetDryMix, 0.0f, 100.0f) || !finiteIn(p.decayTime, 0.1f, 1e6f) ||
        !finiteIn(p.roomFilterFreq, 20.0f, 20000.0f) || !finiteIn(p.roomSize, 1.0f, 100.0f) ||
        !finiteIn(p.density, 0.0f, 100.0f) || !finiteIn(p.reverbGain, -100.0f, 20.0f) ||
        !finiteIn(p.roomFilterMain, -100.0f, 0.0f) || !finiteIn(p.roomFilterHF, -100.0f, 0.0f) ||
        !finiteIn(p.reflectionsGain, -100.0f, 20.0f) || p.reflectionsDelay > 300 || p.reverbDelay > 85)
        return false;
    // Only the room size and the reverb delay set line lengths, so only they rebuild the lines,
    // which drops the sound held in them.
    bool rebuild = p.roomSize != m_params.roomSize || p.reverbDelay != m_params.reverbDelay;
    m_params = p;
    // Before prepare there are no lines: the parameters are kept and take effect when prepare
    // builds them.
    if (m_channels == 0) return true;
    if (rebuild) {
        build();
    } else {
        // Only the loop gains change: the sound already in the lines carries on.
        for (Line& comb : m_combs) {
            float seconds = static_cast<float>(comb.data.size()) / static_cast<float>(m_rate);
            // Loop gain chosen so that passes round a line of this length add up to a fall of
            // 10^-3 (60 dB) over decayTime. A 1116-sample comb at 44100 Hz (0.0253 s) with a 1 s
            // decay gets about 0.84.
            comb.feedback = std::pow(10.0f, -3.0f * seconds / m_params.decayTime);
            // One-pole low-pass coefficient for the loop damping: 5000 Hz at 44100 Hz gives
            // exp(-0.712), about 0.49. A higher cutoff gives a smaller coefficient and less
            // smoothing.
            comb.damp = std::exp(-6.2831853f * m_params.roomFilterFreq / static_cast<float>(m_rate));
        }
    }
    return true;
}

void ReverbEffect::prepare(uint32_t channels, uint32_t sampleRate) {
    m_channels = std::clamp<uint32_t>(channels, 1, 2);
    m_rate = std::max<uint32_t>(sampleRate, 1000);
    build();
}

void ReverbEffect::build() {
    // Delays scale with rate and room size: at 48000 Hz and size 50 the factor is about 0.544, so
    // the 1116-sample comb becomes 607 samples.
    float scale = static_cast<float>(m_rate) / 44100.0f * std::max(m_params.roomSize, 1.0f) / 100.0f;
    // Assigning fresh Lines also puts every read position back to 0.
    m_combs.assign(4 * m_channels, Line{});
    m_allpasses.assign(2 * m_channels, Line{});
    m_predelay.assign(m_channels, Line{});
    for (uint32_t c = 0; c < m_channels; ++c) {
        uint32_t spread = c * kStereoSpread;
        for (uint32_t i = 0; i < 4; ++i) {
            Line& comb = m_combs[c * 4 + i];
            // Held to at least one sample so the modulo in process never divides by zero.
            uint32_t n = std::max<uint32_t>(1, static_cast<uint32_t>((kCombSamples[i] + spread) * scale));
            comb.data.assign(n, 0.0f);
            float seconds = static_cast<float>(n) / static_cast<float>(m_rate);
            comb.feedback = std::pow(10.0f, -3.0f * seconds / m_params.decayTime);
            comb.damp = std::exp(-6.2831853f * m_params.roomFilterFreq / static_cast<float>(m_rate));
        }
        for (uint32_t i = 0; i < 2; ++i) {
            uint32_t n = std::max<uint32_t>(1, static_cast<uint32_t>((kAllpassSamples[i] + spread) * scale));
            m_allpasses[c * 2 + i].data.assign(n, 0.0f);
        }
        // A reverbDelay of 0 still gets one sample of delay.
        uint32_t pre = std::max<uint32_t>(1, m_params.reverbDelay * m_rate / 1000);
        m_predelay[c].data.assign(pre, 0.0f);
    }
    // The comb damping states are not cleared here; process reassigns them when the comb count has
    // changed.
    m_energy = 0.0f;
}

void ReverbEffect::reset() {
    for (auto* lines : {&m_combs, &m_allpasses, &m_predelay})
        for (Line& line : *lines) {
            std::fill(line.data.begin(), line.data.end(), 0.0f);
            line.pos = 0;
        }
    m_combState.assign(m_combs.size(), 0.0f);
    m_energy = 0.0f;
}

void ReverbEffect::process(float* frames, uint32_t frameCount) {
    if (m_channels == 0) return;
    if (m_combState.size() != m_combs.size()) m_combState.assign(m_combs.size(), 0.0f);
    float mix = m_params.wetDryMix / 100.0f;
    float gain = fromDb(m_params.reverbGain) * fromDb(m_params.roomFilterMain) * 0.25f;
    float energy = 0.0f;
    for (uint32_t f = 0; f < frameCount; ++f) {
        for (uint32_t c = 0; c < m_channels; ++c) {
            float& sample = frames[f * m_channels + c];
            float in = sample;
            Line& pre = m_predelay[c];
            // Read before write: the slot holds the sample from one full line length ago, so a
            // line of n samples delays by n.
            float delayed = pre.data[pre.pos];
            pre.data[pre.pos] = in;
            pre.pos = (pre.pos + 1) % pre.data.size();
            float wet = 0.0f;
            for (uint32_t i = 0; i < 4; ++i) {
                Line& comb = m_combs[c * 4 + i];
                float& state = m_combState[c * 4 + i];
                float out = comb.data[comb.pos];
                // The state follows the delayed output through the one-pole low-pass, and only
                // that smoothed state is fed back, so high frequencies die away faster.
                state = out * (1.0f - comb.damp) + state * comb.damp;
                comb.data[comb.pos] = delayed + state * comb.feedback;
                comb.pos = (comb.pos + 1) % comb.data.size();
                wet += out;
            }
            for (uint32_t i = 0; i < 2; ++i) {
                Line& ap = m_allpasses[c * 2 + i];
                float buffered = ap.data[ap.pos];
                float out = buffered - wet;
                // The all-pass stores its input plus half its delayed value, and outputs the
                // delayed value minus the input.
                ap.data[ap.pos] = wet + buffered * kAllpassGain;
                ap.pos = (ap.pos + 1) % ap.data.size();
                wet = out;
            }
            wet *= gain;
            // Peak of wet and dry over the block, kept for ringing.
            energy = std::max({energy, std::fabs(wet), std::fabs(in)});
            sample = in * (1.0f - mix) + wet * mix;
        }
    }
    m_energy = energy;
}

bool ReverbEffect::ringing() const {
    if (m_energy > kSilence) return true;
    for (const Line& comb : m_combs)
        for (float v : comb.data)
            if (std::fabs(v) > kSilence) return true;
    // All-pass lines are not scanned; only the combs and the predelay are.
    for (const Line& pre : m_predelay)
        for (float v : pre.data)
            if (std::fabs(v) > kSilence) return true;
    return false;
}

}  // namespace host
