// The default game host asks the graphics device for the screen size and hands
// it the clear colour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/base/gamehost.h"
#include "support/fakegraphicsdevice.h"

namespace {

// Records the colour, view index and call count of the last setClearColour call the host forwards.
class clearColourDevice : public FakeGraphicsDevice {
public:
    using FakeGraphicsDevice::FakeGraphicsDevice;
    void setClearColour(const elColour& colour, int32_t which) override {
        last = colour;
        view = which;
        ++calls;
    }
    elColour last;
    int32_t view = -1;
    int calls = 0;
};

}  // namespace

// The device's size is truncated to whole pixels (1024.7 by 600.2 gives 1024 by 600); zero, NaN,
// infinite or negative in either dimension gives 1280 by 720, even when the other dimension is
// valid.
TEST(GameHostDevice, TheScreenSizeIsTheDevicesInWholePixels) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float w, h, expectW, expectH;
    } rows[] = {
        {1920.0f, 1080.0f, 1920.0f, 1080.0f},
        {1024.7f, 600.2f, 1024.0f, 600.0f},
        // Nothing usable: the fixed UI mode.
        {0.0f, 0.0f, 1280.0f, 720.0f},
        {nan, 720.0f, 1280.0f, 720.0f},
        {inf, inf, 1280.0f, 720.0f},
        {-640.0f, 480.0f, 1280.0f, 720.0f},
    };
    for (const Row& r : rows) {
        // The host finds the device only while it exists; after the loop none is left, and the
        // final call gives the fixed size.
        FakeGraphicsDevice device(r.w, r.h);
        // Zeroed first, so a call that wrote nothing would fail the comparison.
        float w = 0.0f, h = 0.0f;
        gaGameHost::current().screenSize(w, h);
        EXPECT_EQ(r.expectW, w) << r.w << " x " << r.h;
        EXPECT_EQ(r.expectH, h) << r.w << " x " << r.h;
    }
    float w = 0.0f, h = 0.0f;
    gaGameHost::current().screenSize(w, h);
    EXPECT_EQ(1280.0f, w) << "no device";
    EXPECT_EQ(720.0f, h);
}

TEST(GameHostDevice, TheClearColourReachesTheDevice) {
    clearColourDevice device;
    gaGameHost::current().setClearColour(0, elColour(0.25f, 0.5f, 0.75f, 1.0f));
    // One forward per call, with the view index passed through; only the green channel is
    // compared.
    ASSERT_EQ(1, device.calls);
    EXPECT_EQ(0, device.view);
    EXPECT_FLOAT_EQ(0.5f, device.last.g);
}
