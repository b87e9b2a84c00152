// The real binary, headless, on the sample data: the state machine walks from the boot
// state through the logos and the loading screen into the sample event's race state,
// and PELMAR_EVENT chooses the event.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

namespace fs = std::filesystem;

using e2e::binaryDir;
using e2e::gameRun;

class stateWalk : public e2e::runFolderTest {
protected:
    stateWalk() : runFolderTest("walk") {}
};

// The positions of the state-change lines, in order; npos when one is missing.
std::vector<size_t> positions(const std::string& output, const std::vector<std::string>& lines) {
    std::vector<size_t> at;
    size_t from = 0;
    for (const std::string& line : lines) {
        const size_t found = output.find(line, from);
        at.push_back(found);
        if (found == std::string::npos) break;
        from = found + line.size();
    }
    return at;
}

TEST_F(stateWalk, BootsThroughLogosAndLoadingIntoTheSampleRace) {
    gameRun game(work, {});
    ASSERT_TRUE(game.waitFor("-> 28 gaRace")) << game.output;
    const std::vector<std::string> walk = {
        "pelmar: state 0 gaStateBoot -> 0 gaStateBoot\n", "pelmar: state 0 gaStateBoot -> 1 gaLogos\n",
        "pelmar: state 1 gaLogos -> 27 gaLoadSaveScreen\n", "pelmar: state 27 gaLoadSaveScreen -> 28 gaRace\n"};
    const std::vector<size_t> at = positions(game.output, walk);
    ASSERT_EQ(walk.size(), at.size()) << game.output;
    for (size_t p : at) EXPECT_NE(std::string::npos, p) << game.output;
}

TEST_F(stateWalk, EnvironmentSwitchChoosesTheEvent) {
    {
        gameRun game(work, {"PELMAR_EVENT=tst_dragrace"});
        ASSERT_TRUE(game.waitFor("-> 28 gaRace")) << game.output;
        EXPECT_NE(std::string::npos, game.output.find("pelmar: event tst_dragrace\n")) << game.output;
    }
    {
        gameRun game(work, {"PELMAR_EVENT=no_such_event"});
        ASSERT_TRUE(game.waitFor("no event named \"no_such_event\"")) << game.output;
        ASSERT_TRUE(game.waitFor("pelmar: frame 20")) << game.output;
        EXPECT_EQ(std::string::npos, game.output.find("-> 28")) << game.output;
    }
}

}  // namespace
