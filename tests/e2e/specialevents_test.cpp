// The special events on their sample levels, headless with a fixed frame time
// and the held seed: the snowball duel with no input lets the first ball crush
// the car waiting on the grid, the race ends failed and the results follow,
// alike in two runs; and with the throttle held the jet duel, the bullet-train
// race and both helicopter levels start in their own states on their own levels
// and run to their results, alike in two runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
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
    // A fresh save folder for each run; three steps of 1/60 s to each drawn
    // frame (the long runs spend most of their time drawing).
    std::vector<std::string> env(const std::string& event) {
        fs::remove_all(work + "/data");
        return {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_EVENT=" + event};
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

// Runs an event twice to its results with the throttle held from the start,
// and answers both runs' output. Each run also shows that the event starts in
// its own state on its own level and runs its first seconds.
class heldThrottle : public specialEvents {
protected:
    static std::string padPath() {
        const char* dir = std::getenv("PELMAR_SOURCE_DIR");
        return std::string(dir ? dir : ".") + "/tests/e2e/full_throttle.pad";
    }
    void runTwice(const std::string& event, const char* state, std::string (&outputs)[2]) {
        for (std::string& output : outputs) {
            std::vector<std::string> e = env(event);
            e.push_back("PELMAR_PAD_SCRIPT=" + padPath());
            gameRun game(work, e);
            EXPECT_TRUE(game.waitFor("-> 16 gaResults", 400)) << event << "\n" << game.output;
            EXPECT_NE(std::string::npos, game.output.find(state)) << event;
            EXPECT_NE(std::string::npos, game.output.find("level " + event + " loaded")) << event;
            EXPECT_NE(std::string::npos, game.output.find("pelmar: race 3 s")) << event << "\n" << game.output;
            output = game.output;
            EXPECT_EQ(0, game.closeAndWait()) << event;
        }
        const std::string first = raceTrace(outputs[0]);
        EXPECT_FALSE(first.empty()) << event;
        EXPECT_EQ(first, raceTrace(outputs[1])) << event;
    }
};

// The result line of the results: "settled result <value> invalid <0|1> ...".
int settledInvalid(const std::string& output) {
    const size_t at = output.find("pelmar: results settled result ");
    if (at == std::string::npos) return -1;
    std::istringstream line(output.substr(at + std::string("pelmar: results settled").size()));
    std::string word;
    float result = 0.0f;
    int invalid = -1;
    line >> word >> result >> word >> invalid;
    return invalid;
}

// The highest speed of the first player's car in the once-a-second race lines
// ("pelmar: race <n> s position <x> <y> <z> speed <v> ...").
float topSpeed(const std::string& output) {
    float top = 0.0f;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("pelmar: race ", 0) != 0) continue;
        const size_t at = line.find(" speed ");
        if (at != std::string::npos) top = std::max(top, std::strtof(line.c_str() + at + 7, nullptr));
    }
    return top;
}

// The helicopter events' mines on a straight drive: the dropped ones land off
// the road (their targets lie 6 units to the sides, their detonation distance is
// 6) and the pooled ones wait out of play, so none goes off, and the car keeps
// a car's speeds.
void expectNoMineGoesOff(const std::string& output) {
    const size_t mine = output.find("pelmar: prop ProxMine");
    EXPECT_EQ(std::string::npos, mine) << output.substr(mine == std::string::npos ? 0 : mine, 300);
    EXPECT_GT(topSpeed(output), 20.0f);
    EXPECT_LT(topSpeed(output), 90.0f);
}

// Whether the texts appear in this order.
bool inOrder(const std::string& output, std::initializer_list<const char*> texts) {
    size_t from = 0;
    for (const char* text : texts) {
        from = output.find(text, from);
        if (from == std::string::npos) return false;
    }
    return true;
}

TEST_F(heldThrottle, TheCarOutrunsTheJetAndWinsTheDuel) {
    std::string outputs[2];
    runTwice("g8_event", "-> 29 gaRaceDuel", outputs);
    const std::string& out = outputs[0];
    // The engines go through their sound phases up to the take-off run; the
    // car reaches the finish before the jet touches down, so the player wins
    // without a crash and the result counts.
    EXPECT_TRUE(inOrder(out, {"jet duel phase 2", "jet duel sound phase 1", "jet duel sound phase 2",
                              "jet duel sound phase 3", "jet duel phase 4", "-> 15 gaPreResults"}))
        << out;
    EXPECT_EQ(std::string::npos, out.find("jet duel phase 3")) << "the jet never wins";
    EXPECT_EQ(std::string::npos, out.find("jet duel phase 5")) << "no crash";
    EXPECT_EQ(0, settledInvalid(out));
}

TEST_F(heldThrottle, TheBulletTrainRaceEndsAtTheFinishLine) {
    std::string outputs[2];
    runTwice("r26_event", "-> 33 gaRaceRedVorgat", outputs);
    const std::string& out = outputs[0];
    EXPECT_TRUE(inOrder(out, {"bullet train phase 2", "pelmar: race over", "-> 15 gaPreResults"})) << out;
    EXPECT_EQ(std::string::npos, out.find("bullet train phase 4")) << "the car finishes before the train arrives";
    EXPECT_NE(-1, settledInvalid(out));
}

TEST_F(heldThrottle, TheHelicopterDropsItsMinesAlongTheRouteOfY21) {
    std::string outputs[2];
    runTwice("y21_event", "-> 32 gaRaceYellowVorgat", outputs);
    const std::string& out = outputs[0];
    EXPECT_TRUE(inOrder(out, {"helicopter route state 1", "helicopter drops", "pelmar: race over",
                              "-> 15 gaPreResults"}))
        << out;
    EXPECT_NE(-1, settledInvalid(out));
    expectNoMineGoesOff(out);
}

TEST_F(heldThrottle, TheHelicopterAndTheChopperRunToTheEndOfY29) {
    std::string outputs[2];
    runTwice("y29_event", "-> 32 gaRaceYellowVorgat", outputs);
    const std::string& out = outputs[0];
    EXPECT_TRUE(inOrder(out, {"helicopter route state 1", "helicopter drops", "pelmar: race over",
                              "-> 15 gaPreResults"}))
        << out;
    EXPECT_NE(-1, settledInvalid(out));
    expectNoMineGoesOff(out);
}

}  // namespace
