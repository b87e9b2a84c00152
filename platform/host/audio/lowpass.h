// The source voices' state-variable low-pass, per channel and frame:
//   low += f · band;  high = in − low − q · band;  band += f · high;  out = low.
// One channel's frames form a chain of dependent float steps, so a single voice keeps
// the processor waiting; the batch runs the chains of several stereo voices side by
// side. Each lane does the same float operations in the same order as the channel
// alone, so the samples come out the same either way.
#pragma once
#include <cstdint>

namespace host {

// Filters `frames` interleaved frames of `channels` channels in place; low and band
// hold one state per channel and are carried on.
void lowPass(float* samples, uint32_t frames, uint32_t channels, float frequency, float oneOverQ, float* low,
             float* band);

// One stereo voice's share of a batch: its samples (interleaved) and its two states.
struct StereoLowPass {
    float* samples = nullptr;
    float frequency = 1.0f;
    float oneOverQ = 1.0f;
    float* low = nullptr;   // two
    float* band = nullptr;  // two
};

// The same as lowPass on each voice in turn.
void lowPassStereoBatch(const StereoLowPass* voices, uint32_t count, uint32_t frames);

}  // namespace host
