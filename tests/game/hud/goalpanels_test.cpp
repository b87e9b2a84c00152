// The event goal panel and its five kinds: sheet geometry, tier icons and
// backs, the numbers they write and how they track the player's progress.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/ui/uimanager.h"
#include "game/base/steptime.h"
#include "game/hud/goals/huditemgoalcounter.h"
#include "game/hud/goals/huditemgoaldistance.h"
#include "game/hud/goals/huditemgoalpoints.h"
#include "game/hud/goals/huditemgoalsplittime.h"
#include "game/hud/goals/huditemtopspeed.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemgeneric.h"
#include "game/hud/hudmanager.h"
#include "hudfakes.h"

namespace {

// One pixel of the 1024 design sheet in texture coordinates; region expectations are pixel counts
// times this.
constexpr float kPx = 1.0f / 1024.0f;

// The frames of the shown cells of a row, hidden cells as -1.
template <size_t N>
std::vector<int32_t> shownFrames(const elSSP<elVisual2d> (&cells)[N]) {
    std::vector<int32_t> out;
    for (const elSSP<elVisual2d>& c : cells) out.push_back(c && c->shown ? c->frame : -1);
    return out;
}

// The step is 1/60 s, and the HUD's event is {1, 0, false}. item holds the panel made by make.
// Each make replaces it, so the tests destroy the old panel before making the next.
class GoalPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        stepTimeUnscaled = stepTimeScaled = 1.0f / 60.0f;
        hud.event = gaHUDEventInfo{1, 0, false};
    }
    // Creates, then shows the panel as the HUD's standard show does.
    template <class T>
    T& make() {
        // The panel belongs to item. The returned reference stays good until the next make
        // replaces it.
        item = elSSP<gaHUDItem>(new T(&hud, 0));
        item->create();
        item->show(false, 1.0f, 0.0f, false);
        return static_cast<T&>(*item);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) item->update();
    }
    static std::vector<bool> icons(const gaHUDItemGoal& g) {
        // True for each tier whose lit icon is shown.
        return {g.tierIcons[0]->shown != 0, g.tierIcons[1]->shown != 0, g.tierIcons[2]->shown != 0};
    }
    FakeHUDSources sources;
    gaHUD hud{0};
    elSSP<gaHUDItem> item;
};

TEST_F(GoalPanelTest, SheetRegionsFollowTheDesignSheetAtAnySize) {
    for (float side : {1024.0f, 2048.0f}) {
        // The device lives for one turn of the loop, so each side gets a fresh panel and a fresh
        // device.
        SheetSizeDevice device(side);
        sources.setGoals(1, 100, 200, 300);
        gaHUDItemGoalPoints& panel = make<gaHUDItemGoalPoints>();
        SCOPED_TRACE(side);
        EXPECT_FLOAT_EQ(panel.plate1->regionLower.x, 250.0f * kPx);
        EXPECT_FLOAT_EQ(panel.plate1->regionUpper.x, 477.0f * kPx);
        EXPECT_FLOAT_EQ(panel.plate1->regionLower.y, 0.0f);
        EXPECT_FLOAT_EQ(panel.plate1->regionUpper.y, 155.0f * kPx);
        // k is 1 at 1024 and 2 at 2048. Offsets grow with it, while the regions above, in texture
        // coordinates, do not.
        const float k = side / 1024.0f;
        EXPECT_FLOAT_EQ(panel.badgeOffset.x, -74.0f * k);
        EXPECT_FLOAT_EQ(panel.iconStep.x, 35.0f * k);
        EXPECT_FLOAT_EQ(panel.titleBarOffset.y, 22.0f * k);
        EXPECT_FLOAT_EQ(panel.numberOffset.x, -85.0f * k);
        // The badge is mirrored top to bottom.
        EXPECT_GT(panel.badge->uvMin.y, panel.badge->uvMax.y);
        item->destroy();
    }
}

