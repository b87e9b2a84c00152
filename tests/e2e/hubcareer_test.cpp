// The career department end to end: PELMAR_EVENT=hub:green starts the hub; the
// pause's travel page takes the car to the department's zone, which opens it;
// the pad opens its achievements page, backs out of it and leaves the
// department. The profile starts with its achievements unseen; a second pause
// travels to the vehicle select, whose load/save screen saves the profile with
// them seen. A picture of the whole window shows the department's option list
// with its two prompts at the department's places.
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
// The display model's flat colour.
constexpr uint32_t kDisplayColour = 0x00a0a0;

// Pixels of the picture within the rectangle (fractions of its size) near the colour.
int countNear(const capturetest::CapturedBmp& picture, float x0, float y0, float x1, float y1, uint32_t colour) {
    int n = 0;
    for (uint32_t y = uint32_t(y0 * float(picture.height)); y < uint32_t(y1 * float(picture.height)); ++y)
        for (uint32_t x = uint32_t(x0 * float(picture.width)); x < uint32_t(x1 * float(picture.width)); ++x)
            n += near(picture.rgb(x, y), colour, 40);
    return n;
}

// The save file's fields that differ from their defaults, one "name value" a
// line after a newline; empty when its table sizes cannot be found.
std::string savedFields(const std::vector<uint8_t>& file) {
    auto bit = [&](size_t index) { return index / 8 < file.size() ? (file[index / 8] >> (index % 8)) & 1 : 0; };
    const size_t first = 448 * 8 + 16;
    uint32_t items = 0;
    while (bit(first + 2 * items) == 1 && bit(first + 2 * items + 1) == 0) ++items;
    for (uint32_t events = 0; events < 2000; ++events) {
        if (savewriter::layoutFor(items, events).fileSize != file.size()) continue;
        const std::string dump = "\n" + savewriter::dumpFile(file, items, events);
        if (dump.find(".check bad") == std::string::npos) return dump;
    }
    return {};
}

TEST_F(hubCareerRun, TheAchievementsPageInAndOutAndTheOptionList) {
    const std::vector<uint8_t> profile =
        e2e::withProfileValues(e2e::firstStartProfile(), {{"statistics.achievementsUnseen", 1}});
    ASSERT_FALSE(profile.empty());
    ASSERT_NE(std::string::npos, savedFields(profile).find("\nstatistics.achievementsUnseen 1"));
    std::filesystem::create_directories(std::filesystem::path(e2e::savePath(work)).parent_path());
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), std::streamsize(profile.size()));
    e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                             "PELMAR_PAD_SCRIPT=" + e2e::padScript("hub_career.pad"),
                             "PELMAR_CAPTURE=window:careerlist@1820"});
    ASSERT_TRUE(game.waitFor("pelmar: state 27 gaLoadSaveScreen -> 6 gaDriverSelect", 600)) << game.output;
    const std::string& out = game.output;
    EXPECT_EQ(0, game.closeAndWait());
    const size_t opened = out.find("pelmar: hub menu 3 open");
    ASSERT_NE(std::string::npos, opened) << out;
    const size_t page = out.find("pelmar: career page 0 open", opened);
    ASSERT_NE(std::string::npos, page) << out.substr(opened);
    const size_t left = out.find("pelmar: career page 0 closed", page);
    ASSERT_NE(std::string::npos, left) << out.substr(opened);
    const size_t closed = out.find("pelmar: hub menu 3 closed", left);
    ASSERT_NE(std::string::npos, closed) << out.substr(opened);
    EXPECT_EQ(std::string::npos, out.substr(opened, closed - opened).find("career page 1 open"));
    EXPECT_NE(std::string::npos, out.find("pelmar: captured careerlist.bmp")) << out;

    // After the department the second pause reaches its travel page and the
    // vehicle select's load/save screen saves the profile: the achievements are
    // seen (a field at its default is not listed).
    const size_t paused = out.find("pelmar: state 30 gaRaceFacility -> 20 gaPauseMenu", closed);
    ASSERT_NE(std::string::npos, paused) << out.substr(closed);
    const size_t saving = out.find("pelmar: state 30 gaRaceFacility -> 27 gaLoadSaveScreen", paused);
    ASSERT_NE(std::string::npos, saving) << out.substr(closed);
    // The car stood in the department's zone: the pause's confirm must not reopen it.
    EXPECT_EQ(std::string::npos, out.substr(paused, saving - paused).find("hub menu 3 open")) << out.substr(paused);
    std::ifstream saved(e2e::savePath(work), std::ios::binary);
    const std::string fields = savedFields(std::vector<uint8_t>(std::istreambuf_iterator<char>(saved), {}));
    ASSERT_NE(std::string::npos, fields.find("\nstatistics.check good")) << fields;
    EXPECT_EQ(std::string::npos, fields.find("\nstatistics.achievementsUnseen")) << fields;

    // The option list: the options' texts (highlighted orange, normal blue) on
    // the display in the middle, and both prompts at the department's places
    // (the confirm button at 0.825 of the width, the back button at 0.2, both at
    // 0.9 of the height), none at the base prompts' corners.
    const capturetest::CapturedBmp list = capturetest::readCapturedBmp(work + "/run/careerlist.bmp");
    ASSERT_FALSE(list.empty());
    EXPECT_GT(countNear(list, 0.3f, 0.3f, 0.7f, 0.7f, 0xf7941d), 10);
    EXPECT_GT(countNear(list, 0.3f, 0.3f, 0.7f, 0.7f, 0x00aeef), 10);
    EXPECT_GT(countNear(list, 0.3f, 0.1f, 0.7f, 0.3f, kDisplayColour), 1000);
    EXPECT_GT(countNear(list, 0.78f, 0.86f, 0.87f, 0.94f, kConfirmColour), 50);
    EXPECT_GT(countNear(list, 0.15f, 0.86f, 0.24f, 0.94f, kBackColour), 50);
    EXPECT_EQ(0, countNear(list, 0.9f, 0.85f, 0.95f, 0.9f, kConfirmColour));
}

}  // namespace
