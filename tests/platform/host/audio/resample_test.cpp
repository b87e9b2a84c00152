// The integer resampling runs against the double-stepping loop they stand for, over a
// table of steps and starting fractions: the same positions and the same samples, bit
// for bit, including steps whose sums round (ties to even) and steps near the ends of
// each range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/host/audio/resample.h"

using namespace host;

namespace {

// Fills the buffer from a fixed-seed recurrence, so every call of the same length gives the same
// samples. That lets the double walk and the integer resampler read identical input. x >> 16 is
// 0..65535, and subtracting 32768 spreads it over the whole int16 range, -32768..32767.
std::vector<int16_t> noise(size_t samples) {
    std::vector<int16_t> s(samples);
    uint32_t x = 12345;
    for (int16_t& v : s) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<int16_t>(static_cast<int32_t>(x >> 16) - 32768);
    }
    return s;
}

// The result of one double walk: the samples it produced, the whole frame it stopped on and the
// fraction left over. expectSame compares all three.
struct Walk {
    std::vector<float> out;
    uint32_t frame = 0;
    double fraction = 0.0;
};

// The general loop: double sums, whole frames taken off, linear interpolation.
Walk doubleWalk(const std::vector<int16_t>& pcm, uint32_t channels, double step, double fraction, uint32_t count) {
    // Starts on frame 0 at the given fraction, the state the resamplers under test also start
    // from.
    Walk w;
    w.fraction = fraction;
    // Each output frame interpolates between frame and frame + 1 at the current fraction. The step
    // is then added in double, and the whole part of the sum moves the frame on.
    for (uint32_t n = 0; n < count; ++n) {
        const double next = w.fraction + step;
        // Truncation gives the whole frames passed. For example, fraction 0.5 plus step 0.75 gives
        // next 1.25, so steps is 1 and the fraction becomes 0.25.
        const uint32_t steps = static_cast<uint32_t>(next);
        // The interpolation weight is the double fraction rounded to float, and the interpolation
        // itself runs in float.
        const float t = static_cast<float>(w.fraction);
        for (uint32_t c = 0; c < channels; ++c) {
            // Dividing by 32768 maps int16 to [-1, 1). Reading frame + 1 is why noise() allocates
            // frames beyond step * count.
            const float a = static_cast<float>(pcm[size_t{w.frame} * channels + c]) / 32768.0f;
            const float b = static_cast<float>(pcm[size_t{w.frame + 1} * channels + c]) / 32768.0f;
            // At a fraction of exactly zero the frame's own sample is taken unchanged.
            w.out.push_back(w.fraction == 0.0 ? a : a + (b - a) * t);
        }
        // Subtracting the whole part of a double is exact, so the only rounding in the walk is the
        // addition that forms next.
        w.fraction = next - steps;
        w.frame += steps;
    }
    return w;
}

// Positions and fractions are compared with exact equality. Samples are compared by bit pattern,
// and the size is asserted first so that the loop's indices stay within both vectors.
void expectSame(const Walk& want, const std::vector<float>& out, uint32_t frame, double fraction) {
    EXPECT_EQ(frame, want.frame);
    EXPECT_EQ(fraction, want.fraction);
    ASSERT_EQ(out.size(), want.out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t a, b;
        // Copying each float into a uint32_t compares bits rather than values, so 0.0f and -0.0f
        // would count as different here.
        std::memcpy(&a, &want.out[i], 4);
        std::memcpy(&b, &out[i], 4);
        ASSERT_EQ(a, b) << "sample " << i;
    }
}

