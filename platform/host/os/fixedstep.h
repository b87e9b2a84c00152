#pragma once
// The fixed-step switch for unattended runs. PELMAR_FIXED_STEP holds the frame
// time in seconds, optionally followed by a comma and the step count of every
// frame ("0.016667" or "0.016667,2"). While it is set every frame reports that
// time and count, the render side draws without waiting for the display, and
// the game's random generators start from a fixed seed, so a scripted run
// repeats exactly and runs as fast as the machine allows.
#include <cstdint>

namespace host {

struct FixedStep {
    bool on = false;
    float seconds = 1.0f / 60.0f;
    uint32_t steps = 1;
    // The seed the game's generators take in place of the counter.
    uint32_t seed = 0x5EED1234u;
};

// Parses the switch's value. A missing or empty value is off; an unreadable
// time, a time outside (0, 1] or a step count outside 1..3 is off as well, with
// the reason in `error`.
FixedStep parseFixedStep(const char* value, const char** error = nullptr);

// The switch as the environment gave it at the first call.
const FixedStep& fixedStep();

}  // namespace host
