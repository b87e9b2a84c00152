// The list menu (layout, input while rows move, back, remembered position, row
// animations, targets without a state, pointer picks), the message menu (box size,
// targets, fades, its own view, controller loss, cut texts) and the control options
// (vibration, saving, slides).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/base/menulist.h"
#include "game/menus/base/menumessage.h"
#include "game/menus/frontend/optionscontrols.h"
#include "game/save/savegame.h"
#include "tests/game/menus/frontendworld.h"

namespace {

// Builds its rows and list settings from the public fields below, so each test sets the row count,
// targets, back blocking and page size before entering, and then reads back the counters the hooks
// fill in.
class testList : public gaMenuList {
public:
    testList() : gaMenuList(kStateOptions) {}
    const char* className() const override { return "testList"; }
    // Every row gets an automatic position; a perPage of zero leaves the list's own page size in
    // place.
    void fillItems(std::vector<gaMenuListItem>& list, gaMenuListSettings& s) override {
        for (int i = 0; i < count; ++i) {
            gaMenuListItem item("OkButtonText", 0, elVec2(gaMenuListItem::kAutoPosition, gaMenuListItem::kAutoPosition));
            // With targets {34, 51} and four rows, rows 0 and 1 lead to 34 and 51, and rows 2 and
            // 3 fall back to kStateCredits.
            item.targetStateId = i < static_cast<int>(targets.size()) ? targets[i] : kStateCredits;
            list.push_back(item);
        }
        s.backBlocked = blockBack;
        if (perPage) s.itemsPerPage = perPage;
    }
    // Counts confirmations on rows whose target is not a state; TargetsWithoutAStateCallTheHook
    // expects one per press.
    void onConfirmWithoutTarget() override { ++withoutTarget; }
    // Records the screen's selected id before the base activation runs, so a test can see what the
    // selection was at that moment; -2 means there was no screen.
    void activateItem(int32_t index) override {
        selectionAtActivation = screen ? screen->getSelectedItemId() : -2;
        gaMenuList::activateItem(index);
    }
    int count = 4;
    int perPage = 0;
    uint8_t blockBack = 0;
    std::vector<int32_t> targets;
    int withoutTarget = 0;
    int32_t selectionAtActivation = -2;
};

class MenuList : public ::testing::Test {
protected:
    // Enters, then runs up to 60 frames until the menu is active and up to 60 more until no row
    // moves, because input waits while a row is moving.
    void open(int32_t from = kStateTitle) {
        list.enter(from);
        for (int i = 0; i < 60 && list.phase != gaMenu::kActive; ++i) list.update();
        ASSERT_EQ(list.phase, gaMenu::kActive);
        for (int i = 0; i < 60 && list.rowsMoving(); ++i) list.update();
    }
    // Members are built in declaration order, so the front-end world exists before the list is
    // constructed and is destroyed after it.
    frontEndWorld fe;
    testList list;
};

TEST_F(MenuList, RowsAreLaidOutAroundTheOrigin) {
    struct Case {
        int count, perPage;
        std::vector<float> ys;
    };
    // Visible rows stand 80 apart, centred on y 260, at x 200: for four rows, 260 - 1.5 * 80 = 140
    // up to 380; with two per page, 220 and 300. Six rows with no page size still give four rows.
    const Case cases[] = {{1, 0, {260.0f}}, {4, 0, {140.0f, 220.0f, 300.0f, 380.0f}}, {6, 0, {140, 220, 300, 380}},
                          {3, 2, {220.0f, 300.0f}}, {40, 40, {}}};
    for (const Case& c : cases) {
        list.count = c.count;
        list.perPage = c.perPage;
        list.enter(kStateTitle);
        if (!c.ys.empty()) {
            ASSERT_EQ(list.rows.size(), c.ys.size()) << c.count;
            for (size_t i = 0; i < c.ys.size(); ++i) {
                EXPECT_FLOAT_EQ(list.rows[i].sprite->position.y, c.ys[i]) << c.count << " row " << i;
                EXPECT_FLOAT_EQ(list.rows[i].sprite->position.x, 200.0f);
            }
        } else {
            // The 40-row case only checks that every row is built and that row 35 carries a group
            // mask of zero.
            EXPECT_EQ(list.rows.size(), 40u) << "32 or more rows build without a fault";
            EXPECT_EQ(list.rows[35].sprite->groupMask, 0u);
        }
        // Exiting between cases makes the next enter rebuild the rows from the new count.
        list.exit(kStateTitle);
    }
}

TEST_F(MenuList, RowsComeInLargeAfterBackAndSmallAfterAForwardStep) {
    struct Case {
        uint8_t forward;
        float from;
    };
    // menuDirectionForward 0 (after a back step) starts rows at scale 1.4, 1 at scale 0.5.
    for (const Case c : {Case{0, 1.4f}, Case{1, 0.5f}}) {
        menuDirectionForward = c.forward;
        list.enter(kStateTitle);
        EXPECT_FLOAT_EQ(list.rows[0].sprite->scale.x, c.from);
        // Both reach scale 1 in 0.33 s: (1 - 1.4) / 0.33 is about -1.21, (1 - 0.5) / 0.33 about
        // 1.52; alpha rises from 0 to 1 over the same time.
        EXPECT_NEAR(list.rows[0].sprite->scaleVelocity.x, (1.0f - c.from) / 0.33f, 1e-4f);
        EXPECT_NEAR(list.rows[0].sprite->alphaVelocity, 1.0f / 0.33f, 1e-3f);
        list.exit(kStateTitle);
    }
}

TEST_F(MenuList, InputWaitsWhileARowMoves) {
    open();
    // Giving row 1 a move velocity makes it count as moving, so the confirm press (1) that follows
    // leaves the menu active.
    list.rows[1].sprite->moveTo(elVec2(500.0f, 0.0f), 5.0f, 0.0f);
    fe.press(list, 1);
    EXPECT_EQ(list.phase, gaMenu::kActive);
    // Zeroing the velocity stops the row, so the next confirm is taken.
    list.rows[1].sprite->moveVelocity = elVec2();
    list.update();  // the held press ends
    fe.press(list, 1);
    EXPECT_EQ(list.phase, gaMenu::kClosing);
    // The selected row is row 0, which has no entry in targets and so leads to kStateCredits.
    EXPECT_EQ(list.nextStateId, int32_t(kStateCredits));
    list.exit(kStateCredits);
}

TEST_F(MenuList, BackIsIgnoredWhileBlockedAndForgetsThePosition) {
    list.blockBack = 1;
    open();
    // Press 2 is back; with backBlocked set the menu stays active.
    fe.press(list, 2);
    EXPECT_EQ(list.phase, gaMenu::kActive);
    list.exit(kStateTitle);

    list.blockBack = 0;
    // A remembered index of 2 puts the current row at 2 when the list opens.
    list.rememberedIndex = 2;
    open();
    EXPECT_EQ(list.currentIndex, 2);
    fe.press(list, 2);
    EXPECT_EQ(list.phase, gaMenu::kClosing);
    EXPECT_EQ(list.nextStateId, int32_t(kStateTitle));
    // Back returns to the entry state, marks the step as backwards, and once the list exits the
    // remembered position is cleared to 0.
    EXPECT_EQ(menuDirectionForward, 0);
    list.exit(kStateTitle);
    EXPECT_EQ(list.rememberedIndex, 0);
}

TEST_F(MenuList, ReEnteringAfterADeeperMenuReturnsToTheActivatedItem) {
    open();
    // The selection moves to row 2 before confirming, and both the current index and the screen
    // selection come back to row 2 when the list is entered from the deeper state.
    list.screen->selectItemById(2);
    fe.press(list, 1);
    EXPECT_EQ(list.nextStateId, int32_t(kStateCredits));
    list.exit(kStateCredits);
    open(kStateCredits);
    EXPECT_EQ(list.currentIndex, 2);
    EXPECT_EQ(list.screen->getSelectedItemId(), 2);
    list.exit(kStateTitle);
}

TEST_F(MenuList, TargetsWithoutAStateCallTheHook) {
    list.targets = {34, 51};
    open();
    // Both rows lead to 34 and 51; the update between presses lets the held press end so the
    // second press counts.
    for (int32_t row : {0, 1}) {
        list.screen->selectItemById(row);
        fe.press(list, 1);
        list.update();
    }
    EXPECT_EQ(list.withoutTarget, 2);
    EXPECT_EQ(list.phase, gaMenu::kActive);
    list.exit(kStateTitle);
}

TEST_F(MenuList, APointerPickPutsTheSelectionBackFirst) {
    open();
    list.currentIndex = 0;
    list.screen->selectItemById(3);
    // A pointer pick of row 2 while the screen shows row 3: activation sees the selection reset to
    // the current index 0 first, and afterwards the current index is 2.
    list.handleInput(2);
    EXPECT_EQ(list.selectionAtActivation, 0);
    EXPECT_EQ(list.currentIndex, 2);
    list.handleInput(77);  // no such row: nothing activates
    list.exit(kStateCredits);
}

// The continue and back prompts stand inside the screen in the bottom corners, and
// the continue text ends before its sprite begins.
TEST_F(MenuList, ThePromptsStandInTheBottomCornersInsideTheScreen) {
    open();
    const elVec2 screen = getUIScreenSize();
    // Gives an item's box on the screen: text with hAlign 2 has its position on the right edge, 1
    // in the middle, anything else on the left; items that are not text count as centred, and
    // every item is centred vertically. A centred text 100 wide at x 300 gives left 250 and right
    // 350.
    auto box = [](const elUIItem& item, float& left, float& top, float& right, float& bottom) {
        const auto* text = dynamic_cast<const elUIItemText*>(&item);
        const int32_t align = text ? text->hAlign : 1;
        left = item.position.x - (align == 2 ? item.size.x : align == 1 ? 0.5f * item.size.x : 0.0f);
        right = left + item.size.x;
        top = item.position.y - 0.5f * item.size.y;
        bottom = top + item.size.y;
    };
    // Each prompt holds two items; index 0 is the sprite and 1 the text, as the checks below
    // compare them.
    for (elSSP<elUIItem>* prompt : {list.continuePrompts[0], list.backPrompts[0]}) {
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(prompt[k]) << k;
            float left, top, right, bottom;
            box(*prompt[k], left, top, right, bottom);
            EXPECT_GE(left, 0.0f) << k;
            EXPECT_GE(top, 0.5f * screen.y) << k << ": in the bottom half";
            EXPECT_LE(right, screen.x) << k;
            EXPECT_LE(bottom, screen.y) << k;
        }
    }
    float textLeft, textTop, textRight, textBottom, iconLeft, iconTop, iconRight, iconBottom;
    box(*list.continuePrompts[0][1], textLeft, textTop, textRight, textBottom);
    box(*list.continuePrompts[0][0], iconLeft, iconTop, iconRight, iconBottom);
    // The continue text must end at or before the left edge of its sprite.
    EXPECT_LE(textRight, iconLeft);
    float backLeft, backTop, backRight, backBottom;
    box(*list.backPrompts[0][0], backLeft, backTop, backRight, backBottom);
    // The back prompt's right edge lies in the left half of the screen.
    EXPECT_LT(backRight, 0.5f * screen.x) << "on the left";
}

