// The statistics page: the formatters' cases in both unit systems, a new
// profile's values, favourites (the lower index among equals; stored vehicle
// tallies past the vehicle table), the overall completion with an empty
// locked-items table, the fit of wide rows, scrolling and long texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/base/event/eventsetup.h"
#include "game/save/unlockmanager.h"
#include "tests/game/hub/careerworld.h"

namespace {

// Each case traces a formatter through the fixture's formats. The hours-and-minutes time "%d|%d"
// gives 5400 s as 1 h and 1800 s, so "1|30". The minutes-and-seconds time "%d|%.1f" gives 3725 s
// as 62 min 5 s, and "2|5.0" shows the hour is not carried. Distances are truncated: 1000.9 m
// becomes "1000 m", and 1000.9 x 3.28084 = 3283.8 becomes "3283 ft".
TEST(CareerStats, FormattersInBothUnitSystems) {
    careerWorld w;
    const struct {
        const char* what;
        std::string got, expected;
    } cases[] = {
        {"5400 s", gaCareerStats::formatStatTime(5400.0f), "1|30"},
        {"0 s", gaCareerStats::formatStatTime(0.0f), "0|0"},
        {"75.5 s", gaCareerStats::formatStatTimeMinSec(75.5f), "1|15.5"},
        {"3725 s drops the hour", gaCareerStats::formatStatTimeMinSec(3725.0f), "2|5.0"},
        {"0 s min/sec", gaCareerStats::formatStatTimeMinSec(0.0f), "0|0.0"},
        {"1000.9 m metric", gaCareerStats::formatStatDistance(1000.9f, false), "1000 m"},
        {"1000.9 m imperial", gaCareerStats::formatStatDistance(1000.9f, true), "3283 ft"},
        {"100 mph metric", gaCareerStats::formatStatSpeed(100.0f, false), "160 KPH"},
        {"100 mph imperial", gaCareerStats::formatStatSpeed(100.0f, true), "100 MPH"},
        {"green", gaCareerStats::getDriverColourText(0), "Green"},
        {"blue", gaCareerStats::getDriverColourText(1), "Blue"},
    };
    // The label streamed after each check names the failing case, since all cases share one line.
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.got) << c.what;
    // The digit after the point of 3.75 is 7, taken without rounding up to 8.
    EXPECT_EQ(7, gaCareerStats::firstDecimalDigit(3.75f));
    // The truncation is kept in int range: NaN gives 0, 4e9 gives the int maximum, and -3.9 goes
    // toward zero to -3.
    EXPECT_EQ(0, gaCareerStats::truncate(std::nanf("")));
    EXPECT_EQ(2147483647, gaCareerStats::truncate(4.0e9));
    EXPECT_EQ(-3, gaCareerStats::truncate(-3.9));
}

TEST(CareerStats, ANewProfileShowsZerosAndNoFavourites) {
    careerWorld w;
    // Metric units make the speed row read "KPH" and the distance row read metres in the cases
    // below.
    w.save->settings.imperialUnits = 0;
    const struct {
        int32_t row;
        const char* expected;
    } cases[] = {{0, "0|0"},   {1, "0%"},      {2, "0%"},      {5, "0%"},       {6, "none"},    {7, "none"},
                 {8, "none"},  {9, "none"},    {10, "0"},      {13, "x0"},      {14, "0 m"},    {15, "0|0"},
                 {16, "0|0.0"}, {20, "0 PTS"}, {21, "0 KPH"},  {22, "0|0.0"},   {25, "0"}};
    // The row number is streamed so that a failure names the row.
    for (const auto& c : cases) EXPECT_EQ(c.expected, gaCareerStats::rowValue(c.row)) << c.row;
}

