#include "platform/host/audio/matrixmix.h"

#include <cstring>

#include "platform/host/audio/vectorwidth.h"

namespace host {
namespace {

// Several frames at a time on the interleaved samples: with each pair swapped,
// (l, r) · (g00, g11) + (r, l) · (g01, g10) gives both outputs' sums (the same
// additions, their terms swapped), then the volume.
template <class V, int N>
inline uint32_t matrixRun(const float* in, float* mix, uint32_t frames, const StereoMatrix& m, float volume) {
    V straight, crossed, gain;
    for (int i = 0; i < N; i += 2) {
        straight[i] = m.g00, straight[i + 1] = m.g11;
        crossed[i] = m.g01, crossed[i + 1] = m.g10;
        gain[i] = volume, gain[i + 1] = volume;
    }
    uint32_t f = 0;
    for (; f + N / 2 <= frames; f += N / 2) {
        V x, sum;
        std::memcpy(&x, in + 2 * f, sizeof x);
        std::memcpy(&sum, mix + 2 * f, sizeof sum);
        V swapped;
        if constexpr (N == 4)
            swapped = __builtin_shufflevector(x, x, 1, 0, 3, 2);
        else
            swapped = __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6);
        sum += (x * straight + swapped * crossed) * gain;
        std::memcpy(mix + 2 * f, &sum, sizeof sum);
    }
    return f;
}

typedef float Four __attribute__((vector_size(16)));
typedef float Eight __attribute__((vector_size(32)));

// Four frames at a time in 256-bit vectors, where the processor has them.
__attribute__((target("avx2"))) uint32_t wideMatrixRun(const float* in, float* mix, uint32_t frames,
                                                        const StereoMatrix& m, float volume) {
    return matrixRun<Eight, 8>(in, mix, frames, m, volume);
}

}  // namespace

void mixStereoMatrix(const float* in, float* mix, uint32_t frames, const StereoMatrix& m, float volume, bool wide) {
    uint32_t f = wide && haveWideVectors() ? wideMatrixRun(in, mix, frames, m, volume)
                                           : matrixRun<Four, 4>(in, mix, frames, m, volume);
    for (; f < frames; ++f) {
        const float l = in[2 * f], r = in[2 * f + 1];
        mix[2 * f] += (l * m.g00 + r * m.g01) * volume;
        mix[2 * f + 1] += (l * m.g10 + r * m.g11) * volume;
    }
}

}  // namespace host