// Every kind of panel draws its number at least at its plates' order (the
// cells, made after the plates, then draw after them) and never under them,
// the badge's order too: the plates never cover the figures they carry.
template <class Panel>
void expectNumberOverPlates(Panel& panel, const char* kind) {
    // Inside a void helper, a failed ASSERT only returns from the helper, not from the test.
    ASSERT_TRUE(panel.plate1 && panel.plate2 && panel.badge) << kind;
    for (const elSSP<elVisual2d>& cell : panel.numberCells) {
        ASSERT_TRUE(cell) << kind;
        // Equal orders pass; only a cell drawn below a plate or the badge fails.
        for (const elVisual2d* under : {panel.plate1.get(), panel.plate2.get(), panel.badge.get()})
            EXPECT_GE(cell->renderOrder, under->renderOrder) << kind;
    }
}

TEST_F(GoalPanelTest, EveryPanelsNumberDrawsOverItsPlates) {
    // Each kind gets a goal type it serves: 8 distance, 1 points, 10 counter, 30 split time, 0 top
    // speed.
    sources.setGoals(8, 1500, 3000, 4500);
    expectNumberOverPlates(make<gaHUDItemGoalDistance>(), "distance");
    item->destroy();
    sources.setGoals(1, 100, 200, 300);
    expectNumberOverPlates(make<gaHUDItemGoalPoints>(), "points");
    item->destroy();
    sources.setGoals(10, 3, 2, 1);
    expectNumberOverPlates(make<gaHUDItemGoalCounter>(), "counter");
    item->destroy();
    sources.setGoals(30, 90, 80, 70);
    expectNumberOverPlates(make<gaHUDItemGoalSplitTime>(), "split time");
    item->destroy();
    sources.setGoals(0, 120, 150, 180);
    expectNumberOverPlates(make<gaHUDItemTopSpeed>(), "top speed");
    item->destroy();
}

TEST_F(GoalPanelTest, AnUnknownSheetSizeUsesTheDesignSizeAndAsksAgain) {
    // A side of 0 stands for an unknown size. Layout then uses the design size, so -74 is the k =
    // 1 offset.
    SheetSizeDevice device(0.0f);
    sources.setGoals(1, 100, 200, 300);
    gaHUDItemGoalPoints& panel = make<gaHUDItemGoalPoints>();
    EXPECT_FLOAT_EQ(panel.badgeOffset.x, -74.0f);
    EXPECT_FLOAT_EQ(panel.plate1->regionUpper.x, 477.0f * kPx);
    // The size is asked of the sheet's texture set by its name: the device makes
    // the file path from it, so a path given here would be doubled.
    EXPECT_NE(device.lastSet.find("drivergreen"), std::string::npos) << device.lastSet;
    EXPECT_EQ(device.lastSet.find("graphics/"), std::string::npos) << device.lastSet;
    EXPECT_EQ(device.lastSet.find(".brres"), std::string::npos) << device.lastSet;
    // Each layout asks again while the size is unknown.
    const int asked = device.asked;
    panel.layout();
    EXPECT_GT(device.asked, asked);
    // Once the texture is there its size is kept.
    device.side = 2048.0f;
    // The first layout after the texture reports 2048 doubles the offset to -148. From then on the
    // size is kept and not asked for.
    panel.layout();
    EXPECT_FLOAT_EQ(panel.badgeOffset.x, -148.0f);
    const int known = device.asked;
    panel.layout();
    EXPECT_EQ(device.asked, known);
}

