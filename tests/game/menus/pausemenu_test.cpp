// The pause menu: its main list by where it was opened, its pages and their
// input, the confirmations, the darkened views and what each entry does.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "game/camera/cameraset.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/menus/pause/pausemenu.h"
#include "game/menus/pause/pauseoptionsmenu.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/race/racemanager.h"
#include "game/menus/loading/loadsavescreen.h"
#include "tests/game/menus/pauseworld.h"

namespace {

// Installs the pause, pause-options and confirm states, then the event setup, race manager and a
// game with two views, so every test has both views to darken.
class PauseMenu : public PauseScreens {
protected:
    void SetUp() override {
        PauseScreens::SetUp();
        states->replaceState(pause = new gaPauseMenu());
        states->replaceState(options = new gaPauseOptionsMenu());
        states->replaceState(confirm = new gaConfirmMenu());
        gaEventSetup::create();
        race = gaRaceManager::create();
        game = world.initGame();
        game->createViews(2, false, false, false);
    }
    void TearDown() override {
        // The race manager is destroyed before the base teardown runs.
        gaRaceManager::destroy();
        PauseScreens::TearDown();
    }
    // Opens the pause from a state, as the input manager does.
    void openFrom(int32_t state, bool hub) {
        // The frame after each request lets the state machine take the requested state; the hub
        // flag and the race pause are set before the pause is requested, so the pause entering on
        // the next frame sees them.
        states->requestState(state);
        frame();
        pause->pausedInHub = hub;
        race->paused = 1;
        states->requestState(kStatePause);
        frame();
    }
    // Returns the key of the selected text item, or an empty string when there is no screen or the
    // selection is not text.
    std::string selectedKey() {
        elSSP<elUIItem> item = pause->screen ? pause->screen->getSelectedItem() : elSSP<elUIItem>();
        auto* text = dynamic_cast<elUIItemText*>(item.get());
        return text ? text->key : "";
    }
    // Thirty frames let the page tweens finish.
    void settle() {
        for (int i = 0; i < 30; ++i) frame();
    }

