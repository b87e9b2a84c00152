// The hub's roads that start from its spawn, end to end in one run:
// PELMAR_EVENT=hub:green starts the drivable hub with a profile in which the
// green row's second vehicle ("kq9") is open and the achievements are unseen.
// A pad script (hub_roads.pad) drives each road in turn:
// - the vehicle zone: the car drives into it and opens it, A confirms the
//   driver, the carousel turns once and A confirms; the trace walks the hub,
//   the load/save state, the driver select and the vehicle select back into
//   the hub, whose player then drives the chosen vehicle, and the profile
//   keeps the choice; a picture of the whole window shows the carousel with
//   its confirm prompt;
// - the archives: the pause menu's travel page takes the car to their zone,
//   which opens them; the credits open from the option list, B stops the roll
//   and a second B leaves the archives; the car then stands at the zone. A
//   picture of the whole window shows the menu model, the option plates, the
//   title reading left to right and the two prompts while the list is up;
// - the career department: the pause's travel page takes the car to its zone,
//   which opens it; the pad opens its achievements page, backs out of it and
//   leaves the department; a second pause travels to the vehicle select, whose
//   load/save screen saves the profile with the achievements seen. A picture
//   of the whole window shows the department's option list with its two
//   prompts at the department's places.
// Each road starts where the one before left the hub; the travel page moves
// the car wherever it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/profileedit.h"
#include "support/sharedrun.h"
#include "tools/savewriter.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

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

