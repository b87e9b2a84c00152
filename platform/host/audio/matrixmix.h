// Adding a stereo voice's samples to a stereo mix through its 2 × 2 output matrix
// and volume: mix[l] += (l · g00 + r · g01) · volume, mix[r] += (l · g10 + r · g11)
// · volume, frame by frame, the sums as the general loop makes them.
#pragma once
#include <cstdint>

namespace host {

struct StereoMatrix {
    float g00, g01, g10, g11;
};

// `wide` allows the processor's 256-bit vectors where it has them; the samples are the
// same either way.
void mixStereoMatrix(const float* in, float* mix, uint32_t frames, const StereoMatrix& m, float volume, bool wide);

}  // namespace host
