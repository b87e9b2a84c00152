// The screens over a paused game: the controller-lost pop-up's watcher, key
// redefinition's capture and swap, and the pause options' pages and settings,
// on the real state machine with doubles for the input devices, the audio
// engine and the graphics device's PC part.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/graphicsdevicepc.h"
#include "engine/ui/uiitemselect.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "game/input/inputmanager.h"
#include "game/menus/pause/pauseoptionsmenu.h"
#include "game/menus/pause/pauseoptionsredefinekeys.h"
#include "game/menus/popup/controllerlostpopup.h"
#include "game/race/racelevel.h"
#include "tests/game/menus/pauseworld.h"

namespace {

// ---- controller-lost pop-up ----

TEST_F(PauseScreens, ControllerLostWatchesOnlyPadsSeenWhileTheirPlayerTookPart) {
    for (UIFakeDevice& d : input.devices) d.hasPad = true;
    gaControllerLostPopup popup;
    ASSERT_TRUE(popup.padAtStart);
    popup.update();  // no screen yet: nothing
    EXPECT_FALSE(popup.armed[0]);
    popup.createUI();

    // Pad 1 was never connected while player 2 took part: never reported.
    input.active = 1;
    input.devices[1].pad.connected = false;
    popup.update();
    EXPECT_FALSE(popup.isShowing());
    input.active = 3;
    popup.update();
    EXPECT_FALSE(popup.isShowing());
    EXPECT_FALSE(popup.armed[1]);

    // Pad 0 is armed; it still reports after its player leaves the mask.
    EXPECT_TRUE(popup.armed[0]);
    input.active = 2;
    input.devices[0].pad.connected = false;
    popup.update();
    EXPECT_TRUE(popup.isShowing());
    EXPECT_EQ(0, popup.shownPad);
    input.devices[0].pad.connected = true;
    popup.update();
    EXPECT_FALSE(popup.isShowing());

    // The title screen hides it and shows nothing.
    input.devices[0].pad.connected = false;
    popup.update();
    ASSERT_TRUE(popup.isShowing());
    states->requestState(kStateTitle);
    popup.update();
    EXPECT_FALSE(popup.isShowing());
    popup.destroyUI();
}

TEST_F(PauseScreens, ControllerLostNeverShowsWithoutAPadAtStart) {
    input.devices[0].hasPad = false;
    gaControllerLostPopup popup;
    EXPECT_FALSE(popup.padAtStart);
    popup.createUI();
    input.devices[0].hasPad = true;
    input.devices[0].pad.connected = false;
    for (int i = 0; i < 3; ++i) popup.update();
    EXPECT_FALSE(popup.isShowing());
}

TEST_F(PauseScreens, ControllerLostRestoresTheViewItFound) {
    gaGame* game = world.initGame();
    game->createViews(1, false, false, false);
    elSSP<gaView> view = game->getView(0);
    ASSERT_TRUE(view);
    view->onScreen = 0;
    view->flags = 0x2020;
    input.devices[0].hasPad = input.devices[1].hasPad = true;
    input.active = 3;
    gaControllerLostPopup popup;
    popup.createUI();
    popup.update();
    input.devices[1].pad.connected = false;
    popup.update();
    EXPECT_EQ(1, popup.shownPad);
    EXPECT_EQ(1, view->onScreen);
    EXPECT_EQ(0x20u, view->flags);
    // Moving to an earlier pad keeps the values to restore.
    input.devices[0].pad.connected = false;
    popup.update();
    EXPECT_EQ(0, popup.shownPad);
    popup.destroyUI();
    EXPECT_EQ(0, view->onScreen);
    EXPECT_EQ(0x2020u, view->flags);
}

// ---- redefine keys ----

class RedefineKeys : public PauseScreens {
protected:
    void SetUp() override {
        PauseScreens::SetUp();
        states->replaceState(redefine = new gaPauseOptionsRedefineKeys());
        states->requestState(kStateRedefineKeys);
        frame();
    }
    void capture(int row, int code) {
        redefine->screen->selectItemById(row);
        press(1);
        ASSERT_EQ(row, redefine->captureRow);
        pressKey(code);
    }
    gaPauseOptionsRedefineKeys* redefine = nullptr;
};

TEST_F(RedefineKeys, MovingBackThenBindingEscapeGivesTheOldKeyToTheFirstHolder) {
    capture(gaInputManager::keyMenuBack, 'B');
    EXPECT_EQ('B', keys->controlKey(15));
    EXPECT_EQ(kEscape, keys->controlKey(18));
    capture(gaInputManager::keyDrift, kEscape);
    EXPECT_EQ(kEscape, keys->controlKey(6));
    EXPECT_EQ(kLetterX, keys->controlKey(18));
    EXPECT_EQ(kLetterX, redefine->rows[18].code);
    EXPECT_EQ(gaPauseOptionsRedefineKeys::kIdle, redefine->captureRow);
}

TEST_F(RedefineKeys, PadMovesBetweenRows) {
    constexpr unsigned kPadUp = 0x40, kPadDown = 0x80;
    ASSERT_EQ(0, redefine->screen->getSelectedItemId());
    press(kPadDown);
    EXPECT_EQ(1, redefine->screen->getSelectedItemId());
    press(kPadDown);
    EXPECT_EQ(2, redefine->screen->getSelectedItemId());
    press(kPadUp);
    EXPECT_EQ(1, redefine->screen->getSelectedItemId());
}

TEST_F(RedefineKeys, CaptureRules) {
    // Back cancels a capture; nothing changes.
    redefine->screen->selectItemById(4);
    press(1);
    ASSERT_EQ(4, redefine->captureRow);
    input.devices[0].mouse.pressed.insert('Q');
    frame(2);
    EXPECT_EQ(gaPauseOptionsRedefineKeys::kIdle, redefine->captureRow);
    EXPECT_EQ('T', keys->controlKey(4));

    const struct {
        std::vector<int> pressed;
        int expected;
    } cases[] = {
        {{16, kShiftLeft}, kShiftLeft},  // the generic Shift code is never bound
        {{kShiftLeft, 'K'}, 'K'},        // a letter beats Shift in the same frame
        {{256}, 256},
        {{258}, 258},
        {{259}, -1},  // past the mouse buttons: not scanned
    };
    for (const auto& c : cases) {
        const int before = keys->controlKey(4);
        redefine->screen->selectItemById(4);
        press(1);
        for (int code : c.pressed) input.devices[0].mouse.pressed.insert(code);
        frame();
        EXPECT_EQ(c.expected < 0 ? before : c.expected, keys->controlKey(4)) << c.expected;
        if (redefine->captureRow != gaPauseOptionsRedefineKeys::kIdle) frame(2);
    }
    // A pad button is no key.
    redefine->screen->selectItemById(4);
    press(1);
    frame(4);
    EXPECT_EQ(4, redefine->captureRow);
    frame(2);
}

TEST_F(RedefineKeys, BackWaitsAQuarterSecondAfterBindingBack) {
    capture(gaInputManager::keyMenuBack, 'B');
    EXPECT_GT(redefine->backCooldown, 0.2f);
    press(2);
    EXPECT_EQ(kStateRedefineKeys, states->currentId());
    for (int i = 0; i < 20; ++i) frame();
    press(2);
    frame();
    EXPECT_EQ(kStatePauseOptions, states->currentId());
}

// ---- pause options ----

class PauseOptions : public PauseScreens {
protected:
    void SetUp() override {
        PauseScreens::SetUp();
        states->replaceState(options = new gaPauseOptionsMenu());
        states->replaceState(new gaPauseOptionsRedefineKeys());
    }
    void open(int32_t page, int32_t from = kStatePause) {
        options->initialPage = page;
        states->requestState(from);
        frame();
        states->requestState(kStatePauseOptions);
        frame();
    }
    gaPauseOptionsMenu* options = nullptr;
};

TEST_F(PauseOptions, NavigationBetweenPagesAndStates) {
    open(gaPauseOptionsMenu::kAudio);
    EXPECT_EQ(gaPauseOptionsMenu::kAudio, options->currentPage);
    EXPECT_FALSE(options->selectPrompt.text->isVisible());
    press(2);
    frame();
    EXPECT_EQ(kStatePause, states->currentId());

    // Back from the graphics page shows the display page with its entry selected.
    open(gaPauseOptionsMenu::kDisplay);
    options->screen->selectItemById(gaPauseOptionsMenu::kGraphicsEntryId);
    frame();
    press(1);
    EXPECT_EQ(gaPauseOptionsMenu::kGraphics, options->currentPage);
    press(2);
    EXPECT_EQ(gaPauseOptionsMenu::kDisplay, options->currentPage);
    EXPECT_EQ(gaPauseOptionsMenu::kGraphicsEntryId, options->screen->getSelectedItemId());

    // Key redefinition keeps the return state.
    open(gaPauseOptionsMenu::kControls);
    options->screen->selectItemById(gaPauseOptionsMenu::kRedefineKeysId);
    frame();
    press(1);
    frame();
    EXPECT_EQ(kStateRedefineKeys, states->currentId());
    states->requestState(kStatePauseOptions);
    frame();
    EXPECT_EQ(kStatePause, options->returnStateId);
    EXPECT_EQ(gaPauseOptionsMenu::kControls, options->currentPage);

    // A request waits for a running fade.
    frame(2);
    world.host.fading = true;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(kStatePauseOptions, states->currentId());
    world.host.fading = false;
    frame();
    frame();
    EXPECT_EQ(kStatePause, states->currentId());
}

// The pad alone walks every page's items: down and up step through them in
// screen order, and down from the subtitles reaches the graphics entry.
TEST_F(PauseOptions, PadWalksEachPageFromItsFirstItem) {
    constexpr unsigned kPadUp = 0x40, kPadDown = 0x80;
    const struct {
        int32_t page;
        std::vector<int32_t> down;
        // How many of those items the walk back up starts from.
        size_t upFrom;
    } cases[] = {
        {gaPauseOptionsMenu::kControls, {gaPauseOptionsMenu::kLayoutId, gaPauseOptionsMenu::kRedefineKeysId}, 2},
        {gaPauseOptionsMenu::kDisplay,
         {gaPauseOptionsMenu::kUnitsId, gaPauseOptionsMenu::kSubtitlesId, gaPauseOptionsMenu::kGraphicsEntryId},
         // The entry's place is its centre, the selectors' their left edge: up
         // from it is left to the screen's own navigation and not checked here.
         2},
        {gaPauseOptionsMenu::kAudio,
         {gaPauseOptionsMenu::kMusicId, gaPauseOptionsMenu::kEffectsId, gaPauseOptionsMenu::kVoiceId}, 3},
        {gaPauseOptionsMenu::kGraphics,
         {gaPauseOptionsMenu::kResolutionId, gaPauseOptionsMenu::kDisplayModeId, gaPauseOptionsMenu::kHalfSpeedId,
          gaPauseOptionsMenu::kShadowId, gaPauseOptionsMenu::kAnisotropyId},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        open(c.page);
        frame();
        ASSERT_EQ(c.down.front(), options->screen->getSelectedItemId());
        for (size_t i = 1; i < c.down.size(); ++i) {
            press(kPadDown);
            EXPECT_EQ(c.down[i], options->screen->getSelectedItemId()) << "down " << i;
        }
        options->screen->selectItemById(c.down[c.upFrom - 1]);
        frame();
        for (size_t i = c.upFrom - 1; i > 0; --i) {
            press(kPadUp);
            EXPECT_EQ(c.down[i - 1], options->screen->getSelectedItemId()) << "up " << i;
        }
    }
    // And a confirm on the entry reached by the pad opens the graphics page.
    open(gaPauseOptionsMenu::kDisplay);
    frame();
    press(kPadDown);
    press(kPadDown);
    press(1);
    EXPECT_EQ(gaPauseOptionsMenu::kGraphics, options->currentPage);

    // The page list (shown when the options were not opened from the pause menu):
    // back from the display page selects its tab, and the pad moves between tabs.
    open(gaPauseOptionsMenu::kDisplay, kStateHub);
    press(2);
    ASSERT_EQ(gaPauseOptionsMenu::kPageList, options->currentPage);
    EXPECT_EQ(gaPauseOptionsMenu::kTabFirst + 1, options->screen->getSelectedItemId());
    press(kPadDown);
    EXPECT_EQ(gaPauseOptionsMenu::kTabFirst + 2, options->screen->getSelectedItemId());
    press(kPadUp);
    press(kPadUp);
    EXPECT_EQ(gaPauseOptionsMenu::kTabFirst, options->screen->getSelectedItemId());
}

TEST_F(PauseOptions, UnitsAndSubtitlesStoreWhileCyclingTheLayoutOnlyOnConfirm) {
    open(gaPauseOptionsMenu::kDisplay);
    settings().dirty = 0;
    options->unitsSelect->index = 1;
    options->subtitlesSelect->index = 1;
    frame();
    EXPECT_EQ(0, settings().imperialUnits);
    EXPECT_EQ(1, settings().subtitlesEnabled);
    EXPECT_EQ(1, settings().dirty);

    open(gaPauseOptionsMenu::kControls);
    options->layoutSelect->index = 1;
    frame();
    EXPECT_EQ(0, settings().controllerConfig);
    EXPECT_EQ(1, options->shownLayout);
    press(1);
    EXPECT_EQ(1, settings().controllerConfig);
    EXPECT_EQ(1, keys->controlScheme);
}

TEST_F(PauseOptions, StoredValuesOutOfRangeShowHeld) {
    settings().controllerConfig = 7;
    settings().musicVolume = 200;
    open(gaPauseOptionsMenu::kAudio);
    EXPECT_EQ(1, options->layoutSelect->index);
    EXPECT_EQ(10, options->volumeSelects[0]->index);
    frame();
    // The audio page stores the held level as any change.
    EXPECT_EQ(10, settings().musicVolume);
}

TEST_F(PauseOptions, VolumeChangesFadeTheirOwnGroups) {
    open(gaPauseOptionsMenu::kAudio);
    const struct {
        int select;
        uint32_t mask;
    } cases[] = {{1, 1u}, {2, 8u}};
    for (const auto& c : cases) {
        audioEngine.fadedMasks.clear();
        options->volumeSelects[c.select]->index = 4;
        frame();
        EXPECT_EQ(std::vector<uint32_t>{c.mask}, audioEngine.fadedMasks);
    }
    EXPECT_EQ(4, settings().effectsVolume);
    EXPECT_EQ(4, settings().voiceVolume);
}

TEST_F(PauseOptions, GraphicsPage) {
    // Modes of at least 1280 x 720, one per size.
    open(gaPauseOptionsMenu::kGraphics, kStateHub);
    ASSERT_EQ(2u, options->modeList.size());
    EXPECT_EQ(0, options->resolutionSelect->index);
    ASSERT_TRUE(options->anisotropySelect);
    EXPECT_EQ(3, options->anisotropySelect->index);
    EXPECT_EQ(4u, graphics.pc.anisotropy);

    // The same mode changes no mode but applies the rest and writes the file.
    options->halfSpeedSelect->index = 0;
    options->shadowSelect->index = 3;
    press(1);
    EXPECT_EQ(0, graphics.pc.modeSwitches);
    EXPECT_TRUE(graphics.pc.halfSpeed);
    EXPECT_EQ(4, graphics.pc.shadow);
    EXPECT_EQ(1, graphics.pc.saves);

    // A refused shadow scale resets its selector.
    graphics.pc.refuseShadow = true;
    options->shadowSelect->index = 0;
    options->resolutionSelect->index = 1;
    press(1);
    EXPECT_EQ(3, options->shadowSelect->index);
    EXPECT_EQ(1, graphics.pc.modeSwitches);
    EXPECT_EQ(1920u, graphics.pc.current.width);
    EXPECT_EQ(gaPauseOptionsMenu::kGraphics, options->currentPage);
    EXPECT_EQ(2, graphics.pc.saves);
}

// A settings file that could not be written is told on the page, with a line
// on stderr naming why; a good write or leaving the page takes the words away.
TEST_F(PauseOptions, AFailedSettingsWriteIsToldOnThePage) {
    open(gaPauseOptionsMenu::kGraphics, kStateHub);
    ASSERT_TRUE(options->saveFailedText);
    EXPECT_FALSE(options->saveFailedText->isVisible());
    graphics.pc.refuseSave = true;
    ::testing::internal::CaptureStderr();
    press(1);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("pelmar: the display settings could not be written"), std::string::npos) << told;
    EXPECT_EQ(1, graphics.pc.saves);
    EXPECT_TRUE(options->saveFailedText->isVisible());
    EXPECT_STREQ(gaPauseScreen::text("NAND_08"), options->saveFailedText->text.c_str());
    graphics.pc.refuseSave = false;
    press(1);
    EXPECT_FALSE(options->saveFailedText->isVisible());
    graphics.pc.refuseSave = true;
    press(1);
    EXPECT_TRUE(options->saveFailedText->isVisible());
    press(2);
    EXPECT_EQ(gaPauseOptionsMenu::kDisplay, options->currentPage);
    EXPECT_FALSE(options->saveFailedText->isVisible());
}

// Without a display device no write is tried: the page claims no failed
// write, and the one line on stderr says why nothing was written. Once a
// device is there, a failed write is told again.
TEST_F(PauseOptions, WithoutADisplayDeviceNoFailedWriteIsClaimed) {
    graphics.pc.displayDevice = false;
    open(gaPauseOptionsMenu::kGraphics, kStateHub);
    ASSERT_TRUE(options->saveFailedText);
    ::testing::internal::CaptureStderr();
    press(1);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "pelmar: no display device: the display settings are not written\n");
    EXPECT_EQ(0, graphics.pc.saves);
    EXPECT_FALSE(options->saveFailedText->isVisible());

    graphics.pc.displayDevice = true;
    graphics.pc.refuseSave = true;
    ::testing::internal::CaptureStderr();
    press(1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("could not be written"), std::string::npos);
    EXPECT_TRUE(options->saveFailedText->isVisible());
}

TEST_F(PauseOptions, NoAnisotropySelectorBelowTwoLevelsAndNoModeList) {
    graphics.pc.largestAnisotropy = 1;
    graphics.pc.anisotropy = 1;
    graphics.pc.modes = {{800, 600, 60, 0}};
    states->replaceState(options = new gaPauseOptionsMenu());
    open(gaPauseOptionsMenu::kGraphics);
    EXPECT_FALSE(options->anisotropySelect);
    EXPECT_TRUE(options->modeList.empty());
    press(1);
    EXPECT_EQ(0, graphics.pc.modeSwitches);
    EXPECT_EQ(1, graphics.pc.saves);
}

}  // namespace
