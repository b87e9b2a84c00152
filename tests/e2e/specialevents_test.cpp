// The special events on their sample levels, headless with a fixed frame time
// and the held seed: the snowball duel with no input lets the first ball crush
// the car waiting on the grid, the race ends failed and the results follow,
// alike in two runs; each special event's level starts and runs in its state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

namespace fs = std::filesystem;

using e2e::gameRun;

class specialEvents : public e2e::runFolderTest {
protected:
    specialEvents() : runFolderTest("specialevents") {}
    std::vector<std::string> env(const std::string& event) {
        fs::remove_all(work + "/data");
        return {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=" + event};
    }
};

// The lines from the race's start to the pre-results state.
std::string raceTrace(const std::string& output) {
    const size_t from = output.find("pelmar: race start");
    const size_t to = output.find("-> 15 gaPreResults");
    if (from == std::string::npos || to == std::string::npos || to < from) return {};
    return output.substr(from, to - from);
}

TEST_F(specialEvents, TheFirstSnowballCrushesTheWaitingCarAndTheResultsFollow) {
    std::string traces[2];
    for (std::string& trace : traces) {
        gameRun game(work, env("g13_event"));
        ASSERT_TRUE(game.waitFor("-> 16 gaResults", 280)) << game.output;
        EXPECT_NE(std::string::npos, game.output.find("-> 31 gaRaceDuelG13")) << game.output;
        EXPECT_NE(std::string::npos, game.output.find("pelmar: state 31 gaRaceDuelG13 -> 15 gaPreResults"))
            << game.output;
        // Crushed by the first ball past its body frame (605), before the
        // pre-results.
        const size_t crushed = game.output.find("pelmar: snowball duel phase 4 ball 0 frame ");
        ASSERT_NE(std::string::npos, crushed) << game.output;
        const double frame = std::strtod(game.output.c_str() + crushed + 43, nullptr);
        EXPECT_GT(frame, 605.0) << game.output.substr(crushed, 90);
        EXPECT_LT(frame, 720.0) << game.output.substr(crushed, 90);
        EXPECT_LT(crushed, game.output.find("-> 15 gaPreResults"));
        // Settled as failed.
        const size_t at = game.output.find("pelmar: results settled result ");
        ASSERT_NE(std::string::npos, at) << game.output;
        std::istringstream line(game.output.substr(at + std::string("pelmar: results settled").size()));
        std::string word;
        float result = 0.0f;
        int invalid = -1;
        line >> word >> result >> word >> invalid;
        EXPECT_EQ(1, invalid) << game.output.substr(at, 90);
        trace = raceTrace(game.output);
        EXPECT_EQ(0, game.closeAndWait());
    }
    ASSERT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(specialEvents, EachSpecialEventStartsAndRunsOnItsOwnLevel) {
    struct Case {
        const char* event;
        const char* state;
    } cases[] = {
        {"g8_event", "-> 29 gaRaceDuel"},
        {"r26_event", "-> 33 gaRaceRedVorgat"},
        {"y21_event", "-> 32 gaRaceYellowVorgat"},
        {"y29_event", "-> 32 gaRaceYellowVorgat"},
    };
    for (const Case& c : cases) {
        gameRun game(work, env(c.event));
        ASSERT_TRUE(game.waitFor("pelmar: race 3 s", 280)) << c.event << "\n" << game.output;
        EXPECT_NE(std::string::npos, game.output.find(c.state)) << c.event << "\n" << game.output;
        EXPECT_NE(std::string::npos, game.output.find(std::string("level ") + c.event + " loaded"))
            << c.event << "\n" << game.output;
        EXPECT_EQ(0, game.closeAndWait()) << c.event;
    }
}

}  // namespace
