// The real binary, headless: the start switch takes the title's first entry to the
// credits, which roll with the pad held down to their end and return through the
// load/save state to the title; a picture of the whole window is taken half a
// second into the roll and shows the checkered background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

using e2e::gameRun;

class creditsRun : public e2e::runFolderTest {
protected:
    creditsRun() : runFolderTest("credits") {}
    std::vector<std::string> env(const std::string& capture) const {
        std::vector<std::string> e = {"PELMAR_START_STATE=26", "PELMAR_FIXED_STEP=0.016667",
                                      "PELMAR_PAD_SCRIPT=" + e2e::padScript("hold_down.pad")};
        if (!capture.empty()) e.push_back("PELMAR_CAPTURE=" + capture);
        return e;
    }
    // Waits for `text` to appear at or after `from` in the output.
    static bool waitAfter(gameRun& game, const std::string& text, size_t from, int seconds) {
        for (int i = 0; i < seconds && game.output.find(text, from) == std::string::npos; ++i)
            game.waitFor("pelmar: no such line", 1);
        return game.output.find(text, from) != std::string::npos;
    }
    // The frame number of the first trace line at or after `from`.
    static long frameAfter(const std::string& output, size_t from) {
        const std::string mark = "pelmar: frame ";
        const size_t at = output.find(mark, from);
        return at == std::string::npos ? -1 : std::strtol(output.c_str() + at + mark.size(), nullptr, 10);
    }
};

TEST_F(creditsRun, RollToTheEndAndReturnToTheTitle) {
    long enteredFrame = -1;
    std::string log;
    {
        // This run reads no picture: it draws in the small window.
        e2e::writeSmallWindowSettings(work);
        gameRun game(work, env(""), false);
        ASSERT_TRUE(game.waitFor("-> 26 gaCreditsMenu")) << game.output;
        const size_t entered = game.output.find("-> 26 gaCreditsMenu");
        ASSERT_TRUE(waitAfter(game, "pelmar: frame", entered, 60));
        ASSERT_TRUE(waitAfter(game, "26 gaCreditsMenu -> 27 gaLoadSaveScreen", entered, 120)) << game.output.substr(entered);
        ASSERT_TRUE(waitAfter(game, "27 gaLoadSaveScreen -> 4 gaStartMenu", entered, 120)) << game.output.substr(entered);
        enteredFrame = frameAfter(game.output, entered);
        log = game.output.substr(entered, 400);
        EXPECT_EQ(game.closeAndWait(), 0);
    }
    ASSERT_GT(enteredFrame, 0) << log;

    // The same run again (fixed step) with a picture half a second into the roll,
    // in the window of the game's own size.
    std::filesystem::remove(e2e::displaySettingsPath(work));
    const std::string shot = "window:credits@" + std::to_string(enteredFrame + 30);
    gameRun game(work, env(shot), false);
    ASSERT_TRUE(game.waitFor("pelmar: captured credits.bmp", 180)) << game.output;
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/credits.bmp");
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.width, 1280u);
    EXPECT_EQ(picture.height, 720u);
    // The whole window: the checkered background fills most of it.
    int background = 0, samples = 0;
    for (uint32_t y = 8; y < picture.height; y += 16)
        for (uint32_t x = 8; x < picture.width; x += 16, ++samples) background += picture.near(x, y, 0x3a7a4a, 12) ? 1 : 0;
    EXPECT_GT(background * 2, samples) << std::hex << picture.rgb(640, 360);
    EXPECT_EQ(game.closeAndWait(), 0);
}

}  // namespace