// Before any tier is reached, every icon is hidden and every back shows at alpha 0.3.
TEST_F(GoalPanelTest, TiersShowEitherTheLitIconOrTheBack) {
    sources.setGoals(1, 100, 200, 300);
    gaHUDItemGoalPoints& panel = make<gaHUDItemGoalPoints>();
    EXPECT_EQ(icons(panel), (std::vector<bool>{false, false, false}));
    for (auto& back : panel.tierBacks) {
        EXPECT_TRUE(back->shown);
        EXPECT_FLOAT_EQ(back->colour.w, 0.3f);
    }
    // Each icon is its own cell of the strip.
    for (int32_t t = 0; t < 3; ++t) EXPECT_EQ(panel.tierIcons[t]->frame, t);
    // Reached while hidden: nothing shows until the panel is shown again.
    panel.setVisible(false);
    // Reaching a tier while hidden hides its back at once. Its icon waits for the panel to be
    // shown.
    panel.reachTier(1);
    EXPECT_EQ(icons(panel), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(panel.tierBacks[1]->shown);
    panel.setVisible(true);
    EXPECT_EQ(icons(panel), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(panel.tierBacks[0]->shown);
    EXPECT_FALSE(panel.tierBacks[1]->shown);
    EXPECT_TRUE(panel.tierBacks[2]->shown);
    // A reset shows every back again.
    panel.reset();
    EXPECT_EQ(icons(panel), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(panel.tierBacks[1]->shown);
    // The fade reaches every piece, the backs included.
    panel.applyAlpha(0.5f);
    for (elVisual2d* v : {panel.plate1.get(), panel.plate2.get(), panel.badge.get(), panel.titleBar.get(),
                          panel.tierIcons[0].get(), panel.tierBacks[2].get(), panel.numberCells[0].get()})
        EXPECT_FLOAT_EQ(v->colour.w, 0.5f);
    EXPECT_FLOAT_EQ(panel.titleText->colour.a, 0.5f);
}

TEST_F(GoalPanelTest, TheDriverColourPicksSheetAndTint) {
    struct Case {
        int32_t colour;
        const char* sheet;
        float r, g, b;
    } cases[] = {{3, "be/hud/driverred", 239, 58, 68}, {7, "be/hud/drivergreen", 159, 207, 104},
                 {1, "be/hud/driverblue", 0, 174, 239}};
    for (const Case& c : cases) {
        sources.colour = c.colour;
        sources.setGoals(8, 100, 200, 300);
        gaHUDItemGoalDistance& panel = make<gaHUDItemGoalDistance>();
        EXPECT_EQ(std::string(panel.geometry.sheet.c_str()), c.sheet);
        ASSERT_TRUE(panel.descriptionText);
        EXPECT_FLOAT_EQ(panel.descriptionText->colour.r, c.r / 255.0f);
        EXPECT_FLOAT_EQ(panel.descriptionText->colour.g, c.g / 255.0f);
        EXPECT_FLOAT_EQ(panel.descriptionText->colour.b, c.b / 255.0f);
        item->destroy();
    }
}

// The rank is counted from 0, so 3 is fourth. The cells show the goal of the first unreached tier:
// 3 while fourth, 2 once third reaches tier 0, and 3 again when the tier is lost. Each change is
// given two frames to show.
TEST_F(GoalPanelTest, CounterOfPlacesCountsDownTheOrdinals) {
    sources.setGoals(10, 3, 2, 1);
    sources.rank = 3;  // fourth
    gaHUDItemGoalCounter& panel = make<gaHUDItemGoalCounter>();
    frames(1);
    // The label is the ordinal ending that matches the shown number.
    EXPECT_EQ(panel.label->key, "RankRd");
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{3, -1}));
    sources.rank = 2;  // third
    frames(2);
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{2, -1}));
    EXPECT_EQ(panel.label->key, "RankNd");
    sources.rank = 3;
    frames(2);
    EXPECT_EQ(icons(panel), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{3, -1}));
    EXPECT_EQ(panel.label->key, "RankRd");
}

