/*
 * Checks how wsSystem turns a locale into a language choice, how its one instance is made,
 * reported and cleared, how its window and quit flags move, how it cuts and narrows the user name,
 * and how it reads the date and time from a held UTC clock. The two tests that build wsSystem on
 * the stack use setters and plain getters, and none of them goes through create.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/host/os/userinfo.h"
#include "platform/win/core/system.h"

// Each locale goes through host::languageIdFromLocale and then chooseLanguage. Regions share an
// index and differ only in the flags. For example pt_BR and pt_PT both give 10, but only pt_BR
// sets latinAmerican. en_GB, en_AU, en_NZ and en_IE set britishEnglish, while en_US and en_CA do
// not. Locales with no entry of their own, such as da_DK or "C", fall back to index 0.
TEST(SystemLanguage, LocaleToIndexAndPreferenceFlags) {
    struct Case {
        const char* locale;
        int32_t index;
        bool british;
        bool latin;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", 1, false, false},  {"pt_BR.UTF-8", 10, false, true}, {"pt_PT.UTF-8", 10, false, false},
        {"es_ES.UTF-8", 4, false, false},  {"es_MX.UTF-8", 4, false, true},  {"es_AR", 4, false, true},
        {"es_PR", 4, false, true},         {"es_US", 4, false, true},        {"en_GB.UTF-8", 0, true, false},
        {"en_AU", 0, true, false},         {"en_NZ", 0, true, false},        {"en_IE", 0, true, false},
        {"en_US.UTF-8", 0, false, false},  {"en_CA", 0, false, false},       {"da_DK.UTF-8", 0, false, false},
        {"de_DE", 2, false, false},        {"it_IT", 3, false, false},       {"ja_JP", 5, false, false},
        {"nl_NL", 6, false, false},        {"zh_CN", 7, false, false},       {"zh_TW", 8, false, false},
        {"zh_HK", 7, false, false},        {"ko_KR", 9, false, false},       {"ru_RU", 11, false, false},
        {"pl_PL", 13, false, false},       {"sv_SE", 14, false, false},      {"tr_TR", 15, false, false},
        {"nb_NO", 16, false, false},       {"C", 0, false, false},
    };
    for (const Case& c : cases) {
        wsSystem::LanguageChoice choice = wsSystem::chooseLanguage(host::languageIdFromLocale(c.locale));
        EXPECT_EQ(choice.index, c.index) << c.locale;
        EXPECT_EQ(choice.britishEnglish, c.british) << c.locale;
        EXPECT_EQ(choice.latinAmerican, c.latin) << c.locale;
    }
}

TEST(SystemObject, SingletonFlagsAndQuit) {
    // LANG is set before create, so the new object starts in French, which is index 1.
    setenv("LANG", "fr_FR.UTF-8", 1);
    wsSystem* system = wsSystem::create();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(wsSystem::create(), system);
    EXPECT_EQ(elSystem::instance(), system);
    EXPECT_EQ(system->getPC(), static_cast<elSystemPC*>(system));
    EXPECT_EQ(system->getLanguage(), 1);
    EXPECT_EQ(system->setLanguage(4), 4);
    EXPECT_TRUE(system->isForeground());
    EXPECT_FALSE(system->isMinimised());
    system->setWindowFlags(false, true);
    EXPECT_FALSE(system->isForeground());
    EXPECT_TRUE(system->isMinimised());
    EXPECT_FALSE(system->quitRequested());
    system->requestQuit();
    EXPECT_TRUE(system->quitRequested());
    EXPECT_EQ(system->getConstant(), 120);
    EXPECT_NE(system->getUserName()[0], '\0') << "some name is always set";
    static bool forwarded = false;
    // The flag is static so that a lambda with no capture can still reach it.
    system->padPollingHook = [](bool on) { forwarded = on; };
    system->restrictPadPolling(true);
    EXPECT_TRUE(forwarded);
    // Deleting the object must also clear elSystem::instance(), or a later create would hand back
    // a dangling pointer.
    delete system;
    EXPECT_EQ(elSystem::instance(), nullptr);
    unsetenv("LANG");
}

// A 70-unit name keeps 63 units. The 'z' at index 62 shows that the last unit kept is the 63rd. In
// the narrow copy, a unit up to 0xFF is kept as one byte (0xE9 stays), and a wider unit such as
// 0x4E2D becomes '?'.
TEST(SystemObject, UserNameIsCutTo63AndWideOnlyUnitsBecomeQuestionMarks) {
    wsSystem system;
    std::u16string longName(70, u'a');
    longName[62] = u'z';
    system.setUserName(longName.c_str());
    EXPECT_EQ(std::u16string(system.getUserNameWide()).size(), 63u);
    EXPECT_EQ(std::string(system.getUserName()), std::string(62, 'a') + "z");
    const char16_t mixed[] = {u'J', 0x00E9, 0x4E2D, u'x', 0};
    system.setUserName(mixed);
    EXPECT_EQ(std::u16string(system.getUserNameWide()), std::u16string(mixed));
    EXPECT_EQ(std::string(system.getUserName()), std::string("J\xE9?x"));
}

TEST(SystemObject, DateIsZeroBasedUtc) {
    wsSystem system;
    // 2027-01-01 00:00:05 UTC
    host::holdUtcClock(116444736000000000ull + 1798761605ull * 10000000ull);
    int32_t year = 0, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    // Month and day come back zero-based, so the first day of the first month reads as 0 and 0,
    // while the year is the full year.
    system.getDate(year, month, day);
    system.getTime(hour, minute, second);
    EXPECT_EQ(year, 2027);
    EXPECT_EQ(month, 0);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(hour, 0);
    EXPECT_EQ(minute, 0);
    EXPECT_EQ(second, 5);
    // The time stamp is exactly the raw value handed to holdUtcClock.
    EXPECT_EQ(system.getTimeStamp(), 116444736000000000ull + 1798761605ull * 10000000ull);
    host::holdUtcClock(0);
}