    elScreenFade fade;
    gaPauseMenu* pause = nullptr;
    gaPauseOptionsMenu* options = nullptr;
    gaConfirmMenu* confirm = nullptr;
    gaRaceManager* race = nullptr;
    gaGame* game = nullptr;
};

TEST_F(PauseMenu, MainListByWhereItWasOpened) {
    const struct {
        int32_t from;
        bool hub, hotSeat;
        int32_t count;
        const char* first;
    } cases[] = {
        {kStateHub, true, false, 3, "MenusMsg"},
        {kStateRace, false, false, 4, "resumeMsg"},
        {kStateRace, false, true, 3, "resumeMsg"},
    };
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::create();
    for (const auto& c : cases) {
        hotSeat->active = c.hotSeat;
        openFrom(c.from, c.hub);
        EXPECT_EQ(c.count, pause->mainCount) << c.from << c.hotSeat;
        EXPECT_EQ(c.first, selectedKey());
        EXPECT_EQ(c.from, pause->returnStateId);
        // The sub-pages share their ids after the main list.
        EXPECT_EQ(202 + c.count, pause->records[gaPauseMenu::kControls].text->id);
        if (c.hub) EXPECT_EQ(202 + c.count, pause->records[gaPauseMenu::kEnvironmentSelect].text->id);
        // Going back to the opening state closes the pause before the next case.
        states->requestState(c.from);
        frame();
    }
}

TEST_F(PauseMenu, ViewsDarkenAndResumeRestoresThemOutsideTheRaceStates) {
    const struct {
        int32_t from;
        float afterResume;
    } cases[] = {{kStateRace, -0.75f}, {kStateUnlockScreen, 0.0f}};
    for (const auto& c : cases) {
        openFrom(c.from, false);
        for (int32_t view = 0; view < 2; ++view) EXPECT_FLOAT_EQ(-0.75f, fade.level(uint32_t(view), 0));
        press(2);  // back on the main page resumes at once
        frame();
        EXPECT_EQ(c.from, states->currentId());
        EXPECT_FLOAT_EQ(c.afterResume, fade.level(1, 1)) << c.from;
        // Resuming also clears the race pause and resets the pausing player to -1.
        EXPECT_EQ(0, race->paused);
        EXPECT_EQ(-1, keys->pausingPlayer);
    }
}

TEST_F(PauseMenu, SubPages) {
    openFrom(kStateHub, true);
    // Pause on the main page resumes too.
    press(16);
    frame();
    EXPECT_EQ(kStateHub, states->currentId());

    openFrom(kStateHub, true);
    press(1);  // Menus opens the travel page
    EXPECT_EQ(gaPauseMenu::kTravelPage, pause->page);
    EXPECT_EQ("envSelectOption", selectedKey());
    // No highlight change while the page tweens run.
    const float scale = pause->records[gaPauseMenu::kDriverSelect].text->scale.x;
    pause->screen->selectItem(pause->records[gaPauseMenu::kDriverSelect].text.get());
    frame();
    EXPECT_FLOAT_EQ(scale, pause->records[gaPauseMenu::kDriverSelect].text->scale.x);
    settle();
    EXPECT_FLOAT_EQ(1.3f, pause->records[gaPauseMenu::kDriverSelect].text->scale.x);
    // Pause does nothing on a sub-page; back returns with the opener selected.
    press(16);
    EXPECT_EQ(gaPauseMenu::kTravelPage, pause->page);
    EXPECT_EQ(kStatePause, states->currentId());
    press(2);
    EXPECT_EQ(gaPauseMenu::kMainPage, pause->page);
    EXPECT_EQ("MenusMsg", selectedKey());
}

TEST_F(PauseMenu, OptionsComeBackOnTheirPage) {
    openFrom(kStateRace, false);
    pause->screen->selectItem(pause->records[gaPauseMenu::kOptions].text.get());
    // Confirming Options opens the options page, and confirming Audio there moves on to the
    // pause-options state on its audio page.
    press(1);
    settle();
    pause->screen->selectItem(pause->records[gaPauseMenu::kAudio].text.get());
    frame();
    press(1);
    frame();
    ASSERT_EQ(kStatePauseOptions, states->currentId());
    EXPECT_EQ(gaPauseOptionsMenu::kAudio, options->currentPage);
    // Back from the pause options comes back to the pause on its options page with audio selected
    // and the race still as the return state; a second back shows the main page with Options
    // selected.
    press(2);
    frame();
    ASSERT_EQ(kStatePause, states->currentId());
    EXPECT_EQ(gaPauseMenu::kOptionsPage, pause->page);
    EXPECT_EQ("audioOption", selectedKey());
    EXPECT_EQ(kStateRace, pause->returnStateId);
    press(2);
    EXPECT_EQ("OptionsMsg", selectedKey());
}

TEST_F(PauseMenu, AnsweringNoRebuildsWithTheAskedEntry) {
    const struct {
        int entry;
        int32_t action;
        const char* message;
    } cases[] = {{gaPauseMenu::kRetry, gaPauseMenu::kRetryAction, "RetryConfirmMsg"},
                 {gaPauseMenu::kQuit, gaPauseMenu::kQuitAction, "QuitConfirmMsg"}};
    // With event mode 1, Retry and Quit each ask for confirmation, keeping the pending action,
    // fading on yes and showing both bars without the yes and no texts.
    gaEventSetup::instance()->mode = 1;
    for (const auto& c : cases) {
        openFrom(kStateRace, false);
        pause->screen->selectItem(pause->records[c.entry].text.get());
        frame();
        press(1);
        frame();
        ASSERT_EQ(kStateConfirm, states->currentId());
        EXPECT_EQ(c.action, pause->pendingAction);
        EXPECT_TRUE(confirm->fadeOnYes);
        EXPECT_TRUE(confirm->withSelectBar && confirm->withBackBar && !confirm->showYes && !confirm->showNo);
        // The pop-up answers no and goes back.
        confirm->answeredYes = false;
        states->requestState(kStatePause);
        frame();
        EXPECT_EQ(kStatePause, states->currentId());
        EXPECT_EQ(pause->records[c.entry].text->key, selectedKey());
        EXPECT_EQ(1, race->paused);
        states->requestState(kStateRace);
        frame();
    }
}

TEST_F(PauseMenu, ConfirmedQuitGoesToTheHubAndEndsHotSeat) {
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::create();
    hotSeat->active = 1;
    hotSeat->restoreSaving = 1;
    gaSaveGame* save = gaSaveGame::instance();
    save->savingSuspended = 1;
    // The profile is backed up with music volume 3 and then changed to 9, so the expected 3 shows
    // the backup was restored.
    save->settings.musicVolume = 3;
    save->backupCurrentProfile();
    save->settings.musicVolume = 9;
    openFrom(kStateRace, false);
    pause->pendingAction = gaPauseMenu::kQuitAction;
    states->requestState(kStateConfirm);
    frame();
    // A yes to Quit clears the pending action, leaves the pause screen unbuilt, ends hot seat,
    // resumes saving and requests the load-save screen, which saves when dirty and then goes to
    // the hub.
    confirm->answeredYes = true;
    states->requestState(kStatePause);
    frame();
    EXPECT_EQ(gaPauseMenu::kNoAction, pause->pendingAction);
    EXPECT_FALSE(pause->screen);  // not rebuilt after yes
    EXPECT_EQ(0, hotSeat->active);
    EXPECT_EQ(3, save->settings.musicVolume);
    EXPECT_EQ(0, save->savingSuspended);
    auto* loadSave = static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave));
    EXPECT_EQ(kStateHub, loadSave->nextState);
    EXPECT_EQ(1, loadSave->loaderMode);
    EXPECT_EQ(gaLoadSaveScreen::kSaveWhenDirty, loadSave->action);
    EXPECT_EQ(loadSave, states->requested());
}

