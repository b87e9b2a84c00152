// Buying a livery with tokens, end to end: PELMAR_EVENT=hub:green starts the
// hub from a profile holding 300 collected tokens; a pad script
// (paint_purchase.pad) drives into the vehicle zone, confirms the driver,
// opens the paint shop, steps to the first vehicle's second livery (locked,
// 250 tokens), offers it, accepts the offer, leaves the paint shop and
// confirms the vehicle. The profile saved on the way back to the hub holds
// the livery unlocked and chosen and the tokens spent.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/profileedit.h"
#include "support/runfolder.h"

namespace {

using e2e::gameRun;

// The lock row of the green row's first vehicle's second livery in the
// locked-items table, and its price there.
constexpr int kLiveryItem = 24;
constexpr uint32_t kPrice = 250;
constexpr uint32_t kCollected = 300;
// The statistics counter of the tokens spent.
constexpr int kTokensSpent = 7;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The first-start profile with `collected` tokens picked up in the first list.
std::vector<uint8_t> profileWithTokens(uint32_t collected) {
    std::map<std::string, uint32_t> values{{"progression.pickupCount[0]", collected}};
    for (uint32_t i = 0; i < collected; ++i) {
        const std::string base = "progression.pickups[0][" + std::to_string(i) + "]";
        values[base + ".nameHash"] = 0x1000u + i;
        values[base + ".collected"] = 1;
    }
    return e2e::withProfileValues(e2e::firstStartProfile(), values);
}

// The dump of a profile laid out like the first-start one.
std::string dumpOf(const std::vector<uint8_t>& file) {
    uint32_t events = 0;
    return e2e::dumpProfile(file, e2e::itemCountOf(e2e::firstStartProfile()), events);
}

// A field of a dump; a dump leaves out the fields at their defaults.
uint32_t valueOf(const std::string& dump, const std::string& name, uint32_t defaultValue) {
    const uint32_t v = e2e::fieldOf(dump, name);
    return v == 0xFFFFFFFFu ? defaultValue : v;
}

// Waits for `text` past `from` of the output, a game second at a time (a text
// the run has shown before is waited for again): its place, or npos when
// `seconds` of game time pass without it.
size_t waitForAfter(gameRun& game, const std::string& text, size_t from, int seconds) {
    for (int s = 0; s <= seconds; ++s) {
        const size_t at = game.output.find(text, from);
        if (at != std::string::npos) return at;
        const size_t last = game.output.rfind("pelmar: frame ");
        const long frame = last == std::string::npos ? 0 : std::atol(game.output.c_str() + last + 14);
        if (!game.waitFor("pelmar: frame " + std::to_string(frame + 60) + "\n", 2)) break;
    }
    return game.output.find(text, from);
}

class paintPurchase : public e2e::runFolderTest {
protected:
    paintPurchase() : runFolderTest("paintpurchase") {}
};

TEST_F(paintPurchase, ALiveryBoughtInThePaintShopIsSavedUnlockedAndPaidFor) {
    const std::vector<uint8_t> profile = profileWithTokens(kCollected);
    ASSERT_FALSE(profile.empty());
    const std::string before = dumpOf(profile);
    const std::string item = "progression.items[" + std::to_string(kLiveryItem) + "].locked";
    const std::string spent = "statistics.counters[" + std::to_string(kTokensSpent) + "]";
    ASSERT_EQ(1u, valueOf(before, item, 1)) << "the livery starts locked";
    ASSERT_EQ(0u, valueOf(before, spent, 0));
    ASSERT_EQ(kCollected, valueOf(before, "progression.pickupCount[0]", 0));
    std::filesystem::create_directories(std::filesystem::path(e2e::savePath(work)).parent_path());
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), std::streamsize(profile.size()));

    gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                        "PELMAR_PAD_SCRIPT=" + e2e::padScript("paint_purchase.pad")});
    // The vehicle zone, the driver select and the vehicle select; the offer
    // and its answer; the confirm's save and the hub again.
    const std::vector<std::string> road = {
        "pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility\n",
        "pelmar: state 27 gaLoadSaveScreen -> 6 gaDriverSelect\n",
        "pelmar: state 27 gaLoadSaveScreen -> 7 gaVehicleSelect\n",
        "pelmar: state 7 gaVehicleSelect -> 25 gaConfirmMenu\n",
        "pelmar: state 25 gaConfirmMenu -> 7 gaVehicleSelect\n",
        "pelmar: state 7 gaVehicleSelect -> 27 gaLoadSaveScreen\n",
        "pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility\n"};
    size_t from = 0;
    for (const std::string& line : road) {
        const size_t at = waitForAfter(game, line, from, 200);
        ASSERT_NE(std::string::npos, at) << line << game.output.substr(from);
        from = at + line.size();
    }
    // One offer only: a balance short of the price would have shown a second
    // pop-up, the shortfall message.
    const size_t offer = game.output.find("-> 25 gaConfirmMenu");
    EXPECT_EQ(std::string::npos, game.output.find("-> 25 gaConfirmMenu", offer + 1)) << game.output;
    EXPECT_EQ(0, game.closeAndWait());

    const std::string after = dumpOf(readFile(e2e::savePath(work)));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(0u, valueOf(after, item, 1)) << "the livery is bought";
    EXPECT_EQ(kPrice, valueOf(after, spent, 0)) << "its price is spent";
    EXPECT_EQ(kCollected, valueOf(after, "progression.pickupCount[0]", 0)) << "the tokens collected stay";
    EXPECT_EQ(1u, valueOf(after, "settings.livery[0][0]", 0)) << "and it is the vehicle's livery";
    EXPECT_EQ(0u, valueOf(after, "settings.chosenVehicle[0]", 0));
    // No other lock changed.
    for (int i = 0; i < int(e2e::itemCountOf(e2e::firstStartProfile())); ++i) {
        if (i == kLiveryItem) continue;
        const std::string other = "progression.items[" + std::to_string(i) + "].locked";
        EXPECT_EQ(valueOf(before, other, 1), valueOf(after, other, 1)) << other;
    }
}

}  // namespace
