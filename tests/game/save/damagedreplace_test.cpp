// A damaged profile is replaced only by a whole new one: answering yes to
// create a save over it writes the new file beside it and renames it over the
// old one, so a failed write (no room, an input/output error) or a kill before
// the rename leaves the damaged file under its name, never a gap.
#include <gtest/gtest.h>

#include <cerrno>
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
    std::string onDisk() const {
        std::ifstream in(savePath(), std::ios::binary);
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
