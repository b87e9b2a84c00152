// A temporary left beside a save file by a run killed before its rename is
// removed once the real file has been read, and only then.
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
        EXPECT_TRUE(fs::exists(temp)) << "kept while the real file is open";
        char buffer[4] = {};
        uint32_t got = 0;
        ASSERT_TRUE(device.read(0, buffer, 4, got));
        EXPECT_EQ(4u, got);
        device.close();
        EXPECT_FALSE(fs::exists(temp)) << name;
        EXPECT_TRUE(fs::exists(path)) << name;
    }
}

TEST_F(SaveStaleTempTest, WithoutTheRealFileTheTemporaryStays) {
    const std::string temp = host::commitTempPath(folder() + "save.bin");
    put(temp, "half");
    EXPECT_FALSE(device.open("save.bin", wsSaveDevice::modeRead));
    device.close();
    EXPECT_TRUE(fs::exists(temp));
}
