// The reason a save device gives for a failed write is always that write's:
// a refused name, a missing folder or file gives its own reason and never
// carries an earlier failure's.
#include "platform/win/core/savedevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

TEST(SaveLastFailure, EachFailedWriteToldWithItsOwnReason) {
    const fs::path root = fs::temp_directory_path() / ("pelmar-lastfailure-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    // A file where the folder should be: every write there fails with the
    // system's reason.
    std::ofstream(root / "Blocked") << "not a folder";
    wsSaveDevice device;
    auto failEarlier = [&] {
        ASSERT_EQ(device.setFolderName("Blocked"), 0);
        ASSERT_FALSE(device.create("graphics.dat", 36));
        ASSERT_NE(std::string(device.getLastFailure()), "");
        ASSERT_EQ(device.setFolderName("Profiles"), 0);
        fs::create_directories(root / "Profiles");
    };
    const std::string earlier = (root / "Blocked").string() + "/:";

    // No folder known yet.
    EXPECT_FALSE(device.create("graphics.dat", 36));
    EXPECT_EQ(std::string(device.getLastFailure()), "no save folder is known");

    const struct {
        const char* label;
        std::function<bool()> write;
        const char* reason;
    } cases[] = {
        {"create, a name with a folder in it", [&] { return device.create("a/graphics.dat", 36); },
         "a/graphics.dat: not a plain file name"},
        {"open, a name with a folder in it",
         [&] { return device.open("a/graphics.dat", elSaveDevice::modeReadWrite); },
         "a/graphics.dat: not a plain file name"},
        {"open, the name of the parent", [&] { return device.open("..", elSaveDevice::modeReadWriteAlt); },
         "..: not a plain file name"},
        {"open, a missing file", [&] { return device.open("missing.bin", elSaveDevice::modeReadWrite); },
         "missing.bin: No such file or directory"},
    };
    for (const auto& c : cases) {
        failEarlier();
        EXPECT_FALSE(c.write()) << c.label;
        const std::string told = device.getLastFailure();
        EXPECT_EQ(told.find(earlier), std::string::npos) << c.label << ": " << told;
        EXPECT_NE(told.find(c.reason), std::string::npos) << c.label << ": " << told;
    }
    fs::remove_all(root);
}
