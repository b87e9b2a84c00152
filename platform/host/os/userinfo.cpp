/*
 * Answers questions about the current user from the password database and the environment: display
 * and account names in UTF-16, a language identifier from the locale variables, the UTC time as
 * 100-nanosecond units since 1601 with a calendar breakdown, and the app-data folder. Tests can
 * hold the time at a fixed stamp through an atomic that utcTimeStamp checks first.
 */
#include "platform/host/os/userinfo.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace host {

namespace {

// A lead byte whose sequence would run past the end, or a byte that starts no sequence, becomes
// U+FFFD and consumes one byte. Code points above U+FFFF are split into a surrogate pair, e.g.
// U+1F600 gives 0xD83D 0xDE00.
std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
        }
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
        }
        i += len;
    }
    return out;
}

bool passwdEntry(passwd& entry, std::vector<char>& buffer) {
    // sysconf returns -1 when it sets no limit, so 16384 bytes are used instead; the entry's
    // strings point into `buffer`, which the caller must keep alive while it uses them.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    buffer.resize(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are checked.
    return getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found;
}

// Zero means the clock is not held.
std::atomic<uint64_t> g_heldStamp{0};

// Days from 1601-01-01 to 1970-01-01.
constexpr uint64_t kUnixEpochIn1601Units = 116444736000000000ull;

}  // namespace

bool queryUserDisplayName(std::u16string& name) {
    passwd entry{};
    std::vector<char> buffer;
    if (!passwdEntry(entry, buffer) || !entry.pw_gecos) return false;
    std::string_view gecos(entry.pw_gecos);
    // Only the first comma-separated field of the GECOS entry is the full name; e.g. "A. User,Room
    // 1,," gives "A. User".
    gecos = gecos.substr(0, gecos.find(','));
    if (gecos.empty()) return false;
    name = utf8ToUtf16(gecos);
    return true;
}

bool queryAccountName(std::u16string& name) {
    passwd entry{};
    std::vector<char> buffer;
    if (passwdEntry(entry, buffer) && entry.pw_name && *entry.pw_name) {
        name = utf8ToUtf16(entry.pw_name);
        return true;
    }
    // Falls back to $USER when the password database has no usable name.
    if (const char* user = std::getenv("USER"); user && *user) {
        name = utf8ToUtf16(user);
        return true;
    }
    return false;
}

uint16_t languageIdFromLocale(std::string_view locale) {
    using namespace lang;
    // "ll_CC.codeset@modifier": take the language and the region.
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    std::string language, region;
    size_t sep = base.find_first_of("_-");
    // Languages are lower-cased and regions upper-cased so case does not matter; e.g.
    // "pt_BR.UTF-8" gives language pt, region BR, sub-language 1, and makeLanguageId(0x16, 1) =
    // 0x416.
    for (char c : base.substr(0, sep)) language.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (sep != std::string_view::npos)
        for (char c : base.substr(sep + 1)) region.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));

    struct Region {
        const char* code;
        uint16_t sub;
    };
    // Looks the region up in one language's table, taking the fallback sub-language when the
    // region is absent or not listed, e.g. plain "es" gives sub-language 3.
    auto regionSub = [&](std::initializer_list<Region> table, uint16_t fallback) -> uint16_t {
        for (const Region& r : table)
            if (region == r.code) return r.sub;
        return fallback;
    };

    if (language == "en")
        return makeLanguageId(English, regionSub({{"US", 1}, {"GB", 2}, {"AU", 3}, {"CA", 4}, {"NZ", 5}, {"IE", 6},
                                                  {"ZA", 7}, {"JM", 8}, {"BZ", 10}, {"TT", 11}, {"ZW", 12}, {"PH", 13},
                                                  {"IN", 16}, {"MY", 17}, {"SG", 18}},
                                                 1));
    if (language == "es")
        return makeLanguageId(Spanish, regionSub({{"ES", 3}, {"MX", 2}, {"GT", 4}, {"CR", 5}, {"PA", 6}, {"DO", 7},
                                                  {"VE", 8}, {"CO", 9}, {"PE", 10}, {"AR", 11}, {"EC", 12}, {"CL", 13},
                                                  {"UY", 14}, {"PY", 15}, {"BO", 16}, {"SV", 17}, {"HN", 18},
                                                  {"NI", 19}, {"PR", 20}, {"US", 21}},
                                                 3));
    if (language == "pt") return makeLanguageId(Portuguese, regionSub({{"BR", 1}, {"PT", 2}}, 2));
    if (language == "zh")
        return makeLanguageId(Chinese, regionSub({{"TW", 1}, {"CN", 2}, {"HK", 3}, {"SG", 4}, {"MO", 5}}, 2));
    if (language == "nb" || language == "no") return makeLanguageId(Norwegian, 1);
    if (language == "nn") return makeLanguageId(Norwegian, 2);

    struct Plain {
        const char* code;
        uint16_t primary;
    };
    static const Plain plain[] = {{"da", Danish},   {"de", German},  {"fr", French},  {"it", Italian},
                                  {"ja", Japanese}, {"ko", Korean},  {"nl", Dutch},   {"pl", Polish},
                                  {"ru", Russian},  {"sv", Swedish}, {"tr", Turkish}};
    for (const Plain& p : plain)
        if (language == p.code) return makeLanguageId(p.primary, 1);
    // "C", "POSIX" and empty names lower-case to no listed language and end here as 0x409.
    return makeLanguageId(English, 1);
}

