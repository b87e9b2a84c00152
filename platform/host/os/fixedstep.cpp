/*
 * Parses the fixed-step switch's text into a FixedStep and caches the environment's value on first
 * use, reporting an unreadable value once on stderr.
 */
#include "platform/host/os/fixedstep.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace host {

FixedStep parseFixedStep(const char* value, const char** error) {
    FixedStep off;
    if (error) *error = nullptr;
    if (!value || !*value) return off;
    // Every refusal returns the default, which is off, and leaves the reason in error when the
    // caller asked for one.
    const auto refuse = [&](const char* why) {
        if (error) *error = why;
        return off;
    };
    errno = 0;
    char* end = nullptr;
    const double seconds = std::strtod(value, &end);
    if (errno != 0 || end == value) return refuse("the frame time is not a number");
    if (!std::isfinite(seconds) || seconds <= 0.0 || seconds > 1.0) return refuse("the frame time is not in (0, 1]");
    long steps = 1;
    // A comma starts the step count: "0.02,2" gives 0.02 s and 2 steps, while "0.02" keeps one
    // step.
    if (*end == ',') {
        const char* count = end + 1;
        errno = 0;
        steps = std::strtol(count, &end, 10);
        if (errno != 0 || end == count) return refuse("the step count is not a number");
        if (steps < 1 || steps > 3) return refuse("the step count is not in 1..3");
    }
    if (*end != '\0') return refuse("unexpected text after the value");
    FixedStep on;
    on.on = true;
    on.seconds = static_cast<float>(seconds);
    on.steps = static_cast<uint32_t>(steps);
    return on;
}

const FixedStep& fixedStep() {
    // The static initialiser runs once, so later changes to the environment are not seen.
    static const FixedStep value = [] {
        const char* error = nullptr;
        FixedStep parsed = parseFixedStep(std::getenv("PELMAR_FIXED_STEP"), &error);
        if (error) std::fprintf(stderr, "pelmar: PELMAR_FIXED_STEP ignored: %s\n", error);
        return parsed;
    }();
    return value;
}

}  // namespace host