TEST_F(GoalPanelTest, CounterGoalsAndLabels) {
    struct Case {
        int32_t type;
        float goal;
        std::vector<int32_t> cells;
        const char* key;
    } cases[] = {{10, 11, {1, 1}, "RankTh"}, {9, 22, {2, 2}, "RankTh"}, {10, 100, {9, 9}, "RankTh"},
                 {12, 7, {7, -1}, "HUD_Dpads"}, {12, -5, {0, -1}, "HUD_Dpads"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        sources.setGoals(c.type, c.goal, c.goal, c.goal);
        sources.rank = 50;
        gaHUDItemGoalCounter& panel = make<gaHUDItemGoalCounter>();
        frames(1);
        EXPECT_EQ(shownFrames(panel.numberCells), c.cells);
        ASSERT_TRUE(panel.label);
        EXPECT_EQ(panel.label->key, c.key);
        item->destroy();
    }
    // Other event types have no label.
    sources.setGoals(26, 5, 6, 7);
    EXPECT_FALSE(make<gaHUDItemGoalCounter>().label);
}

TEST_F(GoalPanelTest, PointsAreGroupedInThreesWithNarrowSeparators) {
    struct Case {
        float goal;
        std::vector<int32_t> cells;
    } cases[] = {
        {1234, {1, 14, 2, 3, 4, -1, -1, -1, -1, -1}},
        {12345678, {1, 2, 14, 3, 4, 5, 14, 6, 7, 8}},
        // Too long for ten cells: the largest that fits.
        {123456789.0f, {9, 9, 14, 9, 9, 9, 14, 9, 9, 9}},
        {-40, {0, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    // A 1024 sheet keeps k at 1, so the spacing below is in design pixels.
    SheetSizeDevice device(1024.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        sources.setGoals(1, c.goal, c.goal + 1, c.goal + 2);
        gaHUDItemGoalPoints& panel = make<gaHUDItemGoalPoints>();
        frames(1);
        EXPECT_EQ(shownFrames(panel.numberCells), c.cells);
        item->destroy();
    }
    sources.setGoals(1, 1234, 2000, 3000);
    gaHUDItemGoalPoints& panel = make<gaHUDItemGoalPoints>();
    frames(1);
    // The advance of a digit: 365 / 16 - 5 = 17.8125.
    const float wide = 365.0f / 16.0f - 5.0f;
    // The separator moves back by the difference of the advances and takes 12.
    EXPECT_NEAR(panel.numberCells[1]->position.x - panel.numberCells[0]->position.x, 12.0f, 1e-3f);
    EXPECT_NEAR(panel.numberCells[2]->position.x - panel.numberCells[1]->position.x, 12.0f, 1e-3f);
    EXPECT_NEAR(panel.numberCells[3]->position.x - panel.numberCells[2]->position.x, wide, 1e-3f);
}

// Goals 100, 200 and 300 are reached by the points total, in both directions.
TEST_F(GoalPanelTest, PointsTiersComeAndGoWithTheTotal) {
    sources.setGoals(1, 100, 200, 300);
    gaHUDItemGoalPoints& panel = make<gaHUDItemGoalPoints>();
    // Without statistics the total is 0: nothing is reached.
    frames(3);
    EXPECT_EQ(icons(panel), (std::vector<bool>{false, false, false}));
    sources.records[0].pointsTotal = 250;
    frames(3);
    // 250 reaches the first two tiers, and the number moves to the next goal, 300, whose first
    // digit is 3.
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(shownFrames(panel.numberCells)[0], 3);
    sources.records[0].pointsTotal = 150;
    frames(1);
    // Dropping to 150 loses tier 1 within one frame.
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, false, false}));
}

TEST_F(GoalPanelTest, DistanceInFeetOrMetresWithTheUnitsFollowed) {
    // The goal is shown in feet as 1500. In metres it shows 457, from 1500 × 0.3048 = 457.2 with
    // the fraction dropped.
    sources.setGoals(8, 1500, 3000, 1234567);
    gaHUDItemGoalDistance& panel = make<gaHUDItemGoalDistance>();
    frames(1);
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{1, 5, 0, 0, -1, -1}));
    EXPECT_EQ(panel.descriptionText->key, "HUD_Feet");
    sources.imperialUnits = false;
    frames(1);
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{4, 5, 7, -1, -1, -1}));
    EXPECT_EQ(panel.descriptionText->key, "HUD_Meters");
    // A goal longer than six digits shows its first six.
    sources.imperialUnits = true;
    sources.records[0].distance = 5000.0f;
    // With the first two tiers reached, the third goal of 1234567 is shown.
    frames(3);
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

