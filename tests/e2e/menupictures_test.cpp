// The real binary, headless: the start switch takes the title's first entry to
// the screens nothing else opens, and a picture of the whole window read back two
// seconds later shows each drawn: the options root on the title's dark picture,
// the control options' rows, the display options' list with the current mode
// picked out, and the controller map's pad picture. The pad skips the logos.
// Every picture is kept and audited (its draw list and the missing-texture
// colour), the other screens the switch opens too.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/picturecheck.h"
#include "support/runfolder.h"
#include "support/runlogaudit.h"

namespace {

class menuPictures : public e2e::runFolderTest {
protected:
    menuPictures() : runFolderTest("menupictures") {}
};

// How many pixels (every second one each way) are within 24 of a colour.
int countNear(const capturetest::CapturedBmp& p, uint32_t colour) {
    int n = 0;
    for (uint32_t y = 0; y < p.height; y += 2)
        for (uint32_t x = 0; x < p.width; x += 2) n += p.near(x, y, colour, 24) ? 1 : 0;
    return n;
}

TEST_F(menuPictures, EachScreenTheStartSwitchReachesIsDrawn) {
    const struct {
        const char* state;
        const char* name;
        const char* reached;
        uint32_t colour;
        int least;
    } cases[] = {
        // The title's dark picture behind the options root.
        {"10", "options", "-> 10 gaOptionsMenu", 0x303030, 20000},
        // The control options' highlighted rows.
        {"11", "controls", "-> 11 gaOptionsControls", 0xffff00, 20},
        // The display options: the current mode in green, the others in blue.
        {"12", "display", "-> 12 gaDisplayOptionsMenu", 0x00ff00, 20},
        // The controller map's pad picture (the wide screens' one).
        {"24", "controllermap", "-> 24 gaControllerMap", 0xb06030, 2000},
        // The screens nothing else opens, audited only: the connect pop-up,
        // the simple menu, the credits and the message box.
        {"5", "connect", "-> 5 ", 0, 0},
        {"9", "simplemenu", "-> 9 ", 0, 0},
        {"26", "credits", "-> 26 ", 0, 0},
        {"35", "messagebox", "-> 35 ", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screens come at about 14.7 s of game time: the picture at 16.5 s.
        e2e::gameRun game(work, {std::string("PELMAR_START_STATE=") + c.state, "PELMAR_FIXED_STEP=0.016667,3",
                                 "PELMAR_PAD_SCRIPT=" + e2e::padScript("skip_logos.pad"),
                                 std::string("PELMAR_CAPTURE=window:") + c.name + "@330"});
        ASSERT_TRUE(game.waitFor(std::string("pelmar: captured ") + c.name + ".bmp", 300)) << game.output;
        EXPECT_NE(game.output.find(c.reached), std::string::npos) << game.output;
        EXPECT_EQ(game.closeAndWait(), 0);
        for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
        // Kept and audited: its draw list and the missing-texture colour.
        const capturetest::CapturedBmp picture = e2e::checkPicture(work, "menuPictures", c.name).picture;
        ASSERT_EQ(picture.width, 1280u);
        if (c.least > 0) EXPECT_GT(countNear(picture, c.colour), c.least) << std::hex << picture.rgb(640, 360);
    }
}

}  // namespace
