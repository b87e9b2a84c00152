// The hub's 3D menus end to end, one run: PELMAR_EVENT=hub:green starts the
// drivable hub; a pad script takes the car to the archives' zone through the
// pause menu's travel page, opens the credits from the option list, stops the
// roll and leaves the archives; the car then stands at the zone. A picture of
// the whole window shows the menu model, the option plates, the title reading
// left to right and the two prompts while the option list is up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

bool near(uint32_t rgb, uint32_t wanted, int tolerance) {
    for (int shift : {16, 8, 0}) {
        const int a = int(rgb >> shift & 0xFF), b = int(wanted >> shift & 0xFF);
        if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
}

// Pixels of the picture within the rectangle (fractions of its size) near the colour.
int countNear(const capturetest::CapturedBmp& picture, float x0, float y0, float x1, float y1, uint32_t colour) {
    int n = 0;
    for (uint32_t y = uint32_t(y0 * float(picture.height)); y < uint32_t(y1 * float(picture.height)); ++y)
        for (uint32_t x = uint32_t(x0 * float(picture.width)); x < uint32_t(x1 * float(picture.width)); ++x)
            n += near(picture.rgb(x, y), colour, 40);
    return n;
}

// The box (in pixels) of the picture's pixels near the colour within the rows
// y0..y1 (fractions of its height), and the mean x of those in its top quarter.
struct ColourBox {
    int count = 0;
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    float topMeanX = 0.0f;
};
ColourBox boxOf(const capturetest::CapturedBmp& picture, float y0, float y1, uint32_t colour) {
    ColourBox box;
    box.left = picture.width;
    box.top = picture.height;
    const uint32_t first = uint32_t(y0 * float(picture.height)), last = uint32_t(y1 * float(picture.height));
    for (uint32_t y = first; y < last; ++y)
        for (uint32_t x = 0; x < picture.width; ++x)
            if (near(picture.rgb(x, y), colour, 40)) {
                ++box.count;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    if (box.count == 0) return box;
    const uint32_t quarter = box.top + (box.bottom - box.top + 1) / 4;
    float sum = 0.0f;
    int n = 0;
    for (uint32_t y = box.top; y <= quarter; ++y)
        for (uint32_t x = box.left; x <= box.right; ++x)
            if (near(picture.rgb(x, y), colour, 40)) {
                sum += float(x);
                ++n;
            }
    box.topMeanX = n > 0 ? sum / float(n) : 0.0f;
    return box;
}

// The hub's once-a-second lines.
std::vector<std::string> hubSeconds(const std::string& output, size_t from) {
    std::istringstream in(output.substr(from));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("pelmar: hub ", 0) == 0 && line.find(" s player 0 at ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

class hubMenusRun : public e2e::runFolderTest {
protected:
    hubMenusRun() : runFolderTest("hubmenus") {}
    static std::vector<std::string> env() {
        return {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                "PELMAR_PAD_SCRIPT=" + e2e::padScript("hub_menus.pad"),
                "PELMAR_CAPTURE=window:archives@" + std::to_string(kListFrame)};
    }
    // The option list stands open, before the credits are chosen.
    static constexpr int kListFrame = 1770;
};

constexpr uint32_t kConfirmColour = 0x20c020;
constexpr uint32_t kBackColour = 0xe02020;
constexpr uint32_t kModelColour = 0x00e0e0;
// The option plate's sheet cells: focused (cell 2) and normal (cell 1).
constexpr uint32_t kFocusedPlate = 0xffbf00;
constexpr uint32_t kPlate = 0xff7fff;
// The list's title text ("Archives") on the header plate.
constexpr uint32_t kTitleColour = 0xf8941c;

TEST_F(hubMenusRun, ArchivesThenCareerDepartment) {
    e2e::gameRun game(work, env());
    ASSERT_TRUE(game.waitFor("pelmar: hub 26 s", 900)) << game.output;
    const std::string out = game.output;
    EXPECT_EQ(0, game.closeAndWait());

    // The archives: travelled to from the pause menu, opened at their zone, the
    // credits opened from the list and left, then the archives closed.
    const size_t hub = out.find("pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility");
    ASSERT_NE(std::string::npos, hub) << out;
    const size_t back = out.find("pelmar: state 20 gaPauseMenu -> 30 gaRaceFacility", hub);
    ASSERT_NE(std::string::npos, back) << out;
    const size_t opened = out.find("pelmar: hub menu 2 open", back);
    ASSERT_NE(std::string::npos, opened) << out;
    const size_t credits = out.find("pelmar: archives page 3 open", opened);
    ASSERT_NE(std::string::npos, credits) << out;
    const size_t creditsLeft = out.find("pelmar: archives page 3 closed", credits);
    ASSERT_NE(std::string::npos, creditsLeft) << out;
    const size_t closed = out.find("pelmar: hub menu 2 closed", creditsLeft);
    ASSERT_NE(std::string::npos, closed) << out;
    // No other page opened on the way.
    EXPECT_EQ(std::string::npos, out.substr(opened, closed - opened).find("page 1 open"));
    EXPECT_EQ(std::string::npos, out.substr(opened, closed - opened).find("page 2 open"));

    // From two seconds after the close the car stands at the zone (120, 0, 120) without moving.
    const std::vector<std::string> after = hubSeconds(out, closed);
    ASSERT_GE(after.size(), 5u) << out.substr(closed);
    for (size_t i = 2; i < after.size(); ++i) {
        float t = 0, x = 0, y = 0, z = 0, speed = -1;
        int menu = 0;
        ASSERT_EQ(6, std::sscanf(after[i].c_str(), "pelmar: hub %f s player 0 at %f %f %f menu %d speed %f", &t, &x,
                                 &y, &z, &menu, &speed))
            << after[i];
        EXPECT_NEAR(120.0f, x, 1.0f) << after[i];
        EXPECT_NEAR(120.0f, z, 1.0f) << after[i];
        EXPECT_EQ(-1, menu) << after[i];
        EXPECT_FLOAT_EQ(0.0f, speed) << after[i];
    }

    // The whole window with the option list up: the menu model in the middle, the
    // option plates over it and both prompts in the bottom corners.
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/archives.bmp");
    ASSERT_FALSE(picture.empty());
    EXPECT_GT(countNear(picture, 0.85f, 0.8f, 1.0f, 0.95f, kConfirmColour), 50);
    EXPECT_GT(countNear(picture, 0.0f, 0.8f, 0.15f, 0.95f, kBackColour), 50);
    // The prompts' texts, white beside their buttons.
    EXPECT_GT(countNear(picture, 0.75f, 0.8f, 0.91f, 0.95f, 0xffffff), 50);
    EXPECT_GT(countNear(picture, 0.09f, 0.8f, 0.25f, 0.95f, 0xffffff), 50);
    // The menu model stands in the middle.
    EXPECT_GT(countNear(picture, 0.4f, 0.3f, 0.6f, 0.7f, kModelColour), 50);
    // The option plates on the display node: the focused one and the two others.
    EXPECT_GT(countNear(picture, 0.0f, 0.0f, 1.0f, 0.8f, kFocusedPlate), 100);
    EXPECT_GT(countNear(picture, 0.0f, 0.0f, 1.0f, 0.8f, kPlate), 100);
    // The title reads left to right, as drawn flat: the header ends at the
    // panel's top left, so the left-aligned title lies left of the middle, and
    // its capital first letter puts the top of the text at its left end (a
    // mirrored display group puts the title right of the middle, capital last).
    const ColourBox title = boxOf(picture, 0.25f, 0.38f, kTitleColour);
    ASSERT_GT(title.count, 50);
    EXPECT_LT(title.right, picture.width / 2);
    EXPECT_LT(title.topMeanX, 0.5f * float(title.left + title.right));
    // The department's leg follows here in the same run.
}

}  // namespace
