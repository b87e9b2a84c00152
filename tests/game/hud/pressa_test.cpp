// The button prompt: its states, the pop of the frame, the special's throb and
// the touch records that read 0.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/uimanager.h"
#include "game/base/steptime.h"
#include "game/hud/huditempressa.h"
#include "game/ui/visualcontroller.h"
#include "tests/engine/ui/uiinputdoubles.h"
#include "tests/engine/ui/uitestfont.h"

namespace {

size_t scaleTweens(const gaVisualController& c) {
    size_t n = 0;
    for (const auto& t : c.tweens) n += (t.channelMask & gaVisualController::kScale) ? 1 : 0;
    return n;
}

class PressA : public ::testing::Test {
protected:
    void SetUp() override {
        stepTimeScaled = stepTimeUnscaled = 0.1f;
        prompt.create();
    }
    void TearDown() override {
        prompt.destroy();
        stepTimeScaled = stepTimeUnscaled = 0.0f;
    }
    gaHUDItemPressA prompt{nullptr, 0};
};

TEST_F(PressA, FirstResetRunsStateZeroAndTheSameStateTwiceAddsNothing) {
    EXPECT_EQ(-1, prompt.promptState);
    prompt.reset();
    EXPECT_EQ(0, prompt.promptState);
    EXPECT_FLOAT_EQ(0.7f, prompt.frame->scale.x);
    prompt.setState(1);
    const size_t n = prompt.tweens.tweens.size();
    EXPECT_GT(n, 0u);
    prompt.setState(1);
    EXPECT_EQ(n, prompt.tweens.tweens.size());
    // Values above 6 are stored and change nothing.
    prompt.setState(9);
    EXPECT_EQ(9, prompt.promptState);
    EXPECT_EQ(n, prompt.tweens.tweens.size());
    // State 0 stops everything at once.
    prompt.setState(0);
    EXPECT_TRUE(prompt.tweens.tweens.empty());
}

// The frame draws the one cell of its region of the sheet, not the whole sheet.
TEST_F(PressA, TheFrameDrawsItsOneCell) {
    ASSERT_TRUE(prompt.frame);
    EXPECT_EQ(0, prompt.frame->frame);
    EXPECT_EQ(1, prompt.frame->rows);
    EXPECT_EQ(1, prompt.frame->columns);
}

TEST_F(PressA, DeployThenDetachDuringThePopDoesNotPopAgain) {
    prompt.reset();
    prompt.setState(1);
    EXPECT_EQ(1u, scaleTweens(prompt.tweens));
    prompt.update();  // 0.1 s of the 0.3333 s pop
    prompt.setState(2);
    EXPECT_EQ(1u, scaleTweens(prompt.tweens));
    for (int i = 0; i < 5; ++i) prompt.update();
    EXPECT_NEAR(1.1f, prompt.frame->scale.x, 1e-5f);
}

TEST_F(PressA, TheSpecialKeepsTheTintAndThrobs) {
    prompt.reset();
    prompt.setState(1);
    for (int i = 0; i < 8; ++i) prompt.update();
    const elVec4 green = prompt.frame->colour;
    prompt.setState(3);
    for (int i = 0; i < 8; ++i) prompt.update();
    EXPECT_FLOAT_EQ(green.x, prompt.frame->colour.x);
    EXPECT_FLOAT_EQ(green.y, prompt.frame->colour.y);
    // The icon keeps going between 0.7 and 1.1 every 0.666 s.
    int rises = 0;
    float last = prompt.icon->scale.x;
    for (int i = 0; i < 40; ++i) {
        prompt.update();
        EXPECT_GE(prompt.icon->scale.x, 0.7f - 1e-4f);
        EXPECT_LE(prompt.icon->scale.x, 1.1f + 1e-4f);
        if (prompt.icon->scale.x > last + 1e-4f) ++rises;
        last = prompt.icon->scale.x;
    }
    EXPECT_GT(rises, 5);
}

TEST_F(PressA, TouchRecordsReadZeroAndKeyboardModeIsFixed) {
    const bool mode = prompt.keyboardMode;
    prompt.setActive(true);
    for (const auto& t : prompt.touch) {
        EXPECT_EQ(0, t.pressed);
        EXPECT_EQ(-1, t.touchId);
    }
    prompt.setState(4);
    prompt.setState(5);
    EXPECT_EQ(mode, prompt.keyboardMode);
    // The HUD's show and hide act at once: no fade of its own length.
    prompt.show(true, 1.0f, 0.5f, false);
    EXPECT_EQ(0, prompt.visible);
    prompt.show(false, 1.0f, 0.5f, false);
    EXPECT_EQ(1, prompt.visible);
}

TEST(PressAKeys, OnTheKeyboardTheIconAndItsShadowShowTheBoundKeyInBrackets) {
    // Font 6 of the UI lays out "[A]": the test font has no brackets, so each
    // draws its fallback, '?' (advance 9), around the 'A' (advance 10).
    elUIManager* ui = elUIManager::createInstance();
    for (elSSP<elUIFont>& f : ui->fonts) f = uitest::font();
    UIFakeInput input;
    input.devices[0].mouse.setKeyBinding(0x1, 'A');
    auto glyphs = [](const elVisual2d* v) {
        std::string out;
        for (const elVisual2d::child* c = v ? v->children.get() : nullptr; c; c = c->next.get()) out += 'g';
        return out.size();
    };
    float padSpecialX = 0.0f;
    {
        input.devices[0].hasPad = true;
        input.devices[0].pad.connected = true;
        gaHUDItemPressA pad{nullptr, 0};
        pad.create();
        EXPECT_FALSE(pad.keyboardMode);
        EXPECT_EQ(0u, glyphs(pad.icon.get()));
        padSpecialX = pad.specialPos.x;
        pad.destroy();
    }
    input.devices[0].pad.connected = false;
    gaHUDItemPressA keys{nullptr, 0};
    keys.create();
    ASSERT_TRUE(keys.keyboardMode);
    ASSERT_TRUE(keys.icon && keys.shadow);
    EXPECT_EQ(3u, glyphs(keys.icon.get()));
    EXPECT_EQ(3u, glyphs(keys.shadow.get()));
    // The glyphs are drawn from the font's texture, the shadow in black.
    EXPECT_TRUE(keys.icon->textureSet == ui->getFont(6)->resource);
    EXPECT_FLOAT_EQ(0.0f, keys.shadow->colour.x);
    EXPECT_FLOAT_EQ(1.0f, keys.shadow->colour.w);
    // The keyboard's special frame moves right by half the laid-out name plus 5:
    // 27 wide (two advances, 9 and 10, and the last glyph's 8).
    EXPECT_FLOAT_EQ(padSpecialX + 18.5f, keys.specialPos.x);
    keys.destroy();
    elUIManager::destroyInstance();
}

}  // namespace
