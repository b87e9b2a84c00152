// The pause over the sample drag race, driven by a pad script on the real
// binary: the reset button retries the race, an unplugged pad freezes it
// behind the controller pop-up, the pause options set the music level and the
// units, the quit asks, saves and goes to the hub, and the
// profile the run saved keeps the two options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"
#include "tools/savewriter.h"

namespace {

using e2e::gameRun;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class pauseRun : public e2e::runFolderTest {
protected:
    pauseRun() : runFolderTest("pause") {}
};

TEST_F(pauseRun, ResetRetriesOptionsPersistAndTheQuitSavesOnTheWayToTheHub) {
    // From the profile a first start makes, with every lesson seen, so that no
    // lesson comes before the race (the script's press at the prompt's time
    // falls on the loading screen).
    // Three steps of 1/60 s to each drawn frame.
    const double frameSeconds = 3 * 0.016667;
    gameRun game(work, {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_EVENT=tst_dragrace",
                        "PELMAR_PAD_SCRIPT=" + e2e::padScript("pause_options.pad")});
    // The reset button enters the race state again, which starts the race anew.
    ASSERT_TRUE(game.waitFor("state 28 gaRace -> 28 gaRace", 400)) << game.output;
    ASSERT_TRUE(game.waitFor("state 28 gaRace -> 20 gaPauseMenu", 400)) << game.output;
    EXPECT_EQ(2u, count(game.output, "pelmar: race start type"));
    // Unplugging the pad mid-race shows the pop-up, and the race clock stands
    // until the pad is back.
    const size_t lost = game.output.find("pelmar: controller lost, pad 0");
    const size_t back = game.output.find("pelmar: controller pop-up hidden", lost);
    ASSERT_NE(std::string::npos, lost) << game.output;
    ASSERT_NE(std::string::npos, back) << game.output;
    const std::string unplugged = game.output.substr(lost, back - lost);
    EXPECT_GE(double(count(unplugged, "pelmar: frame ")) * frameSeconds, 1.0);
    EXPECT_EQ(0u, count(unplugged, "pelmar: race "));
    ASSERT_TRUE(game.waitFor("state 21 gaPauseOptionsMenu -> 20 gaPauseMenu", 400)) << game.output;
    ASSERT_TRUE(game.waitFor("state 20 gaPauseMenu -> 25 gaConfirmMenu", 400)) << game.output;
    // Yes: the pause carries the quit out through the load/save state to the hub.
    ASSERT_TRUE(game.waitFor("state 27 gaLoadSaveScreen -> 30 gaRaceFacility", 400)) << game.output;
    EXPECT_EQ(0, game.closeAndWait());
    // No race state was entered while the pause was up.
    const size_t paused = game.output.find("state 28 gaRace -> 20 gaPauseMenu");
    EXPECT_EQ(std::string::npos, game.output.find("-> 28 gaRace", paused));

    const std::string dump = savewriter::dumpFile(readFile(e2e::savePath(work)), 0, 0);
    EXPECT_NE(std::string::npos, dump.find("settings.musicVolume 7\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("settings.imperialUnits 0\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("settings.check good\n")) << dump;
}

}  // namespace
