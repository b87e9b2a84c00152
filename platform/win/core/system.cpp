/*
 * Builds the platform's system object and fills in its user name and language once, from the
 * host's user and locale queries. The constructor registers itself as the singleton, takes a
 * display name or account name, and turns the user's default language identifier into a language
 * index and two text flags. Date and time are read fresh from the host's UTC clock on each call.
 * Pad-polling restriction is handed on to a hook that start-up installs.
 */
#include "platform/win/core/system.h"

#include <string>

#include "platform/host/os/userinfo.h"

// The constructor stores itself in s_self, so the result of new needs no keeping; a second call
// returns the first object.
wsSystem* wsSystem::create() {
    if (!s_self) new wsSystem();
    return s_self;
}

wsSystem::wsSystem() : elSingleton<elSystem>(this) {
    s_self = this;
    std::u16string name;
    // The display name is tried first, then the account name; if both fail or give nothing, the
    // name is "Username".
    if (!host::queryUserDisplayName(name) && !host::queryAccountName(name)) name.clear();
    if (name.empty()) name = u"Username";
    setUserName(name.c_str());
    LanguageChoice choice = chooseLanguage(host::userDefaultLanguageId());
    language = choice.index;
    britishEnglish = choice.britishEnglish;
    latinAmerican = choice.latinAmerican;
}

wsSystem::~wsSystem() {
    if (s_self == this) s_self = nullptr;
}

void wsSystem::setUserName(const char16_t* name) {
    size_t n = 0;
    // At most 63 units are copied, so index 63 is left for the terminator; a null name gives two
    // empty strings.
    while (name && name[n] && n < 63) {
        userNameWide[n] = name[n];
        userName[n] = name[n] < 256 ? static_cast<char>(name[n]) : '?';
        ++n;
    }
    userNameWide[n] = 0;
    userName[n] = 0;
}

wsSystem::LanguageChoice wsSystem::chooseLanguage(uint16_t id) {
    namespace L = host::lang;
    uint16_t primary = host::primaryLanguage(id);
    uint16_t sub = host::subLanguage(id);
    // Any primary language not listed below stays English with both flags off.
    LanguageChoice c{elLanguageEnglish, false, false};
    switch (primary) {
        case L::Chinese: c.index = sub == 1 ? elLanguageChineseTraditional : elLanguageChineseSimplified; break;
        case L::German: c.index = elLanguageGerman; break;
        case L::Spanish: c.index = elLanguageSpanish; break;
        case L::French: c.index = elLanguageFrench; break;
        case L::Italian: c.index = elLanguageItalian; break;
        case L::Japanese: c.index = elLanguageJapanese; break;
        case L::Korean: c.index = elLanguageKorean; break;
        case L::Dutch: c.index = elLanguageDutch; break;
        case L::Norwegian: c.index = elLanguageNorwegian; break;
        case L::Polish: c.index = elLanguagePolish; break;
        case L::Portuguese: c.index = elLanguagePortuguese; break;
        case L::Russian: c.index = elLanguageRussian; break;
        case L::Swedish: c.index = elLanguageSwedish; break;
        case L::Turkish: c.index = elLanguageTurkish; break;
        default: break;
    }
    if (primary == L::English) c.britishEnglish = sub == 2 || sub == 3 || sub == 5 || sub == 6;
    // Latin-American text: Spanish of every American region (sub-languages 2 and 4 to
    // 21; 1 and 3 are the two sorts of Spain) and Brazilian Portuguese (1) only;
    // Portuguese of Portugal (2) keeps the European text.
    if (primary == L::Spanish) c.latinAmerican = sub == 2 || (sub >= 4 && sub <= 21);
    if (primary == L::Portuguese) c.latinAmerican = sub == 1;
    return c;
}

void wsSystem::getDate(int32_t& year, int32_t& month, int32_t& day) {
    host::CalendarTime t = host::utcNow();
    year = t.year;
    // The host's month and day are made zero-based: host month 3, day 1 gives month 2, day 0.
    month = t.month - 1;
    day = t.day - 1;
}

void wsSystem::getTime(int32_t& hour, int32_t& minute, int32_t& second) {
    host::CalendarTime t = host::utcNow();
    hour = t.hour;
    minute = t.minute;
    second = t.second;
}

uint64_t wsSystem::getTimeStamp() { return host::utcTimeStamp(); }

void wsSystem::restrictPadPolling(bool on) {
    // This does nothing until start-up sets padPollingHook.
    if (padPollingHook) padPollingHook(on);
}
