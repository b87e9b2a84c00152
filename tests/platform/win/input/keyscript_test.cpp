// The scripted keyboard: its text form and the presses it feeds the input
// manager on the game's clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fakes.h"
#include "platform/win/input/input.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/input/inputpc.h"
#include "platform/win/input/keyscript.h"

namespace {

TEST(KeyScript, ParsesNamesCodesAndRefusesBadLines) {
    std::vector<wsKeyPress> presses;
    std::string error;
    ASSERT_TRUE(wsParseKeyScript("# comment\n0.5 Return 0.1\n\n1 g 0 # tap\n1 27 2\n2 MouseLeft 0.5\n2 F10 0\n", presses,
                                 error))
        << error;
    ASSERT_EQ(presses.size(), 5u);
    EXPECT_EQ(presses[0].code, 13);
    EXPECT_DOUBLE_EQ(presses[0].hold, 0.1);
    EXPECT_EQ(presses[1].code, 'G');
    EXPECT_EQ(presses[2].code, 27);
    EXPECT_EQ(presses[3].code, 256);
    EXPECT_EQ(presses[4].code, 0x79);

    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"1 Return\n", "key script line 1: expected <seconds> <key> <hold seconds>"},
        {"1 Nowhere 0\n", "key script line 1: unknown key"},
        {"1 256 0\n", "key script line 1: unknown key"},
        {"1 F13 0\n", "key script line 1: unknown key"},
        {"-1 A 0\n", "key script line 1: bad time"},
        {"1 A -0.5\n", "key script line 1: bad hold"},
        {"2 A 0\n1 B 0\n", "key script line 2: time goes backwards"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(wsParseKeyScript(b.text, presses, error)) << b.text;
        EXPECT_EQ(error, b.message);
        EXPECT_TRUE(presses.empty());
    }
}

struct ScriptFixture : ::testing::Test {
    FakePads pads;
    FakeHost host;
    wsInputManager manager;
    void SetUp() override {
        manager.createDevices();
        manager.activate();
    }
    wsInput& player() { return *manager.device(0); }
};

TEST_F(ScriptFixture, PressesReachTheDeviceOnTheScriptClock) {
    std::vector<wsKeyPress> presses;
    std::string error;
    // A tap of Return, Escape held for three frames, and two overlapping holds of Down.
    ASSERT_TRUE(wsParseKeyScript("0.02 Return 0\n0.05 Escape 0.04\n0.1 Down 0.05\n0.12 Down 0.01\n", presses, error));
    wsKeyScript script(presses);
    std::vector<std::string> seen;
    for (int frame = 0; frame < 12; ++frame) {
        script.advance(0.016, manager);
        manager.update(0.016f);
        std::string s;
        if (player().wasPressed(0x1)) s += "confirm ";
        if (player().isDown(0x2)) s += "back ";
        if (player().wasPressed(0x80)) s += "down-pressed ";
        if (player().isDown(0x80)) s += "down ";
        seen.push_back(s);
    }
    const std::vector<std::string> expected = {
        "", "confirm ", "", "back ", "back ", "", "down-pressed down ", "down ", "down ", "", "", "",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(script.isHeld(40));
}

// "Unfocus" takes the focus away for its hold: the manager is deactivated
// (every key and button let go) and activated again after. A mouse button
// the script holds meanwhile is still held by the script, as the device
// would hold it, so the window host reads it as held at the activation.
TEST_F(ScriptFixture, UnfocusDeactivatesForItsHoldAndTheScriptStillHoldsItsButtons) {
    std::vector<wsKeyPress> presses;
    std::string error;
    ASSERT_TRUE(wsParseKeyScript("0.01 MouseLeft 1\n0.05 unfocus 0.05\n", presses, error)) << error;
    ASSERT_EQ(presses.size(), 2u);
    wsKeyScript script(presses);
    const int left = wsKeyScriptMouseCode(0);
    const struct {
        double until;
        bool active, leftHeldByManager, leftHeldByScript;
    } steps[] = {
        {0.02, true, true, true},
        {0.06, false, false, true},
        {0.09, false, false, true},
        {0.11, true, false, true},  // the fake host holds no button: nothing read again here
        {1.2, true, false, false},
    };
    double clock = 0.0;
    for (const auto& s : steps) {
        script.advance(s.until - clock, manager);
        clock = s.until;
        EXPECT_EQ(s.active, manager.isActive()) << s.until;
        EXPECT_EQ(s.leftHeldByManager, manager.mouseButton(0) != 0) << s.until;
        EXPECT_EQ(s.leftHeldByScript, script.isHeld(left)) << s.until;
    }
}

}  // namespace
