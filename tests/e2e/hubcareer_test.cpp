// The career department end to end: PELMAR_EVENT=hub:green starts the hub on a
// profile whose achievements are unseen; the pause's travel page takes the car
// to the department's zone, the pad opens the department, its achievements page
// and out again, and leaves it; a trip to the vehicle select saves the profile,
// which then holds the achievements seen. A picture of the whole window shows
// the department's option list with its two prompts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/runfolder.h"
#include "tools/savewriter.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The table sizes of a save file whose chunks all check good, and its dump.
bool dumpSave(const std::vector<uint8_t>& file, uint32_t& items, uint32_t& events, std::string& dump) {
    auto bit = [&](size_t index) { return index / 8 < file.size() ? (file[index / 8] >> (index % 8)) & 1 : 0; };
    const size_t first = 448 * 8 + 16;
    items = 0;
    while (bit(first + 2 * items) == 1 && bit(first + 2 * items + 1) == 0) ++items;
    for (events = 0; events < 1000; ++events) {
        if (savewriter::layoutFor(items, events).fileSize != file.size()) continue;
        dump = savewriter::dumpFile(file, items, events);
        if (dump.find(".check bad") == std::string::npos) return true;
    }
    return false;
}

// The first-start profile with its achievements marked unseen.
std::vector<uint8_t> profileWithUnseenAchievements() {
    const std::vector<uint8_t>& start = e2e::firstStartProfile();
    uint32_t items = 0, events = 0;
    std::string dump;
    if (!dumpSave(start, items, events, dump)) return {};
    savewriter::Profile profile;
    profile.itemCount = items;
    profile.eventCount = events;
    std::istringstream in(dump);
    std::string name;
    std::string value;
    while (in >> name >> value) {
        if (name == "size" || name.find(".version") != std::string::npos || name.find(".check") != std::string::npos)
            continue;
        if (name == "expected") continue;
        profile.values[name] = static_cast<uint32_t>(std::stoul(value));
    }
    profile.values["statistics.achievementsUnseen"] = 1;
    std::vector<uint8_t> file;
    return savewriter::encodeFile(profile, file) ? file : std::vector<uint8_t>();
}

uint32_t fieldOf(const std::string& dump, const std::string& name) {
    const size_t at = dump.find("\n" + name + " ");
    if (at == std::string::npos) return 0;
    return static_cast<uint32_t>(std::stoul(dump.substr(at + name.size() + 2)));
}

bool near(uint32_t rgb, uint32_t wanted, int tolerance) {
    for (int shift : {16, 8, 0}) {
        const int a = int(rgb >> shift & 0xFF), b = int(wanted >> shift & 0xFF);
        if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
}

class hubCareerRun : public e2e::runFolderTest {
protected:
    hubCareerRun() : runFolderTest("hubcareer") {}
};

constexpr uint32_t kConfirmColour = 0x20c020;
constexpr uint32_t kBackColour = 0xe02020;

TEST_F(hubCareerRun, TheAchievementsPageMarksThemSeenInTheNextSave) {
    const std::vector<uint8_t> profile = profileWithUnseenAchievements();
    ASSERT_FALSE(profile.empty());
    std::filesystem::create_directories(std::filesystem::path(e2e::savePath(work)).parent_path());
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), static_cast<std::streamsize>(profile.size()));
    e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                             "PELMAR_PAD_SCRIPT=" + e2e::padScript("hub_career.pad"),
                             "PELMAR_CAPTURE=window:careerlist@1820"});
    ASSERT_TRUE(game.waitFor("pelmar: state 27 gaLoadSaveScreen -> 6", 500)) << game.output;
    const std::string& out = game.output;
    const size_t opened = out.find("pelmar: hub menu 3 open");
    ASSERT_NE(std::string::npos, opened) << out;
    const size_t closed = out.find("pelmar: hub menu 3 closed", opened);
    ASSERT_NE(std::string::npos, closed) << out;
    EXPECT_NE(std::string::npos, out.find("pelmar: captured careerlist.bmp")) << out;
    EXPECT_EQ(0, game.closeAndWait());

    uint32_t items = 0, events = 0;
    std::string dump;
    ASSERT_TRUE(dumpSave(readFile(e2e::savePath(work)), items, events, dump));
    dump = "\n" + dump;
    EXPECT_EQ(1u, fieldOf(dump, "settings.inUse")) << dump;
    EXPECT_EQ(0u, fieldOf(dump, "statistics.achievementsUnseen")) << dump;

    // The option list: both prompts at the department's places.
    const capturetest::CapturedBmp list = capturetest::readCapturedBmp(work + "/run/careerlist.bmp");
    ASSERT_FALSE(list.empty());
    const uint32_t w = list.width, h = list.height;
    const uint32_t confirm = list.rgb(uint32_t(0.825f * float(w)), uint32_t(0.9f * float(h)));
    const uint32_t back = list.rgb(uint32_t(0.2f * float(w)), uint32_t(0.9f * float(h)));
    EXPECT_TRUE(near(confirm, kConfirmColour, 40)) << std::hex << confirm;
    EXPECT_TRUE(near(back, kBackColour, 40)) << std::hex << back;
}

}  // namespace