TEST(MenuListItem, FixedTextsAreCut) {
    gaMenuListItem item("", 0, elVec2());
    // A 400-character label is cut to 255 characters, and the sub-label to its first 11
    // characters.
    item.setLabel(std::string(400, 'x').c_str());
    item.setSubLabel("a sub-label far too long");
    EXPECT_EQ(std::string(item.label).size(), 255u);
    EXPECT_EQ(std::string(item.subLabel), "a sub-label");
}

class MenuMessage : public ::testing::Test {
protected:
    // Enters from the hub by default and runs up to 60 frames until the message is active.
    void open(int32_t from = kStateHub) {
        message.enter(from);
        for (int i = 0; i < 60 && message.phase != gaMenu::kActive; ++i) message.update();
        ASSERT_EQ(message.phase, gaMenu::kActive);
    }
    frontEndWorld fe;
    gaMenuMessage message;
};

TEST_F(MenuMessage, TheBoxFitsItsWidestText) {
    struct Case {
        int characters;
        float width;
    };
    // The test font advances 10 units a character.
    for (const Case c : {Case{10, 365.0f}, Case{20, 210.0f}, Case{40, 365.0f}}) {
        message.setLine1(std::string(c.characters, 'a').c_str());
        open();
        // Each case sets only line one, and one line keeps the box 80 high.
        EXPECT_FLOAT_EQ(message.boxSize.x, c.width) << c.characters;
        EXPECT_FLOAT_EQ(message.boxSize.y, 80.0f);
        message.exit(kStateHub);
    }
}

