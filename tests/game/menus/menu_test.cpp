// The menu base: closing and the hand-over (direct, through the load/save state,
// waiting for fades, music and items), the tab slides and the controller pop-up.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/stringmanager.h"
#include "engine/ui/uiitemtext.h"
#include "game/audio/audiomanager.h"
#include "game/base/steptime.h"
#include "game/menus/base/menu.h"
#include "game/menus/loading/loadsavescreen.h"
#include "support/fakegraphicsdevice.h"
#include "support/flowworld.h"
#include "tools/stringtable/stringtablewriter.h"

namespace {

// Each key line carries a group number and each gb line its text; the %d takes the controller
// number, giving "Controller 1 lost" below.
const char* const kStrings = R"(
key GEN_ControllerLostTitle 0
gb Controller %d lost
key GEN_ControllerLostGen 0
gb A controller was lost
key GEN_ControllerPopupTitleGen 0
gb Which controller?
key GEN_CONT_10 0
gb Reconnect it
key GEN_ControllerUnknownMsg 0
gb Unknown controller
)";

// Supplying a tab texture, a title and a right title makes enter build both title tabs; the two
// counters record how often the controller hooks ran.
class tabMenu : public gaMenu {
public:
    tabMenu() : gaMenu(kStateOptions) {}
    const char* className() const override { return "tabMenu"; }
    const char* getTitleTabTexture() override { return "Small_Tabs"; }
    const char* getTitleText() override { return "Options"; }
    const char* getRightTitleText() override { return "Right"; }
    void onControllerLost() override { ++lostCalls; }
    void onControllerRestored() override { ++restoredCalls; }
    int lostCalls = 0;
    int restoredCalls = 0;
};

class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        stringTable table;
        std::string error;
        // A fatal failure in SetUp skips the test body, so no test runs on a half-built string
        // table.
        ASSERT_TRUE(parseStringSource(kStrings, "fixture", table, error)) << error;
        world.files.add("strings/tokens.dat", writeTokensDat(table));
        // One file per group and language, at the path strings/<group>/<language>.str, next to the
        // single tokens file.
        for (uint32_t g = 0; g < table.groupNames.size(); ++g)
            for (const std::string& language : table.languages)
                world.files.add("strings/" + table.groupNames[g] + "/" + language + ".str",
                                writeGroupFile(table, g, language));
        elStringManager* strings = elStringManager::createInstance();
        strings->loadTokens(0xFFFFFFFFu, kLanguageGb);
        strings->loadGroups(1u, kLanguageGb);
        states = gaStateManager::create();
        stepTimeScaled = 1.0f / 60.0f;
    }
    // The string manager is destroyed so that the next test's SetUp creates and loads a fresh one.
    void TearDown() override { elStringManager::destroyInstance(); }

    gaLoadSaveScreen* loadSave() { return static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)); }
    // Runs the menu until it reaches the fading-out phase.
    void closeTo(int32_t next, int32_t fade, int32_t transition) {
        menu.enter(kStateTitle);
        menu.update();
        menu.leave(next, fade, 1, transition, 0);
        menu.update();  // closing: isLeaveDone at once, the fade-out begins
        // An ASSERT inside a helper returns only from the helper; the calling test goes on unless
        // it checks for the failure itself.
        ASSERT_EQ(menu.phase, gaMenu::kFadingOut);
    }

    flowWorld world;
    FakeGraphicsDevice device{1280.0f, 720.0f};
    gaStateManager* states = nullptr;
    // Members are destroyed in reverse order, so the menu goes before the state manager pointer,
    // the device and the world.
    tabMenu menu;
};

TEST_F(Menu, LeaveToNoStateChangesNothing) {
    menu.enter(kStateTitle);
    menu.update();
    ASSERT_EQ(menu.phase, gaMenu::kActive);
    // Leaving to no state keeps the menu active, and the fade and transition fall back to black
    // and direct whatever was passed.
    menu.leave(kStateNone, gaMenu::kFadeNone, 0, gaMenu::kTransitionLoad, 0);
    EXPECT_EQ(menu.phase, gaMenu::kActive);
    EXPECT_EQ(menu.nextStateId, int32_t(kStateNone));
    EXPECT_EQ(menu.fadeKind, int32_t(gaMenu::kFadeBlack));
    EXPECT_EQ(menu.transitionKind, int32_t(gaMenu::kTransitionDirect));
    menu.exit(kStateNone);
}

