// The sample drag race on a first visit, from a profile with no lesson seen:
// the two lessons due play out in the video state, and only then does the
// race start, where the player sees it. Pictured headless on the fixed frame
// time, a picture every 12 frames from the race's return: its countdown shows
// 3, 2 and 1 in the middle of the screen, each in its colour of the sample
// strip (blue, green, red), and the HUD shows the race's own figures from its
// first frame: the distance still to go stands in white in the readout, never
// a red 0 (a car on the grid has the whole strip before it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/countdowncolour.h"
#include "support/gamerun.h"
#include "support/profileedit.h"
#include "support/sharedrun.h"

namespace {

// The race comes back from its second lesson at frame 2,364 at one step a
// frame (the logos, the level load, then two lessons of about ten seconds
// each, played out untouched); its countdown takes the next three seconds.
constexpr int kBackToRace = 2364;

std::vector<int> countdownFrames() {
    std::vector<int> frames;
    for (int frame = kBackToRace + 3; frame <= kBackToRace + 243; frame += 12) frames.push_back(frame);
    return frames;
}

std::string pictureName(int frame) { return "lessonstart" + std::to_string(frame); }

class lessonStart : public e2e::sharedRunTest<lessonStart> {
public:
    static e2e::runPlan plan() {
        std::string captures;
        for (int frame : countdownFrames())
            captures += (captures.empty() ? "" : ",") + std::string("window:") + pictureName(frame) + "@" +
                        std::to_string(frame);
        e2e::runPlan p;
        p.kind = "lessonstart";
        p.env = {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=tst_dragrace", "PELMAR_CAPTURE=" + captures};
        p.until = {"pelmar: captured " + pictureName(countdownFrames().back()) + ".bmp"};
        p.seconds = 900;
        std::map<std::string, uint32_t> unseen;
        for (int i = 0; i < 19; ++i) unseen["progression.tutorialSeen[" + std::to_string(i) + "]"] = 0;
        p.profile = e2e::withProfileValues(e2e::firstStartProfile(), unseen);
        return p;
    }
};

using countdowntest::middleColour;

TEST_F(lessonStart, BothLessonsPlayBeforeTheRaceStarts) {
    ASSERT_TRUE(run().reached) << output();
    const std::string back = "pelmar: frame " + std::to_string(kBackToRace) + "\npelmar: state 37 gaVideoPlayer -> 28 gaRace";
    EXPECT_NE(std::string::npos, output().find(back)) << "the race returns from its lessons elsewhere:\n" << output();
    const size_t start = output().find("pelmar: race start type 14");
    const size_t lastLesson = output().rfind("-> 37 gaVideoPlayer");
    ASSERT_NE(std::string::npos, start);
    EXPECT_LT(lastLesson, start) << "the race starts after its lessons";
}

TEST_F(lessonStart, TheCountdownShowsThreeTwoOneAfterTheLessons) {
    std::vector<int> seen;
    size_t pictures = 0;
    for (int frame : countdownFrames()) {
        const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(pictureFile(pictureName(frame) + ".bmp"));
        if (picture.empty()) continue;
        ++pictures;
        const int colour = middleColour(picture);
        if (colour >= 0 && (seen.empty() || seen.back() != colour)) seen.push_back(colour);
    }
    EXPECT_GT(pictures, countdownFrames().size() / 2);
    const std::vector<int> countdown = {2, 1, 0};
    EXPECT_NE(std::search(seen.begin(), seen.end(), countdown.begin(), countdown.end()), seen.end())
        << "colours seen in the middle: " << ::testing::PrintToString(seen);
}

// The distance readout (top left, its figures left of "FT") while the car
// stands on the grid: white figures, no red.
TEST_F(lessonStart, TheHudShowsTheDistanceToGoFromTheFirstFrame) {
    size_t counted = 0;
    for (int frame : countdownFrames()) {
        const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(pictureFile(pictureName(frame) + ".bmp"));
        if (picture.empty() || middleColour(picture) < 0) continue;
        ++counted;
        int red = 0, white = 0;
        for (uint32_t y = 126; y < 150; ++y)
            for (uint32_t x = 190; x < 226; ++x) {
                const uint32_t rgb = picture.rgb(x, y);
                const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
                red += r > 180 && g < 120 && b < 120;
                white += r > 200 && g > 200 && b > 200;
            }
        EXPECT_EQ(0, red) << "frame " << frame << ": a red figure in the distance readout";
        EXPECT_GT(white, 20) << "frame " << frame << ": no figures in the distance readout";
    }
    EXPECT_GT(counted, 5u);
}

}  // namespace
