// A fixed-step run's wait for another thread's work ends when the work is
// over, quietly; one that reaches its bound says so on stderr, once for its
// kind of wait.
#include "platform/host/os/fixedstepwait.h"

#include <gtest/gtest.h>

#include <string>

TEST(FixedStepWait, AWaitThatGivesUpSaysSoOnceForItsKind) {
    const uint32_t saved = host::FixedStepWait::boundMs();
    EXPECT_EQ(saved, 60000u);
    host::FixedStepWait::setBoundMs(5);
    host::FixedStepWait reads("a file read");
    host::FixedStepWait textures("a texture creation");
    const struct {
        const char* label;
        host::FixedStepWait* wait;
        int overAfter;  // polls until the work is over; -1 never
        bool result;
        const char* told;
    } cases[] = {
        {"over at once", &reads, 0, true, ""},
        {"over after a few polls", &reads, 3, true, ""},
        {"stuck", &reads, -1, false,
         "pelmar: a file read was not done after 0.005 s of waiting in a fixed-step run; the run goes on without waiting "
         "for it (said once)\n"},
        {"stuck again", &reads, -1, false, ""},
        {"over again", &reads, 1, true, ""},
        {"another kind stuck", &textures, -1, false, "pelmar: a texture creation was not done after"},
    };
    for (const auto& c : cases) {
        int polls = 0;
        ::testing::internal::CaptureStderr();
        const bool result = c.wait->wait([&] { return c.overAfter >= 0 && polls++ >= c.overAfter; });
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << c.label;
        if (*c.told)
            EXPECT_EQ(told.rfind(c.told, 0), 0u) << c.label << ": " << told;
        else
            EXPECT_EQ(told, "") << c.label;
    }
    host::FixedStepWait::setBoundMs(saved);
}
