// The hub started for each driver colour (PELMAR_EVENT=hub:<colour>) with the
// colour's first vehicle, and the green driver's with its first unlock chosen:
// the car the player drives is whole in the sample packs, so the hub's log holds
// no "not loaded" line for any of its files.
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

}  // namespace