// The box (in pixels) of the picture's pixels near the colour within the rows
// y0..y1 (fractions of its height), and the mean x of those in its top quarter.
struct ColourBox {
    int count = 0;
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    float topMeanX = 0.0f;
};
ColourBox boxOf(const capturetest::CapturedBmp& picture, float y0, float y1, uint32_t colour) {
    ColourBox box;
    box.left = picture.width;
    box.top = picture.height;
    const uint32_t first = uint32_t(y0 * float(picture.height)), last = uint32_t(y1 * float(picture.height));
    for (uint32_t y = first; y < last; ++y)
        for (uint32_t x = 0; x < picture.width; ++x)
            if (near(picture.rgb(x, y), colour, 40)) {
                ++box.count;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    if (box.count == 0) return box;
    const uint32_t quarter = box.top + (box.bottom - box.top + 1) / 4;
    float sum = 0.0f;
    int n = 0;
    for (uint32_t y = box.top; y <= quarter; ++y)
        for (uint32_t x = box.left; x <= box.right; ++x)
            if (near(picture.rgb(x, y), colour, 40)) {
                sum += float(x);
                ++n;
            }
    box.topMeanX = n > 0 ? sum / float(n) : 0.0f;
    return box;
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

// The save file's fields that differ from their defaults, one "name value" a
// line after a newline; empty when its table sizes cannot be found. The item
// count is the first-start profile's (all its items are still locked, so its
// leading pairs give it; the run's profile has one open).
std::string savedFields(const std::vector<uint8_t>& file) {
    uint32_t events = 0;
    const std::string dump = e2e::dumpProfile(file, e2e::itemCountOf(e2e::firstStartProfile()), events);
    return dump.empty() ? std::string() : "\n" + dump;
}

constexpr uint32_t kConfirmColour = 0x20c020;
constexpr uint32_t kBackColour = 0xe02020;
// The archives' menu model.
constexpr uint32_t kModelColour = 0x183038;
// The option plate's looks on its sheet: focused (the third) and plain (the second).
constexpr uint32_t kFocusedPlate = 0x3868b0;
constexpr uint32_t kPlate = 0x202830;
// The list's title text ("Archives") on the header plate.
constexpr uint32_t kTitleColour = 0xf8941c;
// The career department's display model's flat colour.
constexpr uint32_t kDisplayColour = 0x00a0a0;

// The pad script's roads begin at these game seconds; each road's times are
// those of its own run from the hub's start shifted by its start (the first
// road is not shifted), and so are its pictures' frames.
constexpr double kArchivesShift = 35.0;
constexpr double kCareerShift = 60.0;
constexpr int framesOf(double seconds) { return int(seconds * 60.0 + 0.5); }

// The carousel stands still on the second vehicle from about frame 2600 until
// the confirm at 2700.
constexpr int kCarouselFrame = 2650;
// The archives' option list stands open, before the credits are chosen.
constexpr int kArchivesFrame = 1770 + framesOf(kArchivesShift);
// The career department's option list.
constexpr int kCareerListFrame = 1820 + framesOf(kCareerShift);

class hubRoads : public e2e::sharedRunTest<hubRoads> {
public:
    static e2e::runPlan plan() {
        e2e::runPlan p;
        p.kind = "hubroads";
        p.profile = e2e::withProfileValues(e2e::firstStartProfile(), {{"progression.items[1].locked", 0},
                                                                      {"statistics.achievementsUnseen", 1}});
        p.env = {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                 "PELMAR_PAD_SCRIPT=" + e2e::padScript("hub_roads.pad"),
                 "PELMAR_CAPTURE=window:carousel@" + std::to_string(kCarouselFrame) + ",window:archives@" +
                     std::to_string(kArchivesFrame) + ",window:careerlist@" + std::to_string(kCareerListFrame)};
        // The vehicle road's return to the hub, then the career road's travel
        // to the vehicle select (the vehicle road passed the driver select too).
        p.until = {"pelmar: hub player 0 drives kq9", "pelmar: captured careerlist.bmp",
                   "pelmar: state 27 gaLoadSaveScreen -> 6 gaDriverSelect"};
        p.seconds = 900;
        return p;
    }
};

TEST_F(hubRoads, TheProfileIsMadeAndTheRunEndsCleanly) {
    const std::vector<uint8_t> profile = e2e::withProfileValues(
        e2e::firstStartProfile(), {{"progression.items[1].locked", 0}, {"statistics.achievementsUnseen", 1}});
    ASSERT_FALSE(profile.empty());
    const std::string fields = savedFields(profile);
    EXPECT_NE(std::string::npos, fields.find("\nstatistics.achievementsUnseen 1")) << fields;
    EXPECT_NE(std::string::npos, fields.find("\nprogression.items[1].locked 0")) << fields;
    EXPECT_EQ(0, run().exitStatus) << output();
}

TEST_F(hubRoads, TheVehicleZoneLeadsThroughTheDriverAndVehicleSelectsBackToTheHub) {
    const std::string& out = output();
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

    // The confirm saved the choice: the green row's second vehicle (kept by
    // the later roads' saves).
    EXPECT_EQ(1, fieldOf(readFile(e2e::savePath(run().work)), e2e::firstStartProfile(),
                         "settings.chosenVehicle[0]"));

    // The carousel with the confirm prompt in the bottom right corner and the
    // garage drawn behind it.
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(pictureFile("carousel.bmp"));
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

TEST_F(hubRoads, ArchivesThenCareerDepartment) {
    const std::string& out = output();

    // The archives: travelled to from the pause menu, opened at their zone, the
    // credits opened from the list and left, then the archives closed.
    // The hub as the vehicle road left it.
    const size_t hub = out.find("pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility",
                                out.find("pelmar: state 7 gaVehicleSelect -> 27 gaLoadSaveScreen"));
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

    // From two seconds after the close the car stands at the zone (120, 0, 120)
    // without moving, until the career road pauses the hub.
    const size_t pausedAgain = out.find("pelmar: state 30 gaRaceFacility -> 20 gaPauseMenu", closed);
    ASSERT_NE(std::string::npos, pausedAgain) << out.substr(closed);
    const std::vector<std::string> after = hubSeconds(out.substr(0, pausedAgain), closed);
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

    // The whole window with the option list up: the menu model in the middle, the
    // option plates over it and both prompts in the bottom corners.
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(pictureFile("archives.bmp"));
    ASSERT_FALSE(picture.empty());
    EXPECT_GT(countNear(picture, 0.85f, 0.8f, 1.0f, 0.95f, kConfirmColour), 50);
    EXPECT_GT(countNear(picture, 0.0f, 0.8f, 0.15f, 0.95f, kBackColour), 50);
    // The prompts' texts, white beside their buttons.
    EXPECT_GT(countNear(picture, 0.75f, 0.8f, 0.91f, 0.95f, 0xffffff), 50);
    EXPECT_GT(countNear(picture, 0.09f, 0.8f, 0.25f, 0.95f, 0xffffff), 50);
    // The menu model stands in the middle.
    EXPECT_GT(countNear(picture, 0.4f, 0.3f, 0.6f, 0.7f, kModelColour), 50);
    // The option plates on the display node: the focused one and the two others.
    EXPECT_GT(countNear(picture, 0.0f, 0.0f, 1.0f, 0.8f, kFocusedPlate), 100);
    EXPECT_GT(countNear(picture, 0.0f, 0.0f, 1.0f, 0.8f, kPlate), 100);
    // The title reads left to right, as drawn flat: the header ends at the
    // panel's top left, so the left-aligned title lies left of the middle, and
    // its capital first letter puts the top of the text at its left end (a
    // mirrored display group puts the title right of the middle, capital last).
    const ColourBox title = boxOf(picture, 0.25f, 0.38f, kTitleColour);
    ASSERT_GT(title.count, 50);
    EXPECT_LT(title.right, picture.width / 2);
    EXPECT_LT(title.topMeanX, 0.5f * float(title.left + title.right));
}

TEST_F(hubRoads, TheAchievementsPageInAndOutAndTheOptionList) {
    const std::string& out = output();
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
    std::ifstream saved(e2e::savePath(run().work), std::ios::binary);
    const std::string fields = savedFields(std::vector<uint8_t>(std::istreambuf_iterator<char>(saved), {}));
    ASSERT_NE(std::string::npos, fields.find("\nstatistics.check good")) << fields;
    EXPECT_EQ(std::string::npos, fields.find("\nstatistics.achievementsUnseen")) << fields;

    // The option list: the options' texts (highlighted orange, normal blue) on
    // the display in the middle, and both prompts at the department's places
    // (the confirm button at 0.825 of the width, the back button at 0.2, both at
    // 0.9 of the height), none at the base prompts' corners.
    const capturetest::CapturedBmp list = capturetest::readCapturedBmp(pictureFile("careerlist.bmp"));
    ASSERT_FALSE(list.empty());
    EXPECT_GT(countNear(list, 0.3f, 0.3f, 0.7f, 0.7f, 0xf7941d), 10);
    EXPECT_GT(countNear(list, 0.3f, 0.3f, 0.7f, 0.7f, 0x00aeef), 10);
    EXPECT_GT(countNear(list, 0.3f, 0.1f, 0.7f, 0.3f, kDisplayColour), 1000);
    EXPECT_GT(countNear(list, 0.78f, 0.86f, 0.87f, 0.94f, kConfirmColour), 50);
    EXPECT_GT(countNear(list, 0.15f, 0.86f, 0.24f, 0.94f, kBackColour), 50);
    EXPECT_EQ(0, countNear(list, 0.9f, 0.85f, 0.95f, 0.9f, kConfirmColour));
}

}  // namespace
