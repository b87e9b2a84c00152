// The real binary, headless, by keyboard (career_road.keys): a green driver with a
// first-start profile passes the top-speed run of the first stage page, which
// opens the second green vehicle: the results show a moment of the run with the
// car in it, and the unlock screen announces the vehicle over the run's
// replay, the car drawn whole behind its panel. Back in the hub
// the pause's travel page takes the car to the career department, whose
// achievements and statistics pages are pictured and audited: the achievements'
// detail of the highlighted row stands on its own plate beside the list, no
// achievement is marked (the run meets silver, not the gold goal), the
// statistics' title stands clear of its first row, and the total time holds the
// race clock of the run the unlock screen put into the career.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/picturecheck.h"
#include "support/profileedit.h"
#include "support/runfolder.h"
#include "support/runlogaudit.h"
#include "tools/onlineseeder.h"

namespace {

namespace fs = std::filesystem;

class careerRoad : public e2e::runFolderTest {
protected:
    careerRoad() : runFolderTest("careerroad") {}
};

// The career department's display model's flat colour.
constexpr uint32_t kDisplay = 0x00a0a0;

// The achievements' names, by id.
constexpr const char* kAchievementNames[50] = {
    "What Is This?", "Proved Your Worth", "Extremely Easy", "Powered Up", "Nice and Precise", "Just Fast Enough",
    "Bronze Is the New Gold", "Status Symbol", "Extreme King", "Power Player", "Like a Surgeon", "Speedster", "Meow",
    "Full On Green", "Full On Red", "Full On Yellow", "Full On Blue", "Deck of Cars", "Spin Cycle", "Cowabunga",
    "Too Fast", "Won't Budge", "Annihilation", "Fire Department", "Link by Link", "Making It Chain", "Ghostbuster",
    "Free Falling", "Ripped", "All Ripped Up", "Perfect 45", "So Many Tokens", "Glass Half Full", "Token Hunter",
    "I'm Special", "Roll With the Punches", "Oh Chute", "Speed Demon", "Ace", "Ballin'", "Chain Maker",
    "The Midas Touch", "Secret's Out", "King's Ransom", "Cats and Dogs", "Supersonic", "Power Everything",
    "System Perfect", "Call Me Crazy", "Best of the Best"};

// The share of a box's pixels (every second one each way) within 40 of a colour.
float careerShareNear(const capturetest::CapturedBmp& p, const drawaudit::Item& box, uint32_t colour) {
    return e2e::boxShareNear(p, box, colour, 2.0f);
}

// The sprites of a texture drawn at more than a trace of alpha.
std::vector<const drawaudit::Item*> careerShown(const drawaudit::DrawList& list, const std::string& texture) {
    std::vector<const drawaudit::Item*> out;
    for (const drawaudit::Item* i : list.sprites(texture))
        if (i->alpha > 0.05f) out.push_back(i);
    return out;
}

// Pixels of a box that are plainly blue, as the quontel's blue paint under the
// unlock screen's dimming (about a fifth of 0x2e65bc): blue well above red and
// green, which the grey road and the teal verges never are.
uint32_t dimmedBluePaint(const capturetest::CapturedBmp& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    uint32_t count = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) {
            const uint32_t c = p.rgb(x, y);
            if (c & 0xFF000000u) continue;
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            count += b > r + 18 && b > g + 10 ? 1 : 0;
        }
    return count;
}

