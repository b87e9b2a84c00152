// Key names and prompts: letters, named keys, the three formats given the raw
// code (any format text is safe), labels and cut-off, and the switch between
// pad and keyboard prompts when the pad goes.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/stringmanager.h"
#include "game/ui/keyprompts.h"
#include "tests/engine/ui/strings/stringfixture.h"
#include "tests/engine/ui/uiinputdoubles.h"

namespace {

const char* const kSource = R"(
key KeySpace 0
gb Space bar
key KeyFunctionKeyFmt 0
gb Function key %d
key KeyNumpadFmt 0
gb Pad %s %d
key KeyUnknownFmt 0
gb %n%n%s%%
)";

struct Strings {
    stringFixture fixture;
    elStringManager* strings;
    Strings() {
        fixture.addSource(kSource);
        fixture.publish();
        strings = elStringManager::createInstance();
        strings->loadTokens(0xFFFFFFFFu, kLanguageGb);
        strings->loadGroups(1u, kLanguageGb);
    }
    ~Strings() { elStringManager::destroyInstance(); }
};

std::string name(int32_t code) {
    char b[kKeyPromptBytes];
    getKeyDisplayName(code, b, sizeof b);
    return b;
}

}  // namespace

TEST(KeyPrompts, NamesFormatsAndPrompts) {
    Strings s;
    UIFakeInput input;
    UIFakeDevice& dev = input.devices[0];
    struct Case {
        int32_t code;
        const char* expected;
    };
    const Case cases[] = {
        {65, "A"}, {57, "9"}, {32, "Space bar"}, {112, "Function key 112"},
        // A format that does not fit one integer falls back to the number itself.
        {97, "97"}, {300, "300"}, {27, " "},
    };
    for (const Case& c : cases) EXPECT_EQ(name(c.code), c.expected) << c.code;
    char tiny[3];
    getKeyDisplayName(32, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Sp");

    dev.mouse.setKeyBinding(0x1, 32);
    EXPECT_STREQ(formatKeyPrompt(nullptr, 0x1), "[Space bar]");
    EXPECT_STREQ(formatKeyPrompt("", 0x1), "[Space bar]");
    EXPECT_STREQ(formatKeyPrompt("Jump", 0x1), "Jump [Space bar]");
    const std::string longLabel(300, 'x');
    const std::string cut = formatKeyPrompt(longLabel.c_str(), 0x1);
    EXPECT_EQ(cut.size(), 255u);

    // A connected pad gives pad prompts; unplugged, the keyboard's.
    dev.hasPad = true;
    dev.pad.connected = true;
    EXPECT_FALSE(isKeyboardPromptMode());
    dev.pad.connected = false;
    EXPECT_TRUE(isKeyboardPromptMode());
    dev.hasMouse = false;
    EXPECT_FALSE(isKeyboardPromptMode());
    EXPECT_EQ(getKeyForAction(0x1), 0);
}
