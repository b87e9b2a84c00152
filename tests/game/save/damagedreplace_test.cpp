// A damaged profile is replaced only by a whole new one: answering yes to
// create a save over it writes the new file beside it and renames it over the
// old one, so a failed write (no room, an input/output error) or a kill before
// the rename leaves the damaged file under its name, never a gap. The damaged
// file is kept as save.bin.damaged (then .damaged.2, ...) before the rename.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "game/menus/loading/loadsavescreen.h"
#include "platform/host/os/savefile.h"
#include "platform/win/core/savedevice.h"
#include "support/flowworld.h"
#include "tools/savewriter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKilledAtRename = 42;

void killAtRename(host::SaveStep step) {
    if (step == host::SaveStep::rename) ::_exit(kKilledAtRename);
}

int killAtStepCount = -1;
void killAtStep(host::SaveStep) {
    if (--killAtStepCount == 0) ::raise(SIGKILL);
}

class DamagedReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("pelmar-damagedreplace-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        ASSERT_EQ(device.setFolderName("Profiles"), 0);
        fs::create_directories(device.getFolderPath());
        host::clearSaveFailures();
        save = gaSaveGame::create();
        states = gaStateManager::create();
        screen = static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave));
        // A file the writer makes whole, then one bit of it flipped.
        savewriter::Profile p;
        p.itemCount = static_cast<uint32_t>(save->progression->itemStates.size());
        p.eventCount = static_cast<uint32_t>(save->progression->eventRecords.size());
        std::vector<uint8_t> bytes;
        savewriter::encodeFile(p, bytes);
        savewriter::flipBit(bytes, 448 * 8 + 100);
        damaged.assign(bytes.begin(), bytes.end());
        std::ofstream(savePath(), std::ios::binary) << damaged;
    }
    void TearDown() override {
        host::clearSaveFailures();
        host::setSaveStepWatcher(nullptr);
        fs::remove_all(root);
    }
    std::string savePath() const { return device.getFolderPath() + "save.bin"; }
    std::string onDisk(const std::string& suffix = "") const {
        std::ifstream in(savePath() + suffix, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Updates until the hub is current or a prompt waits.
    bool run() {
        for (int i = 0; i < 1000; ++i) {
            states->update();
            if (states->currentId() == kStateHub || !screen->currentPrompt().empty()) return true;
        }
        return false;
    }
    // From the check to the create prompt after the damaged file's message.
    void reachTheCreatePrompt() {
        screen->request(gaLoadSaveScreen::kCheckAndLoad, 3, kStateHub, true, true);
        ASSERT_TRUE(run());
        ASSERT_EQ("NAND_07", screen->currentPrompt());
        screen->chooseButton(gaLoadSaveScreen::kButtonFirst);
        ASSERT_TRUE(run());
        ASSERT_EQ("QueryCreateSave", screen->currentPrompt());
    }
    void answerYes() {
        screen->chooseButton(gaLoadSaveScreen::kButtonFirst);
        ASSERT_TRUE(run());
    }

    fs::path root;
    wsSaveDevice device;
    flowWorld world;
    gaSaveGame* save = nullptr;
    gaStateManager* states = nullptr;
    gaLoadSaveScreen* screen = nullptr;
    std::string damaged;
};

}  // namespace

// Until the new file is whole the damaged one stays: at the create prompt,
// after a write that fails, and then the next yes replaces it with a good one.
TEST_F(DamagedReplaceTest, AFailedWriteLeavesTheDamagedFile) {
    const struct {
        const char* label;
        host::SaveStep step;
        int skip;
        int error;
    } cases[] = {{"no room for the new file's zeros", host::SaveStep::write, 0, ENOSPC},
                 {"no room for the new profile", host::SaveStep::write, 1, ENOSPC},
                 {"flush fails", host::SaveStep::syncFile, 1, EIO},
                 {"rename fails", host::SaveStep::rename, 0, EIO}};
    for (const auto& c : cases) {
        std::ofstream(savePath(), std::ios::binary | std::ios::trunc) << damaged;
        reachTheCreatePrompt();
        EXPECT_TRUE(onDisk() == damaged) << c.label << ": kept at the create prompt";
        host::injectSaveFailure(c.step, c.skip, c.error);
        answerYes();
        host::clearSaveFailures();
        EXPECT_EQ("QueryCreateSave", screen->currentPrompt()) << c.label << ": the player chooses again";
        EXPECT_TRUE(onDisk() == damaged) << c.label << ": the damaged file as it was";
        EXPECT_FALSE(fs::exists(fs::symlink_status(host::commitTempPath(savePath())))) << c.label;

        answerYes();
        ASSERT_EQ(kStateHub, states->currentId()) << c.label;
        EXPECT_EQ(onDisk().size(), save->getFileSize("save.bin")) << c.label;
        gaSaveGame reread(static_cast<uint32_t>(save->progression->itemStates.size()),
                          static_cast<uint32_t>(save->progression->eventRecords.size()));
        EXPECT_TRUE(reread.load()) << c.label << ": the new file is whole";
        // The next row starts from a damaged file again.
        states->update();
        screen->prompts.clear();
    }
}

