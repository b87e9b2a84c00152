/*
 * Checks the host system services used in place of platform calls. These are a performance counter
 * with hooks that hold it, offset it or make it unavailable, and language identifiers from locale
 * names and the locale environment. They also include calendar times from timestamps with a held
 * UTC clock, message boxes when nothing can display them, and the application data folder. Several
 * tests change environment variables or process-wide hooks that later code in the same run reads.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/os/counter.h"
#include "platform/host/os/messagebox.h"
#include "platform/host/os/userinfo.h"

using namespace host;

TEST(Counter, TenMegahertzAndTestHooks) {
    int64_t f = 0;
    ASSERT_TRUE(queryCounterFrequency(f));
    EXPECT_EQ(f, 10'000'000);
    // holdCounter pins every read to the given value until releaseCounter lets the counter run
    // again.
    holdCounter(0x1'2345'6789LL);
    EXPECT_EQ(queryCounter(), 0x1'2345'6789LL);
    releaseCounter();
    int64_t a = queryCounter();
    // The offset is added to the live counter, so a read after a 1e9 offset is at least 1e9 ahead
    // of the read taken before it.
    setCounterOffset(1'000'000'000);
    EXPECT_GE(queryCounter() - a, 1'000'000'000);
    setCounterOffset(0);
    setCounterAvailable(false);
    // With the counter made unavailable, the frequency query fails and also zeroes its output,
    // which held 10 MHz before.
    EXPECT_FALSE(queryCounterFrequency(f));
    EXPECT_EQ(f, 0);
    setCounterAvailable(true);
}

TEST(Locale, LanguageIdentifiers) {
    struct Case {
        const char* locale;
        uint16_t primary;
        uint16_t sub;
    };
    // The primary language comes from the letters before the underscore, in either case, and the
    // sublanguage from the region. Encoding and @ suffixes are ignored. C, POSIX, an empty name
    // and an unknown language all give English with sublanguage 1.
    const Case cases[] = {
        {"fr_FR.UTF-8", lang::French, 1},   {"pt_BR.UTF-8", lang::Portuguese, 1},
        {"pt_PT", lang::Portuguese, 2},     {"es_ES.UTF-8", lang::Spanish, 3},
        {"es_MX", lang::Spanish, 2},        {"es_PR", lang::Spanish, 20},
        {"en_GB.UTF-8", lang::English, 2},  {"en_US.UTF-8", lang::English, 1},
        {"en_IE@euro", lang::English, 6},   {"da_DK", lang::Danish, 1},
        {"zh_TW.UTF-8", lang::Chinese, 1},  {"zh_CN", lang::Chinese, 2},
        {"nb_NO", lang::Norwegian, 1},      {"C", lang::English, 1},
        {"POSIX", lang::English, 1},        {"", lang::English, 1},
        {"xx_YY", lang::English, 1},        {"DE_at", lang::German, 1},
    };
    for (const Case& c : cases) {
        uint16_t id = languageIdFromLocale(c.locale);
        EXPECT_EQ(primaryLanguage(id), c.primary) << c.locale;
        EXPECT_EQ(subLanguage(id), c.sub) << c.locale;
    }
}

// The variables are read again on each call, so unsetting them one at a time uncovers the next in
// line.
TEST(Locale, EnvironmentOrderIsLcAllThenLcMessagesThenLang) {
    setenv("LANG", "fr_FR", 1);
    setenv("LC_MESSAGES", "de_DE", 1);
    setenv("LC_ALL", "it_IT", 1);
    EXPECT_EQ(primaryLanguage(userDefaultLanguageId()), lang::Italian);
    unsetenv("LC_ALL");
    EXPECT_EQ(primaryLanguage(userDefaultLanguageId()), lang::German);
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(primaryLanguage(userDefaultLanguageId()), lang::French);
    unsetenv("LANG");
}

TEST(Clock, CalendarFromTimeStamps) {
    struct Case {
        uint64_t stamp;
        CalendarTime t;
    };
    // Stamps count 100-nanosecond units from 1601-01-01. The later cases add Unix milliseconds
    // times 10000, or Unix seconds times 10000000, to the stamp of 1970-01-01, and the
    // milliseconds field comes from what is left below a second.
    const Case cases[] = {
        {0, {1601, 1, 1, 0, 0, 0, 0}},
        {116444736000000000ull, {1970, 1, 1, 0, 0, 0, 0}},
        // 2000-02-29 12:34:56.789
        {116444736000000000ull + 951827696789ull * 10000ull, {2000, 2, 29, 12, 34, 56, 789}},
        // 2026-12-31 23:59:59
        {116444736000000000ull + 1798761599ull * 10000000ull, {2026, 12, 31, 23, 59, 59, 0}},
    };
    for (const Case& c : cases) {
        CalendarTime t = calendarFromTimeStamp(c.stamp);
        EXPECT_EQ(t.year, c.t.year);
        EXPECT_EQ(t.month, c.t.month);
        EXPECT_EQ(t.day, c.t.day);
        EXPECT_EQ(t.hour, c.t.hour);
        EXPECT_EQ(t.minute, c.t.minute);
        EXPECT_EQ(t.second, c.t.second);
        EXPECT_EQ(t.milliseconds, c.t.milliseconds);
    }
    // holdUtcClock pins utcTimeStamp to the given value, and 0 lets it follow the real clock
    // again, which the year check then reads.
    holdUtcClock(12345);
    EXPECT_EQ(utcTimeStamp(), 12345u);
    holdUtcClock(0);
    EXPECT_GT(utcNow().year, 2020);
}

TEST(MessageBox, HeadlessGoesToStderrOnly) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_FALSE(messageBoxesCanShow());
    testing::internal::CaptureStderr();
    // With the offscreen driver no box can show, so each message becomes one stderr line. An empty
    // title gives the text alone, and otherwise the line is the title, a colon and the text. The
    // percent sequences come out as written, so the text is never used as a format.
    showMessageBox("Failed %s %n to find", "", MessageBoxIcon::Error);
    showMessageBox("text", "Title", MessageBoxIcon::Error);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Failed %s %n to find\nTitle: text\n");
}

// XDG_DATA_HOME is used as it stands when set. Without it, the folder is .local/share under HOME.
TEST(AppData, XdgThenHome) {
    std::string folder;
    setenv("XDG_DATA_HOME", "/x/data", 1);
    ASSERT_TRUE(queryAppDataFolder(folder));
    EXPECT_EQ(folder, "/x/data");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/someone", 1);
    ASSERT_TRUE(queryAppDataFolder(folder));
    EXPECT_EQ(folder, "/home/someone/.local/share");
}
