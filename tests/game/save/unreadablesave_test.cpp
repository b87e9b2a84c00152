// A profile that stands at its name but cannot be read is never taken for a
// first start or a damaged file: the player is told once and plays on without
// saving, the file stays byte for byte, and the next start reads it again.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "game/menus/loading/loadsavescreen.h"
#include "platform/host/os/savefile.h"
#include "platform/win/core/savedevice.h"
#include "support/flowworld.h"
#include "tools/savewriter.h"

namespace fs = std::filesystem;

namespace {

using Step = wsSaveDevice::ReadStep;

class UnreadableSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("pelmar-unreadable-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        ASSERT_EQ(device.setFolderName("Profiles"), 0);
        fs::create_directories(device.getFolderPath());
        wsSaveDevice::clearReadFaults();
        host::clearSaveFailures();
        save = gaSaveGame::create();
        states = gaStateManager::create();
        screen = static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave));
        // A profile with progress, as the writer makes it whole.
        savewriter::Profile p;
        p.itemCount = static_cast<uint32_t>(save->progression->itemStates.size());
        p.eventCount = static_cast<uint32_t>(save->progression->eventRecords.size());
        p.values["settings.cameraMode"] = 2;
        p.values["statistics.counters[1]"] = 5;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(savewriter::encodeFile(p, bytes));
        profile.assign(bytes.begin(), bytes.end());
    }
    void TearDown() override {
        wsSaveDevice::clearReadFaults();
        fs::remove_all(root);
    }
    std::string savePath() const { return device.getFolderPath() + "save.bin"; }
    std::string onDisk() const {
        std::ifstream in(savePath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Names in the save folder but save.bin.
    std::vector<std::string> othersInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(device.getFolderPath()))
            if (e.path().filename() != "save.bin") names.push_back(e.path().filename().string());
        return names;
    }
    // Updates until the hub is current or a prompt waits.
    bool run() {
        for (int i = 0; i < 1000; ++i) {
            states->update();
            if (states->currentId() == kStateHub || !screen->currentPrompt().empty()) return true;
        }
        return false;
    }
    // A check as at a start; each prompt answered with its first button
    // (Return) until the hub is reached. The prompts shown.
    std::vector<std::string> startAnsweringReturn(int32_t action = gaLoadSaveScreen::kCheckAndLoad) {
        screen->prompts.clear();
        screen->request(action, 3, kStateHub, true, true);
        for (int answers = 0; answers < 6; ++answers) {
            if (!run()) break;
            if (states->currentId() == kStateHub) break;
            screen->chooseButton(gaLoadSaveScreen::kButtonFirst);
        }
        // Leave the hub for the next request.
        states->update();
        return screen->prompts;
    }

    fs::path root;
    wsSaveDevice device;
    flowWorld world;
    gaSaveGame* save = nullptr;
    gaStateManager* states = nullptr;
    gaLoadSaveScreen* screen = nullptr;
    std::string profile;
};

}  // namespace

// Each cause, met at the check or part-way through the load: one message, Return
// plays on without saving, a later save and a later check write nothing and ask
// nothing, and the file is byte for byte as it was.
TEST_F(UnreadableSaveTest, AnUnreadableProfileSurvivesReturnAtEveryPrompt) {
    const struct {
        const char* label;
        Step step;
        int error;
        int skip;
        const char* reason;
    } cases[] = {
        {"no right to read it", Step::open, EACCES, 0, std::strerror(EACCES)},
        {"no file handle left", Step::open, EMFILE, 0, std::strerror(EMFILE)},
        {"input/output error at the check", Step::read, EIO, 0, std::strerror(EIO)},
        {"short read at the check", Step::read, 0, 0, "could be read"},
        // The check reads the file in one piece; the load's reads follow.
        {"no right to read it at the load", Step::open, EACCES, 1, std::strerror(EACCES)},
        {"input/output error at the load's first chunk", Step::read, EIO, 1, std::strerror(EIO)},
        {"input/output error part-way through the load", Step::read, EIO, 3, std::strerror(EIO)},
        {"short read part-way through the load", Step::read, 0, 2, "bytes could be read at offset"},
    };
    for (const auto& c : cases) {
        std::ofstream(savePath(), std::ios::binary | std::ios::trunc) << profile;
        save->savingSuspended = 0;
        testing::internal::CaptureStderr();
        wsSaveDevice::injectReadFault(c.step, c.error, c.skip, "save.bin");
        const std::vector<std::string> prompts = startAnsweringReturn();
        wsSaveDevice::clearReadFaults();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::vector<std::string>{"SaveUnreadable"}, prompts) << c.label << "\n" << told;
        EXPECT_EQ(kStateHub, states->currentId()) << c.label;
        EXPECT_TRUE(save->savingSuspended) << c.label;
        const std::string line = "pelmar: the save could not be read: ";
        EXPECT_NE(std::string::npos, told.find(line)) << c.label << "\n" << told;
        EXPECT_NE(std::string::npos, told.find(c.reason)) << c.label << "\n" << told;
        EXPECT_NE(std::string::npos, told.find("save.bin")) << c.label << "\n" << told;
        EXPECT_TRUE(onDisk() == profile) << c.label << ": the file after the start";

        // A save of a changed profile writes nothing; a later check in the same
        // run asks nothing more.
        save->stats.dirty = 1;
        EXPECT_TRUE(startAnsweringReturn(gaLoadSaveScreen::kSaveWhenDirty).empty()) << c.label;
        EXPECT_TRUE(startAnsweringReturn().empty()) << c.label;
        EXPECT_TRUE(onDisk() == profile) << c.label << ": the file after the run";
        EXPECT_TRUE(othersInFolder().empty()) << c.label << ": " << othersInFolder().front();

        // The next start reads it: no prompt, the profile's progress is in play.
        save->savingSuspended = 0;
        EXPECT_TRUE(startAnsweringReturn().empty()) << c.label;
        EXPECT_EQ(2, save->settings.cameraMode) << c.label;
        EXPECT_TRUE(onDisk() == profile) << c.label << ": the file after the next start";
    }
}

// What is not a regular file stands where the profile should be: the same
// message, and nothing is made over it.
TEST_F(UnreadableSaveTest, AFolderOrAFifoAtTheNameIsToldAndLeft) {
    const struct {
        const char* label;
        bool fifo;
        const char* reason;
    } cases[] = {{"a folder", false, std::strerror(EISDIR)}, {"a fifo", true, "not a regular file but a fifo"}};
    for (const auto& c : cases) {
        fs::remove_all(savePath());
        if (c.fifo)
            ASSERT_EQ(::mkfifo(savePath().c_str(), 0644), 0);
        else
            fs::create_directories(fs::path(savePath()) / "inside");
        save->savingSuspended = 0;
        testing::internal::CaptureStderr();
        const std::vector<std::string> prompts = startAnsweringReturn();
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::vector<std::string>{"SaveUnreadable"}, prompts) << c.label << "\n" << told;
        EXPECT_NE(std::string::npos, told.find(savePath() + ": " + c.reason)) << c.label << "\n" << told;
        EXPECT_EQ(kStateHub, states->currentId()) << c.label;
        EXPECT_TRUE(c.fifo ? fs::is_fifo(savePath()) : fs::is_directory(fs::path(savePath()) / "inside")) << c.label;
        EXPECT_TRUE(othersInFolder().empty()) << c.label;
    }
}
