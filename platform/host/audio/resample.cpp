#include "platform/host/audio/resample.h"

#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "platform/host/audio/vectorwidth.h"

namespace host {

bool inFixedPoint(double step, double fraction, uint64_t* fixedStep, uint64_t* fixedFraction) {
    const double s = step * 0x1p32, f = fraction * 0x1p32;
    if (!(s < 0x1p52) || !(f >= 0.0 && f < 0x1p32)) return false;
    *fixedStep = static_cast<uint64_t>(s);
    *fixedFraction = static_cast<uint64_t>(f);
    return static_cast<double>(*fixedStep) == s && static_cast<double>(*fixedFraction) == f;
}

bool inUnits(double step, double fraction, UnitStep* unitStep, uint64_t* units) {
    if (!(step >= 0.5 && step < 0x1p20) || !(fraction >= 0.0 && fraction < 1.0)) return false;
    const uint32_t shift = static_cast<uint32_t>(52 - std::ilogb(step));
    const double s = std::ldexp(step, static_cast<int>(shift)), f = std::ldexp(fraction, static_cast<int>(shift));
    unitStep->units = static_cast<uint64_t>(s);
    unitStep->shift = shift;
    *units = static_cast<uint64_t>(f);
    return static_cast<double>(*units) == f;
}

double fromUnits(uint64_t units, const UnitStep& step) {
    return std::ldexp(static_cast<double>(units), -static_cast<int>(step.shift));
}

namespace {
template <uint32_t channels>
uint32_t unitsRun(const uint8_t* data, uint32_t boundary, uint32_t& frame, uint64_t& fraction, uint64_t& played,
                  const UnitStep& step, float* out, uint32_t maxFrames) {
    // Everything in locals: the samples written could otherwise be taken to alias the
    // position kept through the references.
    const uint32_t shift = step.shift;
    const uint64_t units = step.units, mask = (uint64_t{1} << shift) - 1;
    const double unit = std::ldexp(1.0, -static_cast<int>(shift));
    const uint32_t frameBytes = 2 * channels;
    uint32_t at = frame;
    uint64_t part = fraction, moved = 0;
    uint32_t n = 0;
    while (n < maxFrames) {
        uint64_t next = part + units;
        // Past 53 bits the double sum drops the lowest bit: an odd sum lies halfway
        // and goes to the neighbour whose half is even.
        const uint64_t odd = next & 1, evenUp = odd & (next >> 1);
        next += (2 * evenUp - odd) & (uint64_t{0} - (next >> 53));
        const uint32_t steps = static_cast<uint32_t>(next >> shift);
        if (at + 1 >= boundary || at + steps >= boundary) break;
        // The float of the fraction as a double (whole units below 2^53: exact).
        const float t = static_cast<float>(static_cast<double>(part) * unit);
        const uint8_t* p = data + static_cast<size_t>(at) * frameBytes;
        lerpFrame16(p, frameBytes, channels, part == 0, t, out + static_cast<size_t>(n) * channels);
        ++n;
        part = next & mask;
        at += steps;
        moved += steps;
    }
    frame = at;
    fraction = part;
    played += moved;
    return n;
}
}  // namespace

uint32_t resampleInUnits(const uint8_t* data, uint32_t channels, uint32_t boundary, uint32_t& frame,
                         uint64_t& fraction, uint64_t& played, const UnitStep& step, float* out, uint32_t maxFrames) {
    return channels == 1 ? unitsRun<1>(data, boundary, frame, fraction, played, step, out, maxFrames)
                         : unitsRun<2>(data, boundary, frame, fraction, played, step, out, maxFrames);
}

namespace {

// What the vector runs share with the general loop: the general loop's pick of a alone
// at fraction 0 needs no test, a + (b - a) · 0 being a for every sample 16 bits give
// (never -0). The vector runs work the samples as whole numbers A, B and scale the
// result by 2^-15 once: B - A is exact, and scaling by a power of two commutes with
// each rounding, so (A + (B - A) · t) · 2^-15 is the same float. The fraction's float
// is that of its high and low 16 bits added, rounded once.

// The frames after the last whole group, one at a time.
void resampleTail(const uint8_t* data, uint64_t& at, uint64_t step, float* out, uint32_t n, uint32_t count) {
    for (; n < count; ++n) {
        const float t = static_cast<float>(static_cast<uint32_t>(at)) * 0x1p-32f;
        const uint8_t* p = data + 4 * (at >> 32);
        for (uint32_t c = 0; c < 2; ++c) {
            int16_t s0, s1;
            std::memcpy(&s0, p + 2 * c, 2);
            std::memcpy(&s1, p + 4 + 2 * c, 2);
            const float a = static_cast<float>(s0) / 32768.0f;
            const float b = static_cast<float>(s1) / 32768.0f;
            out[2 * n + c] = a + (b - a) * t;
        }
        at += step;
    }
}

// Four output frames at a time in 128-bit vectors.
void narrowResampleRun(const uint8_t* data, uint32_t& frame, uint64_t& fraction, uint64_t step, float* out,
               uint32_t count) {
    const __m128 scale = _mm_set1_ps(0x1p-15f);
    // The position with the frame above the fraction: its top half is the frame.
    uint64_t at = (uint64_t{frame} << 32) | fraction;
    const uint64_t twoSteps = 2 * step, threeSteps = 3 * step, fourSteps = 4 * step;
    uint32_t n = 0;
    auto pair = [data](uint64_t p) {
        // Frames p and p + 1: four 16-bit samples.
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + 4 * (p >> 32)));
    };
    auto interpolate = [scale](__m128i w, __m128 t) {
        const __m128 first = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(w, w), 16));
        const __m128 second = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(w, w), 16));
        const __m128 a = _mm_shuffle_ps(first, second, _MM_SHUFFLE(1, 0, 1, 0));
        const __m128 b = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 2, 3, 2));
        return _mm_mul_ps(_mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), t)), scale);
    };
    if (count >= 4) {
        // The four fractions side by side, stepped by four steps (their low halves
        // wrap as the positions' do). A 32-bit fraction's float is that of its high
        // and low 16 bits added, rounded once.
        const uint32_t f = static_cast<uint32_t>(fraction), s = static_cast<uint32_t>(step);
        __m128i fractions = _mm_setr_epi32(static_cast<int>(f), static_cast<int>(f + s), static_cast<int>(f + 2 * s),
                                           static_cast<int>(f + 3 * s));
        const __m128i fractionSteps = _mm_set1_epi32(static_cast<int>(4 * s));
        const __m128i low16 = _mm_set1_epi32(0xffff);
        for (; n + 4 <= count; n += 4) {
            const __m128 high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(fractions, 16)), _mm_set1_ps(65536.0f));
            const __m128 t = _mm_mul_ps(_mm_add_ps(high, _mm_cvtepi32_ps(_mm_and_si128(fractions, low16))),
                                        _mm_set1_ps(0x1p-32f));
            fractions = _mm_add_epi32(fractions, fractionSteps);
            _mm_storeu_ps(out + 2 * n,
                          interpolate(_mm_unpacklo_epi64(pair(at), pair(at + step)), _mm_unpacklo_ps(t, t)));
            _mm_storeu_ps(out + 2 * n + 4, interpolate(_mm_unpacklo_epi64(pair(at + twoSteps), pair(at + threeSteps)),
                                                       _mm_unpackhi_ps(t, t)));
            at += fourSteps;
        }
    }
    resampleTail(data, at, step, out, n, count);
    frame = static_cast<uint32_t>(at >> 32);
    fraction = at & 0xffffffffu;
}

