// The sample drag race pictured from the chase camera in its first five seconds
// after the start, headless with a fixed frame time: the sky above and the
// ground below are drawn, and the car's paint is seen in every picture but
// one. The car spins its wheels under full throttle while the countdown holds
// it, and each smoking wheel puffs every frame, so a cloud of tyre smoke stands
// on the start line; about a second and a half after the go the chase camera
// drives through it, and that picture is the cloud's.
//
// The same pictures show the strip's scenery, each surface drawn by its own
// family of world shaders, and the green driver in the car's open cockpit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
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

// A surface of the strip's scenery: where it shows in the chase camera's
// picture (per cent of the width and height), how its colour is told apart
// there, and how many of its pixels at least one picture holds (a part of the
// picture's pixels).
struct scenery {
    const char* what;
    int x0, x1, y0, y1;
    std::function<bool(int r, int g, int b)> colour;
    int partOfPicture;
};

const scenery kScenery[] = {
    // Right of the strip (-x): the red brick hall (normal mapped) and the blue
    // glass tower behind it (lit glass over the cube map).
    {"brick hall (normal mapped)", 50, 100, 10, 48, [](int r, int g, int b) { return r > g + 70 && r > b + 70; }, 100},
    {"glass tower (reflective)", 45, 75, 5, 45, [](int r, int, int b) { return b > r + 60 && b > 150; }, 200},
    // Left (+x): the cream office block (specular mapped) and the pond (sea),
    // teal from the strip's water cube map.
    {"office block (specular mapped)", 0, 45, 10, 48,
     [](int r, int g, int b) { return r >= g && g >= b && r > 150 && r - b > 20; }, 100},
    {"pond (sea)", 0, 40, 38, 62, [](int r, int g, int b) { return g > r + 40 && b > r + 40; }, 2000},
    // The grass of the right verge (terrain blend) along the horizon.
    {"verge (terrain blend)", 70, 100, 38, 62, [](int r, int g, int b) { return g > r + 30 && g > b + 30; }, 400},
};

// The driver's green suit (20c020) in the cockpit, above the car's body;
// brighter than the green cast the start's flames give the whole picture.
bool driverSuit(uint32_t rgb) {
    const int r = channel(rgb, 0), g = channel(rgb, 1), b = channel(rgb, 2);
    return g > r + 90 && g > b + 90;
}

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

    std::map<const char*, int> mostSeen;
    int driverSeen = 0, clearPictures = 0;
    for (const std::string& name : names) {
        const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/" + name + ".bmp");
        ASSERT_FALSE(picture.empty()) << name;
        const uint32_t w = picture.width, h = picture.height;
        for (const scenery& s : kScenery) {
            int seen = 0;
            for (uint32_t y = h * uint32_t(s.y0) / 100; y < h * uint32_t(s.y1) / 100; ++y)
                for (uint32_t x = w * uint32_t(s.x0) / 100; x < w * uint32_t(s.x1) / 100; ++x) {
                    const uint32_t rgb = picture.rgb(x, y);
                    seen += s.colour(channel(rgb, 0), channel(rgb, 1), channel(rgb, 2)) ? 1 : 0;
                }
            mostSeen[s.what] = std::max(mostSeen[s.what], seen * s.partOfPicture / int(w * h));
        }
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
        int suit = 0;
        for (uint32_t y = h * 40 / 100; y < h * 62 / 100; ++y)
            for (uint32_t x = w * 38 / 100; x < w * 62 / 100; ++x) suit += driverSuit(picture.rgb(x, y)) ? 1 : 0;
        ++clearPictures;
        driverSeen += suit > int(w * h / 4000) ? 1 : 0;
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
    EXPECT_GE(driverSeen * 10, clearPictures * 7) << "the driver shows in " << driverSeen << " of " << clearPictures;
    for (const scenery& s : kScenery) EXPECT_GE(mostSeen[s.what], 1) << s.what << " is not seen";
}

}  // namespace
