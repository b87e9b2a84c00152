/*
 * Tests the save device's folder resolution and per-file operations against a throwaway data home.
 * The fixture points XDG_DATA_HOME at a temporary folder named after the process and the test,
 * then resolves the device's folder. Each test then drives create, open, read, write, close,
 * exists and remove by name, and checks both the device's answers and what stands on disk. A made
 * file stays with the device until a close commits a write, so several tests expect the name to be
 * absent on disk while exists still answers true. The last test checks the singleton's create and
 * get outside the fixture.
 */
#include "engine/core/game.h"
#include "platform/win/core/savedevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every test gets its own data folder, so tests may run in parallel.
class SaveDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder name joins the process id and the test name, so different tests and separate
        // runs get different folders; remove_all clears anything a former process with the same id
        // left there.
        root = fs::temp_directory_path() / ("pelmar-save-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        // resolveFolder reads the environment when it is called, so it must come after the setenv;
        // 0 means the folder was resolved.
        ASSERT_EQ(device.resolveFolder(), 0);
    }
    void TearDown() override {
        // Closing before the folder is removed lets go of any file that a failed assertion left
        // open.
        device.close();
        fs::remove_all(root);
    }
    // The folder the fixture's resolveFolder gives: the data home, then Pelmar, then Pelmar again
    // as the title when no titled game is set.
    fs::path saveFolder() const { return root / "Pelmar" / "Pelmar"; }

    fs::path root;
    wsSaveDevice device;
};

TEST_F(SaveDeviceTest, FolderFollowsDataHomeThenHome) {
    EXPECT_EQ(device.getFolderPath(), root.string() + "/Pelmar/Pelmar/");

    // A relative data home is ignored in favour of HOME.
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);
    ::setenv("HOME", root.c_str(), 1);
    ASSERT_EQ(device.resolveFolder(), 0);
    // For example, with HOME at /tmp/x the path becomes /tmp/x/.local/share/Pelmar/Pelmar/, with
    // the trailing slash kept.
    EXPECT_EQ(device.getFolderPath(), root.string() + "/.local/share/Pelmar/Pelmar/");
}

TEST_F(SaveDeviceTest, FolderIsNamedAfterTheGameTitle) {
    struct TitledGame : elGame {
        void init() override {}
        void update(int32_t, float) override {}
        const char* getTitle() override { return "Night Run"; }
    } game;
    elGame* before = elGame::instance();
    elGame::setInstance(&game);
    ASSERT_EQ(device.resolveFolder(), 0);
    // The previous instance is restored at once because the local game ends with the test; the
    // path keeps the title taken at the resolveFolder call, as the check after the restore shows.
    elGame::setInstance(before);
    EXPECT_EQ(device.getFolderPath(), root.string() + "/Pelmar/Night Run/");
}

TEST_F(SaveDeviceTest, CreateMakesFolderAndZeroFilledFile) {
    ASSERT_FALSE(fs::exists(saveFolder()));
    EXPECT_FALSE(device.exists("graphics.dat"));
    ASSERT_TRUE(device.create("graphics.dat", 5000));  // more than one 4096 block
    EXPECT_TRUE(device.exists("graphics.dat"));
    EXPECT_TRUE(fs::is_directory(saveFolder()));

    ASSERT_TRUE(device.open("graphics.dat", elSaveDevice::modeRead));
    EXPECT_EQ(device.getSize(), 5000u);
    std::vector<uint8_t> bytes(6000, 0xAA);
    uint32_t got = 0;
    ASSERT_TRUE(device.read(0, bytes.data(), 6000, got));
    // Asking for 6000 bytes yields got = 5000: the read stops at the file's size and leaves bytes
    // 5000 to 5999 at 0xAA.
    EXPECT_EQ(got, 5000u);
    for (uint32_t i = 0; i < got; ++i) ASSERT_EQ(bytes[i], 0) << i;
    // The zeros reach the name only with the commit of a write.
    EXPECT_FALSE(fs::exists(saveFolder() / "graphics.dat"));
    ASSERT_TRUE(device.open("graphics.dat", elSaveDevice::modeReadWrite));
    // A close with no write commits nothing, so the name stays absent on disk while exists still
    // answers from the made file.
    EXPECT_TRUE(device.close());
    EXPECT_FALSE(fs::exists(saveFolder() / "graphics.dat"));
    EXPECT_TRUE(device.exists("graphics.dat"));
    ASSERT_TRUE(device.open("graphics.dat", elSaveDevice::modeReadWrite));
    const uint8_t one = 1;
    // Offset 4999 of a 5000-byte file is the last byte in range; this write makes the next close
    // commit all 5000 bytes under the name.
    ASSERT_TRUE(device.write(4999, &one, 1));
    EXPECT_TRUE(device.close());
    EXPECT_EQ(fs::file_size(saveFolder() / "graphics.dat"), 5000u);
}

