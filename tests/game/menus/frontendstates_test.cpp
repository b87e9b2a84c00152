// The display options, the controller map, the options root, the simple menu and the
// connect pop-up, each on the real state machine with the front end's UI loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/online/network.h"
#include "engine/online/online.h"
#include "engine/ui/uiitemtext.h"
#include "game/base/event/eventsetup.h"
#include "game/input/inputmanager.h"
#include "game/menus/frontend/controllermap.h"
#include "game/menus/frontend/displayoptionsmenu.h"
#include "game/menus/frontend/frontendstates.h"
#include "game/menus/frontend/optionscontrols.h"
#include "game/menus/frontend/optionsmenu.h"
#include "game/menus/frontend/simplemenu.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/menus/popup/loginpopup.h"
#include "game/online/onlinerequests.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "tests/game/menus/frontendworld.h"

namespace {

using Mode = elGraphicsDevicePC::DisplayMode;

// Collects, in index order, each row whose text item exists and is visible, so front() is the
// lowest-numbered row the scrolled band currently shows.
std::vector<int32_t> shownRows(const gaDisplayOptionsMenu& menu) {
    std::vector<int32_t> shown;
    for (size_t i = 0; i < menu.rows.size(); ++i)
        if (menu.rows[i].text && menu.rows[i].text->isVisible()) shown.push_back(static_cast<int32_t>(i));
    return shown;
}

// Fixture with four modes, two of which are both 1280x720 and differ only in refresh rate; the
// current mode is the 75 Hz one, so the current row can only be found by matching the rate as well
// as the size.
class DisplayOptions : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows are built in this order, so row i stands for modes[i] and its screen item id is
        // i.
        fe.graphics.modes = {{640, 480, 60, 0}, {800, 600, 60, 0}, {1280, 720, 60, 0}, {1280, 720, 75, 0}};
        fe.graphics.current = {1280, 720, 75, 0};
        // The menu is given to the state machine through replaceState, and the raw pointer is kept
        // so each test can drive enter, update and exit directly.
        menu = new gaDisplayOptionsMenu();
        fe.states->replaceState(menu);
    }
    frontEndWorld fe;
    gaDisplayOptionsMenu* menu = nullptr;
};

TEST_F(DisplayOptions, EveryModeIsARowAndTheCurrentOneIsSelected) {
    menu->enter(kStateDriverSelect);
    ASSERT_EQ(menu->rows.size(), 4u);
    EXPECT_EQ(menu->rows[2].text->text, "1280x720 (60Hz)");
    EXPECT_EQ(menu->rows[3].text->text, "1280x720 (75Hz)");
    // The menu's own index and the UI screen's selected item agree, because each row's item id is
    // its index in the mode list.
    EXPECT_EQ(menu->selectedIndex, 3u);
    EXPECT_EQ(menu->screen->getSelectedItemId(), 3);
    EXPECT_EQ(menu->currentModeText->text, "Current: 1280x720 (75Hz)");
    // Every test exits the state it entered, so the next enter starts from a torn-down screen.
    menu->exit(kStateLoadSave);
}

// A display that does not say its refresh rate (the host reports 0) lists its
// modes by size alone, the current one too, and still finds the current row.
TEST_F(DisplayOptions, AnUnknownRefreshRateIsLeftOut) {
    // Rows 1 and 2 share a size; only the rate tells them apart, so the current mode (rate 0) must
    // match row 1 and not the 60 Hz row 2.
    fe.graphics.modes = {{640, 480, 0, 0}, {1280, 720, 0, 0}, {1280, 720, 60, 0}};
    fe.graphics.current = {1280, 720, 0, 0};
    menu->enter(kStateDriverSelect);
    ASSERT_EQ(menu->rows.size(), 3u);
    EXPECT_EQ(menu->rows[0].text->text, "640x480");
    EXPECT_EQ(menu->rows[1].text->text, "1280x720");
    EXPECT_EQ(menu->rows[2].text->text, "1280x720 (60Hz)");
    EXPECT_EQ(menu->currentModeText->text, "Current: 1280x720");
    EXPECT_EQ(menu->selectedIndex, 1u);
    menu->exit(kStateLoadSave);
}

