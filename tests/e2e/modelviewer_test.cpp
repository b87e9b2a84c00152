// The model viewer run headless in place of the game, alone and with a model
// named by its path under "graphics", pictured through the capture switch:
// the model's colour at the centre, the clear colour in the corners.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/capturedbmp.h"
#include "support/runfolder.h"

namespace {

class modelViewerRun : public e2e::runFolderTest {
protected:
    modelViewerRun() : runFolderTest("modelviewer") {}

    capturetest::CapturedBmp run(const std::vector<std::string>& args) {
        e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_CAPTURE=viewer@40"}, false, args);
        EXPECT_TRUE(game.waitFor("pelmar: started modelviewer")) << game.output;
        EXPECT_TRUE(game.waitFor("pelmar: captured viewer.bmp")) << game.output;
        EXPECT_EQ(0, game.closeAndWait()) << game.output;
        EXPECT_EQ(std::string::npos, game.output.find("runtime error")) << game.output;
        return capturetest::readCapturedBmp(work + "/run/viewer.bmp");
    }
};

// The clear colour (0.1, 0.2, 0.3) of the viewer.
constexpr uint32_t kClear = 0x1A334D;

void expectModelInTheMiddle(const capturetest::CapturedBmp& picture, uint32_t colour) {
    ASSERT_FALSE(picture.empty());
    const uint32_t w = picture.width, h = picture.height;
    for (uint32_t corner : {picture.rgb(2, 2), picture.rgb(w - 3, 2), picture.rgb(2, h - 3), picture.rgb(w - 3, h - 3)})
        EXPECT_TRUE(std::abs(int(corner >> 16) - 0x1A) <= 2 && std::abs(int(corner >> 8 & 0xFF) - 0x33) <= 2 &&
                    std::abs(int(corner & 0xFF) - 0x4D) <= 2)
            << std::hex << corner;
    // The lit faces of a flat-coloured model keep the order of its channels.
    const uint32_t centre = picture.rgb(w / 2, h / 2);
    EXPECT_NE(kClear, centre);
    const int r = int(centre >> 16), g = int(centre >> 8 & 0xFF), b = int(centre & 0xFF);
    const int cr = int(colour >> 16), cg = int(colour >> 8 & 0xFF), cb = int(colour & 0xFF);
    EXPECT_EQ(r > g, cr > cg) << std::hex << centre;
    EXPECT_EQ(g > b, cg > cb) << std::hex << centre;
    EXPECT_EQ(r > b, cr > cb) << std::hex << centre;
}

}  // namespace

TEST_F(modelViewerRun, AloneShowsTheRunway) {
    expectModelInTheMiddle(run({"-modelviewer"}), 0xE04010);  // tracks/hub/dc_runway
}

TEST_F(modelViewerRun, AModelPathShowsThatModel) {
    expectModelInTheMiddle(run({"c:\\game\\data\\graphics\\vehicles\\plk\\lod0.bdae"}), 0x20A0D0);  // vehicles/plk/lod0
}
