// Option selectors on a screen: stepping and wrapping, one step per arrow
// press, focused-only buttons, clicks on the arrows, disabling, and indices
// outside the list.
#include <gtest/gtest.h>

#include "engine/ui/uiitemselect.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "support/fakegraphicsdevice.h"
#include "uiinputdoubles.h"

namespace {

// Bundles the input doubles, a sound log, a 1280 x 720 fake device, a manager instance and a
// screen holding one select with the options Low, Medium and High. Members are built in
// declaration order, so `pad` binds to `input.devices[0]` only after `input` exists, and the
// manager exists before the constructor sets its cycle sound.
struct SelectRig {
    UIFakeInput input;
    UISoundLog sounds;
    FakeGraphicsDevice gd{1280.0f, 720.0f};
    elUIManager* ui = elUIManager::createInstance();
    elUIScreen screen{nullptr, 0};
    elSSP<elUIItemSelect> select;
    UIFakeDevice& pad = input.devices[0];
    SelectRig() {
        ui->cycleSound = elAudioName("UI/MenuNav/UI_Cycle");
        // The first argument, 40, is the id that a button step on this select reports from
        // `screen.update`.
        select = new elUIItemSelect(40, 640, 360, 400, 3, true, 0, 0, 0, 0, false, 0);
        for (const char* o : {"Low", "Medium", "High"}) select->addOption(o);
        screen.addItem(select);
    }
    ~SelectRig() {
        // The select is dropped before the manager instance is destroyed, so its release happens
        // while the manager still exists.
        select.reset();
        elUIManager::destroyInstance();
    }
    // Returns the screen's result for one 16 ms update (-1 when nothing was reported), then steps
    // the fake input so that the next frame sees this frame's buttons as the previous ones.
    int32_t frame() {
        const int32_t r = screen.update(0.016f);
        input.step();
        return r;
    }
};

}  // namespace

TEST(UIItemSelect, StepsWrapAndOutOfRangeIndices) {
    SelectRig rig;
    elUIItemSelect& s = *rig.select;
    EXPECT_EQ(s.valueText->text, "Low");  // the first option shows at once
    // Stepping wraps both ways: from index 2 of three options `nextOption` gives 0, and
    // `previousOption` from 0 gives 2 again.
    s.index = 2;
    s.nextOption();
    EXPECT_EQ(s.index, 0);
    s.previousOption();
    EXPECT_EQ(s.index, 2);
    EXPECT_EQ(s.valueText->text, "High");
    // Index 7 is past the three options: `updateOptionText` keeps the last shown text, while
    // `getOptionText` with an out-of-range index throws.
    s.index = 7;
    s.updateOptionText();
    EXPECT_EQ(s.valueText->text, "High");
    EXPECT_THROW(s.getOptionText(3), std::out_of_range);
    s.clearOptions();
    s.updateOptionText();
    EXPECT_EQ(s.valueText->text, "");
    s.nextOption();  // nothing to step
    EXPECT_EQ(s.index, 0);
}

// A held right press steps only on the frame it starts. Thirty more held frames change neither the
// index nor the sound count, and only a release followed by a new press steps again.
TEST(UIItemSelect, RightStepsOncePerPressOnlyWhenFocused) {
    SelectRig rig;
    elUIItemSelect& s = *rig.select;
    // Not focused: left and right do nothing.
    rig.pad.buttons = elButtonRight;
    EXPECT_EQ(rig.frame(), -1);
    EXPECT_EQ(s.index, 0);
    rig.pad.buttons = 0;
    // A released frame makes the press after the focus change a fresh one.
    rig.frame();
    rig.screen.selectItem(&s);
    rig.pad.buttons = elButtonRight;
    EXPECT_EQ(rig.frame(), 40);  // a button step reports the select's id
    EXPECT_EQ(s.index, 1);
    EXPECT_GE(rig.sounds.count("UI/MenuNav/UI_Cycle"), 1);
    const size_t heard = rig.sounds.played.size();
    for (int i = 0; i < 30; ++i) rig.frame();
    EXPECT_EQ(s.index, 1);
    EXPECT_EQ(rig.sounds.played.size(), heard);
    rig.pad.buttons = 0;
    rig.frame();
    rig.pad.buttons = elButtonRight;
    rig.frame();
    EXPECT_EQ(s.index, 2);
}

TEST(UIItemSelect, ArrowClicksReportTheArrowAndDisabledSelectsStayPut) {
    SelectRig rig;
    elUIItemSelect& s = *rig.select;
    elVec2 quad[4];
    ASSERT_TRUE(s.rightArrow->getHitQuad(quad));
    // The arrows are resized and laid out again before their quads are read, so the clicks land
    // inside 20 x 20 hit areas.
    s.rightArrow->size = elVec2(20, 20);
    s.rightArrow->layout();
    s.leftArrow->size = elVec2(20, 20);
    s.leftArrow->layout();
    s.rightArrow->getHitQuad(quad);
    // The midpoint of opposite corners 0 and 2 is the arrow's centre.
    rig.pad.click((quad[0] + quad[2]) * 0.5f);
    EXPECT_EQ(rig.frame(), elUIItemSelect::kRightArrowId);
    EXPECT_EQ(s.index, 1);
    rig.pad.release();
    rig.frame();
    s.leftArrow->getHitQuad(quad);
    rig.pad.click((quad[0] + quad[2]) * 0.5f);
    EXPECT_EQ(rig.frame(), elUIItemSelect::kLeftArrowId);
    EXPECT_EQ(s.index, 0);
    rig.pad.release();
    rig.frame();

    // Disabling clears the player mask, dims the label to 0.3, blocks `nextOption` and stops the
    // screen selecting the item. Enabling gives back the full mask.
    s.setDisabled(true);
    EXPECT_EQ(s.playerMask, 0u);
    EXPECT_FLOAT_EQ(s.labelText->colour.r, 0.3f);
    s.nextOption();
    EXPECT_EQ(s.index, 0);
    rig.screen.selectItem(&s);
    EXPECT_EQ(rig.screen.getSelectedItemId(), -1);
    s.setDisabled(false);
    EXPECT_EQ(s.playerMask, 0xFFFFFFFFu);
    // An empty label puts the value at half its offset (0 here: horizontal).
    s.setLabelText("");
    EXPECT_FLOAT_EQ(s.valueText->position.y, 0.0f);
}