// A hundred modes, 640 to 739 pixels wide, make a list taller than the band; the first row is
// current, so the list starts scrolled to the top.
TEST_F(DisplayOptions, ARowBelowTheBandBecomesTheFirstShownRow) {
    fe.graphics.modes.clear();
    for (uint32_t i = 0; i < 100; ++i) fe.graphics.modes.push_back({640 + i, 480, 60, 0});
    fe.graphics.current = {640, 480, 60, 0};
    menu->enter(kStateDriverSelect);
    // below is set to four rows past the first row laid out under the band's bottom edge; if row
    // 10 is the first one below, below becomes 14.
    int32_t below = -1;
    for (int32_t i = 0; i < 100 && below < 0; ++i)
        if (menu->rows[i].text->position.y > menu->bandBottom()) below = i + 4;
    // Together these checks ensure the list really overflows the band and that the chosen row
    // exists.
    ASSERT_GT(below, 0);
    ASSERT_LT(below, 100);
    // The screen's selection is read back into selectedIndex on update, and the list then scrolls
    // so the selected row sits at bandTop as the first row shown.
    menu->screen->selectItemById(below);
    menu->update();
    EXPECT_EQ(menu->selectedIndex, uint32_t(below));
    const std::vector<int32_t> after = shownRows(*menu);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), below);
    EXPECT_FLOAT_EQ(menu->rows[below].text->position.y, menu->bandTop());
    // An index out of range reads as the first row.
    menu->selectedIndex = 1000;
    // scrollToSelection clamps a selectedIndex outside the row list back to 0 before scrolling.
    menu->scrollToSelection();
    EXPECT_EQ(menu->selectedIndex, 0u);
    menu->exit(kStateLoadSave);
}

TEST_F(DisplayOptions, ConfirmAppliesKeepingTheDisplayThenBackLeavesTheSameFrame) {
    struct Case {
        bool fullScreen;
    };
    // The same steps run once windowed and once full screen, to show that applying a mode keeps
    // whichever of the two is set.
    for (const Case c : {Case{false}, Case{true}}) {
        fe.graphics.fullScreen = c.fullScreen;
        fe.graphics.applied.clear();
        fe.graphics.appliedFullScreen.clear();
        // The current mode is reset each pass, because the first pass's apply changed it to
        // 800x600.
        fe.graphics.current = {1280, 720, 75, 0};
        menu->enter(kStateDriverSelect);
        // Row 1 is the 800x600 mode.
        menu->screen->selectItemById(1);
        // Confirm and back arrive in one update: the confirm applies the mode, and the back is
        // still honoured in that same frame.
        fe.press(*menu, 1 | 2);
        ASSERT_EQ(fe.graphics.applied.size(), 1u);
        EXPECT_EQ(fe.graphics.applied[0].width, 800u);
        EXPECT_EQ(fe.graphics.appliedFullScreen[0], c.fullScreen);
        // Rebuilt: the new current mode is selected.
        EXPECT_EQ(menu->selectedIndex, 1u);
        EXPECT_EQ(menu->currentModeText->text, "Current: 800x600 (60Hz)");
        // Back is routed through the load-save screen, set to do nothing and then go on to the
        // state the menu was entered from.
        EXPECT_EQ(fe.states->requested(), fe.loadSave());
        EXPECT_EQ(fe.loadSave()->action, int32_t(gaLoadSaveScreen::kNothing));
        EXPECT_EQ(fe.loadSave()->loaderMode, 0);
        EXPECT_EQ(fe.loadSave()->nextState, int32_t(kStateDriverSelect));
        // After the switch, the game's views are built again for the same single player.
        EXPECT_EQ(fe.game->activeViewCount, 1) << "the views are made again for the same players";
        menu->exit(kStateLoadSave);
    }
}

