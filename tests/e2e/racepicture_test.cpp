// The sample drag race pictured from the chase camera in its first five seconds
// after the start, headless with a fixed frame time: the sky above and the
// ground below are drawn, and the car's paint is seen in every picture but
// one. The car spins its wheels under full throttle while the countdown holds
// it, and each smoking wheel puffs every frame, so a cloud of tyre smoke stands
// on the start line; about a second and a half after the go the chase camera
// drives through it, and that picture is the cloud's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

class racePicture : public e2e::runFolderTest {
protected:
    racePicture() : runFolderTest("racepicture") {}
};

// The picture taken as the chase camera passes the start line.
const std::string kInsideTheStartSmoke = "start1392";

int channel(uint32_t rgb, int c) { return int(rgb >> (16 - 8 * c) & 0xFF); }

// The sample car's paint (livery 0, 2a5db0) as lit, also when the strip's
// bloom volume washes it out to a light cyan: far bluer than red, unlike the
// pale sky and the white smoke.
bool paint(uint32_t rgb) {
    const int r = channel(rgb, 0), b = channel(rgb, 2);
    return b > 110 && b - r > 50;
}

bool smoke(uint32_t rgb) { return channel(rgb, 0) > 200 && channel(rgb, 1) > 200 && channel(rgb, 2) > 200; }

TEST_F(racePicture, TheCarIsSeenThroughTheStartAndTheSkyAndGroundAreDrawn) {
    // The race's go comes near frame 1,297 at one step a frame (the logos, the
    // title's save check, the level load and the three-second countdown).
    std::string captures;
    std::vector<std::string> names;
    for (int frame = 1305; frame <= 1595; frame += 29) {
        names.push_back("start" + std::to_string(frame));
        captures += (captures.empty() ? "" : ",") + names.back() + "@" + std::to_string(frame);
    }
    e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=tst_dragrace",
                             "PELMAR_PAD_SCRIPT=" + e2e::padScript("full_throttle.pad"), "PELMAR_CAPTURE=" + captures});
    ASSERT_TRUE(game.waitFor("pelmar: captured " + names.back() + ".bmp", 400)) << game.output;
    EXPECT_EQ(0, game.closeAndWait()) << game.output;

    for (const std::string& name : names) {
        const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/" + name + ".bmp");
        ASSERT_FALSE(picture.empty()) << name;
        const uint32_t w = picture.width, h = picture.height;
        // The car sits below the middle of the picture.
        int paintPixels = 0, smokePixels = 0, pixels = 0;
        for (uint32_t y = h * 40 / 100; y < h * 82 / 100; ++y)
            for (uint32_t x = w * 35 / 100; x < w * 65 / 100; ++x) {
                paintPixels += paint(picture.rgb(x, y)) ? 1 : 0;
                smokePixels += smoke(picture.rgb(x, y)) ? 1 : 0;
                ++pixels;
            }
        if (name == kInsideTheStartSmoke) {
            EXPECT_GT(smokePixels, pixels * 6 / 10) << name << ": the camera is inside the start's tyre smoke";
            continue;
        }
        EXPECT_GT(paintPixels, int(w * h / 1000)) << name << ": the car's paint is hidden";
        // The sky: a bright band along the top, between the HUD's panels.
        int sky = 0, ground = 0, groundDark = 0, groundLight = 0;
        for (uint32_t x = w * 30 / 100; x < w * 45 / 100; ++x) {
            const uint32_t rgb = picture.rgb(x, h * 3 / 100);
            sky += channel(rgb, 2) > 150 && channel(rgb, 2) >= channel(rgb, 0) ? 1 : 0;
        }
        EXPECT_GT(sky, int(w * 15 / 100) * 8 / 10) << name << ": no sky";
        // The ground: the chequered plane along the bottom, light and dark cells.
        for (uint32_t x = 0; x < w; x += 2) {
            const uint32_t rgb = picture.rgb(x, h * 92 / 100);
            const int sum = channel(rgb, 0) + channel(rgb, 1) + channel(rgb, 2);
            ++ground;
            groundDark += sum < 400 ? 1 : 0;
            groundLight += sum >= 400 ? 1 : 0;
        }
        EXPECT_GT(groundDark, ground / 10) << name << ": no dark ground cells";
        EXPECT_GT(groundLight, ground / 10) << name << ": no light ground cells";
    }
}

}  // namespace