TEST(CareerStats, FavouritesTakeTheLowerIndexAmongEquals) {
    careerWorld w;
    gaSaveGameChunkStats& stats = w.save->stats;
    // Drivers 1 and 3 tie on 5 uses. The lower index, 1, wins and reads "Blue" from the fixture's
    // strings.
    stats.driverUse[1] = 5;
    stats.driverUse[3] = 5;
    stats.driverUse[0] = 2;
    EXPECT_EQ("Blue", gaCareerStats::rowValue(6));
    stats.challengeUse[4] = 3;
    stats.challengeUse[2] = 3;
    // Among the tied challenges the lower index 2 wins. A key the table lacks reads as a single
    // space.
    EXPECT_EQ(std::string(" "), gaCareerStats::rowValue(8));  // "driftSlalom" has no text here
    stats.vehicleUse[7] = 9;
    stats.vehicleUse[2] = 9;
    // Index 2: green row, third id, shown by its (missing here) text.
    EXPECT_EQ(" ", gaCareerStats::rowValue(7));
    // A stored tally past the vehicle table's 24 ids names no vehicle.
    for (int32_t index : {24, 27, 29}) {
        // Every tally is cleared first, so only the one index set below can be the favourite.
        std::memset(stats.vehicleUse, 0, sizeof stats.vehicleUse);
        stats.vehicleUse[index] = 4;
        EXPECT_EQ("none", gaCareerStats::rowValue(7)) << index;
    }
}

TEST(CareerStats, AnEmptyLockedTableGivesNoShare) {
    careerWorld w;
    gaUnlockManager* unlocks = gaUnlockManager::create();
    ASSERT_NE(nullptr, unlocks);
    // With the locked-items table emptied there is nothing to count, and the completion must come
    // out 0.
    unlocks->items.clear();
    EXPECT_EQ(0, gaCareerStats::overallCompletion());
    EXPECT_EQ("0%", gaCareerStats::rowValue(1));
}

TEST(CareerStats, WideRowsAreScaledToFit) {
    careerWorld w(
        "key STAT_TokensCollect 0\ngb A rather long label for the tokens row that runs on and on\n");
    // A nine-digit counter, together with the long label from the extra strings, makes row 10
    // wider than 530.
    w.save->stats.counters[gaSaveGameChunkStats::STAT_TokensCollect].value = 123456789.0f;
    openDept open(w);
    auto* page = static_cast<gaCareerStats*>(open.dept.subMenus[1].get());
    const gaCareerStats::Row& wide = page->rows[10];
    ASSERT_TRUE(wide.label && wide.value);
    const float sum = wide.label->size.x + wide.value->size.x;
    ASSERT_GT(sum, 530.0f);
    // Label and value share one scale, 530 / (sum + 10). A combined width of 600 would scale both
    // to 530 / 610, about 0.869.
    EXPECT_NEAR(530.0f / (sum + 10.0f), wide.label->scale.x, 1e-4f);
    EXPECT_NEAR(530.0f / (sum + 10.0f), wide.value->scale.x, 1e-4f);
    // A short row keeps its size.
    const gaCareerStats::Row& narrow = page->rows[0];
    EXPECT_FLOAT_EQ(1.0f, narrow.label->scale.x);
    EXPECT_FLOAT_EQ(1.0f, narrow.value->scale.x);
}

TEST(CareerStats, TheStickScrollsEveryFifteenHundredthsAndTheDpadOncePerPress) {
    careerWorld w;
    openDept open(w);
    // The statistics item is selected before and after the department settles, then confirmed.
    // Only then is the page open.
    open.dept.promptScreen->selectItemById(gaCareerDept::kStatistics);
    open.settle();
    open.dept.promptScreen->selectItemById(gaCareerDept::kStatistics);
    open.frame(ga3DMenu::kConfirmButton);
    ASSERT_EQ(gaCareerDept::kStatisticsOpen, open.dept.menuState);
    open.settle();
    open.settlePage();
    auto* page = static_cast<gaCareerStats*>(open.dept.subMenus[1].get());
    ASSERT_EQ(gaCareerSubMenu::kOpen, page->state);
    // The first window is rows 0 to 7.
    EXPECT_EQ(7, page->visibleBottomRow);
    // Stick down for 1.5 s.
    int steps = 0;
    // Steps run at 1/60 s, as set by the world, so 90 frames are 1.5 s. At one step per 0.15 s
    // that makes about ten moves, and 8 to 10 allows for where the timer starts.
    for (int i = 0; i < 90; ++i) {
        const int32_t before = page->visibleBottomRow;
        // A negative stick value scrolls down.
        open.frame(0, -0.6f);
        steps += page->visibleBottomRow != before;
    }
    EXPECT_GE(steps, 8);
    EXPECT_LE(steps, 10);
    // The visible window: eight rows ending at the bottom row.
    for (int32_t k = 0; k < gaCareerStats::kRows; ++k) {
        const bool on = k >= page->visibleBottomRow - 7 && k <= page->visibleBottomRow;
        EXPECT_EQ(on, page->rows[k].label->isVisible()) << k;
    }
    // Holding the stick fully for 600 frames reaches the bottom limit of 25. Holding it fully up
    // returns to the first window's 7.
    for (int i = 0; i < 600; ++i) open.frame(0, -1.0f);
    EXPECT_EQ(25, page->visibleBottomRow);
    for (int i = 0; i < 600; ++i) open.frame(0, 1.0f);
    EXPECT_EQ(7, page->visibleBottomRow);
    // A held d-pad moves one row per press.
    for (int i = 0; i < 12; ++i) open.frame(0);
    // Holding the d-pad for a full second still moves only one row, from 7 to 8.
    for (int i = 0; i < 60; ++i) open.frame(gaCareerSubMenu::kButtonDown);
    EXPECT_EQ(8, page->visibleBottomRow);
    // Three separate presses, each after a release, move from 8 to 11.
    for (int press = 0; press < 3; ++press) {
        for (int i = 0; i < 12; ++i) open.frame(0);
        open.frame(gaCareerSubMenu::kButtonDown);
    }
    EXPECT_EQ(11, page->visibleBottomRow);
}

TEST(CareerStats, ALongLocalisedTextIsCutAtSixtyThree) {
    const std::string seventy(70, 'n');
    careerWorld w("key DRIVER_Yellow 0\ngb " + seventy + "\n");
    // Index 2 is the only driver used, so the favourite-driver row reads the 70-character yellow
    // text.
    w.save->stats.driverUse[2] = 1;
    const std::string value = gaCareerStats::rowValue(6);
    EXPECT_EQ(63u, value.size());
    EXPECT_EQ(seventy.substr(0, 63), value);
}

TEST(CareerStats, EverySampleVehicleIsNamedWhileALevelIsLoaded) {
    // The statistics page runs in the hub, a level: only string groups 0 and 2
    // are loaded there, so a vehicle name kept in the front end's group shows
    // "(ERROR)".
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    careerWorld w;
    stringTable table;
    // Every .txt source under the source tree is parsed into one table. A parse failure stops the
    // test with the parser's error.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(root) / "data" / "strings")) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(parseStringSource(text.str(), entry.path().filename().string(), table, error)) << error;
    }
    w.flow.files.add("strings/tokens.dat", writeTokensDat(table));
    for (uint32_t g = 0; g < table.groupNames.size(); ++g)
        for (const std::string& language : table.languages)
            w.flow.files.add("strings/" + table.groupNames[g] + "/" + language + ".str", writeGroupFile(table, g, language));
    elStringManager* strings = elStringManager::instance();
    ASSERT_TRUE(strings->loadTokens(0xFFFFFFFFu, kLanguageGb));
    // Only the groups the hub loads are read, as the comment above describes.
    strings->loadGroups(5u, kLanguageGb);
    for (int32_t i = 0; i < gaCareerStats::kVehicleIds; ++i) {
        std::memset(w.save->stats.vehicleUse, 0, sizeof w.save->stats.vehicleUse);
        w.save->stats.vehicleUse[i] = 3;
        const std::string value = gaCareerStats::rowValue(7);
        // The index splits into colour row and cell, six per colour. Index 8, for example, is
        // colour 1, cell 2.
        EXPECT_TRUE(value != "(ERROR)" && value != " " && !value.empty()) << vehicleIdsByColour[i / 6][i % 6] << ": " << value;
    }
}

}  // namespace