TEST_F(PauseMenu, RetryKeepsTheCamerasOnlyForEventValuesOneAndTwo) {
    // Every retry marks the race retried, unpauses it and requests the race state; only start
    // types 1 and 2 set restartedFromPause.
    for (int32_t value : {0, 1, 2, 3}) {
        gaEventSetup::instance()->startType = value;
        openFrom(kStateRace, false);
        pause->retryEvent();
        EXPECT_EQ(value == 1 || value == 2 ? 1 : 0, race->restartedFromPause) << value;
        EXPECT_EQ(1, race->retried);
        EXPECT_EQ(0, race->paused);
        EXPECT_EQ(states->getState(kStateRace), states->requested());
        frame();
    }
}

TEST_F(PauseMenu, QuitToTheDesktopFromAnotherThreadClosesAndQuits) {
    // The counter is static so the lambda needs no capture.
    static int closes = 0;
    gaPauseMenu::closeMainWindow = [] { ++closes; };
    openFrom(kStateHub, true);
    // Quitting from another thread calls the window hook once and marks the game closing; the next
    // frame changes no state.
    std::thread([&] { pause->quitToDesktop(); }).join();
    EXPECT_EQ(1, closes);
    EXPECT_TRUE(game->closing);
    const int32_t current = states->currentId();
    frame();
    EXPECT_EQ(current, states->currentId());
    // Clearing the hook keeps later tests from calling it.
    gaPauseMenu::closeMainWindow = nullptr;
}

TEST_F(PauseMenu, PanelPiecesDrawTheirOwnRegionOfTheSheet) {
    // With a 256-pixel sheet each UV is pixels / 256: the badge's right edge is 68 / 256 =
    // 0.265625.
    graphics.sheetWidth = graphics.sheetHeight = 256.0f;
    openFrom(kStateRace, false);
    const struct {
        const elVisual2d* piece;
        float x, y, w, h;  // sheet pixels
    } cases[] = {{pause->cursorBadge.get(), 0, 0, 68, 73},
                 {pause->cursorLine.get(), 196, 0, 17, 2},
                 {pause->panelTop.get(), 68, 0, 123, 90},
                 {pause->panelBar.get(), 192, 0, 2, 32}};
    for (const auto& c : cases) {
        ASSERT_NE(nullptr, c.piece);
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(c.x / 256.0f, c.piece->uvMin.x);
        EXPECT_FLOAT_EQ(c.y / 256.0f, c.piece->uvMin.y);
        EXPECT_FLOAT_EQ((c.x + c.w) / 256.0f, c.piece->uvMax.x);
        EXPECT_FLOAT_EQ((c.y + c.h) / 256.0f, c.piece->uvMax.y);
    }
}

TEST_F(PauseMenu, SheetRegionsWithoutASheetAreEmptyAndColoursOutsideTheRangeAreGreen) {
    // A driver colour of 9 selects the green sheet set.
    gaEventSetup::instance()->driverColour = 9;
    pause->activate(0);
    EXPECT_STREQ("BE/PauseMenu/driverGreen", pause->sheetSet);
    elVec2 lower(5, 5), upper(5, 5);
    // With no sheet loaded the region comes out empty, so the upper corner is 0.
    pause->sheetRectToUv(0, 0, 68, 73, lower, upper);
    EXPECT_FLOAT_EQ(0.0f, upper.x);
    EXPECT_FLOAT_EQ(0.0f, upper.y);
    // With no pause having been opened, exit tears down nothing and keeps going.
    pause->exit(kStateRace);
    EXPECT_FALSE(pause->screen);
}

}  // namespace

namespace {

// Confirm (1) on the Quit entry opens the confirmation, and confirm again after the pop-up settles
// leads to the load-save state.
TEST_F(PauseMenu, QuitAskedAndAnsweredWithTheConfirmButton) {
    gaEventSetup::instance()->mode = 1;
    openFrom(kStateRace, false);
    pause->screen->selectItem(pause->records[gaPauseMenu::kQuit].text.get());
    frame();
    press(1);
    frame();
    ASSERT_EQ(kStateConfirm, states->currentId());
    settle();
    press(1);
    settle();
    EXPECT_EQ(kStateLoadSave, states->currentId());
}

}  // namespace
