// A fixed-step run is a function of its inputs: how fast the loader thread
// reads and the render thread makes textures must not move what happens on
// which frame. The vehicle test loads each next vehicle asynchronously and
// shows it once it is loaded; one run goes as fast as the machine allows, one
// has every asynchronous read and texture pass held back (PELMAR_SLOW_LOADS),
// as a busy machine would, and both must show the vehicles, and change state,
// on the same frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/sharedrun.h"

namespace {

// The traced lines that tell what the game did, each after the frame it
// happened on ("<frame>: <line>").
std::vector<std::string> framedEvents(const std::string& output) {
    std::vector<std::string> events;
    std::istringstream lines(output);
    std::string line, frame = "0";
    const std::string framePrefix = "pelmar: frame ";
    while (std::getline(lines, line)) {
        if (line.rfind(framePrefix, 0) == 0)
            frame = line.substr(framePrefix.size());
        else if (line.rfind("pelmar: state ", 0) == 0 || line.rfind("pelmar: vehicle test shows ", 0) == 0)
            events.push_back(frame + ": " + line);
    }
    return events;
}

TEST(loadPace, HeldBackLoadsLeaveAFixedStepRunAsItWas) {
    const struct {
        const char* name;
        std::vector<std::string> env;
    } runs[] = {{"as fast as it goes", {}}, {"loads held back a second", {"PELMAR_SLOW_LOADS=1000"}}};
    // Both runs at once, each in its own folder.
    std::vector<std::string> folders;
    std::vector<std::unique_ptr<e2e::gameRun>> games;
    for (const auto& r : runs) {
        folders.push_back(e2e::makeRunFolder("loadpace"));
        ASSERT_FALSE(folders.back().empty());
        std::vector<std::string> env = {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_START_STATE=38",
                                        "PELMAR_KEY_SCRIPT=" + e2e::padScript("vehicle_test_next.keys")};
        env.insert(env.end(), r.env.begin(), r.env.end());
        games.push_back(std::make_unique<e2e::gameRun>(folders.back(), env));
    }
    std::vector<std::vector<std::string>> events;
    for (size_t i = 0; i < games.size(); ++i) {
        // Frame 900 is 45 game seconds in: past both presses with room for a slow load.
        EXPECT_TRUE(games[i]->waitFor("pelmar: frame 900\n", 60)) << runs[i].name << ":\n" << games[i]->output;
        events.push_back(framedEvents(games[i]->output));
        EXPECT_EQ(games[i]->closeAndWait(), 0) << runs[i].name << ":\n" << games[i]->output;
    }
    size_t shown = 0;
    for (const std::string& e : events[0]) shown += e.find("vehicle test shows") != std::string::npos;
    EXPECT_EQ(shown, 2u) << ::testing::PrintToString(events[0]);
    EXPECT_EQ(events[0], events[1]) << "as fast as it goes:\n"
                                    << ::testing::PrintToString(events[0]) << "\nloads held back:\n"
                                    << ::testing::PrintToString(events[1]);
    for (const std::string& folder : folders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace
