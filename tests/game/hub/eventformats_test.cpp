// The event select's value texts: the detail panel's format of each goal kind
// in both unit systems, the vehicle pictures of each driver colour, the grade
// to trophy mapping, and the leaderboard panel's row values and status keys.
// Without a string table every unit word is the single space of a missing key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/hub/eventselect/environmentselect.h"

namespace {

using Entry = gaEnvironmentSelect::EventEntry;

Entry entry(int32_t kind, int32_t trophies, float value) {
    Entry e;
    e.goalKind = kind;
    e.trophies = trophies;
    e.bestValue = value;
    return e;
}

TEST(EventFormats, EveryGoalKindInBothUnitSystems) {
    const struct {
        int32_t kind;
        int32_t trophies;  // 3: no result
        float value;
        const char* metric;
        const char* imperial;
    } cases[] = {
        // Speed, stored in miles per hour: 100 x 0.44704 x 3.6 = 160.9, cut to 160.
        {0, 1, 100.0f, "160  ", "100  "},
        {11, 3, 100.0f, "0  ", "0  "},
        // Times go through the race clock.
        {30, 3, 12.0f, "--:--.--", "--:--.--"},
        // Pass.
        {6, 0, 1.0f, " ", " "},
        {6, 3, 1.0f, "----", "----"},
        // Finishing place: 0 is first, 3 fourth.
        {9, 0, 0.0f, "1  ", "1  "},
        {10, 0, 3.0f, "4  ", "4  "},
        {10, 3, 3.0f, "--  ", "--  "},
        // Distance: 0.3 per foot, kept as is.
        {14, 2, 50.0f, "15.0  ", "50.0  "},
        {14, 3, 50.0f, "---  ", "   "},
        // No value shown.
        {15, 2, 5.0f, "", ""},
        {26, 3, 5.0f, "", ""},
        // Points.
        {1, 2, 1234.9f, "1234  ", "1234  "},
        {28, 3, 7.0f, "0  ", "0  "},
        // A ghost driver's points.
        {22, 1, 850.0f, "850  ", "850  "},
        {22, 3, 850.0f, "0  ", "0  "},
        // Kinds the table does not know.
        {32, 2, 5.0f, "", ""},
        {99, 3, 5.0f, "", ""},
        {-1, 2, 5.0f, "", ""},
    };
    for (const auto& c : cases) {
        const Entry e = entry(c.kind, c.trophies, c.value);
        EXPECT_EQ(c.metric, gaEnvironmentSelect::formatEventValue(e, false)) << c.kind << " " << c.trophies;
        EXPECT_EQ(c.imperial, gaEnvironmentSelect::formatEventValue(e, true)) << c.kind << " " << c.trophies;
    }
    // A time with a result is the race clock's text.
    const std::string time = gaEnvironmentSelect::formatEventValue(entry(3, 0, 75.5f), false);
    EXPECT_NE("--:--.--", time);
    EXPECT_FALSE(time.empty());
}

// A best time is stored as it was settled, to tenths: the race clock's text shows
// those tenths, though the stored float lies just under them (16.9 is 16.8999996).
TEST(EventFormats, ABestTimeShowsTheTenthsItWasSettledTo) {
    const struct {
        int32_t kind;
        float best;
        const char* text;
    } cases[] = {
        {3, 15.4f, "0:15:40"}, {3, 16.9f, "0:16:90"}, {3, 13.4f, "0:13:40"},  {3, 21.3f, "0:21:30"},
        {3, 12.1f, "0:12:10"}, {30, 77.2f, "1:17:20"}, {30, 78.1f, "1:18:10"}, {30, 60.0f, "1:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, gaEnvironmentSelect::formatEventValue(entry(c.kind, 1, c.best), false)) << c.best;
}

TEST(EventFormats, VehiclePictureOfEachDriverColour) {
    const struct {
        const char* id;
        int32_t colour;
        int32_t cell;
    } cases[] = {
        {"kq9", 0, 0},      {"kq9_r", 0, 0},    {"quontel", 0, 1}, {"vorgatg", 0, 5}, {"kelvo", 1, 0},
        {"vandril", 1, 4},  {"grumbo", 2, 2},   {"zt77", 2, 4},    {"mokra1", 3, 1},  {"vorgatr", 3, 5},
        // Another colour's row, a case difference, nothing, another colour value.
        {"quontel", 1, 0},  {"Quontel", 0, 0},  {"", 0, 0},        {"quontel", 4, 0}, {"quontel", -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.cell, gaEnvironmentSelect::getVehicleSpriteIndex(c.id, c.colour)) << c.id << " " << c.colour;
    EXPECT_EQ(0, gaEnvironmentSelect::getVehicleSpriteIndex(nullptr, 0));
}

TEST(EventFormats, GradeToTrophies) {
    const struct {
        int32_t grade;
        int32_t trophies;
    } cases[] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 7}, {6, 7}, {7, 7}};
    for (const auto& c : cases) EXPECT_EQ(c.trophies, gaEnvironmentSelect::trophiesForGrade(c.grade, 7)) << c.grade;
}

TEST(EventFormats, PagesWrapAndShowTheirStage) {
    const struct {
        int32_t page;
        int32_t wrapped;
        int32_t stageIndex;
    } cases[] = {{0, 0, 5}, {1, 1, 0}, {5, 5, 4}, {6, 0, 5}, {-1, 5, 4}, {-7, 5, 4}, {13, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.wrapped, gaEnvironmentSelect::wrapPage(c.page)) << c.page;
        EXPECT_EQ(c.stageIndex, gaEnvironmentSelect::stageIndexOfPage(gaEnvironmentSelect::wrapPage(c.page))) << c.page;
    }
}

TEST(LeaderboardPanelValues, EveryValueKind) {
    const struct {
        int32_t kind;
        float score;
        bool imperial;
        const char* text;
    } cases[] = {
        {LeaderboardPanel::kPoints, 12345.5f, false, "1,234,550  "},
        {LeaderboardPanel::kPoints, 0.05f, false, "5  "},
        {LeaderboardPanel::kPoints, 10.0f, false, "1,000  "},
        {LeaderboardPanel::kWins, 3.9f, false, "3  "},
        {LeaderboardPanel::kTime, 75.0f, false, "1   15.0  "},
        {LeaderboardPanel::kTime, 59.96f, false, "1   0.0  "},
        {LeaderboardPanel::kTime, 12.34f, false, "12.3  "},
        {LeaderboardPanel::kInvertedTime, 9990.0f, false, "10.0  "},
        {LeaderboardPanel::kDistance, 9990.0f, true, "10.0  "},
        {LeaderboardPanel::kDistance, 9990.0f, false, "3.0  "},
        {LeaderboardPanel::kDistanceRaw, 10.0f, true, "10.1  "},
        {LeaderboardPanel::kSpeed, 100.0f, true, "100  "},
        {LeaderboardPanel::kSpeed, 100.0f, false, "160  "},
        {LeaderboardPanel::kPlain, 42.7f, false, "42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, LeaderboardPanel::formatValue(c.kind, c.score, c.imperial)) << c.kind << " " << c.score;
}

// A settled time goes to its board as 10000 - (t + 0.005) when lower is better (a
// slalom sprint's, a time trial's), else as t + 0.005, and the board keeps thousandths:
// the scores below are the ones the sample runs' results read back from the board.
// Each row shows the tenths the run was settled to, a sprint's as a trial's.
TEST(LeaderboardPanelValues, ASettledTimeShowsTheTenthsItWasSettledTo) {
    const struct {
        int32_t type;
        float score;
        const char* text;
    } cases[] = {
        {3, 9988.294f, "11.7  "}, {3, 9994.094f, "5.9  "}, {3, 9988.495f, "11.5  "},
        {30, 9954.594f, "45.4  "}, {30, 9921.894f, "1   18.1  "}, {25, 21.305f, "21.3  "},
    };
    for (const auto& c : cases) {
        const int32_t kind = LeaderboardPanel::valueKindForType(c.type, nullptr);
        EXPECT_EQ(c.text, LeaderboardPanel::formatValue(kind, c.score, false)) << c.type << " " << c.score;
    }
}

TEST(LeaderboardPanelValues, KindAndTitleOfEachEventType) {
    const struct {
        int32_t type;
        int32_t kind;
        const char* title;
    } cases[] = {{0, 6, "leaderboardSpeed"}, {1, 0, "board_RacePoints"}, {28, 0, "board_RacePoints"},
                 {3, 4, "ResultsTime"},      {6, 5, "ResultsTime"},      {10, 1, "board_RaceWins"},
                 {14, 2, "leaderboardDistance"}, {30, 4, "ResultsTime"}, {22, 0, "board_RacePoints"}, {-1, 7, nullptr}};
    for (const auto& c : cases) {
        const char* title = "unchanged";
        EXPECT_EQ(c.kind, LeaderboardPanel::valueKindForType(c.type, &title)) << c.type;
        if (c.title)
            EXPECT_STREQ(c.title, title) << c.type;
        else
            EXPECT_EQ(nullptr, title) << c.type;
    }
}

TEST(LeaderboardPanelValues, StatusKeyOfEachFailure) {
    const struct {
        int32_t value;
        const char* key;
    } cases[] = {{-3, "pageHasNoEntries"}, {1, "pageHasNoEntries"}, {-2147310574, "pageHasNoEntries"},
                 {-4, "playerNotOnBoard"}, {-1, "failedToReadRank"}, {7, "failedToReadRank"}};
    for (const auto& c : cases) EXPECT_STREQ(c.key, LeaderboardPanel::statusKeyFor(c.value)) << c.value;
}

}  // namespace