TEST_F(DisplayOptions, ClickingARowAppliesItsModeWithoutAConfirm) {
    // For each case, the row clicked and the mode that click must apply; all three differ from the
    // selected 75 Hz row 3.
    const struct {
        int32_t clicked;
        uint32_t width, height, rate;
    } cases[] = {{0, 640, 480, 60}, {1, 800, 600, 60}, {2, 1280, 720, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        // The full-screen flag is set to true here so that a kept flag can be told apart from the
        // device's default of false.
        fe.graphics.current = {1280, 720, 75, 0};
        fe.graphics.applied.clear();
        fe.graphics.appliedFullScreen.clear();
        fe.graphics.fullScreen = true;
        menu->enter(kStateDriverSelect);
        ASSERT_EQ(menu->selectedIndex, 3u);
        // The pointer is moved over the row and the left button goes down: no
        // confirm button, and the selection is elsewhere.
        menu->update();  // the rows are laid out on the screen
        // The row is measured only after the first update has laid it out; a zero height would put
        // the click point on the row's top edge.
        const elUIItemText& row = *menu->rows[size_t(c.clicked)].text;
        ASSERT_GT(row.size.y, 0.0f);
        // The input is stepped on both sides of the click, bracketing it as one frame's change, in
        // the same way press() brackets buttons.
        fe.input.step();
        // The click lands at the row's left edge, halfway down its scaled height; for a row 20
        // high at scale 1, that is 10 below its top.
        fe.pad().click(elVec2(row.topLeft.x, row.topLeft.y + 0.5f * row.size.y * row.scale.y));
        menu->update();
        fe.input.step();
        fe.pad().release();
        ASSERT_EQ(fe.graphics.applied.size(), 1u);
        EXPECT_EQ(fe.graphics.applied[0].width, c.width);
        EXPECT_EQ(fe.graphics.applied[0].height, c.height);
        EXPECT_EQ(fe.graphics.applied[0].refreshRate, c.rate);
        EXPECT_TRUE(fe.graphics.appliedFullScreen[0]) << "the window or full screen is kept";
        // Rebuilt round the new mode, and the state stays: a click is no back.
        EXPECT_EQ(menu->selectedIndex, uint32_t(c.clicked));
        // A click applies the mode but, unlike the confirm-and-back press, requests no state
        // change.
        EXPECT_NE(fe.states->requested(), fe.loadSave());
        menu->exit(kStateLoadSave);
    }
    // A click beside every row applies nothing.
    fe.graphics.applied.clear();
    menu->enter(kStateDriverSelect);
    menu->update();
    fe.input.step();
    // This point, near the left edge and low on the 720-high screen, lies beside every row, so
    // nothing is hit and nothing is applied.
    fe.pad().click(elVec2(5.0f, 700.0f));
    menu->update();
    EXPECT_TRUE(fe.graphics.applied.empty());
    menu->exit(kStateLoadSave);
}

TEST_F(DisplayOptions, ARefusedSwitchChangesNothing) {
    // With refuse set, the device records the attempt but returns false and leaves current
    // unchanged.
    fe.graphics.refuse = true;
    menu->enter(kStateDriverSelect);
    elUIItemText* firstRow = menu->rows[0].text.get();
    menu->screen->selectItemById(0);
    menu->update();
    fe.press(*menu, 1);
    // The attempt was made exactly once.
    EXPECT_EQ(fe.graphics.applied.size(), 1u);
    EXPECT_EQ(menu->rows.size(), 4u);
    // On a refused switch the rows are kept as they were, so the first row's item is the very same
    // object as before.
    EXPECT_EQ(menu->rows[0].text.get(), firstRow) << "the list was not rebuilt";
    EXPECT_EQ(menu->selectedIndex, 0u);
    EXPECT_EQ(fe.graphics.current.refreshRate, 75u);
    menu->exit(kStateLoadSave);
}

TEST_F(DisplayOptions, NoModesOrNoDeviceStillLeaveByBack) {
    // The first pass has a device with an empty mode list; the second has no PC interface at all,
    // because getPCInterface returns null when pcOn is false.
    for (bool pc : {true, false}) {
        fe.graphics.modes.clear();
        fe.graphics.pcOn = pc;
        menu->enter(kStateDriverSelect);
        EXPECT_TRUE(menu->rows.empty());
        // Confirm with no rows does nothing, and back must still leave through the load-save
        // screen.
        fe.press(*menu, 1);
        fe.press(*menu, 2);
        EXPECT_EQ(fe.states->requested(), fe.loadSave()) << pc;
        menu->exit(kStateLoadSave);
    }
}

class ControllerMap : public ::testing::Test {
protected:
    // The test points the global gaLevelInputManager at a local object, so the pointer is cleared
    // before that object goes out of scope.
    void TearDown() override { gaLevelInputManager = nullptr; }
};

TEST_F(ControllerMap, FollowsThePausingPlayerFromThePauseOptions) {
    frontEndWorld fe;
    gaInputManager input;
    gaLevelInputManager = &input;
    gaControllerMap map;
    struct Case {
        int32_t previous, pausing;
        const char* title;
        int32_t player;
    };
    // Only entry from the pause options uses the pausing player; a pausing player of -1 or 7 lies
    // outside 0..3 and falls back to player 0, and the title names players counting from 1.
    const Case cases[] = {
        {kStatePauseOptions, 1, "Player 2 controls", 1},
        {kStatePauseOptions, -1, "Player 1 controls", 0},
        {kStatePauseOptions, 7, "Player 1 controls", 0},
        {kStateOptions, 1, "Player 1 controls", 0},
    };
    for (const Case& c : cases) {
        input.pausingPlayer = c.pausing;
        // A known request is set first, so that requested() left unchanged after the other
        // players' presses shows those presses were ignored.
        fe.states->requestState(kStateCredits);
        map.enter(c.previous);
        EXPECT_EQ(map.titleItem->text, c.title);
        for (int32_t p = 0; p < 4; ++p) {
            if (p == c.player) continue;
            // Back is pressed on each of the other three pads in turn.
            fe.press(map, 2, p);
        }
        EXPECT_EQ(fe.states->requested(), fe.states->getState(kStateCredits)) << "another player's back";
        fe.press(map, 2, c.player);
        // Back from the map's own player returns to the state the map was entered from.
        EXPECT_EQ(fe.states->requested(), fe.states->getState(c.previous));
        map.exit(c.previous);
    }
}

TEST_F(ControllerMap, PictureSetFollowsTheScreenShapeAndAStrayConversionIsNotFollowed) {
    // The only string here is PlayerControls, given a %s conversion where the front end's own
    // table uses %d.
    frontEndWorld fe("key PlayerControls 0\ngb Controls %s\n");
    gaControllerMap map;
    char set[64];
    struct Case {
        float w, h;
        const char* set;
    };
    // A 16:9 screen picks the HD picture folder; both 4:3 (1024x768) and 5:4 (1280x1024) pick the
    // 4_3 folder.
    for (const Case& c : {Case{1280, 720, "Common/ControllerGraphics/HD/X360"},
                          Case{1024, 768, "Common/ControllerGraphics/4_3/X360"},
                          Case{1280, 1024, "Common/ControllerGraphics/4_3/X360"}}) {
        fe.graphics.width = c.w;
        fe.graphics.height = c.h;
        // pictureSet writes the folder path into the caller's buffer of the given size and returns
        // that buffer.
        EXPECT_STREQ(gaControllerMap::pictureSet(set, sizeof set), c.set);
    }
    map.enter(kStateOptions);
    // The title does not follow the %s text; it shows just the player number, counted from 1.
    EXPECT_EQ(map.titleItem->text, "1");
    EXPECT_TRUE(map.layoutPicture != nullptr);
    map.exit(kStateOptions);
    // exit drops both the layout picture and the screen that enter made.
    EXPECT_TRUE(map.layoutPicture == nullptr && map.screen == nullptr);
}

TEST(OptionsRoot, LaysOutTitleAndBackAndReturns) {
    frontEndWorld fe;
    gaOptionsMenu root;
    root.enter(kStateDriverSelect);
    // Positions are fractions of the 1280x720 drawn screen: the title at (640, 108), the back text
    // at (161.92, 655.2) and the back icon at (103.68, 655.2).
    EXPECT_FLOAT_EQ(root.titleItem->position.x, 0.5f * 1280.0f);
    EXPECT_FLOAT_EQ(root.titleItem->position.y, 0.15f * 720.0f);
    EXPECT_FLOAT_EQ(root.backText->position.x, 0.1265f * 1280.0f);
    EXPECT_FLOAT_EQ(root.backText->position.y, 0.91f * 720.0f);
    EXPECT_FLOAT_EQ(root.backIcon->position.x, 0.081f * 1280.0f);
    EXPECT_FLOAT_EQ(root.backIcon->position.y, 0.91f * 720.0f);
    EXPECT_EQ(root.backIcon->anchor, 3);
    // Back returns to the state the root was entered from.
    fe.press(root, 2);
    EXPECT_EQ(fe.states->requested(), fe.states->getState(kStateDriverSelect));
    root.exit(kStateDriverSelect);
}

// The control options lead back to the options root; back there returns to
// where the control options were opened from, not to them again (the two
// screens would pass the player between them for ever), and when they were
// opened from the root, to where the root was first opened from.
TEST(OptionsRoot, BackFromTheControlOptionsLeavesThePair) {
    frontEndWorld fe;
    auto* controls = new gaOptionsControls();
    fe.states->replaceState(controls);
    // One root object serves every case, so the origin it remembers from an earlier entry carries
    // over into later cases.
    gaOptionsMenu root;
    struct Case {
        int32_t rootOpenedFrom, controlsOpenedFrom, back;
    };
    const Case cases[] = {
        {kStateNone, kStateTitle, kStateTitle},
        {kStateDriverSelect, kStateOptions, kStateDriverSelect},
        {kStateDriverSelect, kStateTitle, kStateTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controlsOpenedFrom);
        if (c.rootOpenedFrom != kStateNone) {
            // This entry, then exit toward the control options, records where the root was first
            // opened from.
            root.enter(c.rootOpenedFrom);
            root.exit(kStateControlOptions);
        }
        // The control options' origin is set directly on the installed state.
        controls->returnStateId = c.controlsOpenedFrom;
        // Requesting Credits first makes the back's request visible as a change.
        fe.states->requestState(kStateCredits);
        root.enter(kStateControlOptions);
        fe.press(root, 2);
        EXPECT_EQ(fe.states->requested(), fe.states->getState(c.back));
        root.exit(c.back);
    }
}

class SimpleMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // The event setup, player setup and a career holding one group with a single event must
        // all exist before the simple menu builds its buttons.
        gaEventSetup::create();
        gaPlayerSetup::create();
        gaProgression* career = gaProgression::create();
        gaProgression::Group group;
        group.name = elName("green_stage1");
        gaEventInfo e;
        e.eventName = elName("G1_event");
        e.groupName = group.name;
        group.events.push_back(e);
        career->groups.push_back(group);
    }
    // Sets the driver colour, which decides which buttons appear, and then enters the menu.
    void open(int32_t colour) {
        gaEventSetup::instance()->driverColour = colour;
        menu.enter(kStateTitle);
        menu.update();  // the fade-in is over
        // An ASSERT in this helper returns only from open; the test body still runs after a
        // failure.
        ASSERT_EQ(menu.pendingFade, -1);
    }
    frontEndWorld fe;
    gaSimpleMenu menu;
};

