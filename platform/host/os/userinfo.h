// The user and the machine: names, language, UTC time, the app-data folder.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// The user's display name (the full-name field of the account), as UTF-16. False when
// the account has none.
bool queryUserDisplayName(std::u16string& name);
// The account (login) name, as UTF-16. False when it cannot be found.
bool queryAccountName(std::u16string& name);

// Language identifiers: primary language in the low ten bits, sub-language in the top six.
constexpr uint16_t makeLanguageId(uint16_t primary, uint16_t sub) { return static_cast<uint16_t>((sub << 10) | primary); }
constexpr uint16_t primaryLanguage(uint16_t id) { return id & 0x3FF; }
constexpr uint16_t subLanguage(uint16_t id) { return id >> 10; }

namespace lang {
constexpr uint16_t Chinese = 0x04, Danish = 0x06, German = 0x07, English = 0x09, Spanish = 0x0A,
                   French = 0x0C, Italian = 0x10, Japanese = 0x11, Korean = 0x12, Dutch = 0x13,
                   Norwegian = 0x14, Polish = 0x15, Portuguese = 0x16, Russian = 0x19,
                   Swedish = 0x1D, Turkish = 0x1F;
}

// The identifier for a POSIX locale name such as "pt_BR.UTF-8" or "en_GB@euro";
// "C", "POSIX", empty and unknown languages give United States English.
uint16_t languageIdFromLocale(std::string_view locale);
// From the environment, in POSIX order: LC_ALL, LC_MESSAGES, LANG.
uint16_t userDefaultLanguageId();

// UTC calendar time; month 1-12, day 1-31.
struct CalendarTime {
    int year, month, day, hour, minute, second, milliseconds;
};
// 100-nanosecond intervals since 1 January 1601, UTC.
uint64_t utcTimeStamp();
CalendarTime calendarFromTimeStamp(uint64_t stamp);
CalendarTime utcNow();
// Test hook: hold the UTC clock at a stamp (0 releases it).
void holdUtcClock(uint64_t stamp);

// $XDG_DATA_HOME, else $HOME/.local/share. False when neither can be found.
bool queryAppDataFolder(std::string& folder);

}  // namespace host
