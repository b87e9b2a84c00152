// The HUD item base's transition state machine and the countdown item.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "game/base/steptime.h"
#include "game/hud/huditem.h"
#include "game/hud/huditemeliminationcountdown.h"

namespace {

// An item that records what the base asks of it.
class RecordingItem : public gaHUDItem {
public:
    // Every hook only records what the base asked of it: create and destroy flip created,
    // setVisible stores 0 or 1, and applyAlpha counts its calls.
    RecordingItem() : gaHUDItem(0, nullptr, 9) {}
    void create() override { created = 1; }
    void destroy() override { created = 0; }
    void reset() override {}
    void update() override {}
    void setVisible(bool on) override { visible = on ? 1 : 0; }
    void layout() override {}
    void applyAlpha(float) override { ++alphaCalls; }
    int alphaCalls = 0;
};

class HudItemTest : public ::testing::Test {
protected:
    // Both clocks advance 0.25 s per step, so a one-second transition takes four updateTransition
    // calls, moving between hiddenPos x 0 and shownPos x 100.
    void SetUp() override {
        stepTimeUnscaled = 0.25f;
        stepTimeScaled = 0.25f;
        item.shownPos = elVec2(100, 0);
        item.hiddenPos = elVec2(0, 0);
    }
    RecordingItem item;
};

// A 0.5 s delay is used up first, 0.5 to 0.25 to 0, with elapsed held at 0. Only the third step
// moves the item: a fraction of 0.25 eases to 0.5 - 0.5 cos(pi/4), about 0.1464, so x is about
// 14.64.
TEST_F(HudItemTest, DelayRunsOutBeforeTheMove) {
    item.duration = 1.0f;
    item.startTransition(0, 0.5f);
    EXPECT_EQ(item.state, gaHUDItem::Showing);
    EXPECT_TRUE(item.active);
    item.updateTransition();
    EXPECT_FLOAT_EQ(item.delay, 0.25f);
    item.updateTransition();
    EXPECT_FLOAT_EQ(item.delay, 0.0f);
    EXPECT_FLOAT_EQ(item.elapsed, 0.0f);
    item.updateTransition();
    EXPECT_FLOAT_EQ(item.elapsed, 0.25f);
    // Eased: 0.5 - 0.5 cos(pi/4) of the way.
    EXPECT_NEAR(item.currentPos.x, 100.0f * (0.5f - 0.5f * 0.70710678f), 1e-3f);
    // Default alphas never change, so applyAlpha is not called.
    EXPECT_EQ(item.alphaCalls, 0);
}

// A zero duration ends on the first update, landing exactly on shownPos.
TEST_F(HudItemTest, ZeroDurationSnaps) {
    item.show(false, 0.0f, 0.0f, false);
    item.updateTransition();
    EXPECT_EQ(item.state, gaHUDItem::Shown);
    EXPECT_FLOAT_EQ(item.currentPos.x, 100.0f);
}

// After one showing step x is about 14.64. Switching to a hide starts from shownPos x 100, not
// from 14.64, so one eased quarter step gives about 85.36. The four further steps pass the full
// second, ending Hidden and inactive at x 0.
TEST_F(HudItemTest, HideWhileShowingStartsFromTheShownPose) {
    item.duration = 1.0f;
    item.startTransition(0, 0.0f);
    item.updateTransition();
    EXPECT_LT(item.currentPos.x, 100.0f);
    item.startTransition(1, 0.0f);
    EXPECT_EQ(item.state, gaHUDItem::Hiding);
    item.updateTransition();
    // From the shown pose, a quarter of the way out, eased.
    EXPECT_NEAR(item.currentPos.x, 100.0f - 100.0f * (0.5f - 0.5f * 0.70710678f), 1e-3f);
    for (int i = 0; i < 4; ++i) item.updateTransition();
    EXPECT_EQ(item.state, gaHUDItem::Hidden);
    EXPECT_FALSE(item.active);
    EXPECT_FLOAT_EQ(item.currentPos.x, 0.0f);
}

// A hide of an item that is already hidden lands straight in Hidden and inactive, and the later
// show call made with true as its first argument leaves it there.
TEST_F(HudItemTest, HideOfAHiddenItemKeepsItHidden) {
    item.startTransition(1, 0.0f);
    EXPECT_EQ(item.state, gaHUDItem::Hidden);
    EXPECT_FALSE(item.active);
    item.show(true, 1.0f, 0.0f, false);
    EXPECT_EQ(item.state, gaHUDItem::Hidden);
}

// Alpha follows the linear fraction, not the eased one: a quarter second of a one-second show
// gives 0.25, not 0.146, with one applyAlpha call. With fadeLinked set, alpha stays 1 and
// applyAlpha is never called.
TEST_F(HudItemTest, FadeFollowsTheLinearFractionUnlessLinked) {
    item.hiddenAlpha = 0.0f;
    item.duration = 1.0f;
    item.startTransition(0, 0.0f);
    item.updateTransition();
    EXPECT_FLOAT_EQ(item.alpha, 0.25f);
    EXPECT_EQ(item.alphaCalls, 1);

    RecordingItem linked;
    linked.hiddenAlpha = 0.0f;
    linked.fadeLinked = 1;
    linked.duration = 1.0f;
    linked.startTransition(0, 0.0f);
    linked.updateTransition();
    EXPECT_FLOAT_EQ(linked.alpha, 1.0f);
    EXPECT_EQ(linked.alphaCalls, 0);
}

// With a duration of one step, the first update ends the flash in FlashDone and only the next one
// reaches Hidden and makes the item inactive.
TEST_F(HudItemTest, FlashEndsHiddenOneStepLater) {
    item.duration = 0.25f;
    item.startTransition(2, 0.0f);
    EXPECT_EQ(item.state, gaHUDItem::Flashing);
    item.updateTransition();
    EXPECT_EQ(item.state, gaHUDItem::FlashDone);
    item.updateTransition();
    EXPECT_EQ(item.state, gaHUDItem::Hidden);
    EXPECT_FALSE(item.active);
}

// An empty group leaves popStage at 0. With a real group scaled to 2, one 0.1 s step outlasts
// stage 0, so the axis scale snaps to 1 and popStage becomes 1. The loop counts calls until the
// item leaves Showing, capped at 100 in case it never does.
TEST_F(HudItemTest, PopEffectWithDefaultsEndsAndRestarts) {
    elSSP<elVisual2d::group> none;
    item.popStage = 0;
    item.updatePopEffect(none);
    EXPECT_EQ(item.popStage, 0);

    elSSP<elVisual2d::group> group(new elVisual2d::group());
    group->transform.setAxisScale(2.0f, 2.0f, 2.0f);
    item.state = gaHUDItem::Showing;
    stepTimeScaled = 0.1f;
    item.updatePopEffect(group);  // stage 0 ends at once (0.01 s)
    EXPECT_EQ(item.popStage, 1);
    EXPECT_NEAR(group->transform.getAxisLengths().x, 1.0f, 1e-5f);
    int steps = 1;
    while (item.state == gaHUDItem::Showing && steps < 100) {
        item.updatePopEffect(group);
        ++steps;
    }
    // 1 + 5 + 4 steps of 0.1 s.
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(item.state, gaHUDItem::Shown);
    EXPECT_EQ(item.popStage, 0);
}

// The countdown with its tally sound counted.
class CountingCountdown : public gaHUDItemEliminationCountdown {
public:
    // The base is given nullptr and 0.
    CountingCountdown() : gaHUDItemEliminationCountdown(nullptr, 0) {}
    int tallies = 0;

protected:
    // Counts each tally instead of playing its sound, so tests can check that a number is
    // announced exactly once.
    void playTally() override { ++tallies; }
};

class CountdownTest : public ::testing::Test {
protected:
    // create builds the visuals that numbers and dial are read from, and TearDown destroys them.
    // Steps are 0.1 s of unscaled time.
    void SetUp() override {
        stepTimeUnscaled = 0.1f;
        item.create();
    }
    void TearDown() override { item.destroy(); }
    CountingCountdown item;
};

// Events 4, 3 and 2 show 3, 2 and 1 with one tally each. A repeated event neither tallies again
// nor changes the frame of numbers[1]. Event 0 hides the item, makes it inactive and zeroes mode
// and count, after which event 4 starts again at 3.
TEST_F(CountdownTest, IntroEventsShowThreeTwoOne) {
    item.start(gaHUDItemEliminationCountdown::kStartSheet);
    const struct {
        int32_t event, number;
    } steps[] = {{4, 3}, {3, 2}, {2, 1}};
    int tallies = 0;
    for (const auto& s : steps) {
        item.onEvent(s.event, true);
        EXPECT_EQ(item.count, s.number);
        EXPECT_EQ(item.tallies, ++tallies);
        EXPECT_TRUE(item.visible);
        EXPECT_TRUE(item.active);
        // The same event again changes nothing.
        item.onEvent(s.event, true);
        EXPECT_EQ(item.tallies, tallies);
        EXPECT_EQ(item.numbers[1]->frame, s.number);
    }
    item.onEvent(0, true);
    EXPECT_FALSE(item.visible);
    EXPECT_FALSE(item.active);
    EXPECT_EQ(item.mode, 0);
    EXPECT_EQ(item.count, 0);
    // Event 4 after the end shows 3 again.
    item.onEvent(4, true);
    EXPECT_EQ(item.count, 3);
}

// setActive on the warning sheet starts at 5 with one tally. The loop runs until the item hides,
// capped at 100 frames. Each change must drop the count by exactly one and come no sooner than (5
// - seen) x 9 frames, so 3 cannot appear before frame 18. The item ends hidden at 1 after five
// tallies but stays active, and a second setActive does not restart it. reset makes it inactive
// with the count back at 5.
TEST_F(CountdownTest, WarningCountsFiveToOneThenHides) {
    item.start(gaHUDItemEliminationCountdown::kWarningSheet);
    item.setActive(true);
    EXPECT_EQ(item.count, 5);
    EXPECT_EQ(item.tallies, 1);
    int seen = 5;
    for (int frame = 0; frame < 100 && item.visible; ++frame) {
        item.update();
        if (item.count != seen && item.count > 0) {
            EXPECT_EQ(item.count, seen - 1);
            seen = item.count;
            // A new number every 0.9 s: the tween's nine steps, then the step that sees it end.
            EXPECT_GE(frame, (5 - seen) * 9);
        }
    }
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(item.tallies, 5);
    EXPECT_FALSE(item.visible);
    EXPECT_TRUE(item.active);
    // Active already: no restart.
    item.setActive(true);
    EXPECT_EQ(item.tallies, 5);
    item.reset();
    EXPECT_FALSE(item.active);
    EXPECT_EQ(item.count, 5);
}

// A show leaves the state Shown but the item not visible while it is inactive. A show with true as
// its last argument goes to Flashing. applyAlpha writes straight into the dial colour's w.
TEST_F(CountdownTest, ShowFollowsActivityHideParksIt) {
    item.show(false, 1.0f, 0.0f, false);
    EXPECT_EQ(item.state, gaHUDItem::Shown);
    EXPECT_FALSE(item.visible);
    item.show(true, 1.0f, 0.0f, true);
    EXPECT_EQ(item.state, gaHUDItem::Flashing);
    item.applyAlpha(0.5f);
    EXPECT_FLOAT_EQ(item.dial->colour.w, 0.5f);
}

}  // namespace