TEST_F(MenuMessage, TwoLinesMakeTheBoxTaller) {
    message.setLine1("aaa");
    message.setLine2("bbb");
    open();
    ASSERT_TRUE(message.line1Item && message.line2Item);
    const float h1 = message.line1Item->size.y, h2 = message.line2Item->size.y;
    const float h = h1 + 15.0f + h2;
    EXPECT_FLOAT_EQ(message.boxSize.y, h > 30.0f ? h + 50.0f : 80.0f);
    EXPECT_FLOAT_EQ(message.line2Item->position.y, h1 - 0.5f * message.boxSize.y + 15.0f);
    message.exit(kStateHub);
}

TEST_F(MenuMessage, ConfirmOkAndBackAllReturnToTheEntryState) {
    // Inputs 1000, 1012 and 1001 each close the message to the state it was entered from, with no
    // fade.
    for (int32_t input : {1000, 1012, 1001}) {
        message.setLine1("hello");
        open(kStateHub);
        message.handleInput(input);
        EXPECT_EQ(message.phase, gaMenu::kClosing) << input;
        // The cast reads the gaMenu member, which the message's own nextStateId hides.
        EXPECT_EQ(static_cast<gaMenu&>(message).nextStateId, int32_t(kStateHub)) << input;
        EXPECT_EQ(message.fadeKind, int32_t(gaMenu::kFadeNone)) << input;
        message.exit(kStateHub);
        // Exiting clears line one, so each pass sets it again before opening.
        EXPECT_EQ(message.hasLine1, 0) << "one showing consumes the message";
    }
    // With fadeToWhite and a preset next state, confirming goes to that state with a white fade.
    message.fadeToWhite = 1;
    message.nextStateId = kStateCredits;
    open(kStateHub);
    message.handleInput(1000);
    EXPECT_EQ(static_cast<gaMenu&>(message).nextStateId, int32_t(kStateCredits));
    EXPECT_EQ(message.fadeKind, int32_t(gaMenu::kFadeWhite));
    message.exit(kStateCredits);
}

