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
    gameRun game(work, {"PELMAR_EVENT=tst_dragrace"});
    ASSERT_TRUE(game.waitFor("-> 28 gaRace")) << game.output;
    const std::vector<std::string> walk = {
        "pelmar: state 0 gaStateBoot -> 0 gaStateBoot\n", "pelmar: state 0 gaStateBoot -> 1 gaLogos\n",
        "pelmar: state 1 gaLogos -> 27 gaLoadSaveScreen\n", "pelmar: state 27 gaLoadSaveScreen -> 28 gaRace\n"};
    const std::vector<size_t> at = positions(game.output, walk);
    ASSERT_EQ(walk.size(), at.size()) << game.output;
    for (size_t p : at) EXPECT_NE(std::string::npos, p) << game.output;
}

// The number after "<name> " on the room line; -1 when absent.
long roomOf(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + " ");
    if (at == std::string::npos) return -1;
    return std::strtol(line.c_str() + at + name.size() + 2, nullptr, 10);
}

// Start-up reserves room in every registry and token table before the loading screen
// loads the first level, so the first level's names and resources never move a store.
TEST_F(stateWalk, RegistriesHaveTheirRoomBeforeTheFirstLevelLoad) {
    gameRun game(work, {"PELMAR_EVENT=tst_dragrace"});
    ASSERT_TRUE(game.waitFor("-> 28 gaRace")) << game.output;
    const size_t room = game.output.find("pelmar: room ");
    ASSERT_NE(std::string::npos, room) << game.output;
    EXPECT_LT(room, game.output.find("-> 27 gaLoadSaveScreen")) << game.output;
    const std::string line = game.output.substr(room, game.output.find('\n', room) - room) + " ";
    struct Want { const char* name; long least; };
    const Want wants[] = {{"models", 1024},      {"visibility", 1024},  {"texturesets", 1024},
                          {"animations", 384},   {"scripts", 32},       {"physfiles", 256},
                          {"texturenames", 1500}, {"modelnames", 1024}, {"animationnames", 64},
                          {"physnames", 1024}};
    for (const Want& w : wants) EXPECT_GE(roomOf(line, w.name), w.least) << w.name << " in " << line;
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