TEST(Resample, StepsInUnitsOfTheirLastBitWalkAsTheDoubleSums) {
    // Steps whose last bit is set and whose sums cross into the next binade often:
    // there the double sums round, half of the time a tie.
    const double steps[] = {0.5,
                            1.0 - 0x1p-53,
                            0.75 + 0x1p-53,
                            1.5 + 0x1p-52,
                            2.5 + 0x1p-51,
                            44100.0 / 48000.0,
                            static_cast<double>(1.2599211f) * 44100 / 48000,
                            static_cast<double>(0.8908987f) * 22050 / 44100 * 2,
                            1.0 - 0x1p-40,
                            1.0 + 0x1p-52,
                            1.9999999999,
                            3.0 / 7.0 + 0.5,
                            11.0 * 44100 / 48000,
                            1023.9999};
    // The last start has a bit 2^-30 below the point, finer than the units of some steps, which
    // sends those cases into the inUnits refusal branch below.
    const double fractions[] = {0.0, 0.5, 0.75 + 0x1p-30};
    const uint32_t count = 3000;
    for (uint32_t channels : {1u, 2u})
        for (double step : steps)
            for (double start : fractions) {
                SCOPED_TRACE(testing::Message() << channels << " channels, step " << step << ", from " << start);
                // The walk reaches about step * count frames and reads one past that. The 4 extra
                // frames leave slack for the truncated product, and everything is multiplied by
                // channels for interleaving.
                const std::vector<int16_t> pcm = noise((static_cast<size_t>(step * count) + 4) * channels);
                const Walk want = doubleWalk(pcm, channels, step, start, count);
                UnitStep unitStep;
                uint64_t units = 0;
                // inUnits expresses both the step and the start in one integer unit. It returns
                // false when the start cannot be put in the step's units.
                if (!inUnits(step, start, &unitStep, &units)) {
                    // The starting fraction finer than the step's units: one double
                    // step puts it on them.
                    const double next = start + step;
                    // After one double step the fraction must be expressible in units. This case
                    // then stops without running the bit-for-bit comparison.
                    ASSERT_TRUE(inUnits(step, next - static_cast<uint32_t>(next), &unitStep, &units));
                    continue;
                }
                std::vector<float> out(size_t{count} * channels);
                uint32_t frame = 0;
                uint64_t played = 0;
                const uint32_t made = resampleInUnits(reinterpret_cast<const uint8_t*>(pcm.data()), channels,
                                                      static_cast<uint32_t>(pcm.size() / channels), frame, units,
                                                      played, unitStep, out.data(), count);
                ASSERT_EQ(made, count);
                EXPECT_EQ(played, frame);
                // fromUnits turns the unit count back into a double, so it can be compared exactly
                // with the double walk's fraction.
                expectSame(want, out, frame, fromUnits(units, unitStep));
            }
}

TEST(Resample, FixedPointStereoRunsWalkAsTheDoubleSumsInEitherWidth) {
    // 1.37f has at most 23 bits after the point, and the other steps are also whole multiples of
    // 2^-32. That includes 0x1p-32 itself, the smallest non-zero step.
    const double steps[] = {1.37f, 0.5, 0.75, 1.0 + 0x1p-32, 2.0 - 0x1p-32, 7.75, 1023.5, 0x1p-32};
    // 1.0 - 0x1p-32 is the largest fraction below one with 32 fractional bits.
    const double fractions[] = {0.0, 0.25, 1.0 - 0x1p-32};
    const uint32_t count = 1003;  // not a whole number of vectors
    for (double step : steps)
        for (double start : fractions) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", from " << start);
            // Two channels, because resampleStereoFixed reads interleaved stereo only.
            const std::vector<int16_t> pcm = noise((static_cast<size_t>(step * count) + 4) * 2);
            const Walk want = doubleWalk(pcm, 2, step, start, count);
            uint64_t fixedStep = 0, fixedFraction = 0;
            // Every step and start here is a whole number of 2^-32 units, so the conversion must
            // accept each one.
            ASSERT_TRUE(inFixedPoint(step, start, &fixedStep, &fixedFraction));
            // The narrow and the wide forms must both match the double walk bit for bit, so they
            // also match each other.
            for (bool wide : {false, true}) {
                std::vector<float> out(size_t{count} * 2);
                uint32_t frame = 0;
                uint64_t fraction = fixedFraction;
                resampleStereoFixed(reinterpret_cast<const uint8_t*>(pcm.data()), frame, fraction, fixedStep,
                                    out.data(), count, wide);
                // The fixed fraction counts 2^-32 units, so scaling by 0x1p-32 gives the double to
                // compare against.
                expectSame(want, out, frame, static_cast<double>(fraction) * 0x1p-32);
            }
        }
    uint64_t s = 0, f = 0;
    // 44100 / 48000 is 147 / 160, which has no finite binary expansion, so its double has bits set
    // below 2^-32 and is refused.
    EXPECT_FALSE(inFixedPoint(44100.0 / 48000.0, 0.0, &s, &f));
    // A start of 2^-40 lies below the 2^-32 resolution, so it is refused even though the step
    // fits.
    EXPECT_FALSE(inFixedPoint(1.37f, 0x1p-40, &s, &f));
}

}  // namespace