TEST_F(MenuMessage, PieceBackgroundDrawsInItsOwnView) {
    // The "PieceBG" texture gives the message a view of its own, 639 by 455, while view 0 is taken
    // off the screen; exit puts view 0 back and drops the message view.
    message.setTextureName("PieceBG");
    message.setLine1("hello");
    open();
    ASSERT_TRUE(message.menuView != nullptr);
    EXPECT_EQ(message.menuView->rect[2], 639);
    EXPECT_EQ(message.menuView->rect[3], 455);
    EXPECT_EQ(message.menuView->onScreen, 1);
    EXPECT_EQ(fe.game->getView(0)->onScreen, 0);
    message.exit(kStateHub);
    EXPECT_EQ(fe.game->getView(0)->onScreen, 1);
    EXPECT_TRUE(message.menuView == nullptr);
}

TEST_F(MenuMessage, AControllerLossHidesTheBoxAndTheReturnShowsIt) {
    message.setLine1("hello");
    open();
    // A first argument of 1 hides the box and 0 shows it again.
    message.showControllerLost(1, 0);
    EXPECT_FALSE(message.box->isVisible());
    message.showControllerLost(0, 0);
    EXPECT_TRUE(message.box->isVisible());
    message.exit(kStateHub);
}

TEST_F(MenuMessage, LongTextsAreCutAndLineTwoAloneStillLaysOut) {
    message.setTitle(std::string(300, 't').c_str());
    message.setTextureName(std::string(40, 'x').c_str());
    message.setSheetName(std::string(60, 'y').c_str());
    // The title is cut to 255 characters, the texture name to 29 and the sheet name to 52.
    EXPECT_EQ(std::string(message.title).size(), 255u);
    EXPECT_EQ(std::string(message.textureName).size(), 29u);
    EXPECT_EQ(std::string(message.sheetName).size(), 52u);
    // With no title and no line one, line two alone stands 15 units below the top of the box.
    message.hasTitle = 0;
    message.setLine2("only the second line");
    open();
    ASSERT_TRUE(message.line2Item && !message.line1Item);
    EXPECT_FLOAT_EQ(message.line2Item->position.y, -0.5f * message.boxSize.y + 15.0f);
    message.exit(kStateHub);
}