// Type 14 counts a tier reached when the distance is at or under its goal. The goals fall 300,
// 200, 100, so 1000 reaches none, 300 reaches the first, and 150 the second.
TEST_F(GoalPanelTest, DragRaceDistanceIsReachedAtOrBelowTheGoal) {
    sources.setGoals(14, 300, 200, 100);
    sources.records[0].distance = 1000.0f;
    gaHUDItemGoalDistance& panel = make<gaHUDItemGoalDistance>();
    frames(2);
    EXPECT_EQ(icons(panel), (std::vector<bool>{false, false, false}));
    sources.records[0].distance = 300.0f;
    frames(1);
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, false, false}));
    sources.records[0].distance = 150.0f;
    frames(2);
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, true, false}));
}

TEST_F(GoalPanelTest, SplitTimeCellsAndLeadCell) {
    struct Case {
        int32_t type;
        float goal;
        std::vector<int32_t> cells;
    } cases[] = {{3, 83.45f, {11, 1, 12, 2, 3, 13, 4}},
                 {3, 0.0f, {-1, 0, 12, 0, 0, 13, 0}},
                 {3, 600.0f, {11, 0, 12, 0, 0, 13, 0}},
                 {13, 83.45f, {-1, 1, 12, 2, 3, 13, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        sources.setGoals(c.type, c.goal, c.goal, c.goal);
        sources.clock = 1000.0f;
        gaHUDItemGoalSplitTime& panel = make<gaHUDItemGoalSplitTime>();
        panel.setVisible(true);
        // A shownGoal of -1 matches no goal, so the next frame writes the cells afresh.
        panel.shownGoal = -1.0f;
        frames(1);
        EXPECT_EQ(shownFrames(panel.numberCells), c.cells);
        item->destroy();
    }
}

// The split time's label ("HUD_Sec") follows its whole time: with every cell
// shown it starts past the tenths cell, not on it; with one cell of the
// first five hidden it sits there instead.
TEST_F(GoalPanelTest, SplitTimeLabelFollowsTheTenths) {
    sources.setGoals(3, 83.45f, 83.45f, 83.45f);
    sources.clock = 1000.0f;
    gaHUDItemGoalSplitTime& panel = make<gaHUDItemGoalSplitTime>();
    panel.setVisible(true);
    panel.shownGoal = -1.0f;
    frames(1);
    ASSERT_TRUE(panel.label);
    // k is the sheet scale, so the label offsets below hold at any sheet size.
    const float k = panel.getSheetScale().x;
    ASSERT_TRUE(panel.numberCells[6] && panel.numberCells[6]->shown);
    // With all cells shown, the label starts 25 scaled pixels past the tenths cell.
    EXPECT_FLOAT_EQ(panel.numberCells[6]->position.x + 25.0f * k, panel.label->position.x);
    // A cell of the width the strip gives it ends before the label.
    const float cellWidth = 365.0f / 16.0f * k;
    EXPECT_GE(panel.label->position.x, panel.numberCells[6]->position.x + cellWidth);
    gaHUDSprites::show(panel.numberCells[3].get(), false);
    // Placing again after hiding cell 3 moves the label to 5 scaled pixels past that cell.
    panel.placeVisuals();
    EXPECT_FLOAT_EQ(panel.numberCells[3]->position.x + 5.0f * k, panel.label->position.x);
}

// Time trial goals fall 90, 80, 70. At clock 0 all three are lit, and each goes out as the clock
// passes it.
TEST_F(GoalPanelTest, TimeTrialTiersGoOutAsTheClockPassesThem) {
    sources.setGoals(30, 90, 80, 70);
    elSSP<gaHUDItemGeneric> signedTime(new gaHUDItemGeneric(&hud, 0, kHUDSignedTime));
    // The signed-time item is added to the HUD so the panel can find it by its id and set its
    // sign.
    hud.addItem(elSSP<gaHUDItem>(signedTime.get()));
    gaHUDItemGoalSplitTime& panel = make<gaHUDItemGoalSplitTime>();
    frames(3);
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(signedTime->valueSign, 1);
    sources.clock = 70.1f;
    frames(1);
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, true, false}));
    // After 70 s passes, the cells show the next goal, 80 s, as 1:20.0.
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{11, 1, 12, 2, 0, 13, 0}));
    sources.clock = 80.1f;
    frames(1);
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{11, 1, 12, 3, 0, 13, 0}));
    EXPECT_EQ(signedTime->valueSign, 1);
    sources.clock = 90.5f;
    frames(1);
    // Past the last goal, the signed time turns negative and carries the clock's value.
    EXPECT_EQ(signedTime->valueSign, -1);
    EXPECT_FLOAT_EQ(signedTime->value, 90.5f);
}