// A run killed just before the rename leaves the damaged file under its name.
TEST_F(DamagedReplaceTest, AKillBeforeTheRenameLeavesTheDamagedFile) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        reachTheCreatePrompt();
        if (onDisk() != damaged) ::_exit(2);
        host::setSaveStepWatcher(killAtRename);
        screen->chooseButton(gaLoadSaveScreen::kButtonFirst);
        run();
        ::_exit(3);  // never reached: the rename ends the run
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), kKilledAtRename) << "2: deleted before the prompt; 3: no rename reached";
    EXPECT_TRUE(onDisk() == damaged);
}

// Answering yes keeps the damaged file as save.bin.damaged, named on stderr; a
// profile damaged again later takes the next free name, never an earlier one's.
TEST_F(DamagedReplaceTest, TheReplacedFileIsKeptAsideAndNamed) {
    std::string lastNew;
    for (const char* expected : {".damaged", ".damaged.2"}) {
        reachTheCreatePrompt();
        testing::internal::CaptureStderr();
        answerYes();
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_EQ(kStateHub, states->currentId()) << expected;
        EXPECT_NE(std::string::npos, told.find("pelmar: the damaged save " + savePath() + " is kept as " + savePath() +
                                               expected))
            << told;
        EXPECT_TRUE(onDisk(expected) == damaged) << expected;
        if (!lastNew.empty()) EXPECT_TRUE(onDisk(".damaged") == damaged) << "the earlier one is as it was";
        gaSaveGame reread(static_cast<uint32_t>(save->progression->itemStates.size()),
                          static_cast<uint32_t>(save->progression->eventRecords.size()));
        EXPECT_TRUE(reread.load()) << expected << ": the new file is whole";
        lastNew = onDisk();
        // The next round starts from a damaged file again.
        states->update();
        screen->prompts.clear();
        std::ofstream(savePath(), std::ios::binary | std::ios::trunc) << damaged;
    }
    EXPECT_FALSE(fs::exists(savePath() + ".damaged.3"));
}

// Killed before each step of the replacement in turn, the folder holds the
// damaged file at save.bin (alone, or with its second name already made), or
// the new profile there with the damaged one kept aside: never neither, so the
// next start always finds a profile at save.bin.
TEST_F(DamagedReplaceTest, AKillAtEveryStepLeavesTheOldFileOrTheNewWithTheOldAside) {
    int oldAtTheName = 0, oldAlsoAside = 0, newWithOldAside = 0;
    bool ranThrough = false;
    for (int k = 1; k <= 64 && !ranThrough; ++k) {
        const std::string context = "killed before step " + std::to_string(k);
        fs::remove_all(device.getFolderPath());
        fs::create_directories(device.getFolderPath());
        std::ofstream(savePath(), std::ios::binary) << damaged;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            reachTheCreatePrompt();
            if (screen->currentPrompt() != "QueryCreateSave" || onDisk() != damaged) ::_exit(2);
            killAtStepCount = k;
            host::setSaveStepWatcher(killAtStep);
            screen->chooseButton(gaLoadSaveScreen::kButtonFirst);
            run();
            ::_exit(states->currentId() == kStateHub ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child) << context;
        if (WIFEXITED(status)) {
            ASSERT_EQ(0, WEXITSTATUS(status)) << context << ": 2 no create prompt, 3 the hub not reached";
            ranThrough = true;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << context;
        }
        const bool asideThere = fs::exists(savePath() + ".damaged");
        const std::string atName = onDisk();
        gaSaveGame reread(static_cast<uint32_t>(save->progression->itemStates.size()),
                          static_cast<uint32_t>(save->progression->eventRecords.size()));
        const bool newLoads = reread.load();
        if (atName == damaged && !asideThere) {
            ++oldAtTheName;
        } else if (atName == damaged && onDisk(".damaged") == damaged) {
            ++oldAlsoAside;
        } else {
            EXPECT_TRUE(newLoads) << context << ": save.bin holds neither the old nor a whole new profile";
            EXPECT_TRUE(asideThere && onDisk(".damaged") == damaged) << context << ": the old one is not kept";
            ++newWithOldAside;
        }
        EXPECT_TRUE(device.exists("save.bin")) << context;
        EXPECT_FALSE(fs::exists(savePath() + ".damaged.2")) << context;
    }
    EXPECT_TRUE(ranThrough);
    // Every state of the road was met: before the second name, with both
    // names, and after the rename.
    EXPECT_GT(oldAtTheName, 0);
    EXPECT_GT(oldAlsoAside, 0);
    EXPECT_GT(newWithOldAside, 0);
}

// A kill after the second name was made leaves both; the next start shows the
// file as damaged again and going on takes the same second name, not a new one.
TEST_F(DamagedReplaceTest, AKillAfterTheSecondNameIsMadeGood) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        reachTheCreatePrompt();
        host::setSaveStepWatcher(killAtRename);
        screen->chooseButton(gaLoadSaveScreen::kButtonFirst);
        run();
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), kKilledAtRename);
    EXPECT_TRUE(onDisk() == damaged);
    EXPECT_TRUE(onDisk(".damaged") == damaged);
    reachTheCreatePrompt();
    answerYes();
    ASSERT_EQ(kStateHub, states->currentId());
    EXPECT_TRUE(onDisk(".damaged") == damaged);
    EXPECT_FALSE(fs::exists(savePath() + ".damaged.2"));
    EXPECT_FALSE(onDisk() == damaged);
}