TEST_F(careerRoad, TheFirstUnlockOfAGreenDriverThenTheCareerPages) {
    // A first-start profile whose total time is 5388 s: with the run's 12 s race
    // clock the statistics show 5400 s, "1h 30m" ("1h 29m" without it).
    const std::vector<uint8_t> profile =
        e2e::withProfileValues(e2e::firstStartProfile(), {{"statistics.counters[0]", 5388}});
    ASSERT_FALSE(profile.empty());
    fs::create_directories(fs::path(e2e::savePath(work)).parent_path());
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), std::streamsize(profile.size()));

    e2e::gameRun game(work, {"PELMAR_EVENT=g1_event", "PELMAR_FIXED_STEP=0.016667,3",
                             "PELMAR_KEY_SCRIPT=" + e2e::padScript("career_road.keys"),
                             "PELMAR_CAPTURE=window:results@840,window:unlock@920,window:achievements@1280,"
                             "window:statistics@1470"});
    ASSERT_TRUE(game.waitFor("pelmar: captured statistics.bmp", 600)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    const std::string& out = game.output;
    for (const std::string& fault : e2e::runLogFaults(out)) ADD_FAILURE() << fault;

    // The run passed, and its pass opened the vehicle: the unlock screen shows it
    // and waits for the continue.
    const size_t results = out.find("pelmar: results shown passed");
    ASSERT_NE(std::string::npos, results) << out;
    const size_t unlock = out.find("pelmar: state 16 gaResults -> 18 gaUnlockScreen", results);
    ASSERT_NE(std::string::npos, unlock) << out;
    const size_t line = out.find("pelmar: unlock line kq9", unlock);
    ASSERT_NE(std::string::npos, line) << out;
    EXPECT_EQ(std::string::npos, out.find("pelmar: unlock line", line + 1)) << "one line only";
    EXPECT_LT(out.find("pelmar: captured unlock.bmp", line), out.find("pelmar: unlock continue", line));
    // The results show a moment of the run through its orbit camera: the car
    // stands in the middle of the screen, its body's blue paint dimmed under the
    // sheet (the race's last chase view, behind the car's finish, showed the road
    // alone).
    ASSERT_NE(std::string::npos, out.find("pelmar: captured results.bmp", results)) << out;
    EXPECT_LT(out.find("pelmar: captured results.bmp", results), unlock);
    const e2e::CheckedPicture moment = e2e::checkPicture(work, "careerRoad", "results");
    EXPECT_GT(dimmedBluePaint(moment.picture, 420, 400, 840, 615), 1000u) << "no car in the results' race moment";
    EXPECT_NE(std::string::npos, out.find("pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility", line));
    const e2e::CheckedPicture shown = e2e::checkPicture(work, "careerRoad", "unlock");
    EXPECT_EQ(shown.drawList.textsWith("Unlocked!").size(), 1u);
    EXPECT_EQ(shown.drawList.textsWith("KQ-9").size(), 1u);
    // The continue prompt names its key once, after the word.
    EXPECT_EQ(shown.drawList.textsWith("Continue [Return]").size(), 1u);
    // Behind the panel the run replays with the whole car: below the panel, where
    // the chase camera holds the car, its body's blue paint shows through the
    // dimming, not only the driver above it.
    EXPECT_GT(dimmedBluePaint(shown.picture, 440, 462, 840, 600), 1000u) << "no car body behind the unlock panel";

    // The achievements: the list's top row is the highlighted one, and the
    // detail panel repeats it on a plate of its own, apart from the list's.
    ASSERT_NE(std::string::npos, out.find("pelmar: career page 0 open", line)) << out;
    const e2e::CheckedPicture achievements = e2e::checkPicture(work, "careerRoad", "achievements");
    const std::vector<const drawaudit::Item*> names = achievements.drawList.textsWith("What Is This?");
    ASSERT_EQ(names.size(), 2u);
    const drawaudit::Item* detail = names[0]->left > names[1]->left ? names[0] : names[1];
    const drawaudit::Item* row = detail == names[0] ? names[1] : names[0];
    EXPECT_GT(detail->left, row->right + 100.0f) << drawaudit::describe(*detail);
    // Below the detail's texts, within its plate: not the display's colour.
    const uint32_t x = uint32_t(detail->left + 20.0f), y = uint32_t(detail->bottom + 60.0f);
    EXPECT_FALSE(achievements.picture.near(x, y, kDisplay, 12)) << "no plate under the detail at " << x << "," << y;
    // The list stands on a plate of its own, not on the detail's.
    auto plateUnder = [&](float px, float py) -> const drawaudit::Item* {
        const drawaudit::Item* found = nullptr;
        for (const drawaudit::Item* piece : achievements.drawList.sprites("sheet1_add"))
            if (piece->alpha > 0.05f && piece->bottom - piece->top > 3.0f && px >= piece->left && px < piece->right &&
                py >= piece->top && py < piece->bottom)
                found = piece;
        return found;
    };
    const drawaudit::Item* listPlate = plateUnder(row->left + 20.0f, row->top + 4.0f);
    const drawaudit::Item* detailPlate = plateUnder(detail->left + 4.0f, detail->top + 4.0f);
    ASSERT_NE(listPlate, nullptr) << "no plate under the list";
    ASSERT_NE(detailPlate, nullptr) << "no plate under the detail";
    EXPECT_FALSE(listPlate->overlaps(*detailPlate, 0.0f)) << drawaudit::describe(*listPlate) << " / " << drawaudit::describe(*detailPlate);
    // The run, the throttle held and the strip's boosts left aside, meets the
    // silver goal and not the gold (101 mph against 110): "Proved Your Worth",
    // the window's second row, which a gold goal earns, stays unearned like the
    // rows around it, each mark an orange box; the count line says none is.
    const std::vector<const drawaudit::Item*> count = achievements.drawList.textsWith("of 50");
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0]->spelled.rfind("0 of 50", 0), 0u) << count[0]->spelled;
    const std::vector<const drawaudit::Item*> marks = careerShown(achievements.drawList, "checkmark");
    for (const auto& [name, earned] : {std::pair<const char*, bool>{"What Is This?", false}, {"Proved Your Worth", false},
                                       {"Extremely Easy", false}}) {
        const drawaudit::Item* listRow = nullptr;
        for (const drawaudit::Item* t : achievements.drawList.textsWith(name))
            if (t->alpha > 0.5f && t->left < detail->left - 100.0f) listRow = t;
        ASSERT_NE(listRow, nullptr) << name;
        const drawaudit::Item* mark = nullptr;
        for (const drawaudit::Item* m : marks)
            if (m->left > listRow->left && m->right < detailPlate->left && m->bottom > listRow->top && m->top < listRow->bottom)
                mark = m;
        ASSERT_NE(mark, nullptr) << name;
        EXPECT_EQ(careerShareNear(achievements.picture, *mark, 0x40c040) > 0.1f, earned) << name << " " << drawaudit::describe(*mark);
        EXPECT_EQ(careerShareNear(achievements.picture, *mark, 0xe08020) > 0.1f, !earned) << name << " " << drawaudit::describe(*mark);
    }

    // The statistics: the title a row's gap above the first row, and the total
    // time with the run in it.
    ASSERT_NE(std::string::npos, out.find("pelmar: career page 1 open", line)) << out;
    const e2e::CheckedPicture statistics = e2e::checkPicture(work, "careerRoad", "statistics");
    const std::vector<const drawaudit::Item*> title = statistics.drawList.textsWith("STATISTICS");
    const std::vector<const drawaudit::Item*> first = statistics.drawList.textsWith("Total play time");
    ASSERT_EQ(title.size(), 1u);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_GE(first[0]->top - title[0]->bottom, 8.0f) << drawaudit::describe(*title[0]) << " / " << drawaudit::describe(*first[0]);
    EXPECT_EQ(statistics.drawList.textsWith("1h 30m").size(), 1u);
}

