// The real binary, headless, without PELMAR_EVENT: a pad script skips the logo pages,
// confirms on the title, turns the driver carousel once and chooses, then confirms the
// vehicle; the state trace walks the front end's road through the vehicle select into
// the hub, and the whole window is read back while the title and then the driver
// select show on a 1280 x 1024 window.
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
    // The first-start profile: the first vehicle of each colour is the driver's from
    // the start, so the vehicle select confirms the vehicle it opens on.
    // Three steps of 1/60 s to a drawn frame; pictures from 15.5 s to 17.3 s of game
    // time, while the title waits: the prompt blinks, so at least one of them holds it
    // fully shown, wherever the title's entry falls.
    std::string captures = "PELMAR_CAPTURE=";
    for (int frame = 310; frame <= 346; frame += 4)
        captures += (frame > 310 ? ",window:title" : "window:title") + std::to_string(frame) + "@" + std::to_string(frame);
    // The driver select: green in front before the turn (18.9 s), blue after it
    // (19.95 s, once its licence has faded in, before the choice at 20 s).
    for (int frame : {378, 399}) captures += ",window:drivers" + std::to_string(frame) + "@" + std::to_string(frame);
    gameRun game(work, {"PELMAR_FIXED_STEP=0.016667,3", "LANG=en_US.UTF-8",
                        "PELMAR_PAD_SCRIPT=" + e2e::padScript("front_end.pad"), captures});
    ASSERT_TRUE(game.waitFor("pelmar: hub player 0 drives", 400)) << game.output;
    const std::vector<std::string> road = {
        "pelmar: state 0 gaStateBoot -> 1 gaLogos\n",         "pelmar: state 1 gaLogos -> 27 gaLoadSaveScreen\n",
        "pelmar: state 27 gaLoadSaveScreen -> 4 gaStartMenu\n", "pelmar: state 4 gaStartMenu -> 27 gaLoadSaveScreen\n",
        "pelmar: state 27 gaLoadSaveScreen -> 4 gaStartMenu\n", "pelmar: state 4 gaStartMenu -> 6 gaDriverSelect\n",
        "pelmar: state 6 gaDriverSelect -> 27 gaLoadSaveScreen\n",
        "pelmar: state 27 gaLoadSaveScreen -> 7 gaVehicleSelect\n",
        "pelmar: state 7 gaVehicleSelect -> 27 gaLoadSaveScreen\n",
        "pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility\n"};
    size_t from = game.output.find(road.front());
    for (const std::string& line : road) {
        const size_t at = game.output.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << game.output.substr(from);
        // Nothing else happens between two steps of the road.
        EXPECT_EQ(game.output.substr(from, at - from).find("pelmar: state "), std::string::npos)
            << game.output.substr(from, at - from);
        from = at + line.size();
    }
    // The hub's player drives the blue driver's first vehicle, the one confirmed.
    EXPECT_NE(game.output.find("pelmar: hub player 0 drives yorrel"), std::string::npos) << game.output;
    // Each logo page was cut short: the logos took less than their untouched 17 s.
    EXPECT_LT(game.output.find("pelmar: state 1 gaLogos -> 27"), game.output.find("pelmar: frame 320\n"));
    ASSERT_NE(game.output.find("pelmar: captured title346.bmp"), std::string::npos) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0) << game.output;

    // The whole 1280 x 1024 window: black bars above and below the 16:9 picture, the
    // title's colour (the English pictures) in the middle and the white prompt on its line.
    // The picture whose prompt line holds the most white.
    const uint32_t top = (1024 - 720) / 2;
    auto whiteOnPromptLine = [&](const capturetest::CapturedBmp& p) {
        int white = 0;
        for (uint32_t y = top + 590; y < top + 640; ++y)
            for (uint32_t x = 400; x < 880; ++x) white += p.near(x, y, 0xFFFFFF, 24) ? 1 : 0;
        return white;
    };
    capturetest::CapturedBmp picture;
    int white = -1;
    for (int frame = 310; frame <= 346; frame += 4) {
        capturetest::CapturedBmp p = capturetest::readCapturedBmp(work + "/run/title" + std::to_string(frame) + ".bmp");
        if (p.empty()) continue;
        const int w = whiteOnPromptLine(p);
        if (w > white) {
            white = w;
            picture = std::move(p);
        }
    }
    ASSERT_FALSE(picture.empty());
    ASSERT_EQ(picture.width, 1280u);
    ASSERT_EQ(picture.height, 1024u);
    for (uint32_t y : {2u, top - 3, top + 723, 1021u})
        for (uint32_t x : {5u, 640u, 1275u}) EXPECT_TRUE(picture.near(x, y, 0x000000, 8)) << x << "," << y;
    const bool us = picture.near(640, 512, 0xC05818, 12), uk = picture.near(640, 512, 0xB04828, 12);
    EXPECT_TRUE(us || uk) << std::hex << picture.rgb(640, 512);
    EXPECT_TRUE(picture.near(100, top + 100, us ? 0xC05818 : 0xB04828, 12)) << std::hex << picture.rgb(100, top + 100);
    EXPECT_GT(white, 20) << "the prompt's white text";

    // The driver select on the same window, its fixed 1280 x 720 UI screen spread
    // over the whole window: the front driver's model left of the licence page, the
    // card in that driver's colour.
    auto windowY = [](float y) { return uint32_t(y * 1024.0f / 720.0f); };
    const struct {
        int frame;
        uint32_t card;
        int channel;  // the model's strongest colour channel: 1 green, 2 blue
    } drivers[] = {{378, 0x9FCF68, 1}, {399, 0x00AEEF, 2}};
    for (const auto& d : drivers) {
        const capturetest::CapturedBmp p =
            capturetest::readCapturedBmp(work + "/run/drivers" + std::to_string(d.frame) + ".bmp");
        ASSERT_FALSE(p.empty()) << d.frame;
        const uint32_t onCard[2][2] = {{1180, windowY(300)}, {730, windowY(500)}};
        for (const auto& at : onCard)
            EXPECT_TRUE(p.near(at[0], at[1], d.card, 12)) << d.frame << " " << std::hex << p.rgb(at[0], at[1]);
        int model = 0;
        for (uint32_t y = windowY(100); y < windowY(650); y += 2)
            for (uint32_t x = 200; x < 680; x += 2) {
                const uint32_t c = p.rgb(x, y);
                const int rgb[3] = {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
                bool strongest = rgb[d.channel] > 40;
                for (int k = 0; k < 3; ++k) strongest = strongest && (k == d.channel || rgb[d.channel] > rgb[k] + 40);
                model += strongest ? 1 : 0;
            }
        EXPECT_GT(model, 100) << d.frame << ": the front driver's model";

        // The prompts sit in the same spread screen, on the window: the accept line
        // at 0.9 of the height (white text, then the green confirm button at 0.93 of
        // the width) and the purchase row at 0.83 (the yellow fourth button).
        auto count = [&](uint32_t colour, uint32_t x0, uint32_t x1, float y0, float y1) {
            int n = 0;
            for (uint32_t y = windowY(y0); y < windowY(y1); ++y)
                for (uint32_t x = x0; x < x1; ++x) n += p.near(x, y, colour, 24) ? 1 : 0;
            return n;
        };
        EXPECT_GT(count(0x20C020, 1180, 1200, 640.0f, 656.0f), 100) << d.frame << ": the confirm button";
        EXPECT_GT(count(0xFFFFFF, 960, 1155, 636.0f, 660.0f), 20) << d.frame << ": the accept text";
        EXPECT_GT(count(0xE0C020, 640, 1200, 588.0f, 608.0f), 100) << d.frame << ": the purchase button";
    }
}

}  // namespace
