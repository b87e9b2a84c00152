// The system object of this platform: language from the locale, user name, UTC clock
// and the flags the two loops share.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/core/singleton.h"
#include "engine/core/system.h"

class wsSystem : public elSystem, public elSingleton<elSystem>, public elSystemPC {
public:
    // Makes the system object once; later calls return the existing one.
    static wsSystem* create();
    static wsSystem* instance() { return s_self; }

    wsSystem();
    ~wsSystem() override;

    int32_t getLanguage() override { return language; }
    int32_t setLanguage(int32_t index) override { return language = index; }
    const char16_t* getUserNameWide() override { return userNameWide; }
    const char* getUserName() override { return userName; }
    void getDate(int32_t& year, int32_t& month, int32_t& day) override;
    void getTime(int32_t& hour, int32_t& minute, int32_t& second) override;
    uint64_t getTimeStamp() override;
    elSystemPC* getPC() override { return this; }

    void requestQuit() override { quit = 1; }
    bool prefersBritishEnglish() override { return britishEnglish != 0; }
    bool prefersLatinAmericanText() override { return latinAmerican != 0; }
    bool isForeground() override { return foreground != 0; }
    bool isMinimised() override { return minimised != 0; }
    void restrictPadPolling(bool on) override;

    bool quitRequested() const { return quit != 0; }
    // Written by the frame loop every frame.
    void setWindowFlags(bool isForeground, bool isMinimised) {
        minimised = isMinimised ? 1 : 0;
        foreground = isForeground ? 1 : 0;
    }
    // Applies a display name (UTF-16): at most 63 units kept; the 8-bit copy takes
    // units below 256 as they are and "?" for any other.
    void setUserName(const char16_t* name);
    // Language index and the two preference flags for a language identifier.
    struct LanguageChoice {
        int32_t index;
        bool britishEnglish;
        bool latinAmerican;
    };
    static LanguageChoice chooseLanguage(uint16_t languageId);

    // The input manager's pad-polling restriction, installed by the start-up.
    void (*padPollingHook)(bool on) = nullptr;

    int32_t language = elLanguageUnset;
    uint8_t britishEnglish = 0;
    uint8_t latinAmerican = 0;
    uint8_t unused[3] = {};
    std::atomic<uint8_t> quit{0};
    std::atomic<uint8_t> foreground{1};
    std::atomic<uint8_t> minimised{0};
    char16_t userNameWide[64] = {};
    char userName[64] = {};

private:
    static inline wsSystem* s_self = nullptr;
};
