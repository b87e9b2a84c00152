// A profile with progress that the real binary cannot read (no right to read
// it, an input/output error part-way, a fifo at its name) survives a start
// answered with Return at every prompt, byte for byte: the game says once that
// the save could not be read, plays on without saving, and the next start
// reads the file again. The tests run as root, where no right to read stops
// nothing: those faults come through the save device's read-fault switch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/profileedit.h"
#include "support/runfolder.h"

namespace {

namespace fs = std::filesystem;

using e2e::gameRun;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class unreadableSave : public e2e::runFolderTest {
protected:
    unreadableSave() : runFolderTest("unreadable") {}
    // Three steps of 1/60 s to each drawn frame: the runs check the way to the
    // race, most of it the start-up logos.
    static constexpr const char* kStep = "PELMAR_FIXED_STEP=0.016667,3";
    std::vector<std::string> env(const std::string& fault) const {
        std::vector<std::string> e{kStep, "PELMAR_KEY_SCRIPT=" + e2e::padScript("return_at_every_prompt.keys"),
                                   "PELMAR_EVENT=tst_dragrace"};
        if (!fault.empty()) e.push_back("PELMAR_SAVE_READ_FAULT=" + fault);
        return e;
    }
    // Names in the save folder that belong to the profile but save.bin: a
    // temporary or a kept copy.
    std::vector<std::string> profileNamesBesides() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(e2e::savePath(work)).parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name != "save.bin" && name.find("save.bin") != std::string::npos) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(unreadableSave, AProfileThatCannotBeReadSurvivesReturnAtEveryPrompt) {
    const std::vector<uint8_t> profile = e2e::withProfileValues(
        e2e::firstStartProfile(), {{"settings.cameraMode", 2}, {"statistics.counters[1]", 5}});
    ASSERT_FALSE(profile.empty());
    const struct {
        const char* label;
        const char* fault;
        const char* reason;
    } cases[] = {
        {"no right to read it", "save.bin:open:EACCES", "Permission denied"},
        // The check reads the file in one piece; the load's third chunk fails.
        {"an input/output error part-way through the load", "save.bin:read:EIO:3", "Input/output error"},
    };
    for (const auto& c : cases) {
        fs::create_directories(fs::path(e2e::savePath(work)).parent_path());
        std::ofstream(e2e::savePath(work), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(profile.data()), static_cast<std::streamsize>(profile.size()));
        e2e::writeSmallWindowSettings(work);
        {
            gameRun game(work, env(c.fault), false);
            ASSERT_TRUE(game.waitFor("-> 28 gaRace", 200)) << c.label << "\n" << game.output;
            EXPECT_EQ(1u, count(game.output, "pelmar: prompt ")) << c.label << "\n" << game.output;
            EXPECT_EQ(1u, count(game.output, "pelmar: prompt SaveUnreadable")) << c.label << "\n" << game.output;
            EXPECT_EQ(1u, count(game.output, "pelmar: the save could not be read: " + e2e::savePath(work) + ": " +
                                                 c.reason))
                << c.label << "\n" << game.output;
            EXPECT_NE(std::string::npos, game.output.find("pelmar: playing without saves")) << c.label;
            EXPECT_EQ(0, game.closeAndWait()) << c.label;
        }
        EXPECT_TRUE(readFile(e2e::savePath(work)) == profile) << c.label << ": the profile changed";
        EXPECT_TRUE(profileNamesBesides().empty()) << c.label << ": " << profileNamesBesides().front();

        // The next start reads it again: no prompt, and it stays as it is.
        gameRun again(work, env(""), false);
        ASSERT_TRUE(again.waitFor("-> 28 gaRace", 200)) << c.label << "\n" << again.output;
        EXPECT_EQ(std::string::npos, again.output.find("pelmar: prompt")) << c.label << "\n" << again.output;
        EXPECT_EQ(0, again.closeAndWait()) << c.label;
        EXPECT_TRUE(readFile(e2e::savePath(work)) == profile) << c.label << ": the profile changed on the next start";
    }
}

// A fifo at the profile's name neither holds the game on the save screen nor
// deafens it to the close request: it is told, Return plays on, SIGTERM ends
// the game, and the fifo is still there.
TEST_F(unreadableSave, AFifoAtTheNameIsToldAndTheGameStillCloses) {
    fs::create_directories(fs::path(e2e::savePath(work)).parent_path());
    ASSERT_EQ(0, ::mkfifo(e2e::savePath(work).c_str(), 0644));
    e2e::writeSmallWindowSettings(work);
    gameRun game(work, env(""), false);
    ASSERT_TRUE(game.waitFor("-> 28 gaRace", 200)) << game.output;
    EXPECT_NE(std::string::npos,
              game.output.find("pelmar: the save could not be read: " + e2e::savePath(work) +
                               ": not a regular file but a fifo"))
        << game.output;
    EXPECT_EQ(1u, count(game.output, "pelmar: prompt ")) << game.output;
    EXPECT_EQ(0, game.closeAndWait());
    EXPECT_TRUE(fs::is_fifo(e2e::savePath(work)));
}

}  // namespace
