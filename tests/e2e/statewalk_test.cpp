// The real binary, headless, on the sample data: the state machine walks from the boot
// state through the logos and the loading screen into the sample event's race state,
// and PELMAR_EVENT chooses the event. One run into the sample race serves the
// cases that read the boot's trace.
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
#include "support/sharedrun.h"

namespace {

namespace fs = std::filesystem;

using e2e::binaryDir;
using e2e::gameRun;

class stateWalk : public e2e::sharedRunTest<stateWalk> {
public:
    static e2e::runPlan plan() {
        e2e::runPlan p;
        p.kind = "walk";
        p.env = {"PELMAR_EVENT=tst_dragrace", "PELMAR_FIXED_STEP=0.016667,3"};
        p.until = {"-> 28 gaRace"};
        p.seconds = 120;
        return p;
    }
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
    const std::vector<std::string> walk = {
        "pelmar: state 0 gaStateBoot -> 0 gaStateBoot\n", "pelmar: state 0 gaStateBoot -> 1 gaLogos\n",
        "pelmar: state 1 gaLogos -> 27 gaLoadSaveScreen\n", "pelmar: state 27 gaLoadSaveScreen -> 28 gaRace\n"};
    const std::vector<size_t> at = positions(output(), walk);
    ASSERT_EQ(walk.size(), at.size()) << output();
    for (size_t p : at) EXPECT_NE(std::string::npos, p) << output();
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
    const std::string& out = output();
    const size_t room = out.find("pelmar: room ");
    ASSERT_NE(std::string::npos, room) << out;
    EXPECT_LT(room, out.find("-> 27 gaLoadSaveScreen")) << out;
    const std::string line = out.substr(room, out.find('\n', room) - room) + " ";
    struct Want { const char* name; long least; };
    const Want wants[] = {{"models", 1024},      {"visibility", 1024},  {"texturesets", 1024},
                          {"animations", 384},   {"scripts", 32},       {"physfiles", 256},
                          {"texturenames", 1500}, {"modelnames", 1024}, {"animationnames", 64},
                          {"physnames", 1024}};
    for (const Want& w : wants) EXPECT_GE(roomOf(line, w.name), w.least) << w.name << " in " << line;
}

TEST_F(stateWalk, EnvironmentSwitchChoosesTheEvent) {
    EXPECT_NE(std::string::npos, output().find("pelmar: event tst_dragrace\n")) << output();
    {
        // A run of its own, in a folder of its own.
        const std::string work = e2e::makeRunFolder("walk");
        ASSERT_FALSE(work.empty());
        struct removeAfter {
            std::string path;
            ~removeAfter() {
                std::error_code ec;
                fs::remove_all(path, ec);
            }
        } cleanup{work};
        gameRun game(work, {"PELMAR_EVENT=no_such_event", "PELMAR_FIXED_STEP=0.016667,3"});
        ASSERT_TRUE(game.waitFor("no event named \"no_such_event\"")) << game.output;
        ASSERT_TRUE(game.waitFor("pelmar: frame 20")) << game.output;
        EXPECT_EQ(std::string::npos, game.output.find("-> 28")) << game.output;
    }
}

}  // namespace
