// The results sheet on its screen: the intro's timing on the presentation groups,
// the bonus panel's slide and pop on the tween controller, the sounds of the
// choices, the navigation and the count, and the prompt items 200 and 201.
#include <gtest/gtest.h>

#include "engine/ui/uiscreen.h"
#include "engine/visual/visual2d.h"
#include "game/ui/visualcontroller.h"
#include "resultsworld.h"
#include "tests/engine/ui/uiinputdoubles.h"

namespace {

class resultsScreen : public resultsWorld {
protected:
    void SetUp() override {
        resultsWorld::SetUp();
        tracker->claimStats(0);
        preResults->goalGrade = 3;
    }
};

constexpr float kDt = 0.125f;  // exact in binary: phase times land on the keys

const float kGoals[3] = {0.0f, 0.0f, 0.0f};

TEST(resultsIntro, PhaseCurvesAtTheirTimes) {
    gaResultsTally tally;
    tally.reset(1, 0.0f, 100.0f, 0, 0.0f, false, false, kGoals);
    struct Step {
        int call;  // the update's number, from 1
        int32_t posed;
        float flair;
        float slam;
        float fade;
    };
    // Each update applies the phase at its time, then adds the frame time.
    const Step steps[] = {
        {1, 0, 0.0f, 8.0f, 0.0f},       // phase 0 at t 0: the slam starts large
        {2, 0, 0.625f, 2.0f, 0.0f},     // t 0.125: flair rising, slam 8 -> 0.8 at 0.15
        {3, 0, 0.97f, 2.0f, 0.0f},      // t 0.25: slam back at 2, flair past its peak at 0.2
        {8, 0, 0.29167f, 2.0f, 0.0f},   // t 0.875: flair 0.7 -> 0 over 0.7..1
        {9, -1, 0.29167f, 2.0f, 0.0f},  // the phase's second is up: on to phase 1
        {10, 1, 0.29167f, 2.0f, 0.0f},  // phase 1 at t 0: the groups start hidden
        {11, 1, 0.29167f, 2.0f, 0.625f},  // t 0.125
        {12, 1, 0.29167f, 2.0f, 1.0f},    // t 0.25: fully in from 0.2
        {18, -1, 0.29167f, 2.0f, 1.0f},   // on to phase 2
        {19, 2, 0.29167f, 2.0f, 1.0f},
    };
    int call = 0;
    for (const Step& s : steps) {
        while (call < s.call) {
            tally.update(kDt);
            ++call;
        }
        EXPECT_EQ(s.posed, tally.posedPhase) << "call " << s.call;
        EXPECT_NEAR(s.flair, tally.flairAlpha, 1e-4f) << "call " << s.call;
        EXPECT_NEAR(s.fade, tally.groupFade, 1e-4f) << "call " << s.call;
        EXPECT_NEAR(s.slam, tally.slamScale, 1e-4f) << "call " << s.call;
        // The count starts with the last frame of phase 1.
        EXPECT_EQ(s.call >= 17 ? gaResultsTally::kCounting : gaResultsTally::kWaiting, tally.tallyState)
            << "call " << s.call;
    }
    // Race type 6 goes from phase 0 straight to 3: nothing more is posed.
    tally.reset(6, 0.0f, 100.0f, 0, 0.0f, false, false, kGoals);
    for (int i = 0; i < 40; ++i) tally.update(kDt);
    EXPECT_EQ(3, tally.introPhase);
    EXPECT_EQ(-1, tally.posedPhase);
}

TEST(resultsIntro, BonusPanelSlidesThenPopsBeforeItsCount) {
    gaVisualController tweens;
    elSSP<elVisual2d> panel(new elVisual2d(elTextureResource("results_sheet"), elTextureResource("TimeBonusBG")));
    elSSP<elVisual2d> digit(new elVisual2d(elTextureResource("results_sheet"), elTextureResource("digit")));
    tweens.addTarget(gaResultsTally::kBonusMask, panel.get());
    tweens.addTarget(gaResultsTally::kDigitsMask, digit.get());
    gaResultsTally tally;
    tally.tweens = &tweens;
    // Nothing to count but a bonus of 250.
    tally.reset(1, 0.0f, 0.0f, 250, 10.0f, false, false, kGoals);
    tally.introPhase = 3;
    tally.tallyState = gaResultsTally::kCounting;
    const float dt = 0.1f;
    auto frame = [&] {
        tally.update(dt);
        tweens.update(dt);
    };
    frame();
    EXPECT_EQ(1, tally.bonusStep);
    // The slide: 400 to 0 over 0.3 s, linear; the panel's own values untouched.
    EXPECT_NEAR(400.0f * 2.0f / 3.0f, tally.bonusOffset(), 0.5f);
    frame();
    EXPECT_NEAR(400.0f / 3.0f, tally.bonusOffset(), 0.5f);
    int frames = 0;
    while (tally.bonusStep == 1 && frames++ < 10) {
        EXPECT_FLOAT_EQ(1.0f, panel->scale.x);
        EXPECT_LE(tally.bonusOffset(), 400.0f / 3.0f + 0.5f);
        frame();
    }
    // The slide's end (summed steps may fall just short of 1), the frame its
    // record leaves and the tally's look.
    EXPECT_LE(frames, 4);
    EXPECT_EQ(2, tally.bonusStep);
    EXPECT_NEAR(0.0f, tally.bonusOffset(), 1e-3f);
    EXPECT_FLOAT_EQ(0.0f, tally.displayedValue) << "the bonus is not counted yet";
    // The pop: 1.25 to 1 over 0.2 s on the panel only.
    EXPECT_GT(panel->scale.x, 1.0f);
    EXPECT_LT(panel->scale.x, 1.25f);
    EXPECT_FLOAT_EQ(1.0f, digit->scale.x);
    frames = 0;
    while (tally.bonusStep < 3 && frames++ < 10) frame();
    EXPECT_EQ(3, tally.bonusStep);
    EXPECT_LE(frames, 3);
    EXPECT_NEAR(1.0f, panel->scale.x, 1e-4f);
    EXPECT_FLOAT_EQ(0.0f, tally.displayedValue);
    // Then one second of counting, and the closing pop on the digits.
    frames = 0;
    while (tally.tallyState != gaResultsTally::kDone && frames++ < 40) frame();
    ASSERT_EQ(gaResultsTally::kDone, tally.tallyState);
    EXPECT_GE(frames, 10);
    EXPECT_FLOAT_EQ(250.0f, tally.displayedValue);
    EXPECT_TRUE(tweens.isTargetAnimating(gaResultsTally::kDigitsMask));
    EXPECT_GT(digit->scale.x, 1.0f);
    EXPECT_LT(digit->scale.x, 1.2f);
}

TEST_F(resultsScreen, IntroBringsTheGroupsInOnTheSheet) {
    setGoals(1, {{10.0f, 0}});
    stats().banked = 500;
    resultsState->enter(15);
    for (int g = 0; g < 4; ++g) EXPECT_LT(resultsState->sheet.groupScale[g], 0.001f) << g;
    EXPECT_FLOAT_EQ(0.0f, resultsState->sheet.groupAlpha[0]);
    for (int i = 0; i < 400 && resultsState->tally.introPhase < 2; ++i) resultsState->update();
    for (int g = 0; g < 4; ++g) {
        EXPECT_FLOAT_EQ(1.0f, resultsState->sheet.groupScale[g]) << g;
        EXPECT_FLOAT_EQ(1.0f, resultsState->sheet.groupAlpha[g]) << g;
    }
    // The flair has faded out with phase 0; the slam text rests where its curve
    // ends (2), at the size of the sheet's own caption.
    const gaResultsSheetItem* flair = resultsState->sheet.find("PassFlair");
    ASSERT_TRUE(flair);
    EXPECT_LT(flair->colour[3], 0.05f);
    const gaResultsSheetItem* slam = resultsState->sheet.find("PassFailSlamText");
    ASSERT_TRUE(slam);
    EXPECT_NEAR(2.0f, resultsState->tally.slamScale, 0.01f);
    EXPECT_NEAR(1.0f, slam->scale, 0.01f);
    resultsState->exit(kStateUnlockScreen);
    EXPECT_TRUE(resultsState->tweens.targets.empty());
}

TEST_F(resultsScreen, SoundsOfTheShowingTheCountTheNavigationAndTheChoices) {
    UISoundLog sounds;
    setGoals(1, {{10.0f, 0}});
    stats().banked = 500;
    resultsState->enter(15);
    EXPECT_EQ(1, sounds.count("resultsPass"));
    EXPECT_EQ(0, sounds.count("resultsFail"));
    for (int i = 0; i < 400 && resultsState->tally.tallyState != gaResultsTally::kDone; ++i) resultsState->update();
    // Two seconds of counting, a tick each 0.06 s or so.
    EXPECT_GE(sounds.count("tally"), 25);
    EXPECT_LE(sounds.count("tally"), 35);
    EXPECT_EQ(resultsState->tally.ticks, sounds.count("tally"));
    // Each step through the leaderboard clicks once.
    for (uint32_t direction : {gaResults::kLeftButton, gaResults::kRightButton, gaResults::kDownButton}) {
        results.buttons = direction;
        resultsState->update();
    }
    EXPECT_EQ(3, sounds.count("UI/MenuNav/UI_Cycle"));
    EXPECT_EQ(0, sounds.count("UI/MenuNav/Back"));
    results.buttons = gaResults::kExitButton;
    resultsState->update();
    EXPECT_EQ(1, sounds.count("UI/MenuNav/Back"));
    EXPECT_EQ(0, sounds.count("UI/MenuNav/UI_Confirm"));
    resultsState->exit(kStateUnlockScreen);

    // A failed event; retry confirms.
    sounds.played.clear();
    preResults->goalGrade = 0;
    resultsState->enter(15);
    EXPECT_EQ(1, sounds.count("resultsFail"));
    for (int i = 0; i < 30; ++i) resultsState->update();
    results.buttons = gaResults::kRetryButton;
    resultsState->update();
    EXPECT_EQ(gaResults::kRetry, resultsState->pendingAction);
    EXPECT_EQ(1, sounds.count("UI/MenuNav/UI_Confirm"));
    resultsState->exit(kStateRace);
}

// A host that leaves the picked prompt and the buttons to the screen and the input.
class inputHost : public recordingResultsHost {
public:
    int32_t pickedItem() override { return gaResultsHost::pickedItem(); }
    uint32_t pressedButtons() override { return gaResultsHost::pressedButtons(); }
};

TEST_F(resultsScreen, PromptItemsChooseByButtonOrClickWithOneSoundEach) {
    UIFakeInput input;
    UISoundLog sounds;
    inputHost host;
    gaResultsHost::install(&host);
    const struct {
        int32_t id;
        bool click;
        int32_t action;
        const char* sound;
    } cases[] = {
        {gaResults::kRetryItem, false, gaResults::kRetry, "UI/MenuNav/UI_Confirm"},
        {gaResults::kExitItem, false, gaResults::kExit, "UI/MenuNav/Back"},
        {gaResults::kRetryItem, true, gaResults::kRetry, "UI/MenuNav/UI_Confirm"},
        {gaResults::kExitItem, true, gaResults::kExit, "UI/MenuNav/Back"},
    };
    for (const auto& c : cases) {
        resultsState->enter(15);
        ASSERT_TRUE(resultsState->screen);
        for (int i = 0; i < 30; ++i) resultsState->update();
        ASSERT_EQ(gaResults::kNoAction, resultsState->pendingAction);
        sounds.played.clear();
        elSSP<elUIItem> target = resultsState->screen->findItem(c.id);
        ASSERT_TRUE(target);
        input.step();
        if (c.click)
            input.devices[0].click(target->topLeft + target->size * 0.5f);
        else
            input.devices[0].buttons = c.id == gaResults::kRetryItem ? gaResults::kRetryButton : gaResults::kExitButton;
        resultsState->update();
        EXPECT_EQ(c.action, resultsState->pendingAction) << c.id << " click " << c.click;
        EXPECT_EQ(1, sounds.count(c.sound)) << c.id << " click " << c.click;
        EXPECT_EQ(1u, sounds.played.size()) << c.id << " click " << c.click;
        input.devices[0].buttons = 0;
        input.devices[0].release();
        input.step();
        resultsState->exit(kStateUnlockScreen);
        EXPECT_FALSE(resultsState->screen);
    }
    gaResultsHost::install(&results);
}

}  // namespace
