/*
 * Checks the free text helpers: Latin-1 lowering, substring search, truncating copy and printf,
 * race times, times with a decimal separator taken from the current language, and integers grouped
 * by thousands. languageScope creates the elStringManager singleton, sets only its language and
 * destroys it when the scope ends, so each formatTime case runs under its own instance.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/ui/stringmanager.h"

namespace {

// The current language of the one manager decides the decimal comma.
struct languageScope {
    explicit languageScope(int32_t language) {
        elStringManager::createInstance();
        // No tables are needed: a group mask of 0 only sets the language.
        elStringManager::instance()->loadGroups(0, language);
    }
    ~languageScope() { elStringManager::destroyInstance(); }
};

// Takes the text by value and lowers the copy in place, so string literals can be passed.
std::string lowered(std::string text) {
    toLowerLatin1(text.data());
    return text;
}

}  // namespace

TEST(Latin1, LowersTheTableAndKeepsTheListedCapitals) {
    // ASCII capitals lower, while digits, '[' and '{' stay as they are.
    EXPECT_EQ(lowered("AZaz09[{"), "azaz09[{");
    EXPECT_EQ(lowered("\xC9"), "\xE9");
    EXPECT_EQ(lowered("\x8C"), "\x9C");
    // Above 0x7F only the listed capitals gain 0x20, e.g. 0xC9 becomes 0xE9; 0x8C maps to 0x9C,
    // and every other byte comes back unchanged.
    for (int c = 0x80; c <= 0xFF; ++c) {
        const bool lowers = (c >= 0xC0 && c <= 0xC2) || (c >= 0xC4 && c <= 0xCF) || (c >= 0xD1 && c <= 0xD4) || c == 0xD6 ||
                            (c >= 0xD8 && c <= 0xDC);
        const char text[2] = {char(c), 0};
        const int expected = c == 0x8C ? 0x9C : lowers ? c + 0x20 : c;
        EXPECT_EQ(uint8_t(lowered(text)[0]), expected) << std::hex << c;
    }
    // Kept as is, stored hashes depend on it.
    for (int c : {0xC3, 0xD0, 0xD5, 0xD7, 0xDD, 0xDE}) EXPECT_EQ(uint8_t(lowered(std::string(1, char(c)))[0]), c);
    EXPECT_EQ(toLowerLatin1(nullptr), nullptr);
}

TEST(TextUtilities, FindCopyAndFormat) {
    EXPECT_EQ(indexOfText("hello world", "world"), 6);
    EXPECT_EQ(indexOfText("hello", "xyz"), -1);
    // An empty haystack or an empty needle gives -1, the same as a miss.
    EXPECT_EQ(indexOfText("", "a"), -1);
    EXPECT_EQ(indexOfText("a", ""), -1);
    EXPECT_EQ(indexOfText(nullptr, "a"), -1);

    char small[4];
    // Copies at most size - 1 = 3 characters plus a terminator and returns the first character
    // left out, 'd'; it returns 0 when the whole source fits.
    EXPECT_EQ(copyStringTruncated(small, "abcdef", sizeof small), 'd');
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(copyStringTruncated(small, "ab", sizeof small), 0);
    EXPECT_STREQ(small, "ab");

    char buffer[8];
    // Filling with 'z' first means the check passes only if the function writes its own terminator
    // at the cut: "long text-12345" keeps 7 characters.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(formatStringTerminated(buffer, sizeof buffer, "%s-%d", "long text", 12345), buffer);
    EXPECT_STREQ(buffer, "long te");
}

TEST(TextUtilities, RaceTimes) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{-3.0f, "0:00:00"}, {83.456f, "1:23:45"}, {6000.0f, "99:59:99"}, {1e30f, "99:59:99"},
                 {0.0f, "0:00:00"},  {59.999f, "0:59:99"}};
    // Minutes:seconds:hundredths, cut rather than rounded: 83.456 s is 1 minute, 23 seconds and 45
    // hundredths, and 59.999 s stays 0:59:99. Negative time reads zero, and both 6000 s and 1e30
    // pin to 99:59:99.
    for (const Case& c : cases) {
        char buffer[32];
        formatRaceTime(buffer, c.seconds);
        EXPECT_STREQ(buffer, c.text) << c.seconds;
    }
    char buffer[32];
    // NaN also reads as zero.
    formatRaceTime(buffer, std::nanf(""));
    EXPECT_STREQ(buffer, "0:00:00");
}

TEST(TextUtilities, TimesWithFractionAndDecimalComma) {
    struct Case {
        int32_t language;
        float seconds;
        bool tenths, hundredths;
        const char* text;
    } cases[] = {
        {kLanguageGb, 65.5f, true, false, "01:05.5"},
        {kLanguageDe, 65.5f, true, false, "01:05,5"},
        {kLanguageGb, 65.0f, false, false, "01:05."},  // kept as is: ends in the point
        {kLanguageFr, 65.25f, false, true, "01:05,25"},
        {kLanguageCa, 65.25f, false, true, "01:05.25"},
        {kLanguageBr, 65.25f, true, true, "01:05.25"},
        {kLanguageNl, 6000.0f, true, false, "100:00,0"},
        {kLanguageIt, 1.5f, true, false, "00:01,5"},
        {kLanguageEs, 1.5f, true, false, "00:01,5"},
        {kLanguageLa, 1.5f, true, false, "00:01.5"},
    };
    // De, Fr, Nl, It and Es write a comma, while Gb, Ca, Br and La write a point. With both flags
    // set the hundredths are written (Br gives "25"), and minutes are not capped: 6000 s reads
    // "100:00,0".
    for (const Case& c : cases) {
        languageScope scope(c.language);
        char out[32];
        formatTime(out, sizeof out, c.seconds, c.tenths, c.hundredths);
        EXPECT_STREQ(out, c.text) << c.language << " " << c.seconds;
    }
    char cut[5];
    // A 5-byte buffer keeps 4 characters of "01:05.5" plus the terminator.
    formatTime(cut, sizeof cut, 65.5f, true, false);
    EXPECT_STREQ(cut, "01:0");
}

TEST(TextUtilities, GroupedIntegers) {
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {-999, "-999"},
                 {1000, "1,000"},
                 {-1000, "-1,000"},
                 {-1234, "-1,234"},
                 {1234567, "1,234,567"},
                 {100000, "100,000"},
                 {INT_MAX, "2,147,483,647"},
                 {INT_MIN, "-2,147,483,648"}};
    // Commas go between groups of three digits from the right, with the minus sign in front;
    // INT_MIN prints in full although its magnitude does not fit in an int32_t.
    for (const Case& c : cases) {
        languageScope scope(kLanguageDe);  // kept as is: ',' in every language
        char out[32];
        formatGroupedInteger(out, sizeof out, c.value);
        EXPECT_STREQ(out, c.text) << c.value;
    }
    char cut[4];
    // A 4-byte buffer keeps the first 3 characters of "123,456".
    formatGroupedInteger(cut, sizeof cut, 123456);
    EXPECT_STREQ(cut, "123");
}
