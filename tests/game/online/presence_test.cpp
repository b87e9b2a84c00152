/*
 * Tests gaOnline::setRichPresence against a fake system, online service and presence object.
 * FakeSystem registers itself as the elSystem singleton for its lifetime and hands out whichever
 * of online and presence the test assigned, or null otherwise. The screen-to-text-key mapping is
 * checked through the presence object. The online-service path and the case with neither service
 * are covered in separate tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/online/presence.h"
#include "game/online/presence.h"

namespace {

struct FakeOnlineService : elOnlineService {
    std::vector<std::pair<int, int>> activities;
    // The offset of 7 shows that the user index came from this call: local user 0 becomes 7.
    int getUserIndex(int local) override { return local + 7; }
    // Each call is logged as a user and screen pair, so the test can check the single call made.
    void setActivity(int user, int screen) override { activities.push_back({user, screen}); }
};

struct FakePresence : elPresence {
    std::vector<std::string> texts;
    void setPresenceText(const char* text) override { texts.push_back(text); }
};

class FakeSystem : public elSystem, public elSingleton<elSystem> {
public:
    FakeSystem() : elSingleton<elSystem>(this) {}
    int32_t getLanguage() override { return 0; }
    int32_t setLanguage(int32_t) override { return 0; }
    const char16_t* getUserNameWide() override { return u"p"; }
    const char* getUserName() override { return "p"; }
    void getDate(int32_t&, int32_t&, int32_t&) override {}
    void getTime(int32_t&, int32_t&, int32_t&) override {}
    uint64_t getTimeStamp() override { return 0; }
    elSystemPC* getPC() override { return nullptr; }
    elOnlineService* getOnlineService() override { return online; }
    elPresence* getPresence() override { return presence; }
    elOnlineService* online = nullptr;
    elPresence* presence = nullptr;
};

int g_lookups = 0;
// Returns the key unchanged but counts each call, so the test can tell whether any text was looked
// up.
const char* countingLookup(const char* key) {
    ++g_lookups;
    return key;
}

TEST(RichPresence, ScreensGiveTheirKeys) {
    FakeSystem system;
    FakePresence presence;
    system.presence = &presence;
    // Screens 0 to 8 each have their own key. Screen 9 and -1 fall back to the default key.
    for (int screen : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}) gaOnline::setRichPresence(screen);
    std::vector<std::string> expected = {
        "RichPresence_Default",    "RichPresence_TeamSelect", "RichPresence_VehicleSelect",
        "RichPresence_EventSelect", "RichPresence_HubWorld",  "RichPresence_GreenEvent",
        "RichPresence_BlueEvent",  "RichPresence_YellowEvent", "RichPresence_RedEvent",
        "RichPresence_Default",    "RichPresence_Default"};
    EXPECT_EQ(presence.texts, expected);
}

TEST(RichPresence, OnlyTheOnlineServiceIsToldTheScreenAndNothingIsLookedUp) {
    FakeSystem system;
    FakeOnlineService online;
    system.online = &online;
    g_lookups = 0;
    // The lookup is installed only around this one call and then cleared, so later tests run
    // without it.
    gaOnline::setPresenceTextLookup(&countingLookup);
    gaOnline::setRichPresence(6);
    gaOnline::setPresenceTextLookup(nullptr);
    ASSERT_EQ(online.activities.size(), 1u);
    EXPECT_EQ(online.activities[0], std::make_pair(7, 6));
    EXPECT_EQ(g_lookups, 0);
}

TEST(RichPresence, ThisPlatformOffersNeitherService) {
    // Without a system object, or with one that offers nothing, the call ends quietly.
    gaOnline::setRichPresence(4);
    FakeSystem system;
    gaOnline::setRichPresence(4);
    SUCCEED();
}

}  // namespace
