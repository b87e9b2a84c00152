// The source voices' resampling in 32.32 fixed point, where it walks exactly the
// positions of the general double-stepping loop (see inFixedPoint), for runs of
// stereo 16-bit frames that reach no play or loop boundary.
#pragma once
#include <cstdint>
#include <cstring>

namespace host {

// One output frame of 16-bit samples: frame p, or the way from it to the next
// frame at t (every walk, fixed point, units or floating point, lands here).
inline void lerpFrame16(const uint8_t* p, uint32_t frameBytes, uint32_t channels, bool onFrame, float t, float* o) {
    for (uint32_t c = 0; c < channels; ++c) {
        int16_t s0, s1;
        std::memcpy(&s0, p + 2 * c, 2);
        std::memcpy(&s1, p + frameBytes + 2 * c, 2);
        const float a = static_cast<float>(s0) / 32768.0f;
        const float b = static_cast<float>(s1) / 32768.0f;
        o[c] = onFrame ? a : a + (b - a) * t;
    }
}

// With the step and the fraction whole multiples of 2^-32, every sum fraction + step
// (below 2^21 + 1, the step at most 1024 × 200000 / 1000) takes at most 53 bits, so
// the double additions of the resampler are exact and 32.32 fixed point walks the same
// positions. A step of few bits, as a ratio like 1.37f at equal rates, is such a one.
bool inFixedPoint(double step, double fraction, uint64_t* fixedStep, uint64_t* fixedFraction);

// Makes `count` output frames from the stereo 16-bit frames at `data`, starting at
// frame + fraction · 2^-32 and moving by step · 2^-32 source frames per output frame;
// frame and fraction are left at the next position. Each sample is a + (b - a) · t,
// a and b its two source samples over 32768 and t the float of the fraction, as in the
// general loop. `wide` allows the processor's 256-bit vectors where it has them; the
// samples are the same either way.
void resampleStereoFixed(const uint8_t* data, uint32_t& frame, uint64_t& fraction, uint64_t step, float* out,
                         uint32_t count, bool wide);

// A step of 0.5 or more (up to 2^20) in units of its own last bit, 2^(e - 52) for a
// step in [2^e, 2^(e + 1)): every sum fraction + step of the general loop is then a whole
// number of units below 2^54, which the double addition rounds to 53 bits (ties to
// even), and integer arithmetic can do the same.
struct UnitStep {
    uint64_t units = 0;   // the step, in [2^52, 2^53)
    uint32_t shift = 0;   // units in one frame: 2^shift
};
// True when the step is such a one and the fraction a whole number of its units.
bool inUnits(double step, double fraction, UnitStep* unitStep, uint64_t* units);
double fromUnits(uint64_t units, const UnitStep& step);

// The general loop for 16-bit mono or stereo frames with the fraction in units: output
// frames until maxFrames or until a step would reach `boundary` (that frame is left to
// the general loop). Moves frame, fraction and played on; returns the frames made.
uint32_t resampleInUnits(const uint8_t* data, uint32_t channels, uint32_t boundary, uint32_t& frame,
                         uint64_t& fraction, uint64_t& played, const UnitStep& step, float* out, uint32_t maxFrames);

}  // namespace host
