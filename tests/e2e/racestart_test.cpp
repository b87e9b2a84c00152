// The sample drag race's start pictured through the capture switch, headless
// with a fixed frame time, in one run for both cases: a picture every 12
// frames over the countdown and the first seconds, and one every 29 frames over
// the five seconds after the go.
//
// The countdown shows 3, 2 and 1 in the middle of the screen, each number its
// own colour of the sample strip with its figure drawn in white, and the race
// then shows its HUD: the goal panel's tier icons (unlit: on the grid no goal
// is met) and the race clock's digits; no "TOP SPEED" message stands over the
// start.
//
// From the chase camera after the start: the sky above and the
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
#include "support/countdowncolour.h"
#include "support/drawlistaudit.h"
#include "support/gamerun.h"
#include "support/sharedrun.h"

namespace {

// The countdown's pictures: every 12 frames from 1,104. The race comes after
// the logos (17.15 s, about 1,030 frames at one step a frame) and the title's
// save check, near frame 1,120.
std::vector<int> countdownFrames() {
    std::vector<int> frames;
    for (int frame = 1104; frame <= 1560; frame += 12) frames.push_back(frame);
    return frames;
}

// The chase camera's pictures: every 29 frames from 1,305. The race's go comes
// near frame 1,297 at one step a frame (the logos, the title's save check, the
// level load and the three-second countdown).
std::vector<int> afterTheGoFrames() {
    std::vector<int> frames;
    for (int frame = 1305; frame <= 1595; frame += 29) frames.push_back(frame);
    return frames;
}

// One picture a frame: a frame both lists name (1,392) is taken once.
std::string pictureName(int frame) { return "start" + std::to_string(frame); }

// Two pictures of the whole window, whose draw lists name every text drawn:
// one while the countdown shows 2 and one two and a half seconds after the go,
// each on a frame of its own (a frame takes one picture).
const char* const kCountdownWindow = "countdownwindow";
const char* const kAfterTheGoWindow = "afterthegowindow";
constexpr int kCountdownWindowFrame = 1206, kAfterTheGoWindowFrame = 1455;

class raceStart : public e2e::sharedRunTest<raceStart> {
public:
    static e2e::runPlan plan() {
        std::vector<int> frames = countdownFrames();
        const std::vector<int> after = afterTheGoFrames();
        frames.insert(frames.end(), after.begin(), after.end());
        std::sort(frames.begin(), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        std::string captures;
        for (int frame : frames)
            captures += (captures.empty() ? "" : ",") + pictureName(frame) + "@" + std::to_string(frame);
        captures += ",window:" + std::string(kCountdownWindow) + "@" + std::to_string(kCountdownWindowFrame);
        captures += ",window:" + std::string(kAfterTheGoWindow) + "@" + std::to_string(kAfterTheGoWindowFrame);
        e2e::runPlan p;
        p.kind = "racestart";
        p.env = {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=tst_dragrace",
                 "PELMAR_PAD_SCRIPT=" + e2e::padScript("full_throttle.pad"), "PELMAR_CAPTURE=" + captures};
        p.until = {"pelmar: captured " + pictureName(frames.back()) + ".bmp"};
        p.seconds = 600;
        return p;
    }
};

TEST_F(raceStart, TheRunEndsCleanly) {
    EXPECT_EQ(0, run().exitStatus) << output();
    EXPECT_EQ(std::string::npos, output().find("runtime error")) << output();
}

// The picture taken as the chase camera passes the start line.
const std::string kInsideTheStartSmoke = pictureName(1392);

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
    // The grass of the right verge (terrain blend) along the horizon: an olive
    // green, its green well above its blue and a little less above its red.
    {"verge (terrain blend)", 70, 100, 38, 62, [](int r, int g, int b) { return g > r + 20 && g > b + 30; }, 400},
};

// The driver's green suit (20c020) in the cockpit, above the car's body;
// brighter than the green cast the start's flames give the whole picture.
bool driverSuit(uint32_t rgb) {
    const int r = channel(rgb, 0), g = channel(rgb, 1), b = channel(rgb, 2);
    return g > r + 90 && g > b + 90;
}

TEST_F(raceStart, TheCarIsSeenThroughTheStartAndTheSkyAndGroundAreDrawn) {
    std::map<const char*, int> mostSeen;
    int driverSeen = 0, clearPictures = 0;
    for (int frame : afterTheGoFrames()) {
        const std::string name = pictureName(frame);
        const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(pictureFile(name + ".bmp"));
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
            // The smoke is soft round puffs from its sheet, clear at their
            // edges: they hide the strip round and under the car, with the car
            // and the ground showing between them.
            EXPECT_GT(smokePixels, pixels * 2 / 10) << name << ": the camera is inside the start's tyre smoke";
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

using countdowntest::middleColour;

// The mean colour of a box of a picture, [x0, x1) by [y0, y1).
struct Mean {
    double r = 0, g = 0, b = 0;
    double sum() const { return r + g + b; }
};
Mean meanOver(const capturetest::CapturedBmp& picture, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
    Mean m;
    int n = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x, ++n) {
            const uint32_t rgb = picture.rgb(x, y);
            m.r += rgb >> 16 & 0xFF;
            m.g += rgb >> 8 & 0xFF;
            m.b += rgb & 0xFF;
        }
    if (n > 0) {
        m.r /= n;
        m.g /= n;
        m.b /= n;
    }
    return m;
}

TEST_F(raceStart, TheDragRaceCountsDownThreeTwoOneThenShowsItsHud) {
    // The countdown's numbers in the middle: 3 blue, 2 green, 1 red in the
    // sample strip, in that order.
    std::vector<int> seen;
    bool hudShown = false;
    bool clockGlyphs = false;
    size_t pictures = 0;
    const std::vector<int> frames = countdownFrames();
    for (int frame : frames) {
        const capturetest::CapturedBmp picture =
            capturetest::readCapturedBmp(pictureFile(pictureName(frame) + ".bmp"));
        // Frames the loading screen draws while the level loads take no picture.
        if (picture.empty()) continue;
        ++pictures;
        ASSERT_EQ(1280u, picture.width);
        const int colour = middleColour(picture);
        if (colour >= 0 && (seen.empty() || seen.back() != colour)) seen.push_back(colour);
        // The goal panel's three tier icons and the race clock's first digits.
        // On the grid the whole strip lies ahead, so no tier is met: each icon
        // stands unlit, its faint grey emblem lighter than the panel's plate
        // around it -- not missing (the plate's own colour) and not lit (a lit
        // icon is a vivid green emblem, its green far above its red and blue,
        // and would claim a goal the car has not reached).
        const Mean plate = meanOver(picture, 1090, 1165, 84, 108);
        const auto greenExcess = [](const Mean& m) { return m.g - std::max(m.r, m.b); };
        bool unlitIcons = true;
        for (uint32_t x : {994u, 1029u, 1063u}) {
            const Mean icon = meanOver(picture, x - 6, x + 7, 90, 103);
            unlitIcons = unlitIcons && icon.sum() - plate.sum() >= 15.0 &&
                         greenExcess(icon) <= greenExcess(plate) + 10.0;
        }
        const uint32_t clock = picture.rgb(615, 76);
        const int clockSum = int(clock >> 16 & 0xFF) + int(clock >> 8 & 0xFF) + int(clock & 0xFF);
        if (unlitIcons && clockSum > 600) hudShown = true;
        // The clock's eight cells (01:00.00 and on) are glyphs of the sheet's
        // number strip: white strokes with the scene between them, where flat
        // cells would light the whole row.
        int lit = 0, total = 0;
        for (uint32_t y = 62; y < 92; ++y)
            for (uint32_t x = 605; x < 735; ++x, ++total) {
                const uint32_t rgb = picture.rgb(x, y);
                lit += int(rgb >> 16 & 0xFF) + int(rgb >> 8 & 0xFF) + int(rgb & 0xFF) > 700;
            }
        if (lit * 10 > total && lit * 10 < total * 6) clockGlyphs = true;
    }
    EXPECT_GT(pictures, frames.size() / 2) << "most frames of the start are pictured";
    const std::vector<int> countdown = {2, 1, 0};
    EXPECT_NE(std::search(seen.begin(), seen.end(), countdown.begin(), countdown.end()), seen.end())
        << "colours seen in the middle: " << ::testing::PrintToString(seen);
    EXPECT_TRUE(hudShown) << "the goal panel's unlit tier icons and the race clock";
    EXPECT_TRUE(clockGlyphs) << "the race clock's digits are drawn as glyphs, not as flat cells";
}

// The share of a band of rows' pixels in [x0, x1) that are white: every channel
// at 240 or more.
double whiteShare(const capturetest::CapturedBmp& picture, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
    int white = 0, total = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x, ++total) {
            const uint32_t rgb = picture.rgb(x, y);
            white += (rgb >> 16 & 0xFF) >= 240 && (rgb >> 8 & 0xFF) >= 240 && (rgb & 0xFF) >= 240 ? 1 : 0;
        }
    return total ? double(white) / total : 0.0;
}

TEST_F(raceStart, EachNumberOfTheCountdownShowsItsFigure) {
    // The number stands 128 pixels square in the middle (576..704, 296..424);
    // its figure, white over the number's colour, fills the cell's middle
    // (613..668 across, 321..398 down), clear of the cell's sides. The white
    // figure adds up to white over any scene, so the middle is whiter than the
    // sides beside it on the same rows, whatever the scene behind them.
    std::map<int, double> bestLead;
    for (int frame : countdownFrames()) {
        const capturetest::CapturedBmp picture =
            capturetest::readCapturedBmp(pictureFile(pictureName(frame) + ".bmp"));
        if (picture.empty()) continue;
        const int top = middleColour(picture);
        if (top < 0) continue;
        const double middle = whiteShare(picture, 613, 668, 321, 398);
        const double sides = (whiteShare(picture, 580, 608, 321, 398) + whiteShare(picture, 673, 700, 321, 398)) / 2.0;
        bestLead[top] = std::max(bestLead.count(top) ? bestLead[top] : -1.0, middle - sides);
    }
    // 3 blue, 2 green, 1 red.
    for (int colour : {2, 1, 0}) {
        ASSERT_TRUE(bestLead.count(colour)) << "no number of colour " << colour << " in the countdown's pictures";
        EXPECT_GT(bestLead[colour], 0.12) << "the number of colour " << colour << " shows no figure";
    }
}

// The green driver's speed streak ("TOP SPEED" in the points log) needs the car
// faster than its start speed: the sample car has none, so neither the
// countdown nor the first seconds after the go show it.
TEST_F(raceStart, NoTopSpeedMessageStandsOverTheStart) {
    for (const char* name : {kCountdownWindow, kAfterTheGoWindow}) {
        const drawaudit::DrawList shot = drawaudit::readDrawList(pictureFile(std::string(name) + ".draw.txt"));
        ASSERT_FALSE(shot.items.empty()) << name;
        EXPECT_TRUE(shot.textsWith("TOP SPEED").empty()) << name;
    }
}

}  // namespace