TEST_F(GoalPanelTest, BurnoutWithNoGoalLeftShowsFillers) {
    // Goals fall 30, 20, 10, so a value of 0 is within all three.
    sources.setGoals(13, 30, 20, 10);
    gaHUDItemGoalSplitTime& panel = make<gaHUDItemGoalSplitTime>();
    // No value source in this type: the value stays 0 and every tier lights.
    frames(3);
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, true, true}));
    panel.value = 31.0f;
    frames(1);
    // A value of 31 is past the first goal, 30. The panel flags that no goal is left and fills the
    // cells after the first with frame 15.
    EXPECT_EQ(panel.noGoalLeft, 1);
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{-1, 15, 15, 15, 15, 15, 15}));
}

TEST_F(GoalPanelTest, TopSpeedConvertsGoalsAndFollowsTheUnits) {
    sources.setGoals(0, 120, 150, 180);
    sources.imperialUnits = false;
    gaHUDItemTopSpeed& panel = make<gaHUDItemTopSpeed>();
    EXPECT_EQ(std::string(panel.descriptionKey), "KPHUpper");
    frames(1);
    // 120 mph shows as 193 km/h: 120 × 1.609344 = 193.1, with the fraction dropped.
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{1, 9, 3}));
    // 53.7 m/s is 120 mph: tier 0 is reached, the number moves on a frame later.
    sources.speed = 53.7f;
    frames(1);
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, false, false}));
    // The number moves a frame after the tier is reached.
    EXPECT_EQ(panel.topSpeedSeen, 120);
    sources.speed = 0.0f;
    frames(1);
    // The next goal, 150 mph, shows as 241 km/h.
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{2, 4, 1}));
    // Tiers are never lost; a units change rewrites text and number next frame.
    sources.imperialUnits = true;
    frames(1);
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(panel.descriptionText->key, "MPHUpper");
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{1, 5, 0}));
}

TEST_F(GoalPanelTest, TopSpeedAfterTheLastTierStillFollowsTheUnits) {
    sources.setGoals(11, 45, 50, 1200);
    sources.records[0].speedCheckTotal = 2000.0f;
    gaHUDItemTopSpeed& panel = make<gaHUDItemTopSpeed>();
    frames(1);
    // The first frame shows the first goal, 45, as 045.
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{0, 4, 5}));
    frames(3);
    EXPECT_EQ(icons(panel), (std::vector<bool>{true, true, true}));
    // With every tier reached, the last goal of 1200 is shown, clamped to three digits as 999. In
    // km/h it is still 999.
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{9, 9, 9}));
    sources.imperialUnits = false;
    frames(1);
    EXPECT_EQ(panel.descriptionText->key, "KPHUpper");
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{9, 9, 9}));
    sources.setGoals(11, 45, 50, 60);
    // After a reset with a last goal of 60, all tiers are reached again in imperial units.
    panel.reset();
    sources.imperialUnits = true;
    frames(4);
    sources.imperialUnits = false;
    frames(1);
    // 60 mph is 96 km/h.
    EXPECT_EQ(shownFrames(panel.numberCells), (std::vector<int32_t>{0, 9, 6}));
}

