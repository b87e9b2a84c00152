#include "platform/host/audio/lowpass.h"

#include <algorithm>
#include <cstring>

#include "platform/host/audio/audiotypes.h"

namespace host {
namespace {

// The step every channel takes, written once so the single and the batched forms
// cannot drift apart: the same expressions in the same order, on floats or on lanes.
template <class T>
inline void step(T& s, T& low, T& band, const T& frequency, const T& oneOverQ) {
    low += frequency * band;
    const T high = s - low - oneOverQ * band;
    band += frequency * high;
    s = low;
}

// Four lanes: the two channels of two voices.
typedef float Lanes __attribute__((vector_size(16)));

// K vectors side by side: 2K stereo voices, 4K chains. The states live in locals (the
// samples could alias the voices' state members otherwise).
template <int K>
void batchOf(const StereoLowPass* v, uint32_t frames) {
    Lanes frequency[K], oneOverQ[K], low[K], band[K];
    float* a[K];
    float* b[K];
    for (int k = 0; k < K; ++k) {
        const StereoLowPass& x = v[2 * k];
        const StereoLowPass& y = v[2 * k + 1];
        frequency[k] = Lanes{x.frequency, x.frequency, y.frequency, y.frequency};
        oneOverQ[k] = Lanes{x.oneOverQ, x.oneOverQ, y.oneOverQ, y.oneOverQ};
        low[k] = Lanes{x.low[0], x.low[1], y.low[0], y.low[1]};
        band[k] = Lanes{x.band[0], x.band[1], y.band[0], y.band[1]};
        a[k] = x.samples;
        b[k] = y.samples;
    }
    for (uint32_t f = 0; f < frames; ++f) {
        for (int k = 0; k < K; ++k) {
            Lanes s;
            std::memcpy(&s, a[k] + 2 * f, 8);
            std::memcpy(reinterpret_cast<char*>(&s) + 8, b[k] + 2 * f, 8);
            step(s, low[k], band[k], frequency[k], oneOverQ[k]);
            std::memcpy(a[k] + 2 * f, &s, 8);
            std::memcpy(b[k] + 2 * f, reinterpret_cast<const char*>(&s) + 8, 8);
        }
    }
    for (int k = 0; k < K; ++k) {
        const StereoLowPass& x = v[2 * k];
        const StereoLowPass& y = v[2 * k + 1];
        x.low[0] = low[k][0], x.low[1] = low[k][1], y.low[0] = low[k][2], y.low[1] = low[k][3];
        x.band[0] = band[k][0], x.band[1] = band[k][1], y.band[0] = band[k][2], y.band[1] = band[k][3];
    }
}

}  // namespace

void lowPass(float* samples, uint32_t frames, uint32_t channels, float frequency, float oneOverQ, float* low,
             float* band) {
    if (channels == 2) {
        float l0 = low[0], b0 = band[0], l1 = low[1], b1 = band[1];
        for (uint32_t f = 0; f < frames; ++f) {
            step(samples[2 * f], l0, b0, frequency, oneOverQ);
            step(samples[2 * f + 1], l1, b1, frequency, oneOverQ);
        }
        low[0] = l0, band[0] = b0, low[1] = l1, band[1] = b1;
        return;
    }
    float l[kMaxChannels], b[kMaxChannels];
    std::copy(low, low + channels, l);
    std::copy(band, band + channels, b);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            step(samples[static_cast<size_t>(f) * channels + c], l[c], b[c], frequency, oneOverQ);
    std::copy(l, l + channels, low);
    std::copy(b, b + channels, band);
}

void lowPassStereoBatch(const StereoLowPass* voices, uint32_t count, uint32_t frames) {
    // Sixteen voices at a time keep enough chains going to fill the gaps of each.
    while (count >= 16) {
        batchOf<8>(voices, frames);
        voices += 16;
        count -= 16;
    }
    switch (count / 2) {
    case 7: batchOf<7>(voices, frames); break;
    case 6: batchOf<6>(voices, frames); break;
    case 5: batchOf<5>(voices, frames); break;
    case 4: batchOf<4>(voices, frames); break;
    case 3: batchOf<3>(voices, frames); break;
    case 2: batchOf<2>(voices, frames); break;
    case 1: batchOf<1>(voices, frames); break;
    default: break;
    }
    if (count % 2) {
        const StereoLowPass& last = voices[count - 1];
        lowPass(last.samples, frames, 2, last.frequency, last.oneOverQ, last.low, last.band);
    }
}

}  // namespace host
