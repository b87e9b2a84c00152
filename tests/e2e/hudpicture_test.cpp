// The sample drag race pictured through the capture switch, headless with a
// fixed frame time: the start countdown shows 3, 2 and 1 in the middle of the
// screen, each number its own colour of the sample strip, and the race then
// shows its HUD: the goal panel's lit tier icons and the race clock's digits,
// drawn as glyphs of the sheet's number strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

std::string sourceDir() {
    const char* dir = std::getenv("PELMAR_SOURCE_DIR");
    return dir ? dir : ".";
}

// The strongest channel of a pixel when it stands out (0 red, 1 green, 2
// blue), else -1.
int dominant(uint32_t rgb) {
    const int c[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    const int top = int(std::max_element(c, c + 3) - c);
    for (int i = 0; i < 3; ++i)
        if (i != top && c[top] - c[i] < 50) return -1;
    return top;
}

class hudPictureRun : public e2e::runFolderTest {
protected:
    hudPictureRun() : runFolderTest("hudpicture") {}
};

TEST_F(hudPictureRun, TheDragRaceCountsDownThreeTwoOneThenShowsItsHud) {
    // A picture every 12 frames over the start and the first seconds. The race
    // comes after the logos (17.15 s, about 1,030 frames at one step a frame)
    // and the title's save check, near frame 1,120.
    std::string captures;
    std::vector<std::string> names;
    for (int frame = 1104; frame <= 1560; frame += 12) {
        const std::string name = "hud" + std::to_string(frame);
        names.push_back(name);
        captures += (captures.empty() ? "" : ",") + name + "@" + std::to_string(frame);
    }
    e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=tst_dragrace",
                             "PELMAR_PAD_SCRIPT=" + sourceDir() + "/tests/e2e/full_throttle.pad",
                             "PELMAR_CAPTURE=" + captures});
    ASSERT_TRUE(game.waitFor("pelmar: captured " + names.back() + ".bmp", 400)) << game.output;
    EXPECT_EQ(0, game.closeAndWait()) << game.output;
    EXPECT_EQ(std::string::npos, game.output.find("runtime error")) << game.output;

    // The countdown's numbers in the middle: 3 blue, 2 green, 1 red in the
    // sample strip, in that order.
    std::vector<int> seen;
    bool hudShown = false;
    bool clockGlyphs = false;
    size_t pictures = 0;
    for (const std::string& name : names) {
        const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/" + name + ".bmp");
        // Frames the loading screen draws while the level loads take no picture.
        if (picture.empty()) continue;
        ++pictures;
        ASSERT_EQ(1280u, picture.width);
        // The numbers add to what is behind them: over a bright sky their colour
        // saturates, so the square's points vote.
        int votes[3] = {0, 0, 0};
        for (int dy = -56; dy <= 56; dy += 14)
            for (int dx = -56; dx <= 56; dx += 14) {
                const int c = dominant(picture.rgb(uint32_t(640 + dx), uint32_t(360 + dy)));
                if (c >= 0) ++votes[c];
            }
        const int top = int(std::max_element(votes, votes + 3) - votes);
        const int colour = votes[top] >= 3 ? top : -1;
        if (colour >= 0 && (seen.empty() || seen.back() != colour)) seen.push_back(colour);
        // The goal panel's first tier icon (lit: the drag race's distance to
        // go starts at 0) and the race clock's first digits.
        const uint32_t icon = picture.rgb(994, 96);
        const uint32_t clock = picture.rgb(615, 76);
        const int clockSum = int(clock >> 16 & 0xFF) + int(clock >> 8 & 0xFF) + int(clock & 0xFF);
        if (dominant(icon) == 1 && clockSum > 600) hudShown = true;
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
    EXPECT_GT(pictures, names.size() / 2) << "most frames of the start are pictured";
    const std::vector<int> countdown = {2, 1, 0};
    EXPECT_NE(std::search(seen.begin(), seen.end(), countdown.begin(), countdown.end()), seen.end())
        << "colours seen in the middle: " << ::testing::PrintToString(seen);
    EXPECT_TRUE(hudShown);
    EXPECT_TRUE(clockGlyphs) << "the race clock's digits are drawn as glyphs, not as flat cells";
}

}  // namespace