uint16_t userDefaultLanguageId() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return languageIdFromLocale(value);
    }
    return languageIdFromLocale("");
}

uint64_t utcTimeStamp() {
    if (uint64_t held = g_heldStamp.load()) return held;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Seconds and nanoseconds become 100-nanosecond units, e.g. tv_sec 1 and tv_nsec 500000000 add
    // 15,000,000 to the 1970 offset.
    return kUnixEpochIn1601Units + static_cast<uint64_t>(ts.tv_sec) * 10'000'000ull +
           static_cast<uint64_t>(ts.tv_nsec) / 100;
}

CalendarTime calendarFromTimeStamp(uint64_t stamp) {
    CalendarTime t{};
    // Days since 1601-01-01 are converted with the civil-from-days method on 1970 days.
    int64_t units = static_cast<int64_t>(stamp) - static_cast<int64_t>(kUnixEpochIn1601Units);
    // Floor division, so stamps before 1970 still give a second of day in 0..86399 and a rest in
    // 0..9,999,999.
    int64_t seconds = units >= 0 ? units / 10'000'000 : -((-units + 9'999'999) / 10'000'000);
    int64_t rest = units - seconds * 10'000'000;
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t secOfDay = seconds - days * 86400;
    // Counts days from 0000-03-01, so a leap day falls at the end of each shifted year; a stamp
    // equal to the 1970 offset gives days 719468, era 4, doe 135080, yoe 369, doy 306, month 1,
    // day 1, year 1970.
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t doe = days - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    t.year = static_cast<int>(y);
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    t.hour = static_cast<int>(secOfDay / 3600);
    t.minute = static_cast<int>(secOfDay / 60 % 60);
    t.second = static_cast<int>(secOfDay % 60);
    // rest is in 100-nanosecond units, 10,000 of them to a millisecond.
    t.milliseconds = static_cast<int>(rest / 10'000);
    return t;
}

CalendarTime utcNow() { return calendarFromTimeStamp(utcTimeStamp()); }

void holdUtcClock(uint64_t stamp) { g_heldStamp.store(stamp); }

bool queryAppDataFolder(std::string& folder) {
    // XDG_DATA_HOME counts only when it is an absolute path; otherwise HOME, then the account's
    // home directory, whose string lives in `buffer` until folder is built.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        folder = data;
        return true;
    }
    const char* home = std::getenv("HOME");
    std::vector<char> buffer;
    passwd entry{};
    if ((!home || !*home) && passwdEntry(entry, buffer)) home = entry.pw_dir;
    if (!home || !*home) return false;
    folder = std::string(home) + "/.local/share";
    return true;
}

}  // namespace host
