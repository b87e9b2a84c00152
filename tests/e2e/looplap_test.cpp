// One lap of the loop level by pad (loop_lap.pad), headless at a fixed step: the
// blue driver's first time trial driven round on the road's centre line at a
// part throttle, each corner taken with a held steer. Nothing on the road stops
// the car: every race second it is on the road and moving, it is never put
// back, and it crosses the finish line with a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

using e2e::gameRun;

class loopLap : public e2e::runFolderTest {
protected:
    loopLap() : runFolderTest("looplap") {}
};

struct raceSecond {
    int second = 0;
    float x = 0, y = 0, z = 0, speed = 0;
};

// "pelmar: race <s> s position x y z speed v wheels n", one a race second.
std::vector<raceSecond> raceSeconds(const std::string& output) {
    std::vector<raceSecond> out;
    for (size_t at = output.find("pelmar: race "); at != std::string::npos; at = output.find("pelmar: race ", at + 1)) {
        raceSecond r;
        if (std::sscanf(output.c_str() + at, "pelmar: race %d s position %f %f %f speed %f", &r.second, &r.x, &r.y, &r.z,
                        &r.speed) == 5)
            out.push_back(r);
    }
    return out;
}

// On the loop's road: the 12 m band round the square 80 m out from the centre.
bool onTheLoopRoad(float x, float z) {
    const float out = std::max(std::fabs(x), std::fabs(z));
    return out >= 74.0f && out <= 86.0f;
}

TEST_F(loopLap, ALapOnTheCentreLineIsNeverStoppedNorPutBack) {
    gameRun game(work, {"PELMAR_FIXED_STEP=0.033333,2", "PELMAR_PAD_SCRIPT=" + e2e::padScript("loop_lap.pad"),
                        "PELMAR_EVENT=b4_event"});
    ASSERT_TRUE(game.waitFor("pelmar: race over ", 150)) << game.output;
    float time = 0, result = 0;
    const size_t over = game.output.find("pelmar: race over ");
    ASSERT_EQ(2, std::sscanf(game.output.c_str() + over, "pelmar: race over time %f result %f", &time, &result))
        << game.output;
    EXPECT_EQ(std::string::npos, game.output.find("pelmar: respawn race ")) << game.output;

    const std::vector<raceSecond> seconds = raceSeconds(game.output);
    ASSERT_GT(seconds.size(), 30u) << game.output;
    // Past the start, the car keeps going on the road all the way round.
    for (const raceSecond& s : seconds) {
        if (s.second < 3) continue;
        EXPECT_TRUE(onTheLoopRoad(s.x, s.z)) << "race second " << s.second << " at " << s.x << " " << s.z;
        EXPECT_GT(s.speed, 8.0f) << "race second " << s.second << " at " << s.x << " " << s.z;
    }
    // It went along each straight on the centre line: the north straight's
    // middle, where the spinner stood, within 2 m of the line.
    const auto near = [&](float x0, float x1, float z0, float z1) {
        return std::any_of(seconds.begin(), seconds.end(), [&](const raceSecond& s) {
            return s.x >= x0 && s.x <= x1 && s.z >= z0 && s.z <= z1;
        });
    };
    EXPECT_TRUE(near(-15.0f, 15.0f, 78.0f, 82.0f)) << "the north straight's middle";
    EXPECT_TRUE(near(78.0f, 82.0f, -40.0f, 40.0f)) << "the east straight";
    EXPECT_TRUE(near(-82.0f, -78.0f, -40.0f, 40.0f)) << "the west straight";
    // A whole lap: the finish line crossed with the clock running, well inside
    // the event's 90 s.
    EXPECT_GT(result, 30.0f);
    EXPECT_LT(result, 80.0f);
    game.closeAndWait();
}

}  // namespace