// The hub's career department by keyboard (the pause's Menus page) with a
// profile that has earned four achievements, the last one among them (the
// online service's store, which the game's earned flags follow), and not yet seen
// them: the department marks its achievements option "new" with a word on a
// plate, not a flat square. The achievements are walked down to their last
// entry, which reaches the detail panel; pictured at the top, round each
// earned row (0, 5, 30, 49) in each place of the window, at the longest
// one-word name (22) and at the last three (the window then stops at the
// list's last three rows and the highlight walks down them), every row in sight and the detail carry
// the green earned mark when earned and the orange open box otherwise; a
// one-word name stands whole in the detail; the count line stands clear of the title;
// the list's and the detail's plates stand apart, the detail's texts inside
// its plate and the strips between the rows; the arrows are arrows. The
// statistics' separators run between their rows.
TEST_F(careerRoad, TheAchievementsWalkToTheirLastEntryAndMarkTheEarnedOnes) {
    const std::vector<uint8_t> profile =
        e2e::withProfileValues(e2e::firstStartProfile(), {{"statistics.achievementsUnseen", 1}});
    ASSERT_FALSE(profile.empty());
    fs::create_directories(fs::path(e2e::savePath(work)).parent_path());
    const passwd* user = getpwuid(getuid());
    const char* account = user && user->pw_name ? user->pw_name : std::getenv("USER");
    ASSERT_NE(account, nullptr);
    ASSERT_TRUE(onlineseeder::writeFixture("achievements-earned", fs::path(e2e::savePath(work)).parent_path().string(),
                                           account));
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), std::streamsize(profile.size()));
    std::string keys = "23 Escape 0.1\n24 Return 0.1\n25 Down 0.1\n25.5 Down 0.1\n26 Return 0.1\n"
                       "28 Return 0.1\n32 Return 0.1\n";
    for (int i = 0; i < 52; ++i) keys += std::to_string(35.0 + 0.25 * i) + " Down 0.1\n";
    keys += "49.5 Escape 0.1\n52 Down 0.1\n53 Return 0.1\n";
    std::ofstream(work + "/walk.keys") << keys;
    e2e::gameRun game(work, {"PELMAR_EVENT=hub:green", "PELMAR_FIXED_STEP=0.016667",
                             "PELMAR_KEY_SCRIPT=" + work + "/walk.keys",
                             "PELMAR_CAPTURE=window:department@1850,window:achievementstop@2088,"
                             "window:achievementsfirst@2120,window:achievementsfour@2153,"
                             "window:achievementstwentytwo@2423,window:achievementstwentyeight@2513,window:achievementsthirty@2543,"
                             "window:achievementsfortyseven@2798,window:achievementsfortyeight@2811,"
                             "window:achievementslast@2950,"
                             "window:statisticsrows@3350"});
    ASSERT_TRUE(game.waitFor("pelmar: captured statisticsrows.bmp", 600)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;

    // The department: the new marker beside ACHIEVEMENTS is a word on a
    // plate, part of it the word's yellow, most of it not.
    {
        const e2e::CheckedPicture department = e2e::checkPicture(work, "careerRoad", "department");
        const std::vector<const drawaudit::Item*> markers = careerShown(department.drawList, "sheet2_alpha");
        ASSERT_EQ(markers.size(), 1u);
        const float yellow = careerShareNear(department.picture, *markers[0], 0xffd000);
        EXPECT_TRUE(yellow > 0.05f && yellow < 0.6f) << drawaudit::describe(*markers[0]) << " yellow " << yellow;
    }

    // The window's top row is the highlighted one; the window holds it and the
    // (up to) two rows below it. A Down every 0.25 s from 35 s moves it one row:
    // the pictures are taken between the presses, at the top of the list, round
    // each earned row (first, middle and last place in the window), at
    // "Annihilation" and at the end.
    const struct {
        const char* picture;
        int highlighted;
    } pages[] = {
        {"achievementstop", 0},   {"achievementsfirst", 2},       {"achievementsfour", 4},
        {"achievementstwentytwo", 22}, {"achievementstwentyeight", 28}, {"achievementsthirty", 30}, {"achievementsfortyseven", 47},
        {"achievementsfortyeight", 48}, {"achievementslast", 49},
    };
    // The profile's earned ids: those of the online service's store.
    auto earnedId = [](int id) { return id == 0 || id == 5 || id == 30 || id == 49; };
    // A list row's name: a text spelled as the name, left of the detail's.
    auto textsSpelled = [](const drawaudit::DrawList& list, const std::string& spelled) {
        std::vector<const drawaudit::Item*> out;
        for (const drawaudit::Item* t : list.texts())
            if (t->spelled == spelled && t->alpha > 0.5f) out.push_back(t);
        return out;
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.picture);
        const e2e::CheckedPicture shot = e2e::checkPicture(work, "careerRoad", page.picture);
        const drawaudit::DrawList& list = shot.drawList;
        // The detail repeats the highlighted row: its name twice, the detail's at the right.
        const std::vector<const drawaudit::Item*> names = textsSpelled(list, kAchievementNames[page.highlighted]);
        ASSERT_EQ(names.size(), 2u);
        const drawaudit::Item* detailName = names[0]->left > names[1]->left ? names[0] : names[1];
        // A name of one word stands whole on one line in the detail, as in its
        // list row ("Annihilation" was split, its last letter on a line of its own).
        const drawaudit::Item* rowName = detailName == names[0] ? names[1] : names[0];
        if (std::string(kAchievementNames[page.highlighted]).find(' ') == std::string::npos)
            EXPECT_LT(detailName->bottom - detailName->top, 1.5f * (rowName->bottom - rowName->top))
                << drawaudit::describe(*detailName) << " / " << drawaudit::describe(*rowName);
        // The count line stands clear of the department's title.
        const std::vector<const drawaudit::Item*> count = list.textsWith("of 50");
        const std::vector<const drawaudit::Item*> title = list.textsWith("ACHIEVEMENTS");
        ASSERT_EQ(count.size(), 1u);
        EXPECT_EQ(count[0]->spelled.rfind("4 of 50", 0), 0u) << count[0]->spelled;
        ASSERT_EQ(title.size(), 1u);
        EXPECT_FALSE(count[0]->overlaps(*title[0], -8.0f)) << drawaudit::describe(*count[0]) << " / " << drawaudit::describe(*title[0]);
        // The plates: the detail's holds the detail's texts and nothing of the list.
        std::vector<const drawaudit::Item*> plates, strips;
        for (const drawaudit::Item* piece : careerShown(list, "sheet1_add"))
            (piece->bottom - piece->top <= 3.0f ? strips : plates).push_back(piece);
        const drawaudit::Item* detailPlate = nullptr;
        for (const drawaudit::Item* plate : plates)
            if (detailName->left > plate->left && detailName->left < plate->right && detailName->top > plate->top &&
                detailName->top < plate->bottom && (!detailPlate || plate->right - plate->left > detailPlate->right - detailPlate->left))
                detailPlate = plate;
        ASSERT_NE(detailPlate, nullptr) << drawaudit::describe(*detailName);
        for (const drawaudit::Item* text : list.texts()) {
            if (text->alpha <= 0.05f || !text->overlaps(*detailPlate, 0.0f)) continue;
            EXPECT_TRUE(text->left >= detailPlate->left && text->right <= detailPlate->right &&
                        text->top >= detailPlate->top && text->bottom <= detailPlate->bottom)
                << drawaudit::describe(*text) << " runs out of " << drawaudit::describe(*detailPlate);
            EXPECT_GT(text->left, detailPlate->left) << drawaudit::describe(*text);
        }
        for (const drawaudit::Item* plate : plates)
            if (plate != detailPlate) EXPECT_FALSE(plate->overlaps(*detailPlate, 0.0f)) << drawaudit::describe(*plate);
        // The marks: the list's right of each row, the detail's in its plate. An
        // earned one is the green tick-box, any other the orange open box.
        const std::vector<const drawaudit::Item*> marks = careerShown(list, "checkmark");
        auto expectMark = [&](const drawaudit::Item& mark, int id) {
            const char* name = kAchievementNames[id];
            const float green = careerShareNear(shot.picture, mark, 0x40c040);
            const float orange = careerShareNear(shot.picture, mark, 0xe08020);
            EXPECT_EQ(green > 0.1f, earnedId(id)) << id << " " << name << " " << drawaudit::describe(mark) << " green " << green;
            EXPECT_EQ(orange > 0.1f, !earnedId(id)) << id << " " << name << " " << drawaudit::describe(mark) << " orange " << orange;
        };
        // The window holds three whole rows: from the highlighted one down, and
        // at the end of the list its last three, the highlight among them.
        const int windowTop = std::min(page.highlighted, 47);
        const drawaudit::Item* highlightedRow = names[0] == detailName ? names[1] : names[0];
        for (int id = windowTop; id <= windowTop + 2; ++id) {
            const char* name = kAchievementNames[id];
            const drawaudit::Item* row = nullptr;
            for (const drawaudit::Item* t : textsSpelled(list, name))
                if (t != detailName) row = t;
            ASSERT_NE(row, nullptr) << id << " " << name;
            // In its window place, one row step below the one above it each.
            EXPECT_NEAR(row->top - highlightedRow->top, 0.7f * 0.2f * 720.0f * float(id - page.highlighted), 4.0f)
                << id << " " << name << " " << drawaudit::describe(*row);
            const drawaudit::Item* mark = nullptr;
            for (const drawaudit::Item* m : marks)
                if (m->left > row->left && m->bottom > row->top && m->top < row->bottom &&
                    !(m->left >= detailPlate->left && m->right <= detailPlate->right)) {
                    EXPECT_EQ(mark, nullptr) << id << " " << name << ": two marks on its row";
                    mark = m;
                }
            ASSERT_NE(mark, nullptr) << id << " " << name;
            EXPECT_FALSE(mark->overlaps(*detailPlate, 0.0f)) << drawaudit::describe(*mark);
            expectMark(*mark, id);
        }
        const drawaudit::Item* detailMark = nullptr;
        for (const drawaudit::Item* m : marks)
            if (m->left >= detailPlate->left && m->right <= detailPlate->right && m->top >= detailPlate->top &&
                m->bottom <= detailPlate->bottom)
                detailMark = m;
        ASSERT_NE(detailMark, nullptr);
        expectMark(*detailMark, page.highlighted);
        // The strips lie between the rows, across none of the list's texts.
        EXPECT_GE(strips.size(), 2u);
        for (const drawaudit::Item* strip : strips)
            for (const drawaudit::Item* text : list.texts())
                if (text->alpha > 0.05f) EXPECT_FALSE(strip->overlaps(*text, 0.0f)) << drawaudit::describe(*strip) << " across " << text->spelled;
        // The list's arrows are arrows: a triangle fills about half its box.
        for (const drawaudit::Item* arrow : careerShown(list, "listarrows")) {
            const float white = careerShareNear(shot.picture, *arrow, 0xf0f0f0);
            EXPECT_TRUE(white > 0.1f && white < 0.75f) << drawaudit::describe(*arrow) << " white " << white;
        }
    }

    // The statistics: each separator between two rows, none across a row.
    const e2e::CheckedPicture statistics = e2e::checkPicture(work, "careerRoad", "statisticsrows");
    std::vector<const drawaudit::Item*> separators;
    for (const drawaudit::Item* piece : careerShown(statistics.drawList, "sheet1_add"))
        if (piece->bottom - piece->top <= 3.0f) separators.push_back(piece);
    EXPECT_GE(separators.size(), 7u);
    std::vector<const drawaudit::Item*> rows;
    for (const drawaudit::Item* t : statistics.drawList.texts())
        if (t->alpha > 0.5f && t->spelled != "STATISTICS" && t->left > 300.0f && t->right < 1000.0f && t->top > 250.0f)
            rows.push_back(t);
    ASSERT_GE(rows.size(), 8u);
    for (const drawaudit::Item* separator : separators) {
        for (const drawaudit::Item* row : rows)
            EXPECT_FALSE(separator->overlaps(*row, 0.0f)) << drawaudit::describe(*separator) << " across " << row->spelled;
        // Under the rows' texts, as wide as their line.
        EXPECT_LT(separator->left, 420.0f) << drawaudit::describe(*separator);
        EXPECT_GT(separator->right, 900.0f) << drawaudit::describe(*separator);
    }
}

}  // namespace
