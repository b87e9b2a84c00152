// What stands at a save file's temporary name, or a look at it that fails, is
// told on stderr: nothing there is removed or passed over without a word.
#include "platform/win/core/savedevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "platform/host/os/savefile.h"

namespace fs = std::filesystem;

namespace {

class SaveTempNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("pelmar-tempnotice-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "outside");
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        ASSERT_EQ(device.resolveFolder(), 0);
        fs::create_directories(device.getFolderPath());
    }
    void TearDown() override {
        device.close();
        fs::remove_all(root);
    }
    static void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    fs::path root;
    wsSaveDevice device;
};

}  // namespace

// A second name of someone's file, put at the temporary name when the run
// first names the save file or later, just before a write: the name is
// removed with the message other strangers get, the file behind it keeps its
// bytes, and the save file gets the new ones.
TEST_F(SaveTempNoticeTest, AHardLinkAtTheTemporaryNameIsRemovedWithAMessage) {
    const struct {
        bool atFirstUse;
        const char* label;
    } cases[] = {{true, "at first use"}, {false, "before a write"}};
    int index = 0;
    for (const auto& c : cases) {
        const std::string name = "graphics" + std::to_string(index++) + ".dat";
        const std::string path = device.getFolderPath() + name;
        const std::string temp = host::commitTempPath(path);
        const fs::path other = root / "outside" / name;
        put(path, "old!");
        put(other, "keep");
        auto plant = [&] { fs::create_hard_link(other, temp); };

        ::testing::internal::CaptureStderr();
        if (c.atFirstUse) plant();
        EXPECT_TRUE(device.exists(name.c_str())) << c.label;
        if (!c.atFirstUse) plant();
        ASSERT_TRUE(device.open(name.c_str(), wsSaveDevice::modeReadWrite)) << c.label;
        ASSERT_TRUE(device.write(0, "new!", 4)) << c.label;
        EXPECT_TRUE(device.close()) << c.label;
        const std::string said = ::testing::internal::GetCapturedStderr();

        EXPECT_NE(said.find("removed " + temp + ": a hard link stood at a save file's temporary name"),
                  std::string::npos)
            << c.label << ": " << said;
        // Not taken for a temporary of ours.
        EXPECT_EQ(said.find("left unfinished"), std::string::npos) << c.label << ": " << said;
        EXPECT_EQ(bytes(other), "keep") << c.label;
        EXPECT_EQ(fs::hard_link_count(other), 1u) << c.label;
        EXPECT_EQ(bytes(path), "new!") << c.label;
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp))) << c.label;
    }
}

// A temporary left by an earlier run (a regular file with no other name) is
// still removed with its own message, and only that one.
TEST_F(SaveTempNoticeTest, OurOwnLeftOverTemporaryKeepsItsMessage) {
    const std::string path = device.getFolderPath() + "save.bin";
    const std::string temp = host::commitTempPath(path);
    put(path, "old!");
    put(temp, "half");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(device.exists("save.bin"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "pelmar: removed " + temp + ", left unfinished by an earlier run\n");
    EXPECT_FALSE(fs::exists(temp));
}

// A look at the temporary that fails for a reason other than "not there" is
// told at the file's first use, with the system's reason. Here the file's
// name fits the system's limit and its temporary's (five bytes longer) does
// not.
TEST_F(SaveTempNoticeTest, AFailedLookAtTheTemporaryIsToldAtFirstUse) {
    const std::string name = std::string(252, 'n');
    const std::string path = device.getFolderPath() + name;
    put(path, "old!");
    ASSERT_TRUE(fs::exists(path));
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(device.exists(name.c_str()));
    EXPECT_TRUE(device.exists(name.c_str()));
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string expected = "pelmar: cannot look at " + host::commitTempPath(path) + ": File name too long\n";
    EXPECT_EQ(said, expected) << "once, at first use";
}
