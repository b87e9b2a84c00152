// A temporary left beside a save file by a run killed before its rename was
// never committed: the first time a run names the file, it is removed.
#include "platform/win/core/savedevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/host/os/savefile.h"

namespace fs = std::filesystem;

namespace {

class SaveStaleTempTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("pelmar-staletemp-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        ASSERT_EQ(device.resolveFolder(), 0);
        fs::create_directories(device.getFolderPath());
    }
    void TearDown() override {
        device.close();
        fs::remove_all(root);
    }
    void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string folder() const { return device.getFolderPath(); }

    fs::path root;
    wsSaveDevice device;
};

}  // namespace

TEST_F(SaveStaleTempTest, ReadingTheFileRemovesItsStaleTemporary) {
    for (const char* name : {"save.bin", "graphics.dat"}) {
        const std::string path = folder() + name;
        const std::string temp = host::commitTempPath(path);
        EXPECT_EQ(folder() + "." + name + ".tmp", temp);
        put(path, "real");
        put(temp, "half");
        ASSERT_TRUE(device.open(name, wsSaveDevice::modeRead));
        EXPECT_FALSE(fs::exists(temp)) << "gone before the real file is read";
        char buffer[4] = {};
        uint32_t got = 0;
        ASSERT_TRUE(device.read(0, buffer, 4, got));
        EXPECT_EQ(4u, got);
        device.close();
        EXPECT_FALSE(fs::exists(temp)) << name;
        EXPECT_TRUE(fs::exists(path)) << name;
    }
}

// Whatever the real file holds, or when it is missing, its temporary goes
// before the first answer about that file, and the answer is the real file's:
// a temporary is never taken in its place, however whole it looks.
TEST_F(SaveStaleTempTest, TheTemporaryGoesWhateverTheRealFileHolds) {
    enum class Real { whole, missing, empty, zeros };
    enum class First { exists, openForReading, openForWriting };
    const struct {
        Real real;
        First first;
    } cases[] = {
        {Real::whole, First::exists},          {Real::missing, First::exists},
        {Real::empty, First::exists},          {Real::zeros, First::exists},
        {Real::missing, First::openForReading}, {Real::zeros, First::openForReading},
        {Real::whole, First::openForWriting},  {Real::missing, First::openForWriting},
    };
    int index = 0;
    for (const auto& c : cases) {
        // One name per case: each is touched for the first time in this run.
        const std::string name = "file" + std::to_string(index++) + ".bin";
        const std::string path = folder() + name;
        const std::string temp = host::commitTempPath(path);
        put(temp, "a whole new file");
        if (c.real == Real::whole) put(path, "the old file");
        if (c.real == Real::empty) put(path, "");
        if (c.real == Real::zeros) put(path, std::string(16, '\0'));
        bool answer = false;
        if (c.first == First::exists) answer = device.exists(name.c_str());
        if (c.first == First::openForReading) answer = device.open(name.c_str(), wsSaveDevice::modeRead);
        if (c.first == First::openForWriting) answer = device.open(name.c_str(), wsSaveDevice::modeReadWrite);
        const std::string context = name + " real " + std::to_string(static_cast<int>(c.real));
        EXPECT_FALSE(fs::exists(temp)) << context;
        EXPECT_EQ(c.real != Real::missing, answer) << context;
        if (answer && c.first != First::exists) {
            EXPECT_EQ(device.getSize(), c.real == Real::whole ? 12u : c.real == Real::zeros ? 16u : 0u) << context;
        }
        EXPECT_TRUE(device.close()) << context;
        EXPECT_EQ(c.real != Real::missing, fs::exists(path)) << context;
        EXPECT_FALSE(fs::exists(temp)) << context;
    }
}

// The temporary of a file made in this run is that file until its first
// commit, not a left-over: later calls keep it.
TEST_F(SaveStaleTempTest, TheTemporaryOfAFileMadeThisRunStays) {
    ASSERT_TRUE(device.create("made.bin", 8));
    const std::string temp = host::commitTempPath(folder() + "made.bin");
    EXPECT_TRUE(fs::exists(temp));
    EXPECT_TRUE(device.exists("made.bin"));
    ASSERT_TRUE(device.open("made.bin", wsSaveDevice::modeRead));
    EXPECT_EQ(device.getSize(), 8u);
    device.close();
    EXPECT_TRUE(fs::exists(temp));
}
