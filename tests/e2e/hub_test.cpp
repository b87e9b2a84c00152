// The hub, end to end: PELMAR_EVENT=hub:green starts the drivable hub; a pad
// script drives into the event-select zone, opens the event select, steps down
// to the drag race and starts it; the race runs, the results' exit leads to the
// unlock screen, whose continue goes through the load/save screen back to the
// hub, and the profile holds the event's result; a second run of the script
// from the same profile follows the same trace up to the race's start. The
// profile starts two grade points short of the hub's first stage, so the drag
// race opens it: the unlock screen announces it and the hub comes back as its
// second level. Pictures show the hub, the open menu, the race and the unlock
// panel over the dimmed race.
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

namespace fs = std::filesystem;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A written profile and the table sizes it was laid out for.
struct Profile {
    std::vector<uint8_t> bytes;
    uint32_t items = 0;
    uint32_t events = 0;
};

// The first-start profile with eight blue events done (seven at grade 4, one at
// grade 2: 23 grade points, two short of the hub's first stage at 25) and the
// green "kq9" (item 1) open, so that the drag race's grade 2 (its pad run stops
// some 40 feet short of the end line) is what opens the stage.
Profile profileShortOfStageOne() {
    const std::vector<uint8_t>& fresh = e2e::firstStartProfile();
    auto bit = [&](size_t index) { return index / 8 < fresh.size() ? (fresh[index / 8] >> (index % 8)) & 1 : 0; };
    const size_t first = 448 * 8 + 16;
    uint32_t items = 0;
    while (bit(first + 2 * items) == 1 && bit(first + 2 * items + 1) == 0) ++items;
    for (uint32_t events = 8; events < 1000; ++events) {
        if (savewriter::layoutFor(items, events).fileSize != fresh.size()) continue;
        const std::string dump = savewriter::dumpFile(fresh, items, events);
        if (dump.find(".check bad") != std::string::npos) continue;
        savewriter::Profile profile;
        profile.itemCount = items;
        profile.eventCount = events;
        std::istringstream lines(dump);
        std::string name;
        uint32_t value = 0;
        while (lines >> name) {
            std::string text;
            lines >> text;
            if (name == "size" || name.find(".version") != std::string::npos || name.find(".check") != std::string::npos) {
                std::getline(lines, text);
                continue;
            }
            value = static_cast<uint32_t>(std::stoul(text));
            profile.values[name] = value;
        }
        for (int e = 0; e < 8; ++e) {
            profile.values["progression.events[" + std::to_string(e) + "].state"] = 4;
            profile.values["progression.events[" + std::to_string(e) + "].grade"] = e < 7 ? 4 : 2;
        }
        profile.values["progression.items[1].locked"] = 0;
        Profile out;
        out.items = items;
        out.events = events;
        if (savewriter::encodeFile(profile, out.bytes)) return out;
    }
    return {};
}

void writeProfile(const std::string& work, const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(e2e::savePath(work)).parent_path());
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t fieldOf(const std::string& dump, const std::string& name) {
    const size_t at = dump.find("\n" + name + " ");
    if (at == std::string::npos) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(std::stoul(dump.substr(at + name.size() + 2)));
}

// The hub's and the race's once-a-second lines, in order.
std::string secondsTrace(const std::string& output) {
    std::istringstream in(output);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("pelmar: hub ", 0) == 0 || line.rfind("pelmar: race ", 0) == 0 ||
            line.rfind("pelmar: state ", 0) == 0 || line.rfind("pelmar: results settled", 0) == 0 ||
            line.rfind("pelmar: unlock ", 0) == 0)
            out += line + "\n";
    return out;
}