class ControlOptions : public ::testing::Test {
protected:
    // Each test gets a fresh save game, whose settings are preset before the options open.
    void SetUp() override { save = gaSaveGame::create(); }
    void open() {
        options.enter(kStateOptions);
        // The options may take up to 120 frames to become active.
        for (int i = 0; i < 120 && options.phase != gaMenu::kActive; ++i) options.update();
        ASSERT_EQ(options.phase, gaMenu::kActive);
    }
    // Clicks a row button (as the screen reports a pointer pick).
    void choose(int32_t id) { options.onOtherInput(id); }
    frontEndWorld fe;
    gaSaveGame* save = nullptr;
    gaOptionsControls options;
};

TEST_F(ControlOptions, ChoosingOnVibratesOnce) {
    // Rumble starts off, so choosing On vibrates the pad once: the left motor at 0xFFFF for 0.1 s.
    save->settings.rumbleEnabled = 0;
    open();
    EXPECT_FALSE(options.rumbleOn);
    choose(gaOptionsControls::kRumbleOn);
    ASSERT_EQ(fe.pad().vibration.calls.size(), 1u);
    EXPECT_EQ(fe.pad().vibration.calls[0].left, 0xFFFF);
    EXPECT_FLOAT_EQ(fe.pad().vibration.calls[0].seconds, 0.1f);
    // Choosing On while it is already on adds no vibration.
    choose(gaOptionsControls::kRumbleOn);
    EXPECT_EQ(fe.pad().vibration.calls.size(), 1u);
    options.exit(kStateOptions);
}

TEST_F(ControlOptions, SaveWritesTheChoicesAndCancelWritesNothing) {
    struct Case {
        int32_t entry;
        uint8_t rumble, dirty;
    };
    // Entry 0 cancels and leaves rumble on with nothing dirty; entry 1 saves, writing rumble off
    // and marking the settings dirty. Both return to kStateOptions, and the save is checked once
    // the options have exited.
    for (const Case c : {Case{0, 1, 0}, Case{1, 0, 1}}) {
        save->settings.rumbleEnabled = 1;
        save->settings.dirty = 0;
        open();
        choose(gaOptionsControls::kRumbleOff);
        EXPECT_FALSE(options.rumbleOn);
        options.activateItem(c.entry);
        EXPECT_EQ(options.nextStateId, int32_t(kStateOptions));
        options.exit(kStateOptions);
        EXPECT_EQ(save->settings.rumbleEnabled, c.rumble) << c.entry;
        EXPECT_EQ(save->settings.dirty, c.dirty) << c.entry;
    }
}

TEST_F(ControlOptions, RowsSlideInFromTheSideOfTheWayTheListWasEntered) {
    struct Case {
        uint8_t forward;
        float sign;
    };
    // Entered forward, the rows start more than 1000 units right of their target and move left;
    // entered backward, they start on the left and move right.
    for (const Case c : {Case{1, 1.0f}, Case{0, -1.0f}}) {
        menuDirectionForward = c.forward;
        options.enter(kStateOptions);
        elSSP<elUIItem> on = options.screen->findItem(gaOptionsControls::kRumbleOn);
        ASSERT_TRUE(on != nullptr);
        EXPECT_LT(c.sign * on->moveVelocity.x, 0.0f) << "moving back from the side it started on";
        EXPECT_GT(c.sign * (on->position.x - on->moveTarget.x), 1000.0f);
        options.exit(kStateOptions);
    }
}

}  // namespace