// Four output frames at positions p, q, r and u, each fraction's float twice in t:
// the (frame, frame + 1) sample pairs at each.
__attribute__((target("avx2"))) inline __m256 wideFour(const uint8_t* data, uint64_t p, uint64_t q, uint64_t r,
                                                       uint64_t u, __m256 t) {
    auto pair = [data](uint64_t at) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + 4 * (at >> 32)));
    };
    const __m256 first = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_unpacklo_epi64(pair(p), pair(q))));
    const __m256 second = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_unpacklo_epi64(pair(r), pair(u))));
    // Output frames 0 and 2 in one lane each, then 1 and 3.
    const __m256 even = _mm256_permute2f128_ps(first, second, 0x20);
    const __m256 odd = _mm256_permute2f128_ps(first, second, 0x31);
    const __m256 a = _mm256_shuffle_ps(even, odd, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 b = _mm256_shuffle_ps(even, odd, _MM_SHUFFLE(3, 2, 3, 2));
    return _mm256_mul_ps(_mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), t)), _mm256_set1_ps(0x1p-15f));
}

// Eight output frames at a time in 256-bit vectors, where the processor has them.
__attribute__((target("avx2"))) void wideResampleRun(const uint8_t* data, uint32_t& frame, uint64_t& fraction,
                                                     uint64_t step, float* out, uint32_t count) {
    uint64_t at = (uint64_t{frame} << 32) | fraction;
    uint32_t n = 0;
    if (count >= 8) {
        const uint32_t f = static_cast<uint32_t>(fraction), s = static_cast<uint32_t>(step);
        __m256i fractions = _mm256_setr_epi32(
            static_cast<int>(f), static_cast<int>(f + s), static_cast<int>(f + 2 * s), static_cast<int>(f + 3 * s),
            static_cast<int>(f + 4 * s), static_cast<int>(f + 5 * s), static_cast<int>(f + 6 * s),
            static_cast<int>(f + 7 * s));
        const __m256i fractionSteps = _mm256_set1_epi32(static_cast<int>(8 * s));
        const __m256i low16 = _mm256_set1_epi32(0xffff);
        // Each output frame's fraction twice, for its two samples.
        const __m256i firstFour = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
        const __m256i lastFour = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
        const uint64_t steps[8] = {0, step, 2 * step, 3 * step, 4 * step, 5 * step, 6 * step, 7 * step};
        for (; n + 8 <= count; n += 8) {
            const __m256 high =
                _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fractions, 16)), _mm256_set1_ps(65536.0f));
            const __m256 t = _mm256_mul_ps(_mm256_add_ps(high, _mm256_cvtepi32_ps(_mm256_and_si256(fractions, low16))),
                                           _mm256_set1_ps(0x1p-32f));
            fractions = _mm256_add_epi32(fractions, fractionSteps);
            _mm256_storeu_ps(out + 2 * n, wideFour(data, at, at + steps[1], at + steps[2], at + steps[3],
                                                   _mm256_permutevar8x32_ps(t, firstFour)));
            _mm256_storeu_ps(out + 2 * n + 8, wideFour(data, at + steps[4], at + steps[5], at + steps[6],
                                                       at + steps[7], _mm256_permutevar8x32_ps(t, lastFour)));
            at += 8 * step;
        }
    }
    resampleTail(data, at, step, out, n, count);
    frame = static_cast<uint32_t>(at >> 32);
    fraction = at & 0xffffffffu;
}

}  // namespace

void resampleStereoFixed(const uint8_t* data, uint32_t& frame, uint64_t& fraction, uint64_t step, float* out,
                         uint32_t count, bool wide) {
    if (wide && haveWideVectors())
        wideResampleRun(data, frame, fraction, step, out, count);
    else
        narrowResampleRun(data, frame, fraction, step, out, count);
}

}  // namespace host