TEST_F(Menu, WithoutAFadeTheHandOverIsImmediateThoughItemsMove) {
    // The host reports a fade in progress, but with no fade requested the hand-over does not wait
    // for it.
    world.host.fading = true;
    closeTo(kStateCredits, gaMenu::kFadeNone, gaMenu::kTransitionDirect);
    // The right title still slides out.
    ASSERT_TRUE(menu.getScreen()->root->isAnimating());
    // The closing update only starts the fade-out phase; the request is made on the following
    // update.
    EXPECT_EQ(states->requested(), nullptr);
    menu.update();
    EXPECT_EQ(states->requested(), states->getState(kStateCredits));
    menu.exit(kStateCredits);
}

TEST_F(Menu, ABlackFadeWaitsForTheFadeTheMusicAndTheItems) {
    gaAudioManager* audio = gaAudioManager::create();
    closeTo(kStateCredits, gaMenu::kFadeBlack, gaMenu::kTransitionDirect);
    EXPECT_NE(std::find(world.host.calls.begin(), world.host.calls.end(), "fade 0 -1.0 0.30"), world.host.calls.end());

    struct Case {
        bool fading, musicRunning, moving, handsOver;
    };
    const Case cases[] = {
        {true, false, false, false},
        {false, true, false, false},
        {false, false, true, false},
        {false, false, false, true},
    };
    for (const Case& c : cases) {
        // A refused request clears any pending one, so each case starts from nullptr.
        states->requestState(kStateNone);  // refused: leaves nothing pending
        world.host.fading = c.fading;
        audio->faderA.duration = 0.25f;
        // 0.1 of 0.25 s means the music fade is still running; 0.25 means it has finished.
        audio->faderA.elapsed = c.musicRunning ? 0.1f : 0.25f;
        elSSP<elUIItem> root = menu.getScreen()->root;
        // All velocities are zeroed so that only the case's own move counts as moving items.
        for (const elSSP<elUIItem>& child : root->children) child->moveVelocity = elVec2(0.0f, 0.0f);
        if (c.moving) root->children.front()->moveTo(elVec2(500.0f, 0.0f), 10.0f, 0.0f);
        menu.update();
        // Only the case with no fade, no music fade and no moving item hands over.
        if (c.handsOver)
            EXPECT_EQ(states->requested(), states->getState(kStateCredits));
        else
            EXPECT_EQ(states->requested(), nullptr) << c.fading << c.musicRunning << c.moving;
    }
    menu.exit(kStateCredits);
}

TEST_F(Menu, BothLoadTransitionsGoThroughTheLoadSaveStateKeepingTheFrontEnd) {
    for (int32_t kind : {int32_t(gaMenu::kTransitionLoad), int32_t(gaMenu::kTransitionLoadAlt)}) {
        // loaderMode starts at 1 so the test can see the load transition set it to 5.
        loadSave()->loaderMode = 1;
        closeTo(kStateCredits, gaMenu::kFadeNone, kind);
        menu.update();
        EXPECT_EQ(states->requested(), states->getState(kStateLoadSave)) << kind;
        EXPECT_EQ(loadSave()->action, int32_t(gaLoadSaveScreen::kCheckAndLoad));
        EXPECT_EQ(loadSave()->loaderMode, 5);
        EXPECT_EQ(loadSave()->nextState, int32_t(kStateCredits));
        EXPECT_EQ(loadSave()->unloadPrevious, 1);
        menu.exit(kStateLoadSave);
    }
}

TEST_F(Menu, TabsSlideExactlyOntoTheirTargetsAndAZeroTargetStays) {
    menu.enter(kStateTitle);
    ASSERT_TRUE(menu.titleTabBody && menu.titleTabCap && menu.rightTabBody && menu.rightTabCap);
    const elVec2 bodyTarget = menu.slideTarget[gaMenu::kTitleBody];
    EXPECT_FLOAT_EQ(bodyTarget.x, 0.0f);
    EXPECT_FLOAT_EQ(bodyTarget.y, 66.0f);
    // The bodies start off screen: the title tab one screen width (1280) to the left, the right
    // tab at twice the width.
    EXPECT_FLOAT_EQ(menu.titleTabBody->position.x, -1280.0f);
    EXPECT_FLOAT_EQ(menu.rightTabBody->position.x, 2560.0f);
    // The right cap never slides: its target is (0, 0).
    menu.slideTarget[gaMenu::kRightCap] = elVec2(0.0f, 0.0f);
    const elVec2 capStart = menu.rightTabCap->position;
    // Three steps of 0.07 s make 0.21 s, more than the 0.2 s slide, so the exact EXPECT_EQs below
    // prove the positions are clamped onto the targets.
    stepTimeScaled = 0.07f;  // three steps overshoot the 0.2 s slide
    for (int i = 0; i < 3; ++i) menu.update();
    EXPECT_EQ(menu.titleTabBody->position.x, bodyTarget.x);
    EXPECT_EQ(menu.titleTabBody->position.y, bodyTarget.y);
    EXPECT_EQ(menu.titleTabCap->position.x, menu.slideTarget[gaMenu::kTitleCap].x);
    EXPECT_EQ(menu.rightTabBody->position.x, 1280.0f);
    EXPECT_EQ(menu.slideVelocity[gaMenu::kTitleBody].x, 0.0f);
    EXPECT_EQ(menu.rightTabCap->position.x, capStart.x);
    menu.exit(kStateNone);
    EXPECT_FALSE(menu.titleTabBody);
    EXPECT_FALSE(menu.getScreen());
}

