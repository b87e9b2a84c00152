// The fixed-step switch's value: a frame time with an optional step count.
#include <gtest/gtest.h>

#include "platform/host/os/fixedstep.h"

namespace {

// Null or empty leaves the switch off with 1/60 s and one step and no error; any refused value
// gives those same defaults plus an error. Seconds are accepted from just above 0 up to 1 ("2",
// "0", "-0.01" and "nan" refused), an optional ",n" takes 1 to 3 steps, and a trailing comma or
// junk after the number is refused.
TEST(FixedStep, ReadsTimeAndStepCountAndRefusesTheRest) {
    struct Case {
        const char* value;
        bool on;
        float seconds;
        uint32_t steps;
        bool error;
    } cases[] = {
        {nullptr, false, 1.0f / 60.0f, 1, false},
        {"", false, 1.0f / 60.0f, 1, false},
        {"0.02", true, 0.02f, 1, false},
        {"0.016667,2", true, 0.016667f, 2, false},
        {"1", true, 1.0f, 1, false},
        {"0.02,3", true, 0.02f, 3, false},
        {"0", false, 1.0f / 60.0f, 1, true},
        {"-0.01", false, 1.0f / 60.0f, 1, true},
        {"2", false, 1.0f / 60.0f, 1, true},
        {"nan", false, 1.0f / 60.0f, 1, true},
        {"on", false, 1.0f / 60.0f, 1, true},
        {"0.02,0", false, 1.0f / 60.0f, 1, true},
        {"0.02,4", false, 1.0f / 60.0f, 1, true},
        {"0.02,", false, 1.0f / 60.0f, 1, true},
        {"0.02x", false, 1.0f / 60.0f, 1, true},
    };
    for (const Case& c : cases) {
        const char* error = nullptr;
        const host::FixedStep f = host::parseFixedStep(c.value, &error);
        // The label stands in for a null value, which could not be streamed as text into the
        // failure message.
        const char* shown = c.value ? c.value : "(null)";
        EXPECT_EQ(c.on, f.on) << shown;
        EXPECT_FLOAT_EQ(c.seconds, f.seconds) << shown;
        EXPECT_EQ(c.steps, f.steps) << shown;
        // Only whether an error was given is checked, not its wording.
        EXPECT_EQ(c.error, error != nullptr) << shown;
    }
}

}  // namespace
