// The real binary, headless, without PELMAR_EVENT: a pad script skips the logo pages,
// confirms on the title, turns the driver carousel once and chooses; the state trace
// walks the front end's road to the vehicle select, and a picture of the title is read
// back on a 1280 x 1024 window.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

using e2e::gameRun;

class frontEnd : public e2e::runFolderTest {
protected:
    frontEnd() : runFolderTest("frontend") {}
    // The display settings of a 1280 x 1024 window (nine little-endian words).
    void writeWindowSettings() {
        const std::string folder = work + "/data/Pelmar/Pelmar";
        std::filesystem::create_directories(folder);
        std::vector<uint8_t> bytes;
        auto word = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        };
        word(1280);
        word(1024);
        word(2 | 4);
        word(8);
        word(0);
        word(0x3F800000u);
        for (int i = 0; i < 12; ++i) bytes.push_back(2);
        std::ofstream(folder + "/graphics.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

TEST_F(frontEnd, PadWalksFromTheLogosThroughTheTitleAndTheDriverSelect) {
    writeWindowSettings();
    gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "LANG=en_US.UTF-8",
                        "PELMAR_PAD_SCRIPT=" + e2e::padScript("front_end.pad"), "PELMAR_CAPTURE=title@990"});
    ASSERT_TRUE(game.waitFor("-> 7 gaVehicleSelect", 400)) << game.output;
    const std::vector<std::string> road = {
        "pelmar: state 0 gaStateBoot -> 1 gaLogos\n",         "pelmar: state 1 gaLogos -> 27 gaLoadSaveScreen\n",
        "pelmar: state 27 gaLoadSaveScreen -> 4 gaStartMenu\n", "pelmar: state 4 gaStartMenu -> 27 gaLoadSaveScreen\n",
        "pelmar: state 27 gaLoadSaveScreen -> 4 gaStartMenu\n", "pelmar: state 4 gaStartMenu -> 6 gaDriverSelect\n",
        "pelmar: state 6 gaDriverSelect -> 27 gaLoadSaveScreen\n",
        "pelmar: state 27 gaLoadSaveScreen -> 7 gaVehicleSelect\n"};
    size_t from = 0;
    for (const std::string& line : road) {
        const size_t at = game.output.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << game.output.substr(from);
        // Nothing else happens between two steps of the road.
        EXPECT_EQ(game.output.substr(from, at - from).find("pelmar: state "), std::string::npos)
            << game.output.substr(from, at - from);
        from = at + line.size();
    }
    // Each logo page was cut short: the logos took less than their untouched 17 s.
    EXPECT_LT(game.output.find("pelmar: state 1 gaLogos -> 27"), game.output.find("pelmar: frame 1000\n"));
    ASSERT_NE(game.output.find("pelmar: captured title.bmp"), std::string::npos) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0) << game.output;

    // The title shows letterboxed: the picture of the game area is the 16:9 rectangle of
    // the 1280 x 1024 window.
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/title.bmp");
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.width, 1280u);
    EXPECT_EQ(picture.height, 720u);
}

}  // namespace
