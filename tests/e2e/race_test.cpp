// The real binary, headless, with a fixed frame time, the held seed and a
// scripted pad: the sample drag race runs from the loading screen to its end
// twice with identical traces, the player driving the car list's visible car;
// the default level puts the car on grid slot 0 on the ground, and a close
// request during that race ends the process with 0 in the loop iteration that
// took it.
// The finished race is settled by the pre-results and shown by the results
// screen; a scripted retry runs the race again and a scripted exit leaves for
// the unlock screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

namespace fs = std::filesystem;

using e2e::binaryDir;
using e2e::gameRun;

std::string sourceDir() {
    const char* dir = std::getenv("PELMAR_SOURCE_DIR");
    return dir ? dir : ".";
}

class raceRun : public e2e::runFolderTest {
protected:
    raceRun() : runFolderTest("race") {}
    // A fresh save folder for each run, so that runs start alike; `steps` of
    // 1/60 s to each drawn frame.
    std::vector<std::string> env(const std::string& pad, int steps = 1) {
        fs::remove_all(work + "/data");
        const std::string step = steps == 1 ? "0.016667" : "0.016667," + std::to_string(steps);
        return {"PELMAR_FIXED_STEP=" + step, "PELMAR_PAD_SCRIPT=" + pad, "PELMAR_EVENT=tst_dragrace"};
    }
};

// The lines from the race's start to the pre-results state.
std::string raceTrace(const std::string& output) {
    const size_t from = output.find("pelmar: race start");
    const size_t to = output.find("-> 15 gaPreResults");
    if (from == std::string::npos || to == std::string::npos || to < from) return {};
    return output.substr(from, to - from);
}

// The number of the last frame traced before a text, 0 when missing.
long frameBefore(const std::string& output, const std::string& text) {
    const size_t at = output.find(text);
    if (at == std::string::npos) return 0;
    const size_t frame = output.rfind("pelmar: frame ", at);
    return frame == std::string::npos ? 0 : std::strtol(output.c_str() + frame + 14, nullptr, 10);
}

// The drag pad with two more presses: retry (A) a second and a half after the
// results came up at frame `shown` (frames of `frameSeconds`), then exit (B)
// once the race run again has ended (the car stands still, so the drag rule
// ends it ten seconds in).
std::string padWithChoices(const std::string& pad, const std::string& to, long shown, double frameSeconds) {
    std::ifstream in(pad);
    std::ofstream out(to);
    out << in.rdbuf();
    const double retry = double(shown) * frameSeconds + 1.5;
    out << "\n" << retry << " 4096 0 0 0 0\n" << retry + 0.2 << " 0 0 0 0 0\n";
    out << retry + 25.0 << " 8192 0 0 0 0\n" << retry + 25.2 << " 0 0 0 0 0\n";
    return to;
}

// The settled result line's grade and best value.
void expectSettled(const std::string& output) {
    const size_t at = output.find("pelmar: results settled result ");
    ASSERT_NE(std::string::npos, at) << output;
    std::istringstream line(output.substr(at + std::string("pelmar: results settled").size()));
    std::string word;
    float result = -1.0f, best = -1.0f;
    int invalid = -1, grade = -1;
    line >> word >> result >> word >> invalid >> word >> grade >> word >> best;
    EXPECT_EQ(0, invalid);
    // The result is the distance (feet) still to go from where the car stopped to the
    // strip's end line at z 400, less the car's collision radius (a few metres).
    const size_t over = output.find("pelmar: race over time ");
    ASSERT_NE(std::string::npos, over) << output;
    std::istringstream end(output.substr(over + std::string("pelmar: race over time ").size()));
    float time = 0, finish = 0, x = 0, y = 0, z = 0;
    end >> time >> word >> finish >> word >> x >> y >> z;
    const float toLineFeet = (400.0f - z) * 3.2808399f;
    EXPECT_GT(z, 50.0f) << output.substr(over, 90);
    EXPECT_LT(result, toLineFeet) << output.substr(over, 90);
    EXPECT_GT(result, toLineFeet - 5.0f * 3.2808399f) << output.substr(over, 90);
    // Stopped within the sample drag race's last goal (35 feet): grade 3, raised
    // to 4 for a race not restarted from the pause menu; the result is the best.
    EXPECT_EQ(4, grade);
    EXPECT_EQ(result, best);
    const size_t settled = output.find("pelmar: state 15 gaPreResults -> 16 gaResults");
    ASSERT_NE(std::string::npos, settled) << output;
    EXPECT_LT(at, settled) << "settled before the results show";
}

// The number after "race over time " (seconds), -1 when missing.
double raceEndTime(const std::string& output) {
    const size_t at = output.find("pelmar: race over time ");
    if (at == std::string::npos) return -1.0;
    return std::strtod(output.c_str() + at + 23, nullptr);
}

