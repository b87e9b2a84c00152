// The results screen's flow: the retry state by event name, darkening and fades
// holding a chosen action back, retry and exit, hot-seat turns and standings, and
// pop-ups that keep the screen.
#include <gtest/gtest.h>

#include "engine/ui/uiscreen.h"
#include "engine/visual/visual2d.h"
#include "game/effects/fxmanager.h"
#include "resultsworld.h"
#include "tests/engine/ui/uiinputdoubles.h"

namespace {

using resultsFlow = resultsWorld;

TEST_F(resultsFlow, RetryStateFollowsTheEventName) {
    const struct {
        const char* name;
        int32_t state;
    } cases[] = {{"y29_event", 32}, {"y25_x", 32}, {"y21_x", 32}, {"g13_event", 31}, {"g8_event", 29},
                 {"r26_event", 33}, {"g1_event", 28}, {"tst_dragrace", 28}, {"g13_y29", 32}};
    for (const auto& c : cases) EXPECT_EQ(c.state, gaResults::retryStateFor(c.name)) << c.name;
    setup->event.eventName = elName("g13_event");
    resultsState->enter(15);
    EXPECT_EQ(31, resultsState->retryStateId);
}

TEST_F(resultsFlow, ChoiceWaitsForTheDarkeningAndTheFade) {
    race->controlMask = 127;
    resultsState->enter(15);
    EXPECT_EQ(0, race->controlMask) << "no control while the results show";
    EXPECT_FLOAT_EQ(1.0f, resultsState->darkenLevel);
    results.buttons = gaResults::kExitButton;
    // Darkening from 1.0 to 0.8 at one per second keeps the screen busy for
    // twelve frames or so: the button waits.
    int frames = 0;
    while (resultsState->pendingAction != gaResults::kExit && frames < 30) {
        resultsState->update();
        ++frames;
    }
    EXPECT_GE(frames, 13);
    EXPECT_LE(frames, 14);
    EXPECT_FLOAT_EQ(-0.8f, results.dimming);
    EXPECT_TRUE(results.dimmingOn);
    // The sheet fades in as it shows; the choice fades out.
    EXPECT_EQ((std::vector<std::string>{"0 0", "0 -1"}), results.fades);
    // The fade runs for three frames before the action.
    EXPECT_EQ(4, runResults(10));
    EXPECT_EQ(std::vector<int32_t>{kStateUnlockScreen}, level.requests);
    resultsState->exit(kStateUnlockScreen);
    EXPECT_EQ(127, race->controlMask);
    EXPECT_FALSE(results.dimmingOn);
}

// A car still burning when its race ends: the level's screen effects come
// back as the pre-results are left, go off under the results' sheet (the
// on-fire overlays hidden), and come back, fire and all, when the results are
// left.
TEST_F(resultsFlow, TheSheetHidesTheScreenEffectsOfABurningCar) {
    gaFxManager::notHub = [] { return true; };
    gaFxManager* fx = gaFxManager::create();
    fx->reset();
    gaFxPlayerState& s = fx->playerStates[0];
    s.state = gaFxPlayerState::onFire;
    s.value = 1.0f;
    fx->updatePlayer(0, s, nullptr, elMatrix43());
    ASSERT_TRUE(fx->fireOverlays[0]);
    ASSERT_EQ(1, fx->fireOverlays[0]->shown);

    fx->setScreenEffectsEnabled(false);
    preResults->exit(kStateResults);
    EXPECT_TRUE(fx->screenEffectsEnabled) << "the pre-results turn them back on";
    resultsState->enter(15);
    EXPECT_FALSE(fx->screenEffectsEnabled);
    for (const elSSP<elVisual2d>& overlay : fx->fireOverlays) EXPECT_EQ(0, overlay->shown);
    resultsState->exit(kStateUnlockScreen);
    EXPECT_TRUE(fx->screenEffectsEnabled);
    EXPECT_EQ(gaFxPlayerState::onFire, s.state);
    for (const elSSP<elVisual2d>& overlay : fx->fireOverlays) EXPECT_EQ(1, overlay->shown);
    gaFxManager::destroy();
    gaFxManager::notHub = nullptr;
}

TEST_F(resultsFlow, RetryRestartsTheRaceWithoutItsIntro) {
    setup->event.eventName = elName("g8_event");
    resultsState->enter(15);
    runResults(13);
    results.item = gaResults::kRetryItem;
    runResults(10);
    EXPECT_EQ(std::vector<int32_t>{29}, level.requests);
    EXPECT_TRUE(resultsState->retryRequested);
    EXPECT_EQ(0, race->showIntro);
    EXPECT_EQ((std::vector<int32_t>{3, 5, 2, 7, 11}), level.hudsShown);
}

TEST_F(resultsFlow, HotSeatExitsPassTheTurnThenShowStandingsThenLeave) {
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::create();
    hotSeat->start(3);
    for (int32_t player = 0; player < 2; ++player) {
        resultsState->enter(15);
        runResults(13);
        // Retry does nothing in hot-seat play.
        results.buttons = gaResults::kRetryButton;
        runResults(20);
        EXPECT_EQ(gaResults::kNoAction, resultsState->pendingAction);
        EXPECT_TRUE(level.requests.empty());
        results.buttons = gaResults::kExitButton;
        runResults(20);
        EXPECT_EQ(std::vector<int32_t>{28}, level.requests) << player;
        EXPECT_EQ(player + 1, hotSeat->currentTurn);
        resultsState->exit(28);
        level.requests.clear();
    }
    resultsState->enter(15);
    runResults(13);
    results.buttons = gaResults::kExitButton;
    runResults(20);
    EXPECT_TRUE(level.requests.empty());
    EXPECT_TRUE(resultsState->standingsShown);
    EXPECT_EQ("0 0", results.fades.back()) << "the screen fades back in";
    results.buttons = gaResults::kExitButton;
    runResults(20);
    EXPECT_EQ(std::vector<int32_t>{kStateUnlockScreen}, level.requests);
}

TEST_F(resultsFlow, PopUpsKeepTheScreen) {
    for (int32_t popup : {kStateConfirm, kStateSignIn, kStateInternetPopup}) {
        race->controlMask = 127;
        resultsState->enter(15);
        resultsState->exit(popup);
        EXPECT_TRUE(resultsState->built) << popup;
        EXPECT_EQ(0, race->controlMask) << popup;
        resultsState->exit(kStateUnlockScreen);
        EXPECT_FALSE(resultsState->built);
        EXPECT_EQ(127, race->controlMask);
    }
}

}  // namespace