TEST_F(SimpleMenu, WithoutAColourOnlyThePromptsShow) {
    open(-1);
    // Colour -1 yields only the two prompt items, with no buttons.
    EXPECT_EQ(menu.screen->root->children.size(), 2u);
    fe.press(menu, 1);
    // With nothing selectable, confirm requests no state.
    EXPECT_EQ(fe.states->requested(), nullptr) << "nothing to select";
    fe.press(menu, 2);
    EXPECT_EQ(fe.states->requested(), fe.states->getState(kStateTitle));
    menu.exit(kStateTitle);
}

TEST_F(SimpleMenu, ButtonsOfTheColourAndTheEventWinsOverBack) {
    open(0);
    ASSERT_EQ(menu.screen->root->children.size(), 4u);
    // Colour 0 adds two buttons: item 203 starts selected and item 204 exists beside it.
    EXPECT_EQ(menu.screen->getSelectedItemId(), 203);
    EXPECT_TRUE(menu.screen->findItem(204) != nullptr);
    // The event button answers the confirm press and back comes in the same frame.
    fe.press(menu, 1 | 2);
    EXPECT_EQ(fe.states->requested(), fe.loadSave());
    // Confirm picks the event, stored with the lower-cased name "g1_event".
    EXPECT_STREQ(gaEventSetup::instance()->event.eventName.c_str(), "g1_event");
    EXPECT_STREQ(gaPlayerSetup::instance()->vehicles[0].c_str(), "qwv");
    menu.exit(kStateLoadSave);
}