// The race's player drives the visible car the car list made for it: listed,
// shown with its body model, moved by the handling model, and three seconds
// in on all four wheels and running down the strip.
void expectTheVisibleCarDriven(const std::string& output) {
    EXPECT_EQ(std::string::npos, output.find("vehicles/quontel/")) << "the car's models are all there";
    const size_t at = output.find("pelmar: player 0 car listed");
    ASSERT_NE(std::string::npos, at) << output;
    std::istringstream start(output.substr(at + std::string("pelmar: player 0 car").size()));
    std::string word;
    int listed = -1, shown = -1, body = -1, driven = -1;
    start >> word >> listed >> word >> shown >> word >> body >> word >> driven;
    EXPECT_EQ(1, listed);
    EXPECT_EQ(1, shown);
    EXPECT_EQ(1, body);
    EXPECT_EQ(1, driven);
    const size_t second = output.find("pelmar: race 3 s position");
    ASSERT_NE(std::string::npos, second) << output;
    std::istringstream line(output.substr(second + std::string("pelmar: race 3 s position").size()));
    float x = 0, y = 0, z = 0, speed = 0;
    int wheels = -1;
    line >> x >> y >> z >> word >> speed >> word >> wheels;
    EXPECT_EQ(4, wheels) << output.substr(second, 90);
    EXPECT_NEAR(0.0f, y, 0.1f) << "on its wheels, not on its body";
    EXPECT_GT(z, 10.0f) << "down the strip";
    EXPECT_GT(speed, 10.0f);
}

TEST_F(raceRun, DragRaceEndsByItsRuleAndTwoRunsGiveIdenticalTraces) {
    const std::string pad = sourceDir() + "/tests/e2e/drag_stop_short.pad";
    // Three steps of 1/60 s to each drawn frame: the runs spend most of their
    // time drawing.
    const int steps = 3;
    std::string traces[2];
    long shown = 0;
    for (int run = 0; run < 2; ++run) {
        // The second run makes its choices on the results screen.
        const std::string script =
            run == 0 ? pad : padWithChoices(pad, work + "/choices.pad", shown, 0.016667 * steps);
        gameRun game(work, env(script, steps));
        ASSERT_TRUE(game.waitFor("-> 16 gaResults", 280)) << game.output;
        EXPECT_NE(std::string::npos, game.output.find("pelmar: state 1 gaLogos -> 27 gaLoadSaveScreen")) << game.output;
        EXPECT_NE(std::string::npos, game.output.find("pelmar: state 27 gaLoadSaveScreen -> 28 gaRace")) << game.output;
        EXPECT_NE(std::string::npos, game.output.find("pelmar: state 28 gaRace -> 15 gaPreResults")) << game.output;
        expectSettled(game.output);
        // Ended by the drag rule (the car stood still after 10 s), long before the
        // event's 60 s limit, and far down the strip.
        const double end = raceEndTime(game.output);
        EXPECT_GE(end, 10.0) << game.output;
        EXPECT_LT(end, 30.0) << game.output;
        traces[run] = raceTrace(game.output);
        EXPECT_NE(std::string::npos, traces[run].find("race 5 s")) << game.output;
        expectTheVisibleCarDriven(game.output);
        if (run == 0) {
            shown = frameBefore(game.output, "-> 16 gaResults");
            ASSERT_GT(shown, 0) << game.output;
        } else {
            // Retry runs the race again, exit leaves for the unlock screen.
            ASSERT_TRUE(game.waitFor("-> 18 gaUnlockScreen", 280)) << game.output;
            const size_t retried = game.output.find("pelmar: state 16 gaResults -> 28 gaRace");
            ASSERT_NE(std::string::npos, retried) << game.output;
            const size_t again = game.output.find("pelmar: state 15 gaPreResults -> 16 gaResults", retried);
            ASSERT_NE(std::string::npos, again) << game.output;
            EXPECT_NE(std::string::npos, game.output.find("pelmar: state 16 gaResults -> 18 gaUnlockScreen", again))
                << game.output;
        }
        EXPECT_EQ(0, game.closeAndWait());
    }
    ASSERT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
}

// The default level puts the car on grid slot 0 at the start of the strip, its
// wheels on the ground; a close request during the race then ends the process
// with 0 in the loop iteration that took it. Three steps of 1/60 s to each
// drawn frame: neither check depends on the frame's length.
TEST_F(raceRun, TheCarStartsOnGridSlotZeroAndACloseRequestExitsWithZeroInTheSameIteration) {
    gameRun game(work, env(sourceDir() + "/tests/e2e/drag_full_throttle.pad", 3));
    ASSERT_TRUE(game.waitFor("pelmar: race 2 s", 200)) << game.output;
    {
        const size_t at = game.output.find("pelmar: player 0 grid slot");
        ASSERT_NE(std::string::npos, at) << game.output;
        std::istringstream line(game.output.substr(at + std::string("pelmar: player 0 grid slot").size()));
        int slot = -1, wheels = -1;
        float x = 0, y = 0, z = 0;
        std::string word;
        line >> slot >> word >> x >> y >> z >> word >> wheels;
        EXPECT_EQ(0, slot);
        EXPECT_LE(std::fabs(x), 6.01f);
        EXPECT_NEAR(0.0f, y, 0.05f);
        EXPECT_NEAR(0.0f, z, 0.01f);
        EXPECT_EQ(4, wheels);
        EXPECT_NE(std::string::npos, game.output.find("ground model")) << game.output;
    }
    EXPECT_EQ(0, game.closeAndWait());
    const size_t close = game.output.find("pelmar: close requested");
    ASSERT_NE(std::string::npos, close) << game.output;
    // The iteration that took the request ends its frame and the loop stops.
    size_t frames = 0;
    for (size_t at = game.output.find("pelmar: frame", close); at != std::string::npos;
         at = game.output.find("pelmar: frame", at + 1))
        ++frames;
    EXPECT_LE(frames, 1u) << game.output.substr(close);
    EXPECT_NE(std::string::npos, game.output.find("pelmar: main thread done", close));
}

}  // namespace
