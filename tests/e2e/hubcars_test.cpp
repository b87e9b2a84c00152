// The hub started for each driver colour (PELMAR_EVENT=hub:<colour>) with the
// colour's first vehicle, and the green driver's with its first unlock chosen:
// the car the player drives is whole in the sample packs, so the hub's log holds
// no "not loaded" line for any of its files. And from a first start by keyboard,
// the blue driver's first car chosen in the vehicle select races an event that
// names no vehicle of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/profileedit.h"
#include "support/runfolder.h"

namespace {

namespace fs = std::filesystem;

class hubCars : public e2e::runFolderTest {
protected:
    hubCars() : runFolderTest("hubcars") {}
};

struct HubCase {
    const char* colour;
    const char* vehicle;
    std::map<std::string, uint32_t> profile;  // values over the first-start profile
};

TEST_F(hubCars, EachDriversCarLoadsWhole) {
    const HubCase cases[] = {
        {"green", "quontel", {}},
        {"blue", "yorrel", {}},
        {"yellow", "ventso", {}},
        {"red", "mokra1", {}},
        // The green driver's first unlock, chosen in the vehicle select.
        {"green", "kq9", {{"settings.chosenVehicle[0]", 1}, {"progression.items[1].locked", 0}}},
    };
    for (const HubCase& c : cases) {
        SCOPED_TRACE(std::string(c.colour) + " " + c.vehicle);
        const std::vector<uint8_t> profile = e2e::withProfileValues(e2e::firstStartProfile(), c.profile);
        ASSERT_FALSE(profile.empty());
        fs::create_directories(fs::path(e2e::savePath(work)).parent_path());
        std::ofstream(e2e::savePath(work), std::ios::binary)
            .write(reinterpret_cast<const char*>(profile.data()), std::streamsize(profile.size()));
        // Return at the title (the logos play out) starts the hub.
        std::ofstream(work + "/title.keys") << "19.9 Return 0.1\n";
        e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", std::string("PELMAR_EVENT=hub:") + c.colour,
                                 "PELMAR_KEY_SCRIPT=" + work + "/title.keys"});
        // Some frames in the hub: the car was built and drawn.
        ASSERT_TRUE(game.waitFor("pelmar: frame 1500\n", 300)) << game.output;
        EXPECT_EQ(game.closeAndWait(), 0);
        const std::string& out = game.output;
        EXPECT_NE(out.find(std::string("pelmar: hub player 0 drives ") + c.vehicle + "\n"), std::string::npos) << out;
        const size_t missing = out.find("not loaded");
        EXPECT_EQ(missing, std::string::npos) << out.substr(out.rfind('\n', missing) + 1, 200);
    }
}

// A first start's profile (its lessons seen): the title, the driver select
// (Right turns the carousel to the blue driver), the vehicle select (its first
// car), the hub's pause and its Menus page, the event select's first event
// ("Time Trial 1", which names no vehicle), its briefing and start, then the
// throttle held.
TEST_F(hubCars, TheChosenCarRacesAnEventThatNamesNone) {
    std::ofstream(work + "/chosen.keys") << "18.5 Return 0.1\n"   // the title
                                            "20.5 Right 0.1\n"    // the blue driver
                                            "22.5 Return 0.1\n"
                                            "25.5 Return 0.1\n"   // the blue driver's first car
                                            "29 Escape 0.1\n"
                                            "30 Return 0.1\n"     // Menus
                                            "31.5 Return 0.1\n"   // Event select
                                            "37 Return 0.1\n"     // the briefing
                                            "39 Return 0.1\n"     // start
                                            "41 MouseLeft 20\n";
    e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_DRAW_EVERY=8",
                             "PELMAR_KEY_SCRIPT=" + work + "/chosen.keys"});
    ASSERT_TRUE(game.waitFor("pelmar: race 4 s ", 600)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    const std::string& out = game.output;
    EXPECT_NE(out.find("pelmar: hub player 0 drives yorrel\n"), std::string::npos) << out;
    const size_t level = out.find("pelmar: level tst_e1 loaded");
    ASSERT_NE(level, std::string::npos) << out;
    EXPECT_EQ(out.find("pelmar: level player 0 drives yorrel\n", level), out.find("pelmar: level player 0 drives", level))
        << out.substr(level, 300);
    EXPECT_NE(out.find("pelmar: level player 0 drives yorrel\n", level), std::string::npos) << out.substr(level, 300);
    const size_t missing = out.find("not loaded");
    EXPECT_EQ(missing, std::string::npos) << out.substr(out.rfind('\n', missing) + 1, 200);
    // The throttle moves it: some metres down the road by the race's fourth second.
    const size_t fourth = out.find("pelmar: race 4 s position ", level);
    ASSERT_NE(fourth, std::string::npos);
    const float x = std::stof(out.substr(fourth + std::string("pelmar: race 4 s position ").size()));
    EXPECT_GT(x, 10.0f) << out.substr(fourth, 100);
}

}  // namespace
