// The loop level by keyboard (loop_full_throttle.keys), headless at a fixed
// step: the blue driver's first time trial with the throttle held from the grid
// and nothing steering. The car runs straight on past the first corner, over
// the grass that reaches 300 m out, and off the landscape's edge; the level's
// kill height, a few metres under the ground, catches it within three game
// seconds of leaving the ground, and the race puts it back on the road past the
// corner it missed, on its wheels, with the level's penalty on the race clock. On the way the chase
// camera shows the first corner's cones across the end of the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

using e2e::gameRun;

class loopEdge : public e2e::runFolderTest {
protected:
    loopEdge() : runFolderTest("loopedge") {}
};

struct raceSecond {
    int second = 0;
    float x = 0, y = 0, z = 0, speed = 0;
    int wheels = 0;
    size_t at = 0;  // where the line stands in the output
};

// "pelmar: race <s> s position x y z speed v wheels n", one a race second.
std::vector<raceSecond> raceSeconds(const std::string& output) {
    std::vector<raceSecond> out;
    for (size_t at = output.find("pelmar: race "); at != std::string::npos; at = output.find("pelmar: race ", at + 1)) {
        raceSecond r;
        r.at = at;
        if (std::sscanf(output.c_str() + at, "pelmar: race %d s position %f %f %f speed %f wheels %d", &r.second, &r.x,
                        &r.y, &r.z, &r.speed, &r.wheels) == 6)
            out.push_back(r);
    }
    return out;
}

struct respawn {
    float clock = 0;
    float fromX = 0, fromY = 0, fromZ = 0, toX = 0, toY = 0, toZ = 0;
    size_t at = std::string::npos;
};

// "pelmar: respawn race <clock> from x y z to x y z": the first.
respawn firstRespawn(const std::string& output) {
    respawn r;
    const size_t at = output.find("pelmar: respawn race ");
    if (at != std::string::npos &&
        std::sscanf(output.c_str() + at, "pelmar: respawn race %f from %f %f %f to %f %f %f", &r.clock, &r.fromX,
                    &r.fromY, &r.fromZ, &r.toX, &r.toY, &r.toZ) == 7)
        r.at = at;
    return r;
}

// On the loop's road: the 12 m band round the square 80 m out from the centre.
bool onTheLoopRoad(float x, float z) {
    const float out = std::max(std::fabs(x), std::fabs(z));
    return out >= 73.0f && out <= 87.0f;
}

// The cones' orange (ff7f00 lit by the level's sun): red well above green, green
// well above blue.
bool coneOrange(uint32_t c) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    return r > 150 && g > r / 4 && g < r * 3 / 4 && b < g / 2;
}

TEST_F(loopEdge, ACarLeavingTheLoopIsCaughtAtOnceAndPutBackOnTheRoad) {
    gameRun game(work, {"PELMAR_FIXED_STEP=0.033333,2", "PELMAR_KEY_SCRIPT=" + e2e::padScript("loop_full_throttle.keys"),
                        "PELMAR_EVENT=b4_event", "PELMAR_CAPTURE=window:corner@412"});
    ASSERT_TRUE(game.waitFor("pelmar: respawn race ", 60)) << game.output;
    // Three race seconds more: the car back on the road.
    game.waitFor("pelmar: no such line", 3);
    const respawn r = firstRespawn(game.output);
    ASSERT_NE(std::string::npos, r.at) << game.output;
    const std::vector<raceSecond> seconds = raceSeconds(game.output);

    // It left over the landscape's edge, past the first corner, and was caught
    // just under the kill height, not by the speed of a long fall.
    EXPECT_GT(r.fromX, 295.0f) << "ran straight on past the first corner to the edge";
    EXPECT_LT(r.fromY, -4.5f);
    EXPECT_GT(r.fromY, -8.0f) << "caught at the kill height, not after a long fall";
    // The last race second on the ground before the catch: within three game
    // seconds of it the car was put back.
    const raceSecond* lastOnGround = nullptr;
    for (const raceSecond& s : seconds)
        if (s.at < r.at && s.y > -0.5f && s.wheels > 0) lastOnGround = &s;
    ASSERT_NE(nullptr, lastOnGround) << game.output;
    EXPECT_LE(r.clock - float(lastOnGround->second), 3.0f)
        << "left the ground after race second " << lastOnGround->second << ", put back at " << r.clock;

    // Put back on the road, and a race second later still on it, on its wheels.
    EXPECT_TRUE(onTheLoopRoad(r.toX, r.toZ)) << r.toX << " " << r.toZ;
    // The nearest respawn point is the one just past the corner it missed, not
    // the grid.
    EXPECT_NEAR(80.0f, r.toX, 1.0f) << "put back on the east straight";
    EXPECT_NEAR(r.toY, 0.5f, 1.0f);
    const auto after = std::find_if(seconds.begin(), seconds.end(), [&](const raceSecond& s) { return s.at > r.at; });
    ASSERT_NE(seconds.end(), after) << game.output;
    EXPECT_TRUE(onTheLoopRoad(after->x, after->z)) << after->x << " " << after->z;
    EXPECT_NEAR(after->y, 0.5f, 1.0f);
    EXPECT_GE(after->wheels, 3) << "on its wheels";
    // The race clock carries the level's 5 s respawn penalty: its next whole
    // second comes 5 s on from the catch.
    EXPECT_GE(after->second, int(std::floor(r.clock)) + 5) << "at " << r.clock << " then " << after->second;
    EXPECT_LE(after->second, int(std::floor(r.clock)) + 6) << "at " << r.clock << " then " << after->second;

    // The first corner from the chase camera as the car comes up to it: the
    // cones across the road's end stand out orange against the grass.
    ASSERT_TRUE(game.waitFor("pelmar: captured corner.bmp", 5)) << game.output;
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/corner.bmp");
    ASSERT_FALSE(picture.empty());
    // Where the road ends ahead: the middle of the picture about the horizon
    // (the cones beside the start straight are off to the side or behind).
    int orange = 0;
    for (uint32_t y = picture.height * 36 / 100; y < picture.height / 2; ++y)
        for (uint32_t x = picture.width * 3 / 10; x < picture.width * 7 / 10; ++x)
            orange += coneOrange(picture.rgb(x, y)) ? 1 : 0;
    EXPECT_GT(orange, 200) << "the corner's cones are not in sight";
    game.closeAndWait();
}

}  // namespace