TEST(FrontEndStates, InstalledInPlaceOfTheStandIns) {
    frontEndWorld fe;
    gaInstallFrontEndStates();
    struct Case {
        int32_t id;
        const char* name;
    };
    // Each id listed must hold the named class, and its id field must match the slot it was
    // installed in.
    const Case cases[] = {{5, "gaWiiULoginPopup"}, {9, "gaSimpleMenu"},          {10, "gaOptionsMenu"},
                          {11, "gaOptionsControls"}, {12, "gaDisplayOptionsMenu"}, {24, "gaControllerMap"},
                          {26, "gaCreditsMenu"},    {35, "gaMenuMessage"}};
    for (const Case& c : cases) {
        gaState* s = fe.states->getState(c.id);
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_STREQ(s->className(), c.name);
        EXPECT_EQ(s->id, c.id);
    }
}

TEST(FrontEndStates, LaidOutInTheDrawnScreenOnAWindowOfAnyShape) {
    // The 2-D renderer draws in 1280 x 720 spread over the window: every screen reads
    // that size while it shows, and leaving puts back the window's own.
    frontEndWorld fe;
    gaInstallFrontEndStates();
    fe.graphics.width = 1280.0f;
    fe.graphics.height = 1024.0f;
    fe.graphics.modes = {{1280, 1024, 60, 0}};
    fe.graphics.current = {1280, 1024, 60, 0};
    gaConfirmMenu confirm;
    // Each state is checked on a 1280x1024 window, which is taller than the 720-high drawn screen.
    for (int32_t id : {kStateSimpleMenu, kStateOptions, kStateControlOptions, kStateDisplayOptions,
                       kStateControllerMap, kStateCredits, kStateInternetPopup, kStateConfirm}) {
        // The confirm menu is not taken from the state manager; a local instance is used for it.
        gaState* state = id == kStateConfirm ? &confirm : fe.states->getState(id);
        ASSERT_NE(state, nullptr) << id;
        state->enter(kStateDebugLaunch);
        EXPECT_TRUE(fe.graphics.isFixedScreenMode()) << state->className();
        EXPECT_FLOAT_EQ(getUIScreenSize().y, 720.0f) << state->className();
        state->exit(kStateDebugLaunch);
        EXPECT_FALSE(fe.graphics.isFixedScreenMode()) << state->className();
        EXPECT_FLOAT_EQ(getUIScreenSize().y, 1024.0f) << state->className();
    }
    // Where the back prompt lands: 0.91 of the drawn height, not of the window's.
    gaOptionsMenu root;
    root.enter(kStateDriverSelect);
    // 0.91 × 720 = 655.2, where the window's own height would give 931.84.
    EXPECT_FLOAT_EQ(root.backText->position.y, 0.91f * 720.0f);
    EXPECT_FLOAT_EQ(root.backIcon->position.y, 0.91f * 720.0f);
    root.exit(kStateDriverSelect);
    // The display options' band ends a line above the drawn bottom edge.
    auto* display = static_cast<gaDisplayOptionsMenu*>(fe.states->getState(kStateDisplayOptions));
    display->enter(kStateDriverSelect);
    // With the drawn height of 720, the band's bottom edge is one line step above the drawn bottom
    // edge.
    EXPECT_FLOAT_EQ(display->bandBottom(), 720.0f - display->lineStep());
    display->exit(kStateDriverSelect);
}

