// The hub's road to another vehicle, end to end: PELMAR_EVENT=hub:green starts
// the hub with a profile in which the green row's second vehicle ("kq9") is
// open; a pad script drives into the vehicle zone and opens it, confirms the
// driver, turns the carousel once and confirms. The trace walks the hub, the
// load/save state, the driver select and the vehicle select back into the hub,
// whose player then drives the chosen vehicle; the profile keeps the choice,
// and a picture of the whole window shows the carousel with its confirm prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/profileedit.h"
#include "support/runfolder.h"
#include "tools/savewriter.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The value of a field in a profile dump, or -1 when the dump does not list it
// (a field at its default is not listed). The table sizes are read from
// `sized`, a profile whose items are all still locked (their leading pairs
// give the item count).
long fieldOf(const std::vector<uint8_t>& file, const std::vector<uint8_t>& sized, const std::string& name) {
    auto bit = [&](size_t index) { return index / 8 < sized.size() ? (sized[index / 8] >> (index % 8)) & 1 : 0; };
    const size_t first = 448 * 8 + 16;
    uint32_t items = 0;
    while (bit(first + 2 * items) == 1 && bit(first + 2 * items + 1) == 0) ++items;
    for (uint32_t events = 0; events < 2000; ++events) {
        if (savewriter::layoutFor(items, events).fileSize != file.size()) continue;
        const std::string dump = "\n" + savewriter::dumpFile(file, items, events);
        if (dump.find(".check bad") != std::string::npos) continue;
        const size_t at = dump.find("\n" + name + " ");
        return at == std::string::npos ? -1 : std::stol(dump.substr(at + name.size() + 2));
    }
    return -1;
}

class hubVehicleRun : public e2e::runFolderTest {
protected:
    hubVehicleRun() : runFolderTest("hubvehicle") {}
};

// The confirm prompt's button colour in the sample button sheet.
constexpr uint32_t kConfirmColour = 0x20c020;

TEST_F(hubVehicleRun, TheVehicleZoneLeadsThroughTheDriverAndVehicleSelectsBackToTheHub) {
    const std::vector<uint8_t> profile =
        e2e::withProfileValues(e2e::firstStartProfile(), {{"progression.items[1].locked", 0}});
    ASSERT_FALSE(profile.empty());
    fs::create_directories(fs::path(e2e::savePath(work)).parent_path());
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), std::streamsize(profile.size()));
    // The carousel stands still on the second vehicle from about frame 2600
    // until the confirm at 2700.
    e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                             "PELMAR_PAD_SCRIPT=" + e2e::padScript("hub_vehicle.pad"),
                             "PELMAR_CAPTURE=window:carousel@2650"});
    ASSERT_TRUE(game.waitFor("pelmar: hub player 0 drives kq9", 600)) << game.output;
    const std::string& out = game.output;
    const std::vector<std::string> road = {
        "pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility\n", "pelmar: hub player 0 drives quontel\n",
        "pelmar: state 30 gaRaceFacility -> 27 gaLoadSaveScreen\n", "pelmar: state 27 gaLoadSaveScreen -> 6 gaDriverSelect\n",
        "pelmar: state 6 gaDriverSelect -> 27 gaLoadSaveScreen\n",  "pelmar: state 27 gaLoadSaveScreen -> 7 gaVehicleSelect\n",
        "pelmar: state 7 gaVehicleSelect -> 27 gaLoadSaveScreen\n", "pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility\n",
        "pelmar: hub player 0 drives kq9\n"};
    size_t from = 0;
    for (const std::string& line : road) {
        const size_t at = out.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << out.substr(from);
        from = at + line.size();
    }
    ASSERT_NE(out.find("pelmar: captured carousel.bmp"), std::string::npos) << out;
    EXPECT_EQ(0, game.closeAndWait());

    // The confirm saved the choice: the green row's second vehicle.
    EXPECT_EQ(1, fieldOf(readFile(e2e::savePath(work)), e2e::firstStartProfile(), "settings.chosenVehicle[0]"));

    // The carousel with the confirm prompt in the bottom right corner and the
    // garage drawn behind it.
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/carousel.bmp");
    ASSERT_FALSE(picture.empty());
    int confirm = 0;
    for (uint32_t y = picture.height * 3 / 4; y < picture.height; ++y)
        for (uint32_t x = picture.width * 3 / 4; x < picture.width; ++x)
            confirm += picture.near(x, y, kConfirmColour, 40) ? 1 : 0;
    EXPECT_GT(confirm, 20) << "no confirm prompt";
    int lit = 0;
    for (uint32_t y = picture.height / 4; y < picture.height * 3 / 4; y += 2)
        for (uint32_t x = picture.width / 4; x < picture.width * 3 / 4; x += 2)
            lit += picture.near(x, y, 0x000000, 12) ? 0 : 1;
    EXPECT_GT(lit, 100) << "nothing drawn in the middle";
}

}  // namespace
