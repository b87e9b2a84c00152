// The drag strip's first visit the way a player at a slow frame rate reaches
// it: from a first start (no lesson seen) through the hub's pause, Menus, Event select and the
// strip's briefing, three game steps a frame (the game side of a machine that
// draws below 20 frames a second), both lessons skipped with Return and more
// presses while the race comes back (tests/e2e/hub_drag_lessons.keys). The
// countdown and the race clock start when the race is seen: a picture every
// three frames from the lessons' end shows 3, 2 and 1 in their colours (blue,
// green, red) soon after the race is back, and the race clock's first second
// passes only once the three seconds of countdown have run after the return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/countdowncolour.h"
#include "support/gamerun.h"
#include "support/profileedit.h"
#include "support/sharedrun.h"

namespace {

// The race comes back from its second lesson near frame 718 on this road;
// the pictures cover the lessons' end and the countdown with room either side.
constexpr int kFirstPicture = 660;
constexpr int kLastPicture = 861;
constexpr int kPictureStep = 3;
// Game frames of three steps: 20 a game second.
constexpr int kFramesPerSecond = 20;

std::string pictureName(int frame) { return "hublesson" + std::to_string(frame); }

// The frame number printed just before `at` in the trace, or -1.
int frameBefore(const std::string& output, size_t at) {
    const std::string key = "pelmar: frame ";
    const size_t line = output.rfind(key, at);
    return line == std::string::npos ? -1 : std::atoi(output.c_str() + line + key.size());
}

class hubLessonStart : public e2e::sharedRunTest<hubLessonStart> {
public:
    static e2e::runPlan plan() {
        std::string captures;
        for (int frame = kFirstPicture; frame <= kLastPicture; frame += kPictureStep)
            captures += (captures.empty() ? "window:" : ",window:") + pictureName(frame) + "@" + std::to_string(frame);
        e2e::runPlan p;
        p.kind = "hublessonstart";
        p.env = {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_EVENT=hub:green", "PELMAR_DRAW_EVERY=8",
                 "PELMAR_KEY_SCRIPT=" + e2e::padScript("hub_drag_lessons.keys"), "PELMAR_CAPTURE=" + captures};
        p.until = {"pelmar: captured " + pictureName(kLastPicture) + ".bmp"};
        p.seconds = 900;
        // A first start's profile with no lesson seen.
        std::map<std::string, uint32_t> unseen;
        for (int i = 0; i < 19; ++i) unseen["progression.tutorialSeen[" + std::to_string(i) + "]"] = 0;
        p.profile = e2e::withProfileValues(e2e::firstStartProfile(), unseen);
        return p;
    }

    // Where the race state is entered from its last lesson, and its frame.
    static size_t returnAt() { return output().rfind("pelmar: state 37 gaVideoPlayer -> 28 gaRace"); }
    static int returnFrame() { return frameBefore(output(), returnAt()); }
};

using countdowntest::middleColour;

TEST_F(hubLessonStart, TheRaceStartsFromTheHubAfterBothLessons) {
    EXPECT_NE(std::string::npos, output().find("pelmar: state 30 gaRaceFacility -> 27 gaLoadSaveScreen"))
        << "the drag strip is not reached through the hub:\n" << output();
    const size_t back = returnAt();
    ASSERT_NE(std::string::npos, back) << output();
    // Both lessons ran and both were skipped by the player.
    size_t lessons = 0, skipped = 0;
    for (size_t at = output().find("-> 37 gaVideoPlayer"); at < back; at = output().find("-> 37 gaVideoPlayer", at + 1))
        ++lessons;
    for (size_t at = output().find("pelmar: lesson skipped"); at < back; at = output().find("pelmar: lesson skipped", at + 1))
        ++skipped;
    EXPECT_EQ(3u, lessons) << "the hub's lesson and the drag strip's two";
    EXPECT_EQ(3u, skipped);
    const size_t start = output().find("pelmar: race start type 14", back);
    EXPECT_NE(std::string::npos, start) << "the race starts after its last lesson";
    EXPECT_EQ(std::string::npos, output().find("gaRace -> 20 gaPauseMenu", back)) << "no pause opened";
    const int frame = returnFrame();
    EXPECT_GT(frame, kFirstPicture) << "the pictures must begin before the race is back";
    EXPECT_LT(frame + 4 * kFramesPerSecond, kLastPicture) << "the pictures must cover the countdown";
}

// The race clock's first second ends three seconds of countdown plus one
// after the race is back: a countdown that ran behind the lessons would start
// the clock at once.
TEST_F(hubLessonStart, TheRaceClockStartsAfterTheCountdownWhereTheRaceIsSeen) {
    const size_t back = returnAt();
    ASSERT_NE(std::string::npos, back);
    const size_t firstSecond = output().find("pelmar: race 1 s", back);
    ASSERT_NE(std::string::npos, firstSecond) << output().substr(back);
    const int frames = frameBefore(output(), firstSecond) - returnFrame();
    EXPECT_GE(frames, 4 * kFramesPerSecond - 4) << "the race clock ran before its countdown was seen";
    EXPECT_LE(frames, 4 * kFramesPerSecond + 8) << "the countdown was held back";
}

TEST_F(hubLessonStart, TheCountdownShowsThreeTwoOneSoonAfterTheRaceIsBack) {
    const int back = returnFrame();
    ASSERT_GT(back, 0);
    std::vector<int> seen;
    int firstNumber = -1;
    size_t pictures = 0;
    for (int frame = kFirstPicture; frame <= kLastPicture; frame += kPictureStep) {
        const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(pictureFile(pictureName(frame) + ".bmp"));
        if (picture.empty()) continue;
        ++pictures;
        const int colour = middleColour(picture);
        if (colour < 0) continue;
        if (frame <= back) ADD_FAILURE() << "frame " << frame << ": a countdown colour while the lessons still show";
        if (firstNumber < 0) firstNumber = frame;
        if (seen.empty() || seen.back() != colour) seen.push_back(colour);
    }
    EXPECT_GT(pictures, size_t((kLastPicture - kFirstPicture) / kPictureStep / 2));
    const std::vector<int> countdown = {2, 1, 0};
    EXPECT_NE(std::search(seen.begin(), seen.end(), countdown.begin(), countdown.end()), seen.end())
        << "colours seen in the middle: " << ::testing::PrintToString(seen);
    // The first number is seen within half a game second of the return: the
    // black of the lessons' end lifts at once onto the "3".
    ASSERT_GT(firstNumber, 0) << "no countdown number seen";
    EXPECT_LE(firstNumber - back, kFramesPerSecond / 2) << "the race came back at frame " << back;
    EXPECT_EQ(2, seen.front()) << "the first number seen is not the blue 3";
}

}  // namespace
