// The hub's 3D menus end to end, one run: PELMAR_EVENT=hub:green starts the
// drivable hub and a pad script reverses the car into the archives' zone, opens
// the credits from the option list, stops the roll and leaves the archives; the
// car then stands at the zone. Then the career department opens, on a profile
// whose achievements are unseen: its achievements page is opened and closed and
// the department left; a trip to the vehicle select saves the profile, which
// then holds the achievements seen. Pictures of the whole window show each
// option list's plates and the two prompts.
#include <gtest/gtest.h>

#include <cstdio>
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

bool near(uint32_t rgb, uint32_t wanted, int tolerance) {
    for (int shift : {16, 8, 0}) {
        const int a = int(rgb >> shift & 0xFF), b = int(wanted >> shift & 0xFF);
        if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
}

// Pixels of the picture within the rectangle (fractions of its size) near the colour.
int countNear(const capturetest::CapturedBmp& picture, float x0, float y0, float x1, float y1, uint32_t colour) {
    int n = 0;
    for (uint32_t y = uint32_t(y0 * float(picture.height)); y < uint32_t(y1 * float(picture.height)); ++y)
        for (uint32_t x = uint32_t(x0 * float(picture.width)); x < uint32_t(x1 * float(picture.width)); ++x)
            n += near(picture.rgb(x, y), colour, 40);
    return n;
}

// The hub's once-a-second lines.
std::vector<std::string> hubSeconds(const std::string& output, size_t from) {
    std::istringstream in(output.substr(from));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("pelmar: hub ", 0) == 0 && line.find(" s player 0 at ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// The table sizes of a save file whose chunks all check good, and its dump
// (the fields that differ from their defaults).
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
    uint32_t items = 0, events = 0;
    std::string dump;
    if (!dumpSave(e2e::firstStartProfile(), items, events, dump)) return {};
    savewriter::Profile profile;
    profile.itemCount = items;
    profile.eventCount = events;
    std::istringstream in(dump);
    for (std::string name, value; in >> name >> value;) {
        if (name == "size" || name == "expected" || name.find(".version") != std::string::npos ||
            name.find(".check") != std::string::npos)
            continue;
        profile.values[name] = static_cast<uint32_t>(std::stoul(value));
    }
    profile.values["statistics.achievementsUnseen"] = 1;
    std::vector<uint8_t> file;
    return savewriter::encodeFile(profile, file) ? file : std::vector<uint8_t>();
}

class hubMenusRun : public e2e::runFolderTest {
protected:
    hubMenusRun() : runFolderTest("hubmenus") {}
    static std::vector<std::string> env() {
        return {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                "PELMAR_PAD_SCRIPT=" + e2e::padScript("hub_menus.pad"),
                "PELMAR_CAPTURE=window:archives@" + std::to_string(kListFrame) + ",window:career@" +
                    std::to_string(kCareerListFrame)};
    }
    // The option list stands open, before the credits are chosen.
    static constexpr int kListFrame = 1770;
    // The department's option list stands open, before the achievements are chosen.
    static constexpr int kCareerListFrame = 2880;
};

constexpr uint32_t kConfirmColour = 0x20c020;
constexpr uint32_t kBackColour = 0xe02020;
// The option plate's sheet cells: focused (cell 2) and normal (cell 1).
constexpr uint32_t kFocusedPlate = 0xffbf00;
constexpr uint32_t kPlate = 0xff7fff;

TEST_F(hubMenusRun, ArchivesThenCareerDepartment) {
    const std::vector<uint8_t> profile = profileWithUnseenAchievements();
    ASSERT_FALSE(profile.empty());
    std::filesystem::create_directories(std::filesystem::path(e2e::savePath(work)).parent_path());
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), static_cast<std::streamsize>(profile.size()));
    e2e::gameRun game(work, env());
    ASSERT_TRUE(game.waitFor("pelmar: state 27 gaLoadSaveScreen -> 6", 900)) << game.output;
    const std::string out = game.output;
    EXPECT_EQ(0, game.closeAndWait());

    // The archives: travelled to from the pause menu, opened at their zone, the
    // credits opened from the list and left, then the archives closed.
    const size_t hub = out.find("pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility");
    ASSERT_NE(std::string::npos, hub) << out;
    const size_t back = out.find("pelmar: state 20 gaPauseMenu -> 30 gaRaceFacility", hub);
    ASSERT_NE(std::string::npos, back) << out;
    const size_t opened = out.find("pelmar: hub menu 2 open", back);
    ASSERT_NE(std::string::npos, opened) << out;
    const size_t credits = out.find("pelmar: archives page 3 open", opened);
    ASSERT_NE(std::string::npos, credits) << out;
    const size_t creditsLeft = out.find("pelmar: archives page 3 closed", credits);
    ASSERT_NE(std::string::npos, creditsLeft) << out;
    const size_t closed = out.find("pelmar: hub menu 2 closed", creditsLeft);
    ASSERT_NE(std::string::npos, closed) << out;
    // No other page opened on the way.
    EXPECT_EQ(std::string::npos, out.substr(opened, closed - opened).find("page 1 open"));
    EXPECT_EQ(std::string::npos, out.substr(opened, closed - opened).find("page 2 open"));

    // From two seconds after the close the car stands at the zone (120, 0, 120) without moving.
    const size_t careerOpen = out.find("pelmar: hub menu 3 open", closed);
    ASSERT_NE(std::string::npos, careerOpen) << out;
    // (up to the next pause, which leads on to the career department).
    const size_t paused = out.find("pelmar: state 30 gaRaceFacility -> 20 gaPauseMenu", closed);
    ASSERT_LT(paused, careerOpen) << out.substr(closed);
    const std::vector<std::string> after = hubSeconds(out.substr(0, paused), closed);
    ASSERT_GE(after.size(), 5u) << out.substr(closed);
    for (size_t i = 2; i < after.size(); ++i) {
        float t = 0, x = 0, y = 0, z = 0, speed = -1;
        int menu = 0;
        ASSERT_EQ(6, std::sscanf(after[i].c_str(), "pelmar: hub %f s player 0 at %f %f %f menu %d speed %f", &t, &x,
                                 &y, &z, &menu, &speed))
            << after[i];
        EXPECT_NEAR(120.0f, x, 1.0f) << after[i];
        EXPECT_NEAR(120.0f, z, 1.0f) << after[i];
        EXPECT_EQ(-1, menu) << after[i];
        EXPECT_FLOAT_EQ(0.0f, speed) << after[i];
    }

    // The whole window with the option list up: the option plates over the menu
    // model in the middle (the focused one and the others in their sheet cells'
    // colours) and both prompts in the bottom corners.
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/archives.bmp");
    ASSERT_FALSE(picture.empty());
    EXPECT_GT(countNear(picture, 0.85f, 0.8f, 1.0f, 0.95f, kConfirmColour), 50);
    EXPECT_GT(countNear(picture, 0.0f, 0.8f, 0.15f, 0.95f, kBackColour), 50);
    // The prompts' texts, white beside their buttons.
    EXPECT_GT(countNear(picture, 0.75f, 0.8f, 0.91f, 0.95f, 0xffffff), 50);
    EXPECT_GT(countNear(picture, 0.09f, 0.8f, 0.25f, 0.95f, 0xffffff), 50);
    std::filesystem::copy_file(work + "/run/archives.bmp", "/tmp/archives_shot.bmp",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_GT(countNear(picture, 0.15f, 0.05f, 0.85f, 0.8f, kFocusedPlate), 200);
    EXPECT_GT(countNear(picture, 0.15f, 0.05f, 0.85f, 0.8f, kPlate), 400);

    // The career department: opened from the pause's travel page, its
    // achievements page opened and closed, then the department left; the trip to
    // the vehicle select saves the profile through the load/save screen.
    const size_t achievements = out.find("pelmar: career page 0 open", careerOpen);
    ASSERT_NE(std::string::npos, achievements) << out.substr(careerOpen);
    const size_t achievementsLeft = out.find("pelmar: career page 0 closed", achievements);
    ASSERT_NE(std::string::npos, achievementsLeft) << out.substr(careerOpen);
    const size_t careerClosed = out.find("pelmar: hub menu 3 closed", achievementsLeft);
    ASSERT_NE(std::string::npos, careerClosed) << out.substr(careerOpen);
    EXPECT_EQ(std::string::npos, out.substr(careerOpen, careerClosed - careerOpen).find("career page 1 open"));
    EXPECT_NE(std::string::npos, out.find("pelmar: state 30 gaRaceFacility -> 27 gaLoadSaveScreen", careerClosed));
    uint32_t items = 0, events = 0;
    std::string dump;
    std::ifstream saved(e2e::savePath(work), std::ios::binary);
    ASSERT_TRUE(dumpSave(std::vector<uint8_t>(std::istreambuf_iterator<char>(saved), {}), items, events, dump));
    EXPECT_NE(std::string::npos, dump.find("\nsettings.inUse 1")) << dump;
    EXPECT_EQ(std::string::npos, dump.find("statistics.achievementsUnseen")) << dump;

    // The department's option list: the two plates (the focused one and the
    // other in their sheet cells' colours) and the options' texts (highlighted
    // orange and normal blue) on the display in the middle, and both prompts at
    // the department's own places (the confirm button at 0.825 of the width, the
    // back button at 0.2, both at 0.9 of the height).
    const capturetest::CapturedBmp career = capturetest::readCapturedBmp(work + "/run/career.bmp");
    ASSERT_FALSE(career.empty());
    EXPECT_GT(countNear(career, 0.3f, 0.3f, 0.7f, 0.7f, kFocusedPlate), 20);
    EXPECT_GT(countNear(career, 0.3f, 0.3f, 0.7f, 0.7f, kPlate), 20);
    EXPECT_GT(countNear(career, 0.3f, 0.3f, 0.7f, 0.7f, 0xf7941d), 10);
    EXPECT_GT(countNear(career, 0.3f, 0.3f, 0.7f, 0.7f, 0x00aeef), 10);
    EXPECT_GT(countNear(career, 0.78f, 0.86f, 0.87f, 0.94f, kConfirmColour), 50);
    EXPECT_GT(countNear(career, 0.15f, 0.86f, 0.24f, 0.94f, kBackColour), 50);
    // Nothing at the base prompts' corners while the department is open.
    EXPECT_EQ(0, countNear(career, 0.9f, 0.86f, 0.95f, 0.9f, kConfirmColour));
}

}  // namespace
