// The career department end to end: PELMAR_EVENT=hub:green starts the hub; the
// pause's travel page takes the car to the department's zone, which opens it;
// the pad opens its achievements page, backs out of it and leaves the
// department. A picture of the whole window shows the department's option list
// with its two prompts at the department's places.
#include <gtest/gtest.h>

#include <filesystem>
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

class hubCareerRun : public e2e::runFolderTest {
protected:
    hubCareerRun() : runFolderTest("hubcareer") {}
};

constexpr uint32_t kConfirmColour = 0x20c020;
constexpr uint32_t kBackColour = 0xe02020;
// The display model's flat colour.
constexpr uint32_t kDisplayColour = 0x00a0a0;

// Pixels of the picture within the rectangle (fractions of its size) near the colour.
int countNear(const capturetest::CapturedBmp& picture, float x0, float y0, float x1, float y1, uint32_t colour) {
    int n = 0;
    for (uint32_t y = uint32_t(y0 * float(picture.height)); y < uint32_t(y1 * float(picture.height)); ++y)
        for (uint32_t x = uint32_t(x0 * float(picture.width)); x < uint32_t(x1 * float(picture.width)); ++x)
            n += near(picture.rgb(x, y), colour, 40);
    return n;
}

TEST_F(hubCareerRun, TheAchievementsPageInAndOutAndTheOptionList) {
    e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                             "PELMAR_PAD_SCRIPT=" + e2e::padScript("hub_career.pad"),
                             "PELMAR_CAPTURE=window:careerlist@1820"});
    ASSERT_TRUE(game.waitFor("pelmar: hub menu 3 closed", 600)) << game.output;
    const std::string& out = game.output;
    EXPECT_EQ(0, game.closeAndWait());
    const size_t opened = out.find("pelmar: hub menu 3 open");
    ASSERT_NE(std::string::npos, opened) << out;
    const size_t page = out.find("pelmar: career page 0 open", opened);
    ASSERT_NE(std::string::npos, page) << out.substr(opened);
    const size_t left = out.find("pelmar: career page 0 closed", page);
    ASSERT_NE(std::string::npos, left) << out.substr(opened);
    const size_t closed = out.find("pelmar: hub menu 3 closed", left);
    ASSERT_NE(std::string::npos, closed) << out.substr(opened);
    EXPECT_EQ(std::string::npos, out.substr(opened, closed - opened).find("career page 1 open"));
    EXPECT_NE(std::string::npos, out.find("pelmar: captured careerlist.bmp")) << out;

    // The option list: the options' texts (highlighted orange, normal blue) on
    // the display in the middle, and both prompts at the department's places
    // (the confirm button at 0.825 of the width, the back button at 0.2, both at
    // 0.9 of the height), none at the base prompts' corners.
    const capturetest::CapturedBmp list = capturetest::readCapturedBmp(work + "/run/careerlist.bmp");
    ASSERT_FALSE(list.empty());
    EXPECT_GT(countNear(list, 0.3f, 0.3f, 0.7f, 0.7f, 0xf7941d), 10);
    EXPECT_GT(countNear(list, 0.3f, 0.3f, 0.7f, 0.7f, 0x00aeef), 10);
    EXPECT_GT(countNear(list, 0.3f, 0.1f, 0.7f, 0.3f, kDisplayColour), 1000);
    EXPECT_GT(countNear(list, 0.78f, 0.86f, 0.87f, 0.94f, kConfirmColour), 50);
    EXPECT_GT(countNear(list, 0.15f, 0.86f, 0.24f, 0.94f, kBackColour), 50);
    EXPECT_EQ(0, countNear(list, 0.9f, 0.85f, 0.95f, 0.9f, kConfirmColour));
}

}  // namespace
