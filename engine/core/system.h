// System services: language, user name, UTC date and time, and the process-wide flags
// the primary and the main game thread share (quit request, foreground, minimised).
#pragma once
#include <cstdint>

#include "engine/core/singleton.h"

class elSystemPC;
class elOnlineService;
class elPresence;

class elSystem {
public:
    virtual ~elSystem() = default;
    virtual int32_t getLanguage() = 0;
    virtual int32_t setLanguage(int32_t index) = 0;
    // At most 63 units and a terminator.
    virtual const char16_t* getUserNameWide() = 0;
    virtual const char* getUserName() = 0;
    // Year with four digits, month 0-11, day of month 0-30 (UTC).
    virtual void getDate(int32_t& year, int32_t& month, int32_t& day) = 0;
    virtual void getTime(int32_t& hour, int32_t& minute, int32_t& second) = 0;
    // 100-nanosecond intervals since 1 January 1601, UTC.
    virtual uint64_t getTimeStamp() = 0;
    // Optional platform services: 0 means the platform has none.
    virtual intptr_t getPlatformService(int32_t which) { return 0; }
    // The platform's online and presence services; none on this platform.
    virtual elOnlineService* getOnlineService() { return nullptr; }
    virtual elPresence* getPresence() { return nullptr; }
    virtual elSystemPC* getPC() = 0;
    virtual int32_t getConstant() { return 120; }
    // The screen's orientation: 1 and 2 the two landscape directions, 3 and 4
    // the two portrait ones; 0 where the platform has no such sensor (here).
    virtual int32_t getScreenOrientation() { return 0; }

    static elSystem* instance() { return elSingleton<elSystem>::instance(); }
};

// Language indices.
enum : int32_t {
    elLanguageEnglish = 0, elLanguageFrench = 1, elLanguageGerman = 2, elLanguageItalian = 3,
    elLanguageSpanish = 4, elLanguageJapanese = 5, elLanguageDutch = 6, elLanguageChineseSimplified = 7,
    elLanguageChineseTraditional = 8, elLanguageKorean = 9, elLanguagePortuguese = 10, elLanguageRussian = 11,
    elLanguagePolish = 13, elLanguageSwedish = 14, elLanguageTurkish = 15, elLanguageNorwegian = 16,
    elLanguageUnset = 17,
};

class elSystemPC {
public:
    virtual void requestQuit() = 0;
    virtual bool prefersBritishEnglish() = 0;
    virtual bool prefersLatinAmericanText() = 0;
    virtual bool isForeground() = 0;
    virtual bool isMinimised() = 0;
    virtual void restrictPadPolling(bool on) = 0;
    virtual ~elSystemPC() = default;
};
