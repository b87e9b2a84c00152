// In a fixed-step run a poll waits for its read; a read that never ends is
// given up at the bound with one line on stderr, not in silence.
#include "platform/win/core/filemanager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/os/fixedstep.h"
#include "platform/host/os/fixedstepwait.h"

namespace fixedstepread {

// A file no loader ever gets to: nothing serves the queue in this test.
class idleFile : public elFile {
public:
    bool isOpen() const override { return true; }
    int32_t read(void*, uint32_t) override { return -1; }
    int32_t write(const void*, uint32_t) override { return -1; }
    bool seek(int32_t, int32_t) override { return false; }
    void close() override {}
    uint32_t size() const override { return 16; }
};

}  // namespace fixedstepread

TEST(FixedStepRead, AReadThatNeverEndsIsGivenUpWithOneLine) {
    // The switch is read once per process, at its first use.
    ::setenv("PELMAR_FIXED_STEP", "0.016667", 1);
    if (!host::fixedStep().on) GTEST_SKIP() << "the fixed step was read before this test set it";
    const uint32_t saved = host::FixedStepWait::boundMs();
    host::FixedStepWait::setBoundMs(20);
    {
        wsFileManager fm;
        fixedstepread::idleFile file;
        char buffer[16];
        const int32_t id = fm.queueRead(&file, buffer, sizeof buffer, 0);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(fm.readStatus(id), kReadQueued);
        EXPECT_EQ(fm.readStatus(id), kReadQueued);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(told,
                  "pelmar: a file read was not done after 0.02 s of waiting in a fixed-step run; the run goes on "
                  "without waiting for it (said once)\n");
        EXPECT_TRUE(fm.cancelRead(id, 1));
    }
    host::FixedStepWait::setBoundMs(saved);
}