class LoginPopup : public ::testing::Test {
protected:
    // Updates until the pop-up asks, then presses the button of the id.
    void answer(int32_t id) {
        // Updates at most 30 times while the pop-up is still opening; it must then be asking.
        for (int i = 0; i < 30 && popup.step == gaWiiULoginPopup::kStepOpening; ++i) popup.update();
        ASSERT_EQ(popup.step, gaWiiULoginPopup::kStepAsking);
        popup.screen->selectItemById(id);
        fe.press(popup, 1);
    }
    // Updates until the state hands over (at most a few seconds).
    void runToHandOver() {
        // At the fixture's 1/60 s step, 300 updates cover five seconds.
        for (int i = 0; i < 300 && !fe.states->requested(); ++i) popup.update();
    }
    frontEndWorld fe;
    gaWiiULoginPopup popup;
};

TEST_F(LoginPopup, NoClearsTheFlagAndReturns) {
    // The Requests object is created with the online flag already set, so that clearing it can be
    // seen.
    gaOnline::Requests::create()->online = 1;
    popup.enter(kStateTitle);
    // Entry from the title screen records the driver select as the return state, not the title.
    EXPECT_EQ(popup.returnStateId, int32_t(kStateDriverSelect));
    answer(gaWiiULoginPopup::kNoButton);
    EXPECT_EQ(gaOnline::Requests::instance()->online, 0);
    EXPECT_EQ(popup.step, gaWiiULoginPopup::kStepClosing);
    runToHandOver();
    EXPECT_EQ(fe.states->requested(), fe.states->getState(kStateDriverSelect));
    popup.exit(kStateDriverSelect);
}