TEST_F(Menu, ControllerPopupTitlesReplacesAndRestores) {
    menu.enter(kStateTitle);
    // Returns "-" when there is no popup and "?" when it has no text child, otherwise the text of
    // its first text child.
    auto title = [&]() {
        elUIItem* box = menu.controllerPopup.get();
        if (!box) return std::string("-");
        for (const elSSP<elUIItem>& child : box->children)
            if (auto* text = dynamic_cast<elUIItemText*>(child.get())) return text->text;
        return std::string("?");
    };
    auto popupsOnScreen = [&]() {
        int n = 0;
        for (const elSSP<elUIItem>& item : menu.getScreen()->root->children) n += item == menu.controllerPopup;
        return n;
    };
    const size_t before = menu.getScreen()->root->children.size();

    menu.showControllerLost(1, 0);
    EXPECT_EQ(title(), "Controller 1 lost");
    EXPECT_EQ(menu.controllerLost, 1);
    menu.showControllerLost(1, -1);
    EXPECT_EQ(title(), "A controller was lost");
    EXPECT_EQ(popupsOnScreen(), 1);
    EXPECT_EQ(menu.getScreen()->root->children.size(), before + 1) << "a second call replaces the box";
    // Both lost calls ran the hook even though the box was replaced rather than added.
    EXPECT_EQ(menu.lostCalls, 2);
    menu.showControllerUnknown(1, -1);
    EXPECT_EQ(title(), "Which controller?");
    EXPECT_EQ(menu.getScreen()->root->children.size(), before + 1);

    // Controller 0 with index 0 restores: the box leaves the root and the child count is back to
    // before.
    menu.showControllerLost(0, 0);
    EXPECT_FALSE(menu.controllerPopup);
    EXPECT_EQ(menu.getScreen()->root->children.size(), before);
    menu.showControllerLost(0, 0);
    EXPECT_EQ(menu.restoredCalls, 2);
    // The restore hook runs on both calls, even when no box is left; the lost count of 3 includes
    // the unknown-controller call.
    EXPECT_EQ(menu.lostCalls, 3);
    menu.exit(kStateNone);
}

TEST_F(Menu, PromptPositionsByPlayerCount) {
    struct Case {
        int32_t players, index;
        float x, y;
    } const cases[] = {{1, 0, 100, 600}, {2, 0, 100, 300}, {2, 1, 100, 660}, {3, 0, 0, 0}, {4, 2, 0, 0}};
    for (const Case& c : cases) {
        const elVec2 p = gaMenu::resolvePromptPosition(c.players, 100.0f, 600.0f, c.index);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.players << " " << c.index;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.players << " " << c.index;
    }
}

}  // namespace

namespace {
// No tab texture is given, so the title is shown without its tab.
class plainTitleMenu : public gaMenu {
public:
    plainTitleMenu() : gaMenu(kStateControlOptions) {}
    const char* className() const override { return "plainTitleMenu"; }
    const char* getTitleText() override { return "Control options"; }
};
}  // namespace

// The title is black on its tab; a menu without a tab shows it on its own dark
// ground, where black would not show at all.
TEST_F(Menu, TheTitleReadsWithAndWithoutItsTab) {
    plainTitleMenu plain;
    struct {
        gaMenu* menu;
        float level;
    } cases[] = {{&menu, 0.0f}, {&plain, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu->className());
        c.menu->enter(kStateTitle);
        ASSERT_TRUE(c.menu->titleText);
        const elColour colour = c.menu->titleText->colour;
        EXPECT_FLOAT_EQ(colour.r, c.level);
        EXPECT_FLOAT_EQ(colour.g, c.level);
        EXPECT_FLOAT_EQ(colour.b, c.level);
        EXPECT_FLOAT_EQ(colour.a, 1.0f);
        c.menu->exit(kStateNone);
    }
}