// The default host's picked prompt is the one the prompt screen reports: a click
// on the exit prompt's target chooses exit like the back button.
class screenPickHost : public recordingResultsHost {
public:
    int32_t pickedItem() override { return gaResultsHost::pickedItem(); }
};

TEST_F(resultsFlow, AClickOnTheExitPromptChoosesExit) {
    UIFakeInput input;
    screenPickHost host;
    gaResultsHost::install(&host);
    resultsState->enter(15);
    ASSERT_TRUE(resultsState->screen);
    elSSP<elUIItem> exitTarget = resultsState->screen->findItem(gaResults::kExitItem);
    ASSERT_TRUE(exitTarget);
    EXPECT_TRUE(resultsState->screen->findItem(gaResults::kRetryItem));
    const elVec2 centre = exitTarget->topLeft + exitTarget->size * 0.5f;
    int frames = 0;
    while (resultsState->pendingAction != gaResults::kExit && frames < 40) {
        input.step();
        if (frames % 2 == 0) input.devices[0].click(centre);
        else input.devices[0].release();
        resultsState->update();
        ++frames;
    }
    EXPECT_EQ(gaResults::kExit, resultsState->pendingAction);
    resultsState->exit(kStateUnlockScreen);
    EXPECT_FALSE(resultsState->screen);
    gaResultsHost::install(&results);
}