TEST_F(LoginPopup, YesEndsInTheErrorViewAndConfirmClosesWithTheFlagSet) {
    // Entry from the hub makes the hub the return state.
    popup.enter(kStateHub);
    answer(gaWiiULoginPopup::kYesButton);
    EXPECT_EQ(gaOnline::Requests::instance()->online, 1);
    // After Yes, one further update is needed before the error view shows.
    popup.update();
    EXPECT_EQ(popup.step, gaWiiULoginPopup::kStepErrorShown);
    EXPECT_EQ(popup.titleText->key, "CommunicationErrorWiiU");
    // The error view hides the message text and the Yes button, leaving only the title with its
    // error key.
    EXPECT_FALSE(popup.messageText->isVisible());
    EXPECT_FALSE(popup.yesButton->isVisible());
    fe.press(popup, 1);
    EXPECT_EQ(popup.step, gaWiiULoginPopup::kStepClosing);
    runToHandOver();
    EXPECT_EQ(fe.states->requested(), fe.states->getState(kStateHub));
    EXPECT_EQ(gaOnline::Requests::instance()->online, 1);
    popup.exit(kStateHub);
}

TEST_F(LoginPopup, AFirstEntryFromAnotherStateReturnsThere) {
    popup.enter(kStateOptions);
    EXPECT_EQ(popup.returnStateId, int32_t(kStateOptions));
    answer(gaWiiULoginPopup::kNoButton);
    runToHandOver();
    EXPECT_EQ(fe.states->requested(), fe.states->getState(kStateOptions));
    popup.exit(kStateOptions);
    // Once a return state is set, another state keeps it.
    popup.enter(kStateCredits);
    EXPECT_EQ(popup.returnStateId, int32_t(kStateOptions));
    popup.exit(kStateOptions);
}

TEST_F(LoginPopup, EnteredFromTheResultsTheRaceKeepsRunning) {
    gaRaceManager* race = gaRaceManager::create();
    race->frozen = 1;
    // Only entry from the results screen moves the race's overlay timer on; entry from the hub
    // leaves it at 5.
    for (int32_t from : {int32_t(kStateResults), int32_t(kStateHub)}) {
        race->hotSeatOverlayTime = 5.0f;
        popup.enter(from);
        popup.update();
        popup.update();
        if (from == kStateResults)
            EXPECT_NEAR(race->hotSeatOverlayTime, 5.0f - 2.0f * stepTimeScaled, 1e-5f);
        else
            EXPECT_EQ(race->hotSeatOverlayTime, 5.0f);
        popup.exit(from);
        // The return state is cleared, so the next pass records its own return state.
        popup.returnStateId = kStateNone;
    }
    gaRaceManager::destroy();
}

TEST_F(LoginPopup, TheSelectedButtonGrows) {
    popup.enter(kStateTitle);
    popup.update();
    // The selected button is drawn at scale 1.2 and the other at 1.0; Yes starts out selected.
    EXPECT_FLOAT_EQ(popup.yesButton->scale.x, 1.2f);
    popup.screen->selectItemById(gaWiiULoginPopup::kNoButton);
    popup.update();
    EXPECT_FLOAT_EQ(popup.noButton->scale.x, 1.2f);
    EXPECT_FLOAT_EQ(popup.yesButton->scale.x, 1.0f);
    popup.exit(kStateDriverSelect);
}

}  // namespace
