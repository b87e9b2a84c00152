// The real binary, headless, with a fixed frame time and a scripted pad, on the
// sample time trial, whose event asks for one scripted ghost: the ghost player loads
// the event's ghost file, drives its recording from the loop level's grid along its
// south edge once the race goes live, and two runs trace it identically.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/gamerun.h"

namespace {

namespace fs = std::filesystem;

class timeTrialGhost : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/pelmar-ghostrace-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        work = dir;
        fs::create_directories(work + "/run");
        fs::create_directories(work + "/runtime");
        fs::permissions(work + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
        for (const char* name : {"vfs.zip", "vfs.dat", "vfs.bin"})
            fs::copy_file(e2e::binaryDir() + "/run/" + name, work + "/run/" + name);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    std::string work;
};

// The ghost's lines, one a race second, up to the race's fourth second. The run is
// stopped once that line is read, so a ghost line written after it may or may not
// have been read yet and is not counted.
std::vector<std::string> ghostLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("pelmar: race 4 s", 0) == 0) break;
        if (line.rfind("pelmar: ghost ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

TEST_F(timeTrialGhost, TheScriptedGhostDrivesItsFileTheSameInEveryRun) {
    const char* source = std::getenv("PELMAR_SOURCE_DIR");
    const std::string pad = std::string(source ? source : ".") + "/tests/e2e/drag_full_throttle.pad";
    std::vector<std::string> runs[2];
    for (auto& lines : runs) {
        fs::remove_all(work + "/data");
        // Three steps of 1/60 s to each drawn frame: the ghost's lines come once a
        // race second, whatever the frame's length.
        e2e::gameRun game(work,
                          {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_PAD_SCRIPT=" + pad, "PELMAR_EVENT=tst_timetrial"});
        ASSERT_TRUE(game.waitFor("pelmar: race 4 s", 280)) << game.output;
        lines = ghostLines(game.output);
        game.closeAndWait();
    }
    ASSERT_GE(runs[0].size(), 3u) << "a line each race second";
    EXPECT_EQ(runs[0], runs[1]);
    // "pelmar: ghost <number> loaded <0|1> at x y z"
    float firstX = 0.0f, lastX = 0.0f;
    for (size_t i = 0; i < runs[0].size(); ++i) {
        std::istringstream line(runs[0][i].substr(std::string("pelmar: ghost ").size()));
        int number = -1, loaded = -1;
        std::string word;
        float x = 0, y = 0, z = 0;
        line >> number >> word >> loaded >> word >> x >> y >> z;
        EXPECT_EQ(0, number);
        EXPECT_EQ(1, loaded) << "the event's ghost file was read";
        if (i == 0) firstX = x;
        lastX = x;
        // The loop's south edge, where its grid is.
        EXPECT_NEAR(z, -80.0f, 2.0f) << runs[0][i];
    }
    EXPECT_NEAR(firstX, 0.0f, 2.0f) << "starts on the grid";
    EXPECT_GT(lastX - firstX, 5.0f) << "along the south edge, as the grid faces";
}

}  // namespace
