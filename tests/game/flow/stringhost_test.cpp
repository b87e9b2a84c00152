// The default game host's string hooks reach the string manager: the offered
// languages and the default one, the groups and language, the variant suffix and the
// system's two platform flags; the voice-over reads the manager's language.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/system.h"
#include "engine/ui/stringmanager.h"
#include "game/audio/audiogame.h"
#include "game/flow/audiolink.h"
#include "game/base/gamehost.h"

namespace {

// platformFlag(0) reads british and platformFlag(1) reads latin. The other overrides return fixed
// values.
class fakeSystemPC : public elSystemPC {
public:
    bool british = false;
    bool latin = false;
    void requestQuit() override {}
    bool prefersBritishEnglish() override { return british; }
    bool prefersLatinAmericanText() override { return latin; }
    bool isForeground() override { return true; }
    bool isMinimised() override { return false; }
    void restrictPadPolling(bool) override {}
};

class fakeSystem : public elSystem, public elSingleton<elSystem> {
public:
    // The constructor registers the object as the elSystem singleton. The host only sees a system
    // while a fakeSystem lives, which is why the first check in PlatformFlagsComeFromTheSystem
    // runs before one is constructed.
    fakeSystem() : elSingleton<elSystem>(this) {}
    fakeSystemPC pc;
    // The fixed Spanish system language drives the language choice that kLanguageKeep makes below.
    int32_t getLanguage() override { return elLanguageSpanish; }
    int32_t setLanguage(int32_t index) override { return index; }
    const char16_t* getUserNameWide() override { return u""; }
    const char* getUserName() override { return ""; }
    void getDate(int32_t& y, int32_t& m, int32_t& d) override { y = m = d = 0; }
    void getTime(int32_t& h, int32_t& m, int32_t& s) override { h = m = s = 0; }
    uint64_t getTimeStamp() override { return 0; }
    elSystemPC* getPC() override { return &pc; }
};

class StringHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default host is installed and a fresh string manager is created for each test.
        // TearDown destroys that manager.
        gaGameHost::install(nullptr);
        elStringManager::createInstance();
    }
    void TearDown() override { elStringManager::destroyInstance(); }
    // This reference is bound when the fixture is constructed, before SetUp's install call runs.
    gaGameHost& host = gaGameHost::current();
};

}  // namespace

TEST_F(StringHostTest, PlatformFlagsComeFromTheSystem) {
    EXPECT_FALSE(host.platformFlag(0)) << "no system";
    fakeSystem system;
    system.pc.british = true;
    EXPECT_TRUE(host.platformFlag(0));
    EXPECT_FALSE(host.platformFlag(1));
    system.pc.latin = true;
    EXPECT_TRUE(host.platformFlag(1));
    // Only flags 0 and 1 are mapped: flag 2 is false even with both preferences set.
    EXPECT_FALSE(host.platformFlag(2));
}

TEST_F(StringHostTest, MaskDefaultLanguageGroupsAndSuffixReachTheManager) {
    fakeSystem system;
    system.pc.latin = true;
    elStringManager& strings = *elStringManager::instance();
    // As the game's initialisation asks: not British, Latin-American.
    host.setStringGroupMask(310u + 0x880u, true);
    EXPECT_EQ(strings.getAvailableLanguages(), 310u + 0x880u);
    EXPECT_EQ(strings.getDefaultLanguage(), kLanguageUs);
    host.setStringGroupMask(309u + 0x40u, false);
    EXPECT_EQ(strings.getDefaultLanguage(), kLanguageGb);

    host.setStringGroupMask(310u + 0x880u, true);
    // kLanguageKeep on a Spanish system picks "la" because the mask offers it instead of "es".
    host.loadStringGroups(kStringGroupsCommon, kLanguageKeep);
    EXPECT_EQ(strings.getCurrentLanguage(), kLanguageLa) << "Spanish system, \"la\" offered instead of \"es\"";
    EXPECT_EQ(strings.getLoadedGroups(), 1u);
    host.loadStringGroups(kStringGroupsLevel, kLanguageKeep);
    // The loaded-groups value reports 5 after the level groups load on top of the common ones, and
    // unloading kStringGroupsAll brings it back to 0.
    EXPECT_EQ(strings.getLoadedGroups(), 5u);
    host.unloadStringGroups(kStringGroupsAll);
    EXPECT_EQ(strings.getLoadedGroups(), 0u);

    host.setPlatformSuffix("_PC");
    EXPECT_STREQ(strings.variantSuffix, "_PC");
    const std::string tooLong(100, 's');
    host.setPlatformSuffix(tooLong.c_str());
    // An over-long suffix is cut to fit variantSuffix, keeping room for its terminator.
    EXPECT_EQ(std::strlen(strings.variantSuffix), sizeof(strings.variantSuffix) - 1);
}

TEST_F(StringHostTest, VoiceOverLanguageIsTheCurrentLanguageCode) {
    gaInstallAudioGameLink();
    // Before any groups are loaded, the voice-over language is the empty string.
    EXPECT_STREQ(gaAudioGameLink().language(), "");
    elStringManager::instance()->loadGroups(0, kLanguageFr);
    EXPECT_STREQ(gaAudioGameLink().language(), "fr");
    // The link is cleared at the end so later tests do not see it.
    gaSetAudioGameLink(nullptr);
}
