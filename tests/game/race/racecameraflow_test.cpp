// The cameras read and keep the player's camera mode and split-screen
// orientation in the profile's settings.
#include <gtest/gtest.h>

#include "engine/ui/uiitemtext.h"
#include "game/race/countdownprompt.h"
#include "game/race/racecameraflow.h"
#include "game/race/racemanager.h"
#include "game/save/savegame.h"
#include "support/memorysavedevice.h"

namespace {

// Slot 0 reports a profile only once gaSaveGame::create has made the save, and the flow reads it
// through that game-wide save.
TEST(RaceCameraFlow, CameraModeAndSplitComeFromTheProfile) {
    memorySaveDevice device;
    gaRaceCameraFlow flow;
    EXPECT_FALSE(flow.isProfileInUse(0));
    gaSaveGame* save = gaSaveGame::create();
    save->settings.cameraMode = 2;
    save->settings.splitScreenVertical = 1;
    // Cleared so the checks below see only whether the flow's own writes set the dirty flag.
    save->settings.dirty = 0;
    EXPECT_TRUE(flow.isProfileInUse(0));
    EXPECT_FALSE(flow.isProfileInUse(1));
    EXPECT_EQ(2, flow.getProfileCameraMode(0));
    // refresh copies the profile's split-screen orientation into splitVertical.
    flow.refresh();
    EXPECT_TRUE(flow.splitVertical);

    // Setting the mode the profile already holds writes nothing, so the save stays clean.
    flow.setProfileCameraMode(0, 2);
    EXPECT_FALSE(save->settings.dirty);
    // Mode 3 is not accepted: the stored 2 and the clean flag both stand.
    flow.setProfileCameraMode(0, 3);
    EXPECT_EQ(2, save->settings.cameraMode);
    EXPECT_FALSE(save->settings.dirty);
    // A different, accepted mode is written and marks the settings dirty.
    flow.setProfileCameraMode(0, 1);
    EXPECT_EQ(1, save->settings.cameraMode);
    EXPECT_TRUE(save->settings.dirty);
    gaSaveGame::destroy();
}

TEST(RaceCameraFlow, TheCountdownPromptShowsItsThreeVisualsAndHidesThem) {
    gaRaceCameraFlow flow;
    EXPECT_FALSE(flow.countdownPrompt);
    flow.showCountdownPrompt(true);
    ASSERT_TRUE(flow.countdownPrompt);
    gaCountdownPrompt& p = *flow.countdownPrompt;
    // The prompt is an icon with a text on each side: the leading text lies left of the icon and
    // the trailing text right of it.
    ASSERT_TRUE(p.prompt.icon && p.leading && p.trailing);
    EXPECT_EQ(p.prompt.icon->textureSet, elTextureResource("fe/common/buttons/xbox_buttons"));
    EXPECT_EQ(p.prompt.icon->renderOrder, 11);
    EXPECT_EQ(p.leading->key, "PressText");
    EXPECT_EQ(p.trailing->key, "ToContinueText");
    EXPECT_EQ(p.leading->hAlign, 2);
    EXPECT_LT(p.leading->position.x, p.prompt.icon->position.x);
    EXPECT_GT(p.trailing->position.x, p.prompt.icon->position.x);
    EXPECT_TRUE(p.leading->isVisible());
    EXPECT_EQ(p.prompt.icon->shown, 1);
    // Hiding keeps the prompt object, so p's items can still be checked; only releaseViews drops
    // it.
    flow.showCountdownPrompt(false);
    EXPECT_FALSE(flow.countdownPromptShown);
    EXPECT_FALSE(p.leading->isVisible());
    EXPECT_EQ(p.prompt.icon->shown, 0);
    flow.releaseViews();
    EXPECT_FALSE(flow.countdownPrompt);
}

// The scripted paths leave the screen fade to the pause while the player has
// the race paused, not while a race that is over holds its clocks: its closing
// cameras still fade.
TEST(RaceCameraFlow, OnlyThePlayersPauseHoldsTheScreenFade) {
    // Each row gives whether a race manager exists, its paused and over flags, and whether the
    // fade should end up held.
    const struct {
        bool race;
        uint8_t paused, over;
        bool held;
    } cases[] = {
        {false, 0, 0, false},
        {true, 0, 0, false},
        {true, 1, 0, true},
        {true, 1, 1, false},
    };
    for (const auto& c : cases) {
        gaRaceCameraFlow flow;
        if (c.race) {
            // Destroyed at the end of each pass, so the next case starts without a race.
            gaRaceManager* race = gaRaceManager::create();
            race->paused = c.paused;
            race->raceOver = c.over;
        }
        // Each case starts on the opposite value, so the check shows that refresh wrote the flag.
        flow.screenFadeHeld = !c.held;
        flow.refresh();
        EXPECT_EQ(flow.screenFadeHeld, c.held) << c.race << " " << int(c.paused) << " " << int(c.over);
        if (c.race) gaRaceManager::destroy();
    }
}

}  // namespace