// The mean brightness (0..255) of the picture's left and right fifths between
// 20 % and 70 % of its height: the scene beside the unlock panel.
double sceneBesidePanel(const capturetest::CapturedBmp& picture) {
    double sum = 0.0;
    int count = 0;
    for (uint32_t y = picture.height / 5; y < picture.height * 7 / 10; y += 2)
        for (uint32_t x = 0; x < picture.width; x += 2) {
            if (x >= picture.width / 5 && x < picture.width * 4 / 5) continue;
            const uint32_t c = picture.rgb(x, y);
            sum += double((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3.0;
            ++count;
        }
    return count ? sum / count : 0.0;
}

bool near(uint32_t rgb, uint32_t wanted, int tolerance) {
    for (int shift : {16, 8, 0}) {
        const int a = int(rgb >> shift & 0xFF), b = int(wanted >> shift & 0xFF);
        if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
}

class hubRun : public e2e::runFolderTest {
protected:
    hubRun() : runFolderTest("hub") {}
    static std::vector<std::string> env() {
        return {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                "PELMAR_PAD_SCRIPT=" + e2e::padScript("hub_event.pad"),
                "PELMAR_CAPTURE=hubbefore@1430,eventselect@1730,window:racing@" + std::to_string(kRacingFrame) +
                    ",window:unlock@" + std::to_string(kUnlockFrame) +
                    ",hubafter@" + std::to_string(kAfterFrame)};
    }
    // A frame of the drag race under way, before the results.
    static constexpr int kRacingFrame = 2600;
    // A frame on the unlock screen, its line stamped in, before the continue.
    static constexpr int kUnlockFrame = 3780;
    // A frame well after the return to the hub.
    static constexpr int kAfterFrame = 4380;
};

constexpr uint32_t kConfirmColour = 0x20c020;
constexpr uint32_t kBackColour = 0xe02020;
constexpr uint32_t kMenuColour = 0x30405c;

TEST_F(hubRun, FromTheHubIntoTheDragRaceAndBack) {
    const Profile profile = profileShortOfStageOne();
    ASSERT_FALSE(profile.bytes.empty());
    writeProfile(work, profile.bytes);
    e2e::gameRun game(work, env());
    ASSERT_TRUE(game.waitFor("pelmar: captured hubafter.bmp", 800)) << game.output;
    const std::string& out = game.output;
    const size_t hub = out.find("pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility");
    ASSERT_NE(std::string::npos, hub) << out;
    const size_t opened = out.find("pelmar: hub menu 1 open", hub);
    ASSERT_NE(std::string::npos, opened) << out;
    const size_t leaves = out.find("pelmar: state 30 gaRaceFacility -> 27 gaLoadSaveScreen", opened);
    ASSERT_NE(std::string::npos, leaves) << out;
    const size_t race = out.find("pelmar: state 27 gaLoadSaveScreen -> 28 gaRace", leaves);
    ASSERT_NE(std::string::npos, race) << out;
    // The drag race (event type 14) runs to its results.
    EXPECT_NE(std::string::npos, out.find("pelmar: race start type 14", race)) << out;
    const size_t results = out.find("pelmar: state 15 gaPreResults -> 16 gaResults", race);
    ASSERT_NE(std::string::npos, results) << out;
    const size_t unlock = out.find("pelmar: state 16 gaResults -> 18 gaUnlockScreen", results);
    ASSERT_NE(std::string::npos, unlock) << out;
    // The drag race's grade opens the hub's first stage: announced last, then continue.
    const size_t stage = out.find("pelmar: unlock line HubStage1Unlocked", unlock);
    ASSERT_NE(std::string::npos, stage) << out;
    const size_t next = out.find("pelmar: unlock line", stage + 1);
    const size_t continued = out.find("pelmar: unlock continue", stage);
    EXPECT_TRUE(next == std::string::npos || next > continued) << secondsTrace(out);
    // The screen waits for the continue: its picture is taken before.
    EXPECT_LT(out.find("pelmar: captured unlock.bmp", stage), continued) << secondsTrace(out);
    const size_t save = out.find("pelmar: state 18 gaUnlockScreen -> 27 gaLoadSaveScreen", stage);
    ASSERT_NE(std::string::npos, save) << out;
    const size_t level = out.find("pelmar: level hub_s2 loaded", save);
    EXPECT_NE(std::string::npos, level) << out;
    EXPECT_NE(std::string::npos, out.find("pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility", save)) << out;
    EXPECT_EQ(0, game.closeAndWait());

    // The profile: in use, the drag race graded and open (the dump lists the
    // fields that differ from their defaults).
    // Read at the profile's own table sizes.
    const std::string dump = "\n" + savewriter::dumpFile(readFile(e2e::savePath(work)), profile.items, profile.events);
    ASSERT_EQ(std::string::npos, dump.find(".check bad")) << dump;
    EXPECT_EQ(1u, fieldOf(dump, "settings.inUse")) << dump;
    int graded = 0;
    for (uint32_t e = 0; e < 400; ++e) {
        const std::string prefix = "progression.events[" + std::to_string(e) + "].";
        const uint32_t grade = fieldOf(dump, prefix + "grade");
        if (grade == 0xFFFFFFFFu || grade == 0) continue;
        ++graded;
        const uint32_t state = fieldOf(dump, prefix + "state");
        EXPECT_TRUE(state != 0 && state != 0xFFFFFFFFu) << e;
    }
    // The eight events of the profile and the drag race.
    EXPECT_EQ(9, graded) << dump;

    // The unlock panel over the race: the green panel (its header and border bars)
    // with the line in orange inside it.
    {
        const capturetest::CapturedBmp unlock = capturetest::readCapturedBmp(work + "/run/unlock.bmp");
        ASSERT_FALSE(unlock.empty());
        const uint32_t x0 = unlock.width * 3 / 10, x1 = unlock.width * 7 / 10;
        const uint32_t y0 = unlock.height * 3 / 10, y1 = unlock.height * 7 / 10;
        int greenPanel = 0, line = 0;
        for (uint32_t y = y0; y < y1; y += 2)
            for (uint32_t x = x0; x < x1; x += 2) {
                const uint32_t c = unlock.rgb(x, y);
                const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
                if (g > r + 12 && g > b + 24 && g > 40) ++greenPanel;
                if (r > 160 && r > g + 60 && g > b + 10) ++line;
            }
        EXPECT_GT(greenPanel, 200) << "no green panel";
        EXPECT_GT(line, 10) << "no line on the panel";
        // The scene behind the panel is dimmed (to a fifth): well darker than
        // the same race while it ran, before the results and the unlock screen.
        const capturetest::CapturedBmp racing = capturetest::readCapturedBmp(work + "/run/racing.bmp");
        ASSERT_FALSE(racing.empty());
        const double before = sceneBesidePanel(racing), behind = sceneBesidePanel(unlock);
        EXPECT_GT(before, 30.0) << "the race picture is too dark to compare";
        EXPECT_LT(behind, 0.5 * before) << "scene not dimmed: " << behind << " against " << before;
    }

    // Pictures: the menu model fills the centre of the open event select (its
    // slate frame shows on the middle row on both sides of the centre, round
    // and between its screens); neither hub picture shows a prompt in the
    // bottom corners.
    const capturetest::CapturedBmp menu = capturetest::readCapturedBmp(work + "/run/eventselect.bmp");
    ASSERT_FALSE(menu.empty());
    {
        int frameLeft = 0, frameRight = 0;
        for (uint32_t x = 0; x < menu.width; ++x)
            if (near(menu.rgb(x, menu.height / 2), kMenuColour, 40)) ++(x < menu.width / 2 ? frameLeft : frameRight);
        EXPECT_GT(frameLeft, 5) << std::hex << menu.rgb(menu.width / 2, menu.height / 2);
        EXPECT_GT(frameRight, 5) << std::hex << menu.rgb(menu.width / 2, menu.height / 2);
    }
    for (const char* name : {"hubbefore.bmp", "hubafter.bmp"}) {
        const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/" + name);
        ASSERT_FALSE(picture.empty()) << name;
        const uint32_t confirm =
            picture.rgb(uint32_t(0.925f * float(picture.width)), uint32_t(0.875f * float(picture.height)));
        const uint32_t back = picture.rgb(uint32_t(0.075f * float(picture.width)), uint32_t(0.875f * float(picture.height)));
        EXPECT_FALSE(near(confirm, kConfirmColour, 40)) << name << " " << std::hex << confirm << "\n" << secondsTrace(out);
        EXPECT_FALSE(near(back, kBackColour, 40)) << name << " " << std::hex << back;
        EXPECT_FALSE(near(picture.rgb(picture.width / 2, picture.height / 2), kMenuColour, 40)) << name;
    }

    // A second run of the same pad script from the same profile, drawing no
    // picture, drives the hub, opens the event select and starts the race along
    // the same trace (compared up to the race's start).
    {
        const std::string first = secondsTrace(out.substr(0, out.find("pelmar: race start type 14")));
        EXPECT_NE(std::string::npos, first.find("pelmar: hub 5 s")) << out;
        fs::remove_all(work + "/data");
        writeProfile(work, profile.bytes);
        e2e::gameRun again(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                                  "PELMAR_PAD_SCRIPT=" + e2e::padScript("hub_event.pad")});
        ASSERT_TRUE(again.waitFor("pelmar: race start type 14", 800)) << again.output;
        const std::string second =
            secondsTrace(again.output.substr(0, again.output.find("pelmar: race start type 14")));
        EXPECT_EQ(0, again.closeAndWait());
        EXPECT_EQ(first, second);
    }
}

}  // namespace
