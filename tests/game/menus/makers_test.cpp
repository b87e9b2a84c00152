// The shared menu pieces: hot-key sprites, prompt buttons in keyboard mode, the
// option rows with their mirror images, and the keyboard layout of the bars.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "game/menus/common/buttonpromptbar.h"
#include "game/menus/common/menumakers.h"
#include "game/menus/common/optionrow.h"
#include "tests/game/menus/menuworld.h"

TEST(MenuMakers, HotkeySpritesAnswerTheirButtonWithoutFocusOrSound) {
    const struct {
        unsigned button;
        int32_t picked;
    } cases[] = {{elButtonA, kHotkeyConfirmId}, {elButtonB, kHotkeyBackId}};
    for (const auto& c : cases) {
        menuWorld world;
        elSSP<elUIScreen> screen(new elUIScreen(nullptr, 100));
        elSSP<elUIItem> focusable = createPromptButton(122, "", 6);
        screen->addItem(focusable);
        screen->addItem(createConfirmHotkeySprite(122));
        screen->addItem(createBackHotkeySprite(123));
        screen->selectItemById(kYesButtonId);
        EXPECT_EQ(screen->getSelectedItemId(), kYesButtonId);
        screen->update(0.016f);
        world.input.step();
        world.pad().buttons = c.button;
        const size_t sounds = world.sounds.played.size();
        EXPECT_EQ(screen->update(0.016f), c.picked) << c.button;
        EXPECT_EQ(screen->getSelectedItemId(), kYesButtonId);
        EXPECT_EQ(world.sounds.played.size(), sounds);
    }
}

TEST(MenuMakers, KeyboardPromptButtonHasNoPictureAndNamesTheKey) {
    menuWorld world;
    world.keyboardOnly();
    world.pad().mouse.setKeyBinding(1, 'A');
    elSSP<elUIItem> button = createPromptButton(122, "", 6);
    ASSERT_TRUE(button);
    EXPECT_EQ(shownSpriteRow(button.get()), 0);
    ASSERT_EQ(button->children.size(), 1u);
    const std::string label = static_cast<elUIItemText*>(button->children[0].get())->text;
    EXPECT_EQ(label.substr(label.size() - 3), "[A]") << label;
    EXPECT_EQ(button->id, kYesButtonId);
    EXPECT_TRUE(button->flags & elUIItem::kSelectable);

    // With the pad the picture stays and no key is named.
    world.input.devices[0].hasPad = true;
    elSSP<elUIItem> padButton = createPromptButton(122, "", 6);
    EXPECT_EQ(shownSpriteRow(padButton.get()), 122);
    EXPECT_EQ(static_cast<elUIItemText*>(padButton->children[0].get())->text.find('['), std::string::npos);
}

TEST(MenuMakers, OptionRowChoosesOnceAndMirrorsItsButtons) {
    menuWorld world;
    elSSP<elUIScreen> screen(new elUIScreen(nullptr, 100));
    elUISpriteDef rowDef, firstDef, secondDef;
    createOptionRow(*screen, 300, 301, 200.0f, "", true, "", "", true, rowDef, firstDef, secondDef);
    elSSP<elUIItem> first = screen->findItem(300), second = screen->findItem(301);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(shownSpriteRow(first.get()), 18);
    EXPECT_EQ(shownSpriteRow(second.get()), 19);
    // The buttons stand 12 apart, the second 12 inside the row's right edge.
    EXPECT_NEAR(second->position.x - first->position.x, first->size.x + 12.0f, 1e-3f);

    elSSP<elUIItem> mirror = screen->findItem(300 + kMirrorIdOffset);
    ASSERT_TRUE(mirror);
    const elUISpriteDef& chosen = world.ui->spriteEntries[18];
    ASSERT_FALSE(mirror->visuals.empty());
    const elUISpriteDef* shown = mirror->visuals.front().spriteDef;
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(shown->height, chosen.height * 0.5f);
    // Flipped: the top v is the original's bottom.
    EXPECT_FLOAT_EQ(shown->states[0][1], chosen.states[0][3]);
    EXPECT_FLOAT_EQ(mirror->colour.a, 0.4f);
    EXPECT_TRUE(screen->findItem(301 + kMirrorIdOffset));

    // The second chosen twice: one change, both calls true.
    EXPECT_TRUE(selectOptionPair(*screen, 301, 300, 301, true, firstDef, secondDef));
    EXPECT_EQ(shownSpriteRow(first.get()), 19);
    EXPECT_EQ(shownSpriteRow(second.get()), 18);
    EXPECT_TRUE(selectOptionPair(*screen, 301, 300, 301, true, firstDef, secondDef));
    EXPECT_EQ(shownSpriteRow(second.get()), 18);
    // A foreign id changes nothing.
    EXPECT_FALSE(selectOptionPair(*screen, 999, 300, 301, true, firstDef, secondDef));
    EXPECT_EQ(shownSpriteRow(first.get()), 19);
    EXPECT_TRUE(selectOptionPair(*screen, 300, 300, 301, false, firstDef, secondDef));
    EXPECT_EQ(shownSpriteRow(first.get()), 18);
}

