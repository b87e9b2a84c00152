// Lessons in the real binary: on a fresh profile the lesson due before the sample
// race plays in the video state, and a confirm press from the pad script skips it;
// once the profile is saved a second run shows it no more; with every lesson seen
// the race starts straight away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"
#include "tools/savewriter.h"

namespace {

namespace fs = std::filesystem;

using e2e::gameRun;

// Three steps of 1/60 s to each drawn frame: the length of a frame in game time.
constexpr double kFrame = 3 * 0.016667;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The dump of a profile the game wrote: its item count from the progression chunk's
// first pairs, its event count the one whose layout has the file's size and whose
// check values hold (as the harness reads the first-start profile).
std::string profileDump(const std::vector<uint8_t>& file) {
    auto bit = [&](size_t index) { return index / 8 < file.size() ? (file[index / 8] >> (index % 8)) & 1 : 0; };
    const size_t first = 448 * 8 + 16;
    uint32_t items = 0;
    while (bit(first + 2 * items) == 1 && bit(first + 2 * items + 1) == 0) ++items;
    for (uint32_t events = 0; events < 2000; ++events) {
        if (savewriter::layoutFor(items, events).fileSize != file.size()) continue;
        const std::string dump = savewriter::dumpFile(file, items, events);
        if (dump.find(".check bad") == std::string::npos) return dump;
    }
    return {};
}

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
        return {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_PAD_SCRIPT=" + pad, "PELMAR_EVENT=tst_dragrace"};
    }
    void freshProfile() { fs::remove_all(work + "/data"); }
    // answer_create.pad's first two presses only: "yes" to the first-start prompt
    // (at three steps a frame the first press comes before the prompt shows). Its
    // later press (for a damaged file) would fall into the lesson and skip it.
    std::string answerOnce() {
        const std::string pad = work + "/answer_once.pad";
        std::ifstream in(e2e::padScript("answer_create.pad"));
        std::ofstream out(pad);
        std::string line;
        int presses = 0;
        while (std::getline(in, line)) {
            const bool press = line.find(" 4096 ") != std::string::npos;
            if (press && ++presses > 2) break;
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
        // The same start, with a confirm press half a second into the lesson; then
        // the race is paused and quit, which saves the profile on the way to the hub,
        // where the hub's own lesson is due.
        freshProfile();
        const std::string pad = work + "/skip.pad";
        {
            std::ifstream in(answerOnce());
            std::ofstream out(pad);
            out << in.rdbuf();
            const double lesson = double(entered) * kFrame;
            const double press = lesson + 0.5;
            out << "\n" << press << " 4096 0 0 0 0\n" << press + 0.2 << " 0 0 0 0 0\n";
            // Back in the race the next due lesson (the drag race's own) comes at
            // once: a press skips it too. Then, mid-race, start pauses; three downs
            // from "resume" reach "quit"; confirm, then yes.
            const double second = lesson + 100.0 / 60.0;
            const double pause = lesson + 430.0 / 60.0;
            const struct {
                double at;
                const char* buttons;
            } presses[] = {{second, "4096"},     {pause, "16"},          {pause + 1.0, "2"}, {pause + 1.4, "2"},
                           {pause + 1.8, "2"},   {pause + 2.3, "4096"},  {pause + 3.3, "4096"}};
            for (const auto& p : presses)
                out << p.at << " " << p.buttons << " 0 0 0 0\n" << p.at + 0.1 << " 0 0 0 0 0\n";
        }
        gameRun game(work, env(pad), false);
        ASSERT_TRUE(game.waitFor(kBackToRace, 280)) << game.output;
        EXPECT_EQ(entered, frameOf(game.output, kIntoLesson)) << game.output;
        const long skipped = frameOf(game.output, kBackToRace) - entered;
        EXPECT_LT(skipped, played / 2) << game.output;
        ASSERT_TRUE(game.waitFor("state 28 gaRace -> 20 gaPauseMenu", 400)) << game.output;
        ASSERT_TRUE(game.waitFor("state 27 gaLoadSaveScreen -> 30 gaRaceFacility", 400)) << game.output;
        EXPECT_TRUE(game.waitFor("state 30 gaRaceFacility -> 37 gaVideoPlayer", 400)) << game.output;
        EXPECT_EQ(0, game.closeAndWait());
    }
    // Both lessons were saved as seen on the way to the hub ...
    const std::string dump = profileDump(readFile(e2e::savePath(work)));
    ASSERT_FALSE(dump.empty());
    EXPECT_NE(std::string::npos, dump.find("progression.tutorialSeen[7] 1\n")) << dump;
    EXPECT_NE(std::string::npos, dump.find("progression.tutorialSeen[5] 1\n")) << dump;
    {
        // ... so a second run from that save starts the race with no lesson.
        gameRun game(work, env(e2e::padScript("answer_create.pad")), false);
        ASSERT_TRUE(game.waitFor("pelmar: race 2 s", 280)) << game.output;
        EXPECT_EQ(std::string::npos, game.output.find("gaVideoPlayer")) << game.output;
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
