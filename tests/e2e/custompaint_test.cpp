// The custom paint seen on the car, end to end by keyboard: the paint shop's
// swatches colour the car turning in the paint bay as the highlight moves, and
// the car driven in the hub afterwards wears the colour chosen there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/picturecheck.h"
#include "support/profileedit.h"
#include "support/runfolder.h"
#include "support/runlogaudit.h"

namespace {

namespace fs = std::filesystem;

// The lock row of the custom paint in the locked-items table: opened in the
// profile, so that the car is shown whole rather than dimmed.
constexpr int kCustomPaintItem = 72;

// The first (darkest) of the three paint colours of the green row's first
// vehicle's swatches 0..3 (olive, red, blue, yellow): the shade the body shows
// facing the viewer, so the car's pixels take its hue.
constexpr float kSwatchDark[4][3] = {
    {0.096f, 0.137f, 0.04f}, {0.18f, 0.024f, 0.0192f}, {0.024f, 0.06f, 0.192f}, {0.216f, 0.18f, 0.024f}};
// The garage behind the car is a grey blue of hue 212 to 214 degrees: the
// spread keeps the blue paint's hue (227 degrees) clear of it.
constexpr float kHueSpread = 6.0f;

// The hue in degrees of a colour.
float hueOf(float r, float g, float b) {
    const float high = std::max({r, g, b}), chroma = high - std::min({r, g, b});
    if (chroma <= 0.0f) return 0.0f;
    if (high == r) return 60.0f * std::fmod((g - b) / chroma + 6.0f, 6.0f);
    if (high == g) return 60.0f * ((b - r) / chroma + 2.0f);
    return 60.0f * ((r - g) / chroma + 4.0f);
}

// The hue of a pixel, or -1 when it is too grey (or too dark) to have one.
float hueOf(uint32_t c) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    const int high = std::max({r, g, b}), chroma = high - std::min({r, g, b});
    if (chroma < 16 || chroma * 4 < high) return -1.0f;
    return hueOf(float(r), float(g), float(b));
}

float swatchHue(int swatch) { return hueOf(kSwatchDark[swatch][0], kSwatchDark[swatch][1], kSwatchDark[swatch][2]); }

// Pixels of a picture's box (fractions of its size) whose hue lies within
// `spread` degrees of `hue`.
int pixelsOfHue(const capturetest::CapturedBmp& p, float hue, float spread, float left, float top, float right,
                float bottom) {
    int count = 0;
    for (uint32_t y = uint32_t(top * float(p.height)); y < uint32_t(bottom * float(p.height)); ++y)
        for (uint32_t x = uint32_t(left * float(p.width)); x < uint32_t(right * float(p.width)); ++x) {
            const float h = hueOf(p.rgb(x, y));
            if (h < 0.0f) continue;
            const float d = std::fabs(h - hue);
            count += std::min(d, 360.0f - d) <= spread ? 1 : 0;
        }
    return count;
}

class customPaint : public e2e::runFolderTest {
protected:
    customPaint() : runFolderTest("custompaint") {}
};

// A first start's profile with the custom paint open: the title, the green
// driver, the vehicle select's paint shop on the first vehicle (G), up to the
// custom paint on swatch 0, then right three times to swatches 1, 2 and 3, a
// picture of the paint bay on each; Escape leaves the paint shop (keeping the
// custom paint and swatch 3) and Return takes the car to the hub, where it is
// pictured from the chase camera.
TEST_F(customPaint, TheSwatchColoursTheCarInThePaintShopAndInTheHub) {
    const std::vector<uint8_t> profile = e2e::withProfileValues(
        e2e::firstStartProfile(), {{"progression.items[" + std::to_string(kCustomPaintItem) + "].locked", 0}});
    ASSERT_FALSE(profile.empty());
    fs::create_directories(fs::path(e2e::savePath(work)).parent_path());
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), std::streamsize(profile.size()));
    std::ofstream(work + "/paint.keys") << "18.5 Return 0.1\n"  // the title
                                           "21.5 Return 0.1\n"  // the green driver
                                           "26 G 0.1\n"         // the paint shop
                                           "29 Up 0.1\n"        // the custom paint, swatch 0
                                           "32 Right 0.1\n"     // swatch 1
                                           "35 Right 0.1\n"     // swatch 2
                                           "38 Right 0.1\n"     // swatch 3
                                           "41 Escape 0.1\n"    // back to the carousel
                                           "45 Return 0.1\n";   // the car to the hub
    e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_DRAW_EVERY=8",
                             "PELMAR_KEY_SCRIPT=" + work + "/paint.keys",
                             "PELMAR_CAPTURE=window:swatch0@1860,window:swatch1@2040,window:swatch2@2220,"
                             "window:swatch3@2400,hub@3300"});
    ASSERT_TRUE(game.waitFor("pelmar: captured hub.bmp", 600)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    EXPECT_NE(game.output.find("pelmar: state 7 gaVehicleSelect -> 27 gaLoadSaveScreen"), std::string::npos)
        << game.output;

    // The paint bay (right of the panel): each swatch's hue covers the car in
    // its own picture, and hardly shows in the pictures of the other swatches.
    capturetest::CapturedBmp shop[4];
    int counts[4][4] = {};
    for (int s = 0; s < 4; ++s) {
        shop[s] = e2e::checkPicture(work, "customPaint", "swatch" + std::to_string(s)).picture;
        ASSERT_FALSE(shop[s].empty()) << s;
        for (int h = 0; h < 4; ++h) counts[s][h] = pixelsOfHue(shop[s], swatchHue(h), kHueSpread, 0.4f, 0.1f, 1.0f, 0.95f);
    }
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE("swatch " + std::to_string(s));
        EXPECT_GT(counts[s][s], 3000) << "the car does not take the swatch's colour";
        for (int other = 0; other < 4; ++other)
            if (other != s) EXPECT_GT(counts[s][s], 4 * counts[other][s] + 500) << "in the picture of swatch " << other;
    }

    // The hub: the car below the middle of the view wears swatch 3.
    const capturetest::CapturedBmp hub = capturetest::readCapturedBmp(work + "/run/hub.bmp");
    ASSERT_FALSE(hub.empty());
    std::error_code ec;
    fs::copy_file(work + "/run/hub.bmp", e2e::keptPicturesDir("customPaint") + "/hub.bmp",
                  fs::copy_options::overwrite_existing, ec);
    const int yellow = pixelsOfHue(hub, swatchHue(3), kHueSpread, 0.3f, 0.5f, 0.7f, 1.0f);
    EXPECT_GT(yellow, 2000) << "the hub's car does not wear the custom paint";
}

}  // namespace
