// The mixer's own reverb: a small comb-and-all-pass network per channel, driven by a
// parameter block whose fields and defaults follow the platform's published reverb
// block, so callers fill it the way they fill that one.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

struct ReverbParams {
    float wetDryMix = 100.0f;        // percent of the output that is reverb
    uint32_t reflectionsDelay = 5;   // ms
    uint8_t reverbDelay = 5;         // ms, before the late reverb
    uint8_t rearDelay = 5;
    uint8_t positionLeft = 6;
    uint8_t positionRight = 6;
    uint8_t positionMatrixLeft = 27;
    uint8_t positionMatrixRight = 27;
    uint8_t earlyDiffusion = 8;
    uint8_t lateDiffusion = 8;
    uint8_t lowEQGain = 8;
    uint8_t lowEQCutoff = 4;
    uint8_t highEQGain = 8;
    uint8_t highEQCutoff = 4;
    float roomFilterFreq = 5000.0f;  // Hz, damping inside the loop
    float roomFilterMain = 0.0f;     // dB
    float roomFilterHF = 0.0f;       // dB
    float reflectionsGain = 0.0f;    // dB
    float reverbGain = 0.0f;         // dB
    float decayTime = 1.0f;          // s, to fall by 60 dB
    float density = 100.0f;          // percent
    float roomSize = 100.0f;         // feet, scales the delays
};

// One reverb instance; processes 1 or 2 channels in place.
class ReverbEffect {
public:
    ReverbEffect() = default;

    // False (and nothing changes) for values outside their ranges or not finite.
    bool setParameters(const ReverbParams& params);
    const ReverbParams& parameters() const { return m_params; }

    // Sizes the delay lines; clears the state.
    void prepare(uint32_t channels, uint32_t sampleRate);
    void reset();
    // Interleaved frames, in place.
    void process(float* frames, uint32_t frameCount);
    // True while the delay lines still hold sound.
    bool ringing() const;

private:
    struct Line {
        std::vector<float> data;
        uint32_t pos = 0;
        float feedback = 0.0f;
        float damp = 0.0f;
    };
    void build();

    ReverbParams m_params;
    uint32_t m_channels = 0;
    uint32_t m_rate = 0;
    std::vector<Line> m_combs;     // 4 per channel
    std::vector<Line> m_allpasses; // 2 per channel
    std::vector<Line> m_predelay;  // 1 per channel
    std::vector<float> m_combState; // damping filter state of each comb
    float m_energy = 0.0f;
};

}  // namespace host