// The row's label wraps in the room between the row's left edge and the first
// button: on a row whose buttons stand right of its middle (the control
// options') it holds a line of text, and it never reaches under the button.
TEST(MenuMakers, OptionRowLabelFillsTheRoomLeftOfItsButtons) {
    menuWorld world;
    elSSP<elUIScreen> screen(new elUIScreen(nullptr, 100));
    elUISpriteDef rowDef, firstDef, secondDef;
    createOptionRow(*screen, 300, 301, 230.0f, "", true, "", "", false, rowDef, firstDef, secondDef);
    elSSP<elUIItem> first = screen->findItem(300);
    ASSERT_TRUE(first);
    const elUIItem* row = nullptr;
    for (const elSSP<elUIItem>& item : screen->root->children)
        if (item && item->id == -1 && item->children.size() >= 2) row = item.get();
    ASSERT_NE(row, nullptr);
    const elUIItemText* label = nullptr;
    for (const elSSP<elUIItem>& child : row->children)
        if (auto* text = dynamic_cast<const elUIItemText*>(child.get())) label = text;
    ASSERT_NE(label, nullptr);
    const float rowLeft = row->position.x - row->size.x / 2.0f;
    const float firstLeft = first->position.x - first->size.x / 2.0f;
    // The sample table's row is 529 wide and its buttons 130: 221 of room.
    EXPECT_NEAR(label->wrapWidth, firstLeft - 12.0f - (rowLeft + 12.0f), 1e-3f);
    EXPECT_GT(label->wrapWidth, 200.0f);
}

TEST(MenuMakers, KeyboardBarLabelsThatCollideStandAWordApart) {
    menuWorld world;
    world.keyboardOnly();
    elSSP<elUIScreen> screen(new elUIScreen(nullptr, 100));
    gaButtonPromptBar select, back;
    gaPromptBarLayout layout;
    // Both anchors 10 apart: the labels overlap.
    layout.cx = 0.0f;
    layout.sx = 0.025f;
    layout.selectInBox = layout.backInBox = true;
    buildSelectAndBackBars(*screen, select, back, layout);
    ASSERT_TRUE(select.label && back.label);
    EXPECT_FALSE(select.icon1);
    EXPECT_FALSE(back.icon1);
    const float w = select.label->size.x + back.label->size.x;
    ASSERT_GT(w, 10.0f);
    // Forty units between them, a few spaces of the bar's font: with less the
    // two prompts read as one run of words ("Back [Escape] Select [Return]").
    EXPECT_NEAR(select.label->position.x - back.label->position.x, w + 40.0f, 1e-3f);
    EXPECT_NEAR((select.label->position.x + back.label->position.x) / 2.0f, 0.0f, 1e-3f);
    EXPECT_FALSE(select.label->isVisible());
    EXPECT_FALSE(back.label->isVisible());
    select.release(screen.get());
    back.release(screen.get());
    gaButtonPromptBar never;
    never.release(screen.get());
}
