// Result values as text: the short form of every kind with the Part's cases, the
// digit counts, rank suffixes and the glyph rows of main and goal values.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/stringmanager.h"
#include "game/results/resultvalues.h"

namespace {

TEST(resultValues, ShortTextForms) {
    // Each case gives the value kind, the raw value, imperial units, whether the value comes from
    // a leaderboard, and the expected text. The unit words are bare string keys. Kind 1 truncates
    // 3.7 to 3. Kind 3 turns 100 feet into 30.5 metres. Kind 6 turns 100 mph into 160 kph. Kind 7
    // prints a bare truncated number.
    const struct {
        int32_t kind;
        float value;
        bool imperial;
        bool leaderboard;
        const char* text;
    } cases[] = {
        {0, 999.0f, true, false, "999 PTSUpper"},
        {0, 1000.0f, true, false, "1,000 PTSUpper"},
        {0, 1234567.0f, true, false, "1,234,567 PTSUpper"},
        // Leaderboard points travel divided by 100.
        {0, 12.34f, true, true, "1,234 PTSUpper"},
        {1, 3.7f, true, false, "3 WINUpper"},
        {2, 9900.0f, true, true, "100.0 FeetUpper"},
        {2, 9900.0f, false, true, "30.5 MeterUpper"},
        {3, 100.0f, false, false, "30.5 MeterUpper"},
        {5, 59.97f, true, false, "59.9 TruncatedSeconds"},
        // Cut to 31 characters (the unit words here are the bare keys).
        {5, 61.5f, true, false, "1 TruncatedMinutes 1.5 Truncate"},
        {4, 9938.5f, true, true, "1 TruncatedMinutes 1.5 Truncate"},
        {6, 100.0f, true, false, "100 MPHUpper"},
        {6, 100.0f, false, false, "160 KPHUpper"},
        {7, 42.9f, true, false, "42"},
    };
    // On failure the kind and value are printed to identify the case.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, formatResultValue(c.kind, c.value, c.imperial, c.leaderboard)) << c.kind << " " << c.value;
}

TEST(resultValues, DigitCountsAndKinds) {
    const struct {
        float x;
        int32_t beyond;
        int32_t grouped;
    } cases[] = {{7.0f, 0, 1}, {42.0f, 1, 2}, {100.0f, 2, 3}, {1000.0f, 3, 5}, {1234567.0f, 6, 9}, {0.5f, 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.beyond, countDigitsBeyondFirst(c.x)) << c.x;
        EXPECT_EQ(c.grouped, countGroupedCharacters(c.x)) << c.x;
    }
    const int32_t kinds[32] = {6, 0, 0, 5, 0, 0, 5, 0, 7, 7, 1, 7, 7, 7, 2, 7,
                               4, 4, 7, 0, 7, 0, 0, 7, 7, 5, 7, 0, 0, 4, 4, 4};
    // Each of the 32 race types 0..31 is checked against its value kind.
    for (int32_t type = 0; type < 32; ++type) EXPECT_EQ(kinds[type], resultValueKind(type)) << type;
}

TEST(resultValues, RankSuffixes) {
    const struct {
        int32_t position;
        const char* key;
    } cases[] = {{1, "RankSuffix_st"}, {2, "RankSuffix_nd"}, {3, "RankSuffix_rd"}, {4, "RankSuffix_th"},
                 {11, "RankSuffix_th"}, {12, "RankSuffix_th"}, {21, "RankSuffix_th"}, {22, "RankSuffix_th"}};
    for (const auto& c : cases) EXPECT_STREQ(c.key, rankSuffixKey(c.position)) << c.position;
}

TEST(resultValues, GlyphRows) {
    const struct {
        float value;
        bool isTime;
        bool grouped;
        int32_t decimals;
        bool lower;
        const char* text;
    } cases[] = {
        {1234567.0f, false, true, 0, false, "1,234,567"},
        {2000000000.0f, false, true, 0, false, "999,999,999"},
        {12.25f, false, true, 2, true, "12.25"},
        // The value is rounded to its decimals before it is split at the point.
        {24.999f, false, true, 2, true, "25.00"},
        {1111.996f, false, true, 2, true, "1,112.00"},
        {0.004f, false, true, 2, true, "0.00"},
        {-0.5f, false, true, 2, true, "-0.50"},
        {75.0f, false, false, 0, false, "75"},
        {61.349f, true, false, 1, true, "01:01.3"},
        {61.349f, true, false, 2, true, "01:01.34"},
        // Higher-is-better times are shown rounded.
        {59.97f, true, false, 1, false, "01:00.0"},
        {-1.0f, true, false, 1, true, "-00:01.0"},
    };
    for (const auto& c : cases) {
        gaGlyphRow row;
        // The return value is the number of characters written, which equals the length of the
        // text.
        const int32_t n = showValueDigits(row, c.value, c.isTime, c.grouped, c.decimals, c.lower);
        EXPECT_EQ(c.text, row.text) << c.value;
        EXPECT_EQ(int32_t(std::string(c.text).size()), n);
    }
    gaGlyphRow row;
    ASSERT_EQ(7, showValueDigits(row, 1234.5f, false, true, 1, true));
    // "1,234.5" right-aligned: cells 5..11 shown, 0..4 hidden.
    const int32_t frames[12] = {0, 0, 0, 0, 0, 1, 14, 2, 3, 4, 13, 5};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(frames[i], row.frame[i]) << i;
        EXPECT_EQ(i >= 5, row.visible[i]) << i;
    }
}

TEST(resultValues, InvalidDragDistanceShowsItsText) {
    gaGlyphRow row;
    // A value of -777 yields the invalid-distance text instead of digits.
    showValueDigits(row, -777.0f, false, true, 2, true);
    EXPECT_EQ("InvalidFeetValue", row.text);
}

}  // namespace

TEST(resultValues, TimesTakeTheLanguagesDecimalSign) {
    // Loading the German strings makes times use a comma as the decimal sign. Loading the US
    // strings again restores the point, and the test releases the string manager it created.
    elStringManager::createInstance()->loadGroups(0, kLanguageDe);
    gaGlyphRow row;
    showValueDigits(row, 61.349f, true, false, 1, true);
    EXPECT_EQ("01:01,3", row.text);
    // In "01:01,3" right-aligned in cells 5..11, cell 10 holds the comma.
    EXPECT_EQ(14, row.frame[10]) << "the comma glyph";
    elStringManager::instance()->loadGroups(0, kLanguageUs);
    EXPECT_EQ("01:01.34", valueDigitsText(61.349f, true, false, 2, true));
    elStringManager::destroyInstance();
}
