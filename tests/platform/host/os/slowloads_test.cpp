// The load-slowing test switch's value: whole milliseconds up to a second;
// anything else slows nothing and says why.
#include <gtest/gtest.h>

#include "platform/host/os/slowloads.h"

namespace {

TEST(SlowLoads, ReadsWholeMillisecondsAndRefusesTheRest) {
    const struct {
        const char* value;
        uint32_t ms;
        bool error;
    } cases[] = {
        {nullptr, 0, false}, {"", 0, false},      {"0", 0, false},     {"250", 250, false},
        {"1000", 1000, false}, {"1001", 0, true}, {"-5", 0, true},     {"12ms", 0, true},
        {"0.5", 0, true},      {"fast", 0, true}, {"99999999999999999999", 0, true},
    };
    for (const auto& c : cases) {
        const char* error = nullptr;
        EXPECT_EQ(host::parseSlowLoads(c.value, &error), c.ms) << (c.value ? c.value : "(null)");
        EXPECT_EQ(error != nullptr, c.error) << (c.value ? c.value : "(null)");
    }
}

}  // namespace