// Each bad value goes to the goals, the statistics, the clock and the speed for each of the five
// kinds. The test only needs no crash and no negative icon frame.
TEST_F(GoalPanelTest, BadGoalsAndStatisticsGiveADefinedPicture) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f, 3e9f};
    for (float v : bad) {
        SCOPED_TRACE(v);
        sources.setGoals(1, v, v, v);
        sources.records[0] = gaHUDStats{int32_t(-5), 0, 0, 0, 0, v, v, v};
        for (int32_t id : {3, 4, 5, 6, 7}) {
            // The ids 3 to 7 only pick a kind here, with its goal type: 3 top speed at 0, 4 points
            // at 1, 5 split time at 30, 6 distance at 14, 7 counter at 10.
            sources.type = id == 3 ? 0 : id == 4 ? 1 : id == 5 ? 30 : id == 6 ? 14 : 10;
            sources.clock = v;
            sources.speed = v;
            elSSP<gaHUDItem> made(id == 3   ? static_cast<gaHUDItem*>(new gaHUDItemTopSpeed(&hud, 0))
                                  : id == 4 ? static_cast<gaHUDItem*>(new gaHUDItemGoalPoints(&hud, 0))
                                  : id == 5 ? static_cast<gaHUDItem*>(new gaHUDItemGoalSplitTime(&hud, 0))
                                  : id == 6 ? static_cast<gaHUDItem*>(new gaHUDItemGoalDistance(&hud, 0))
                                            : static_cast<gaHUDItem*>(new gaHUDItemGoalCounter(&hud, 0)));
            made->create();
            made->show(false, 1.0f, 0.0f, false);
            for (int i = 0; i < 4; ++i) made->update();
            auto* goal = static_cast<gaHUDItemGoal*>(made.get());
            for (auto& icon : goal->tierIcons) EXPECT_GE(icon->frame, 0);
            made->destroy();
        }
    }
}

}  // namespace

namespace {

// Two players side by side: each HUD's goal panel and clock sit in its own
// half, moved by the area's origin and halved, while the pieces keep their
// full size and spacing.
TEST(GoalPanelSplit, EachPlayersPanelSitsInItsHalf) {
    FakeHUDSources sources;
    sources.setGoals(30, 90, 80, 70);
    int token = 0;
    // Both slots get a non-null pointer to the same int, so both HUDs have a player.
    gaPlayerBase* players[2] = {reinterpret_cast<gaPlayerBase*>(&token), reinterpret_cast<gaPlayerBase*>(&token)};
    gaHUDManager manager(2, elVec2(1280.0f, 720.0f), true, gaHUDEventInfo{1, 30, false});
    manager.build(players, 2);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* panel = dynamic_cast<gaHUDItemGoalSplitTime*>(manager.hud(i)->findItem(kHUDGoalSplitTime));
        auto* clock = dynamic_cast<gaHUDItemGeneric*>(manager.hud(i)->findItem(kHUDRaceClock));
        ASSERT_TRUE(panel && clock);
        // The panel's x is its area's left edge: 0 for the first player and 642 for the second.
        const float left = float(i) * 642.0f;
        EXPECT_FLOAT_EQ(panel->shownPos.x, left);
        // The clock's place (0.35 of the UI screen's width in) is halved into the area.
        EXPECT_FLOAT_EQ(clock->shownPos.x, left + 0.35f * getUIScreenSize().x * 0.5f);
        // The icon step and the icons' actual spacing keep the full 35 in each half.
        EXPECT_FLOAT_EQ(panel->iconStep.x, 35.0f);
        EXPECT_FLOAT_EQ(panel->tierIcons[1]->position.x - panel->tierIcons[0]->position.x, 35.0f);
    }
    // Release tears down both HUDs before the sources leave scope.
    manager.release();
}

}  // namespace
