// Screen fades: levels, targets and what reaches the device's per-view setting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/visual/viewports/screenfade.h"
#include "support/fakegraphicsdevice.h"

namespace {

// Writes each setFadeLevel call as "view:channel row r = level". The fade is never handed the
// device, yet its calls land here, so each test constructs one before updating.
struct NotingDevice : FakeGraphicsDevice {
    void setFadeLevel(float level, uint32_t row, uint32_t view, int32_t channel) override {
        calls.push_back(std::to_string(view) + ":" + std::to_string(channel) + " row " + std::to_string(row) + " = " +
                        std::to_string(level));
    }
    std::vector<std::string> calls;
};

}  // namespace

TEST(ScreenFade, AFadeToBlackReachesItsTargetInItsTimeAndStops) {
    NotingDevice device;
    elScreenFade fade;
    fade.fadeToBlack(1, 0, 0.5f);
    // 30 updates of 1/60 add up to the 0.5 seconds given, which takes both rows to −1.
    for (int i = 0; i < 30; ++i) fade.update(1, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(fade.level(0, 0), -1.0f);
    EXPECT_FLOAT_EQ(fade.level(0, 1), -1.0f);
    EXPECT_FALSE(fade.isActive(0, 0));
    device.calls.clear();
    for (int i = 0; i < 5; ++i) fade.update(1, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(fade.level(0, 0), -1.0f) << "never past the target";
    EXPECT_TRUE(device.calls.empty()) << "a finished fade pushes nothing";
}

TEST(ScreenFade, TheModeChoosesWhatTheDeviceIsTold) {
    struct Case {
        int32_t mode;
        std::vector<std::string> calls;
    };
    // After half of the 1 second time, the fading row reads −0.5 (halfway from 0 to −1). Mode 2
    // moves neither row, mode 0 fades row 0 and pushes row 1 first, and modes 1 and 7 fade row 1.
    // Only the first channel's two calls are compared.
    const std::vector<Case> cases = {
        {2, {"3:0 row 0 = 0.000000", "3:0 row 1 = 0.000000"}},
        {0, {"3:0 row 1 = 0.000000", "3:0 row 0 = -0.500000"}},
        {1, {"3:0 row 0 = 0.000000", "3:0 row 1 = -0.500000"}},
        {7, {"3:0 row 0 = 0.000000", "3:0 row 1 = -0.500000"}},
    };
    for (const Case& c : cases) {
        NotingDevice device;
        elScreenFade fade;
        fade.startFade(3, -1.0f, 1.0f, c.mode);
        fade.update(1, 0.5f);
        ASSERT_EQ(device.calls.size(), 4u) << "two calls per channel";
        EXPECT_EQ(std::vector<std::string>(device.calls.begin(), device.calls.begin() + 2), c.calls) << c.mode;
    }
}

TEST(ScreenFade, AFadeToTheCurrentLevelOnlyChangesTheRate) {
    NotingDevice device;
    elScreenFade fade;
    // The target equals the current level of 0, so no fade starts; only the rate, 1 / 0.25 = 4, is
    // kept, and update pushes nothing.
    fade.startFade(0, 0.0f, 0.25f, 2);
    EXPECT_FALSE(fade.isActive(0, 0));
    EXPECT_FLOAT_EQ(fade.rate(0, 0), 4.0f);
    fade.update(1, 0.1f);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_FALSE(fade.isFading());
}

TEST(ScreenFade, IsFadingHoldsForTwoUpdatesAfterTheTargetIsReached) {
    NotingDevice device;
    elScreenFade fade;
    // isFading stays true on the update that reaches −1 and on the next one, and turns false on
    // the third.
    fade.startFade(0, -1.0f, 0.1f, 1);
    EXPECT_TRUE(fade.isActive(0, 0));
    fade.update(1, 0.1f);  // reaches -1
    EXPECT_FLOAT_EQ(fade.level(0, 0), -1.0f);
    EXPECT_TRUE(fade.isFading());
    fade.update(1, 0.1f);
    EXPECT_TRUE(fade.isFading());
    fade.update(1, 0.1f);
    EXPECT_FALSE(fade.isFading());
}

TEST(ScreenFade, StepCountsAboveFourCountAsFour) {
    NotingDevice device;
    elScreenFade four, six;
    four.startFade(0, -1.0f, 1.0f, 1);
    six.startFade(0, -1.0f, 1.0f, 1);
    // With rate 1, four steps of 0.1 give −0.4; six steps are capped at four and give the same
    // level.
    four.update(4, 0.1f);
    six.update(6, 0.1f);
    EXPECT_FLOAT_EQ(six.level(0, 0), four.level(0, 0));
    EXPECT_FLOAT_EQ(six.level(0, 0), -0.4f);
}

TEST(ScreenFade, BadInputHasADefinedResult) {
    NotingDevice device;
    elScreenFade fade;
    // No time: the level is there at once and reaches the device next update.
    fade.startFade(2, -1.0f, 0.0f, 1);
    EXPECT_FLOAT_EQ(fade.level(2, 0), -1.0f);
    fade.update(1, 0.0f);
    EXPECT_FLOAT_EQ(fade.level(2, 0), -1.0f);
    ASSERT_EQ(device.calls.size(), 4u);
    EXPECT_EQ(device.calls[1], "2:0 row 1 = -1.000000");
    // A negative time also jumps straight to the target, so row 1 reads 0 before any update.
    fade.startFade(2, 0.0f, -3.0f, 1);
    EXPECT_FLOAT_EQ(fade.level(2, 1), 0.0f);
    fade.update(1, 0.1f);
    // Views outside 0..11 and unknown channels are ignored.
    device.calls.clear();
    fade.startFade(12, -1.0f, 1.0f, 1);
    fade.startFade(-1, -1.0f, 1.0f, 1);
    fade.snapToBlack(40, 2);
    fade.snapToBlack(0, 3);
    EXPECT_TRUE(device.calls.empty());
    for (uint32_t v = 0; v < elScreenFade::kViews; ++v) EXPECT_FALSE(fade.isActive(v, 0));
}

TEST(ScreenFade, SnapToBlackIsImmediateAndTellsTheDevice) {
    NotingDevice device;
    elScreenFade fade;
    // Unlike startFade, snapToBlack tells the device at once, without waiting for update.
    fade.snapToBlack(1, 2);
    EXPECT_FLOAT_EQ(fade.level(1, 0), -1.0f);
    EXPECT_FLOAT_EQ(fade.level(1, 1), -1.0f);
    EXPECT_FALSE(fade.isActive(1, 0));
    EXPECT_EQ(device.calls, (std::vector<std::string>{"1:2 row 0 = 0.000000", "1:2 row 1 = -1.000000"}));
    fade.snapToBlack(1, 0);
    EXPECT_EQ(device.calls.back(), "1:0 row 1 = -1.000000");
}
