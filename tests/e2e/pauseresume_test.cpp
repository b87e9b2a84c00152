// A race paused and resumed from the keyboard alone, on the real binary,
// headless, on the fixed frame time: the sample drag race with the throttle
// (the left mouse button) held from the countdown on, paused at speed, the
// pause's Options page and its controls page opened and left, and Escape to
// resume. The race goes on as it stood: the car where it was, the clock
// running on from its time and the scene in its own light.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/picturecheck.h"
#include "support/runfolder.h"
#include "support/runlogaudit.h"

namespace {

using e2e::gameRun;

class pauseResume : public e2e::runFolderTest {
protected:
    pauseResume() : runFolderTest("resume") {}
};

// The once-a-race-second trace of the first player: the race second and how
// far down the strip the car stands.
struct raceSecond {
    int second;
    float z;
};
std::vector<raceSecond> raceSeconds(const std::string& output) {
    std::vector<raceSecond> out;
    for (size_t at = output.find("pelmar: race "); at != std::string::npos; at = output.find("pelmar: race ", at + 1)) {
        int second = 0;
        float x = 0, y = 0, z = 0;
        if (std::sscanf(output.c_str() + at, "pelmar: race %d s position %f %f %f", &second, &x, &y, &z) == 4)
            out.push_back({second, z});
    }
    return out;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

int channel(uint32_t rgb, int c) { return int(rgb >> (16 - 8 * c) & 0xFF); }

// The sample car's paint (livery 0, blue and orange) where the chase camera
// shows the car: its blue squares.
int paintPixels(const capturetest::CapturedBmp& p) {
    int n = 0;
    for (uint32_t y = 380; y < 540; y += 2)
        for (uint32_t x = 480; x < 800; x += 2) {
            const uint32_t c = p.rgb(x, y);
            n += channel(c, 2) > 110 && channel(c, 2) - channel(c, 0) > 50 ? 1 : 0;
        }
    return n;
}

// The part of the picture bleached to white (every channel above 235).
double bleached(const capturetest::CapturedBmp& p) {
    int white = 0, all = 0;
    for (uint32_t y = 0; y < p.height; y += 4)
        for (uint32_t x = 0; x < p.width; x += 4, ++all) {
            const uint32_t c = p.rgb(x, y);
            white += channel(c, 0) > 235 && channel(c, 1) > 235 && channel(c, 2) > 235 ? 1 : 0;
        }
    return all ? double(white) / all : 1.0;
}

TEST_F(pauseResume, TheResumedRaceGoesOnAsItStood) {
    std::ofstream(work + "/resume.keys") << "19 MouseLeft 15\n"  // the throttle, held to the end
                                            "25.6 Escape 0.1\n"  // pause, at speed
                                            "26.5 Down 0.1\n"
                                            "27 Down 0.1\n"
                                            "27.5 Return 0.1\n"  // the Options page
                                            "28.3 Return 0.1\n"  // its controls: the pause options
                                            "29.5 Escape 0.1\n"  // back to the pause
                                            "30.3 Escape 0.1\n"  // back to its first page
                                            "31.1 Escape 0.1\n";  // resume
    gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=tst_dragrace",
                        "PELMAR_KEY_SCRIPT=" + work + "/resume.keys",
                        "PELMAR_CAPTURE=window:before@1430,window:resumed@1880,window:later@1940"});
    ASSERT_TRUE(game.waitFor("pelmar: captured later.bmp", 300)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;

    // Paused, through the pause options and back, and resumed; the race was
    // neither started again nor ended.
    size_t at = 0;
    for (const char* change : {"state 28 gaRace -> 20 gaPauseMenu", "state 20 gaPauseMenu -> 21 gaPauseOptionsMenu",
                               "state 21 gaPauseOptionsMenu -> 20 gaPauseMenu", "state 20 gaPauseMenu -> 28 gaRace",
                               "pelmar: captured resumed.bmp"}) {
        at = game.output.find(change, at);
        ASSERT_NE(at, std::string::npos) << change << "\n" << game.output;
    }
    EXPECT_EQ(count(game.output, "pelmar: race start type"), 1u);
    EXPECT_EQ(count(game.output, "pelmar: race over"), 0u);
    // The clock runs on from where it stood, and the car moves on from where
    // it was: from one race second to the next no further than full
    // throttle takes it (it stood still through the pause).
    const std::vector<raceSecond> seconds = raceSeconds(game.output);
    ASSERT_GE(seconds.size(), 5u) << game.output;
    for (size_t i = 1; i < seconds.size(); ++i) {
        EXPECT_EQ(seconds[i].second, seconds[i - 1].second + 1);
        EXPECT_LT(seconds[i].z - seconds[i - 1].z, 45.0f) << "from race second " << seconds[i - 1].second;
    }

    // The car in view before the pause, just after it and a second on, the
    // scene in its own light.
    for (const char* name : {"before", "resumed", "later"}) {
        SCOPED_TRACE(name);
        const e2e::CheckedPicture shot = e2e::checkPicture(work, "pauseResume", name);
        EXPECT_GT(paintPixels(shot.picture), 200) << "the car is out of view";
        EXPECT_LT(bleached(shot.picture), 0.1) << "the scene is bleached white";
    }
}

}  // namespace
