// Lessons in the real binary: on a fresh profile the lesson due before the sample
// race plays in the video state, and a confirm press from the pad script skips it;
// with every lesson seen the race starts straight away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

namespace fs = std::filesystem;

using e2e::gameRun;

constexpr double kFrame = 0.016667;

long frameOf(const std::string& output, const std::string& text) {
    const size_t at = output.find(text);
    if (at == std::string::npos) return -1;
    const size_t frame = output.rfind("pelmar: frame ", at);
    return frame == std::string::npos ? -1 : std::strtol(output.c_str() + frame + 14, nullptr, 10);
}

class tutorialRun : public e2e::runFolderTest {
protected:
    tutorialRun() : runFolderTest("tutorial") {}
    std::vector<std::string> env(const std::string& pad) {
        return {"PELMAR_FIXED_STEP=0.016667", "PELMAR_PAD_SCRIPT=" + pad, "PELMAR_EVENT=tst_dragrace"};
    }
    void freshProfile() { fs::remove_all(work + "/data"); }
    // answer_create.pad's first press only: "yes" to the first-start prompt. Its
    // later presses (for a damaged file) would fall into the lesson and skip it.
    std::string answerOnce() {
        const std::string pad = work + "/answer_once.pad";
        std::ifstream in(e2e::padScript("answer_create.pad"));
        std::ofstream out(pad);
        std::string line;
        int presses = 0;
        while (std::getline(in, line)) {
            const bool press = line.find(" 4096 ") != std::string::npos;
            if (press && ++presses > 1) break;
            out << line << "\n";
        }
        return pad;
    }
};

const char* const kIntoLesson = "pelmar: state 28 gaRace -> 37 gaVideoPlayer";
const char* const kBackToRace = "pelmar: state 37 gaVideoPlayer -> 28 gaRace";

TEST_F(tutorialRun, AFreshProfilePlaysTheLessonAndThePadSkipsIt) {
    long entered = -1, played = -1;
    {
        freshProfile();
        gameRun game(work, env(answerOnce()), false);
        ASSERT_TRUE(game.waitFor(kBackToRace, 280)) << game.output;
        entered = frameOf(game.output, kIntoLesson);
        played = frameOf(game.output, kBackToRace) - entered;
        ASSERT_GT(entered, 0) << game.output;
        // Without pictures or a voice-over the lesson ends by its own timing: the
        // third picture at 6.5 s, then the 3 s hold.
        EXPECT_GT(played, long(9.0 / kFrame)) << game.output;
        EXPECT_EQ(0, game.closeAndWait());
    }
    {
        // The same start, with a confirm press half a second into the lesson.
        freshProfile();
        const std::string pad = work + "/skip.pad";
        {
            std::ifstream in(answerOnce());
            std::ofstream out(pad);
            out << in.rdbuf();
            const double press = double(entered + 30) * kFrame;
            out << "\n" << press << " 4096 0 0 0 0\n" << press + 0.2 << " 0 0 0 0 0\n";
        }
        gameRun game(work, env(pad), false);
        ASSERT_TRUE(game.waitFor(kBackToRace, 280)) << game.output;
        EXPECT_EQ(entered, frameOf(game.output, kIntoLesson)) << game.output;
        const long skipped = frameOf(game.output, kBackToRace) - entered;
        EXPECT_LT(skipped, played / 2) << game.output;
        EXPECT_EQ(0, game.closeAndWait());
    }
}

TEST(tutorialProfile, MarkingEveryLessonSeenKeepsTheRestOfTheProfile) {
    savewriter::Profile fresh;
    fresh.itemCount = 7;
    fresh.eventCount = 12;
    fresh.values["progression.events[3].state"] = 1;
    fresh.values["settings.musicVolume"] = 6;
    fresh.values["progression.tutorialSeen[4]"] = 1;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(savewriter::encodeFile(fresh, bytes));
    const std::vector<uint8_t> seen = e2e::withAllTutorialsSeen(bytes);
    ASSERT_EQ(seen.size(), bytes.size());
    for (int i = 0; i < 19; ++i) fresh.values["progression.tutorialSeen[" + std::to_string(i) + "]"] = 1;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(savewriter::encodeFile(fresh, expected));
    EXPECT_EQ(seen, expected);
}

TEST_F(tutorialRun, WithEveryLessonSeenTheRaceStartsAtOnce) {
    freshProfile();
    gameRun game(work, env(e2e::padScript("answer_create.pad")));
    ASSERT_TRUE(game.waitFor("pelmar: race 2 s", 280)) << game.output;
    EXPECT_EQ(std::string::npos, game.output.find("gaVideoPlayer")) << game.output;
    EXPECT_EQ(0, game.closeAndWait());
}

}  // namespace