TEST_F(SaveDeviceTest, WriteNeverGrowsTheFile) {
    ASSERT_TRUE(device.create("a.bin", 36));
    ASSERT_TRUE(device.open("a.bin", elSaveDevice::modeReadWrite));
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_TRUE(device.write(32, data, 4));   // ends exactly at the size
    EXPECT_TRUE(device.close());
    // A refused write throws away every write since the open.
    ASSERT_TRUE(device.open("a.bin", elSaveDevice::modeReadWrite));
    const uint8_t other[4] = {9, 9, 9, 9};
    EXPECT_TRUE(device.write(0, other, 4));
    EXPECT_FALSE(device.write(33, data, 4));  // one byte too far
    // 0xFFFFFFFE plus 4 wraps to 2 in 32 bits, which a check in 32-bit arithmetic would take as
    // being within the 36 bytes.
    EXPECT_FALSE(device.write(0xFFFFFFFEu, data, 4));  // would wrap in 32 bits
    EXPECT_EQ(device.getSize(), 36u);
    // The close answers false because a write was refused; the file keeps 36 bytes and the
    // contents of the first commit.
    EXPECT_FALSE(device.close());
    EXPECT_EQ(fs::file_size(saveFolder() / "a.bin"), 36u);

    // Read it back through a fresh open.
    ASSERT_TRUE(device.open("a.bin", elSaveDevice::modeRead));
    uint8_t back[4] = {};
    uint32_t got = 0;
    ASSERT_TRUE(device.read(32, back, 4, got));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(data, data + 4));
    // Offset 0 reads zeros, not 9s: the good write made before the refused one was thrown away
    // with it.
    ASSERT_TRUE(device.read(0, back, 4, got));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(4, 0));
    // A file opened for reading refuses writes.
    EXPECT_FALSE(device.write(0, data, 4));
}

TEST_F(SaveDeviceTest, OperationsWithoutAnOpenFile) {
    uint8_t buffer[8];
    uint32_t got = 99;
    EXPECT_FALSE(device.read(0, buffer, 8, got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(device.write(0, buffer, 8));
    EXPECT_EQ(device.getSize(), 0u);
    EXPECT_TRUE(device.close());
}

TEST_F(SaveDeviceTest, OpenModesAndMissingFiles) {
    ASSERT_TRUE(device.create("m.bin", 4));
    struct Case { int32_t mode; bool ok; } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {-1, false}};
    for (const auto& c : cases) {
        // Only modes 1 to 3 open; 0, 4 and -1 are refused, and the close after a refused open must
        // do no harm.
        EXPECT_EQ(device.open("m.bin", c.mode), c.ok) << c.mode;
        device.close();
    }
    // Opened and closed without a write: the made file is still the device's
    // own, not yet on disk under its name.
    EXPECT_FALSE(fs::exists(saveFolder() / "m.bin"));
    EXPECT_TRUE(device.exists("m.bin"));
    // Opening a missing name for read and write fails and makes no file.
    EXPECT_FALSE(device.open("missing.bin", elSaveDevice::modeReadWrite));
    EXPECT_FALSE(fs::exists(saveFolder() / "missing.bin"));
}

TEST_F(SaveDeviceTest, RemoveDeletesOnlyExistingFiles) {
    ASSERT_TRUE(device.create("r.bin", 1));
    EXPECT_TRUE(device.remove("r.bin"));
    EXPECT_FALSE(device.exists("r.bin"));
    EXPECT_FALSE(device.remove("r.bin"));
}

TEST_F(SaveDeviceTest, NamesThatLeaveTheFolderAreRefused) {
    // A file beside the save folder that a crafted name would reach.
    fs::create_directories(saveFolder());
    { std::ofstream(root / "outside.dat") << "keep"; }
    // Each name is empty, is a dot name, or holds a slash or backslash, so every one of them would
    // leave the folder or name no file.
    const char* bad[] = {"", ".", "..", "../outside.dat", "..\\outside.dat", "sub/file", "/etc/passwd", "a\\b"};
    for (const char* name : bad) {
        EXPECT_FALSE(device.exists(name)) << name;
        EXPECT_FALSE(device.create(name, 4)) << name;
        EXPECT_FALSE(device.open(name, elSaveDevice::modeRead)) << name;
        EXPECT_FALSE(device.remove(name)) << name;
    }
    EXPECT_TRUE(fs::exists(root / "outside.dat"));
    EXPECT_EQ(fs::file_size(root / "outside.dat"), 4u);
    EXPECT_FALSE(device.create(nullptr, 4));
}

TEST(SaveDeviceSingleton, CreateMakesOneInstance) {
    // This test runs outside the fixture, so no device exists yet and the singleton starts out
    // null.
    EXPECT_EQ(elSingleton<elSaveDevice>::instance(), nullptr);
    wsSaveDevice* first = wsSaveDevice::create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(wsSaveDevice::create(), first);
    EXPECT_EQ(elSingleton<elSaveDevice>::instance(), first);
    // Deleting the instance clears the singleton, so both instance and get answer null afterwards.
    delete first;
    EXPECT_EQ(elSingleton<elSaveDevice>::instance(), nullptr);
    EXPECT_EQ(wsSaveDevice::get(), nullptr);
}

}  // namespace
