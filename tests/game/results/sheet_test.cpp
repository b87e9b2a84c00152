// The results sheet: what it builds and where, the area name, the new-record banner,
// hot-seat standings and champions, the label, unit and goal rows, the visibility of
// the time bonus and the prompts, keyboard prompts, the snapshot view, and releasing
// every part on exit.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "engine/ui/uifonttable.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uitestfont.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/results/resultvalues.h"
#include "resultsworld.h"

namespace {

class sheetHost : public recordingResultsHost {
public:
    bool elementPosition(const char* element, float& x, float& y) override {
        auto it = positions.find(element);
        x = it == positions.end() ? 0.0f : it->second.first;
        y = it == positions.end() ? 0.0f : it->second.second;
        return it != positions.end();
    }
    bool isKeyboardPromptMode() override { return keyboard; }
    std::string formatKeyPrompt(const char* key, uint32_t button) override {
        return std::string(key) + " [" + std::to_string(button) + "]";
    }
    std::string keyName(uint32_t button) override { return "[" + std::to_string(button) + "]"; }
    void sheetCutout(const char* element, const char* set, const char* texture, float& u0, float& v0, float& u1,
                     float& v1) override {
        cutouts[element] = std::string(set) + "/" + texture;
        u0 = 0.25f, v0 = 0.5f, u1 = 0.375f, v1 = 0.625f;
    }
    void elementStep(const char* element, float& x, float& y) override {
        auto it = steps.find(element);
        x = it == steps.end() ? 0.0f : it->second.first;
        y = it == steps.end() ? 0.0f : it->second.second;
    }
    void addSheetVisual(elVisual2d*) override { ++added; }
    void removeSheetVisual(elVisual2d*) override { ++removed; }
    std::map<std::string, std::pair<float, float>> positions;
    std::map<std::string, std::pair<float, float>> steps;
    std::map<std::string, std::string> cutouts;
    bool keyboard = false;
    int added = 0;
    int removed = 0;
};

class resultsSheetLayout : public resultsWorld {
protected:
    void SetUp() override {
        resultsWorld::SetUp();
        gaResultsHost::install(&host);
        host.positions["AreaName"] = {300.0f, 100.0f};
        host.positions["EventChamp"] = {700.0f, 200.0f};
        host.positions["EventSpecificValue0Label"] = {500.0f, 300.0f};
        tracker->claimStats(0);
        preResults->goalGrade = 3;
    }
    void TearDown() override {
        gaHotSeatMultiplayerManager::destroy();
        resultsWorld::TearDown();
    }
    gaResultsSheetItem& item(const std::string& name) {
        gaResultsSheetItem* found = resultsState->sheet.find(name);
        EXPECT_NE(nullptr, found) << name;
        static gaResultsSheetItem none;
        return found ? *found : none;
    }
    sheetHost host;
};

// The area line names the stage by the event's group and, after its colon,
// the event itself (the texts here are their keys).
TEST_F(resultsSheetLayout, TheAreaNameFollowsTheEventGroup) {
    const struct {
        const char* group;
        const char* event;
        const char* text;
    } cases[] = {{"stage4", "", "stage_4:"},
                 {"green_stage2", "", "stage_2:"},
                 {"", "", "stage_1:"},
                 {"stage9", "", "stage_1:"},
                 {"green_stage1", "tst_dragrace", "stage_1: tst_dragrace"},
                 {"stage3", "g13_event", "stage_3: g13_event"}};
    for (const auto& c : cases) {
        setup->event.groupName = elName(c.group);
        setup->event.eventName = *c.event ? elName(c.event) : elName();
        resultsState->buildSheet();
        EXPECT_EQ(c.text, item("AreaName").text) << c.group;
        // A text of a presentation group stands relative to the screen centre.
        EXPECT_FLOAT_EQ(300.0f - 640.0f, item("AreaName").x);
        EXPECT_FLOAT_EQ(100.0f - 360.0f, item("AreaName").y);
    }
    EXPECT_EQ(nullptr, resultsState->sheet.find("HotSeat_Icon")) << "only in hot-seat play";
}

// The sheet's pictures are cut-outs of the driver colour's "results_sheet" texture
// where the layout places them; the button pictures are textures of the buttons' set.
TEST_F(resultsSheetLayout, SheetSpritesAreCutOutOfTheDriverColoursSheet) {
    const struct {
        int32_t colour;
        const char* set;
    } cases[] = {{0, "BE/RaceResults/driverGreen"}, {1, "BE/RaceResults/driverBlue"},
                 {3, "BE/RaceResults/driverRed"}, {7, "BE/RaceResults/driverGreen"}};
    for (const auto& c : cases) {
        setup->driverColour = c.colour;
        host.cutouts.clear();
        resultsState->buildSheet();
        for (const char* name : {"EventSpecificBG", "LeaderboardBase", "GoalTrophyBG", "ScreenFrame_TL"}) {
            const gaResultsSheetItem& sprite = item(name);
            ASSERT_TRUE(sprite.visual) << name;
            EXPECT_TRUE(sprite.visual->textureSet == elTextureResource(c.set)) << name << " " << c.colour;
            EXPECT_TRUE(sprite.visual->texture == elTextureResource("results_sheet")) << name;
            EXPECT_EQ(std::string(c.set) + "/results_sheet", host.cutouts[name]) << name;
            EXPECT_FLOAT_EQ(0.25f, sprite.visual->uvMin.x) << name;
            EXPECT_FLOAT_EQ(0.625f, sprite.visual->uvMax.y) << name;
        }
        const gaResultsSheetItem& button = item("FilterButton");
        ASSERT_TRUE(button.visual);
        EXPECT_TRUE(button.visual->textureSet == elTextureResource("fe/common/buttons/xbox_buttons"));
        EXPECT_TRUE(button.visual->texture == elTextureResource("fourth_button"));
    }
}

TEST_F(resultsSheetLayout, TheBannerIsDimmedWithoutARecordAndLitWithOne) {
    for (bool record : {false, true}) {
        resultsState->newRecord = record;
        resultsState->buildSheet();
        for (const char* part : {"NewRecordLeftCap", "NewRecordExclaimCap", "NewRecordText"})
            EXPECT_FLOAT_EQ(record ? 1.0f : 0.2f, item(part).colour[3]) << part << " " << record;
        EXPECT_EQ(record ? "NewRecordLeftCap_lit" : "NewRecordLeftCap", item("NewRecordLeftCap").frame);
    }
}

TEST_F(resultsSheetLayout, EqualHotSeatWinnersAreBothListedBesideTheChampionCaption) {
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::create();
    hotSeat->start(3);
    const struct {
        const char* name;
        uint8_t finished;
        float result;
    } seats[] = {{"Ann", 1, 30.0f}, {"Bob", 1, 30.0f}, {"Cid", 0, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        gaHotSeatMultiplayerManager::copyName(seats[i].name, hotSeat->seats[size_t(i)].name);
        hotSeat->seats[size_t(i)].finished = seats[i].finished;
        hotSeat->seats[size_t(i)].result = seats[i].result;
    }
    setGoals(30, {{60.0f, 0}});
    resultsState->lowerIsBetter = true;
    resultsState->valueKind = 5;
    resultsState->buildSheet();
    EXPECT_EQ(nullptr, resultsState->sheet.find("LeaderboardRank#3")) << "one row per seat";
    EXPECT_EQ("1", item("LeaderboardRank#0").text);
    EXPECT_EQ("Bob", item("LeaderboardName#1").text);
    EXPECT_EQ("--", item("LeaderboardScore#2").text) << "a seat without a result";
    EXPECT_EQ(formatResultValue(5, 30.0f, false, false), item("LeaderboardScore#0").text);
    ASSERT_NE(nullptr, resultsState->sheet.find("EventChampName#1"));
    EXPECT_EQ(nullptr, resultsState->sheet.find("EventChampName#2"));
    EXPECT_EQ("Ann", item("EventChampName#0").text);
    EXPECT_EQ("Bob", item("EventChampName#1").text);
    EXPECT_FLOAT_EQ(item("EventChampName#0").y + 45.0f, item("EventChampName#1").y);
    EXPECT_FLOAT_EQ(0.8f, item("EventChampName#1").scale);
    EXPECT_FLOAT_EQ(0.4235f, item("EventChampName#1").colour[1]);
    // The hot-seat icon stands 50 left of the area name.
    EXPECT_FLOAT_EQ(item("AreaName").x - 50.0f, item("HotSeat_Icon").x);
}

TEST_F(resultsSheetLayout, LabelUnitAndGoalRowsOfATimeEvent) {
    setGoals(30, {{60.0f, 0}, {45.0f, 0}, {35.0f, 0}});
    stats().raceTime = 40.0f;
    resultsState->enter(15);
    EXPECT_EQ("bestTime", item("EventSpecificLabel").text);
    EXPECT_EQ("HUD_Sec", item("EventSpecificUnit").text);
    EXPECT_EQ("HUD_Sec", item("EventGoalsUnit#2").text);
    // 14 - the unit text's length.
    EXPECT_EQ(std::string(14 - 7, '.'), item("Dots#0").text);
    EXPECT_FLOAT_EQ(0.2f, item("EventGoals0Value0Label#11").colour[3]) << "goal cells start dimmed";
    EXPECT_FLOAT_EQ(0.5f, item("EventGoals0Value0Label#11").scale);
    // The digit cells stand right of the layout's element by the value offset.
    EXPECT_FLOAT_EQ(500.0f - 640.0f + resultsState->valueOffsetX, item("EventSpecificValue0Label#0").x);
    // The count reaches the goals: 40 s passes the 60 and 45 s goals.
    for (int i = 0; i < 400; ++i) resultsState->update();
    EXPECT_EQ(gaResultsTally::kDone, resultsState->tally.tallyState);
    EXPECT_FLOAT_EQ(1.0f, item("EventGoals0Value0Label#11").colour[3]);
    EXPECT_FLOAT_EQ(1.0f, item("EventGoals1Value0Label#11").colour[3]);
    EXPECT_FLOAT_EQ(0.2f, item("EventGoals2Value0Label#11").colour[3]);
    EXPECT_EQ("00:40.0", resultsState->mainDigits);
}

// A ghost driver's result is the points it scored following the ghost: the
// sheet counts them up as a points event does, with the points label and
// unit, its three goals in points, and lights the goals the points reach.
TEST_F(resultsSheetLayout, AGhostDriversPointsShowWithTheirGoals) {
    setGoals(22, {{800.0f, 3}, {550.0f, 2}, {300.0f, 1}});
    stats().banked = 620;
    resultsState->enter(15);
    EXPECT_FALSE(resultsState->failed);
    EXPECT_FLOAT_EQ(620.0f, resultsState->targetValue);
    EXPECT_EQ(0, resultsState->valueKind) << "points";
    EXPECT_EQ("BestTopScore", item("EventSpecificLabel").text);
    EXPECT_EQ("PTSUpper", item("EventSpecificUnit").text);
    for (const char* unit : {"EventGoalsUnit#0", "EventGoalsUnit#1", "EventGoalsUnit#2"})
        EXPECT_EQ("PTSUpper", item(unit).text) << unit;
    EXPECT_FALSE(item("Dots#0").text.empty());
    for (int i = 0; i < 400; ++i) resultsState->update();
    EXPECT_EQ(gaResultsTally::kDone, resultsState->tally.tallyState);
    EXPECT_EQ("620", resultsState->mainDigits);
    EXPECT_FLOAT_EQ(0.2f, item("EventGoals0Value0Label#11").colour[3]) << "800 is not reached";
    EXPECT_FLOAT_EQ(1.0f, item("EventGoals1Value0Label#11").colour[3]);
    EXPECT_FLOAT_EQ(1.0f, item("EventGoals2Value0Label#11").colour[3]);
}

// The big digits: twelve cells one step of their element apart, right-aligned,
// each showing its character's frame of the glyph strip, the cells before the
// number blank; the unit follows the last character. A drag distance in feet.
TEST_F(resultsSheetLayout, DigitCellsSpellTheValueAndTheUnitFollowsIt) {
    host.steps["EventSpecificValue0Label"] = {26.0f, 0.0f};
    save->settings.imperialUnits = 1;
    setGoals(14, {{500.0f, 0}, {300.0f, 0}, {150.0f, 0}});
    stats().goalDistance = 1234.56f;
    resultsState->enter(15);
    for (int i = 0; i < 600 && resultsState->tally.tallyState != gaResultsTally::kDone; ++i) resultsState->update();
    ASSERT_EQ("1,234.56", resultsState->mainDigits);
    const float x0 = 500.0f - 640.0f + resultsState->valueOffsetX;
    // "1,234.56" fills cells 4..11: digits are frames 0..9, "," 14 and "." 13.
    const struct {
        int cell;
        const char* frame;
    } cells[] = {{4, "1"}, {5, "14"}, {6, "2"}, {9, "13"}, {10, "5"}, {11, "6"}};
    for (const auto& c : cells) {
        const gaResultsSheetItem& cell = item("EventSpecificValue0Label#" + std::to_string(c.cell));
        EXPECT_EQ(c.frame, cell.frame) << c.cell;
        EXPECT_FALSE(cell.blank) << c.cell;
        ASSERT_TRUE(cell.visual);
        EXPECT_EQ(std::stoi(c.frame), cell.visual->frame) << c.cell;
        EXPECT_FLOAT_EQ(x0 + 26.0f * float(c.cell), cell.x) << c.cell;
    }
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_TRUE(item("EventSpecificValue0Label#" + std::to_string(cell)).blank) << cell;
    // The unit stands after the last cell, on the digits' line.
    const gaResultsSheetItem& last = item("EventSpecificValue0Label#11");
    EXPECT_EQ("FeetUpper", item("EventSpecificUnit").text);
    EXPECT_FLOAT_EQ(last.x + 50.0f, item("EventSpecificUnit").x);
    EXPECT_FLOAT_EQ(last.y + 22.0f, item("EventSpecificUnit").y);
    EXPECT_GT(item("EventSpecificUnit").x, item("EventSpecificValue0Label#11").x);
    // A goal row: its own digits, right-aligned, dimmed until reached.
    EXPECT_EQ("5", item("EventGoals0Value0Label#9").frame);
    EXPECT_EQ("0", item("EventGoals0Value0Label#11").frame);
    EXPECT_TRUE(item("EventGoals0Value0Label#8").blank);
    EXPECT_FALSE(item("EventGoals0Value0Label#9").blank);
}

// The goal rows, the check marks, the dot leaders and the leaderboard's rows
// repeat down the sheet by their elements' steps; the panel's rows reach the
// sheet's texts (offline: dashes and the not-online line in the third row).
TEST_F(resultsSheetLayout, RepeatedRowsStepDownTheSheetAndShowThePanel) {
    host.positions["CheckX"] = {180.0f, 520.0f};
    host.positions["Dots"] = {212.0f, 526.0f};
    host.positions["LeaderboardName"] = {770.0f, 250.0f};
    host.steps["CheckX"] = {0.0f, 30.0f};
    host.steps["Dots"] = {0.0f, 30.0f};
    host.steps["LeaderboardName"] = {0.0f, 50.0f};
    setGoals(14, {{500.0f, 0}, {300.0f, 0}, {150.0f, 0}});
    stats().goalDistance = 200.0f;
    resultsState->enter(15);
    for (int i = 0; i < 30; ++i) resultsState->update();
    for (int row = 0; row < 3; ++row) {
        EXPECT_FLOAT_EQ(520.0f - 360.0f + 30.0f * float(row), item("CheckX#" + std::to_string(row)).y) << row;
        EXPECT_FLOAT_EQ(526.0f - 360.0f + 30.0f * float(row), item("Dots#" + std::to_string(row)).y) << row;
    }
    for (int row = 0; row < 5; ++row) {
        EXPECT_FLOAT_EQ(250.0f - 360.0f + 50.0f * float(row), item("LeaderboardName#" + std::to_string(row)).y) << row;
        EXPECT_EQ("--", item("LeaderboardRank#" + std::to_string(row)).text) << row;
    }
    EXPECT_EQ("leaderboardNotOnline", item("LeaderboardName#2").text);
}

// The sheet's fonts by name: the leaderboard and filter in the very small font,
// the outcome in the large one, labels and units in the small one but for the
// goal rows' units, which go with their half-size digits in the very small one.
TEST_F(resultsSheetLayout, TextsUseTheSheetsThreeFonts) {
    setGoals(14, {{500.0f, 0}});
    resultsState->enter(15);
    const struct {
        const char* name;
        int32_t font;
    } cases[] = {{"genFilterLabel", kFontBVerySmall}, {"FilterText", kFontBVerySmall},
                 {"LeaderboardName#0", kFontBVerySmall}, {"PassFailSlamText", kFontALarge},
                 {"PassFailText", kFontALarge}, {"EventSpecificLabel", kFontASmall},
                 {"EventSpecificUnit", kFontASmall}, {"EventGoals", kFontASmall}, {"EventGoalsUnit#0", kFontBVerySmall},
                 {"EventGoalsUnit#2", kFontBVerySmall}, {"RetryButton", kFontBSmall}};
    for (const auto& c : cases) EXPECT_EQ(c.font, item(c.name).font) << c.name;
}

// The slam stamps the outcome in, then fades out over the intro's third phase
// so the sheet's caption reads alone; over the snapshots it stands again.
TEST_F(resultsSheetLayout, TheSlamLeavesTheSheetToItsCaption) {
    setGoals(14, {{500.0f, 0}});
    resultsState->enter(15);
    resultsState->update();
    EXPECT_GT(item("PassFailSlamText").colour[3], 0.3f) << "stamped in";
    for (int i = 0; i < 600 && resultsState->tally.introPhase != 3; ++i) resultsState->update();
    resultsState->update();
    EXPECT_FLOAT_EQ(0.0f, item("PassFailSlamText").colour[3]);
    EXPECT_GT(item("PassFailText").colour[3], 0.3f);
    resultsState->showSnapshotView(true);
    resultsState->update();
    EXPECT_TRUE(item("PassFailSlamText").visible);
    EXPECT_FLOAT_EQ(0.4f, item("PassFailSlamText").colour[3]);
    EXPECT_FALSE(item("PassFailText").visible);
    resultsState->showSnapshotView(false);
    EXPECT_FALSE(item("PassFailSlamText").visible);
}

// The slam stamps the outcome in about the caption's middle and comes to rest
// on the caption word for word; the caption comes in only as the slam fades
// out, covering the same box (a slam twice the caption's size beside it, both
// drawn for seconds, read as "PASSED" twice).
TEST_F(resultsSheetLayout, TheSlamLandsOnTheCaptionWordForWord) {
    // The box a text is drawn in: its glyphs from its top left, scaled about the
    // pivot when it has one, else about the top left.
    struct Box {
        float left, top, right, bottom;
    };
    const auto drawn = [](const gaResultsSheetItem& item) {
        const elUIItemText& t = *item.textItem;
        const elVisual2d& g = *t.glyphGroup;
        const float s = g.scale.x;
        const elVec2 from = g.scaleAboutPivot ? g.scalePivot + (g.position - g.scalePivot) * s : g.position;
        return Box{from.x, from.y, from.x + t.size.x * s, from.y + t.size.y * s};
    };
    const auto shows = [](const gaResultsSheetItem& item) {
        return item.textItem->isTextShown() && item.textItem->glyphGroup->colour.w > 0.01f;
    };
    elUIManager* ui = elUIManager::createInstance();
    ui->fonts[kFontALarge] = uitest::font();
    host.positions["PassFailSlamText"] = {700.0f, 90.0f};
    for (bool passed : {true, false}) {
        SCOPED_TRACE(passed ? "passed" : "failed");
        setGoals(1, {{10.0f, 0}});
        stats().banked = 500;
        preResults->goalGrade = passed ? 3 : 0;
        resultsState->enter(15);
        const gaResultsSheetItem& slam = item("PassFailSlamText");
        const gaResultsSheetItem& caption = item("PassFailText");
        ASSERT_TRUE(slam.textItem && caption.textItem);
        ASSERT_GT(caption.textItem->size.x, 0.0f);
        ASSERT_EQ(slam.text, caption.text);
        // The caption's place at rest, in screen space.
        const float restLeft = 640.0f + caption.x, restTop = 360.0f + caption.y;
        const float middleX = restLeft + 0.5f * caption.textItem->size.x;
        const float middleY = restTop + 0.5f * caption.textItem->size.y;
        int together = 0, stamping = 0;
        for (int i = 0; i < 600 && resultsState->tally.introPhase != 3; ++i) {
            resultsState->update();
            if (!shows(slam)) continue;
            const Box s = drawn(slam);
            // Stamping in, large or small, about the caption's middle.
            EXPECT_NEAR(middleX, 0.5f * (s.left + s.right), 1.0f) << "phase " << resultsState->tally.introPhase;
            EXPECT_NEAR(middleY, 0.5f * (s.top + s.bottom), 1.0f) << "phase " << resultsState->tally.introPhase;
            ++stamping;
            if (!shows(caption)) continue;
            // The caption comes in only as the slam fades, in the intro's third phase.
            EXPECT_EQ(2, resultsState->tally.introPhase);
            const Box c = drawn(caption);
            EXPECT_NEAR(c.left, s.left, 1.0f) << "phase " << resultsState->tally.introPhase;
            EXPECT_NEAR(c.top, s.top, 1.0f);
            EXPECT_NEAR(c.right, s.right, 1.0f);
            EXPECT_NEAR(c.bottom, s.bottom, 1.0f);
            ++together;
        }
        EXPECT_GT(stamping, 10);
        EXPECT_GT(together, 10) << "the slam stands on the shown caption until it has faded";
        resultsState->exit(kStateUnlockScreen);
    }
}

TEST_F(resultsSheetLayout, VisibilityRulesOfTheBonusBoxAndThePrompts) {
    setGoals(1, {{10.0f, 0}});
    stats().banked = 500;
    for (int32_t bonus : {0, 250}) {
        stats().timeBonusPoints = float(bonus);
        resultsState->enter(15);
        for (const char* part : {"TimeBonusBG", "TimeBonusStr", "TimeBonusTimeLeft", "TimeBonusValue"})
            EXPECT_EQ(bonus > 0, item(part).visible) << part << " " << bonus;
        EXPECT_TRUE(item("EventSpecificBG").visible);
        EXPECT_TRUE(item("RetryButton").visible);
        EXPECT_TRUE(item("exitText").visible);
        // The champion caption belongs to hot-seat standings only; the pass/fail
        // text's shadow falls 2 right and 2 down.
        EXPECT_FALSE(item("EventChamp").visible);
        // The filter's label follows its caption on the same line.
        EXPECT_GT(item("FilterText").x, item("genFilterLabel").x);
        EXPECT_FLOAT_EQ(item("FilterText").y, item("genFilterLabel").y);
        EXPECT_FLOAT_EQ(item("PassFailText").x + 2.0f, item("PassFailTextShadow").x);
        EXPECT_FLOAT_EQ(item("PassFailText").y + 2.0f, item("PassFailTextShadow").y);
        // The view toggle waits for the count; the skip prompt for the snapshot view.
        EXPECT_FALSE(item("ViewToggleLabel").visible);
        EXPECT_FALSE(item("ViewToggleIcon").visible);
        EXPECT_FALSE(item("SkipSnapshotLabel").visible);
        for (int i = 0; i < 600 && resultsState->tally.tallyState != gaResultsTally::kDone; ++i)
            resultsState->update();
        EXPECT_TRUE(item("ViewToggleLabel").visible) << bonus;
        EXPECT_FALSE(item("SkipSnapshotLabel").visible);
        if (bonus > 0) EXPECT_EQ("+250", item("TimeBonusValue").text);
        resultsState->exit(kStateUnlockScreen);
    }
    // In mode 2 the toggle shows at once.
    setup->mode = 2;
    resultsState->enter(15);
    EXPECT_TRUE(item("ViewToggleLabel").visible);
}

// A caption or prompt label is drawn over its drop shadow, never under it.
TEST_F(resultsSheetLayout, LabelsDrawOverTheirShadows) {
    setGoals(1, {{10.0f, 0}});
    resultsState->enter(15);
    for (const char* name : {"PassFailText", "RetryButton", "exitText", "ViewToggleLabel", "SkipSnapshotLabel"}) {
        const gaResultsSheetItem& label = item(name);
        const gaResultsSheetItem& shadow = item(std::string(name) + "Shadow");
        ASSERT_TRUE(label.textItem && label.textItem->glyphGroup) << name;
        ASSERT_TRUE(shadow.textItem && shadow.textItem->glyphGroup) << name;
        EXPECT_GT(label.textItem->glyphGroup->renderOrder, shadow.textItem->glyphGroup->renderOrder) << name;
        // Over the sheet's pictures too, as the shadow is not below them.
        EXPECT_GE(shadow.textItem->glyphGroup->renderOrder, item("EventSpecificBG").visual->renderOrder) << name;
    }
    resultsState->exit(kStateUnlockScreen);
}

TEST_F(resultsSheetLayout, PromptsStandAtTheirPlacesAndNameKeysInKeyboardMode) {
    for (bool keyboard : {false, true}) {
        host.keyboard = keyboard;
        resultsState->enter(15);
        gaResultsSheetItem& retry = item("RetryButton");
        EXPECT_EQ(gaResults::kRetryItem, retry.itemId);
        EXPECT_EQ(gaResults::kExitItem, item("exitText").itemId);
        EXPECT_FLOAT_EQ(0.86f * 1280.0f + (keyboard ? 50.0f : 0.0f), retry.x);
        EXPECT_FLOAT_EQ(0.86f * 720.0f + 3.0f, retry.y);
        EXPECT_FLOAT_EQ(0.14f * 1280.0f - (keyboard ? 50.0f : 0.0f), item("exitText").x);
        EXPECT_FLOAT_EQ(retry.x + 2.0f, item("RetryButtonShadow").x);
        EXPECT_FLOAT_EQ(retry.y + 2.0f, item("RetryButtonShadow").y);
        EXPECT_EQ(6, retry.font);
        EXPECT_EQ(keyboard ? "RetryButton [1]" : "RetryButton", retry.text);
        EXPECT_FLOAT_EQ(keyboard ? 0.0f : 1.0f, item("RetryButtonIcon").colour[3]) << "no pad icon with keys";
        EXPECT_EQ("confirm_button", item("RetryButtonIcon").frame);
        // The retry label ends at its place, so a key-named label stays on the
        // screen; its icon stands outside it, the exit's on the other side.
        ASSERT_TRUE(retry.textItem);
        EXPECT_EQ(int32_t(kTextAlignRight), retry.textItem->hAlign);
        EXPECT_EQ(int32_t(kTextAlignRight), item("RetryButtonShadow").textItem->hAlign);
        EXPECT_GT(item("RetryButtonIcon").x, 0.86f * 1280.0f);
        EXPECT_EQ(int32_t(kTextAlignLeft), item("exitText").textItem->hAlign);
        EXPECT_LT(item("exitTextIcon").x, 0.14f * 1280.0f);
        resultsState->exit(kStateUnlockScreen);
    }
}

// Every prompt of the sheet names its key with the keyboard, and no pad button
// stands beside it: a pad's button picture with no key (the filter's "Y", the
// view toggle's "X") told a keyboard player nothing.
TEST_F(resultsSheetLayout, EveryPadGlyphGivesWayToItsKeyInKeyboardMode) {
    const struct {
        const char* icon;
        const char* label;
        const char* keys;
    } prompts[] = {
        {"RetryButtonIcon", "RetryButton", "[1]"},
        {"exitTextIcon", "exitText", "[2]"},
        {"ViewToggleIcon", "ViewToggleLabel", "[4]"},
        {"SkipSnapshotIcon", "SkipSnapshotLabel", "[8]"},
        // The filter turns with left and right.
        {"FilterButton", "FilterText", "[256] [512]"},
    };
    setGoals(1, {{10.0f, 0}});
    stats().banked = 500;
    for (bool keyboard : {false, true}) {
        host.keyboard = keyboard;
        resultsState->enter(15);
        // Past the count, with the snapshot view's prompts shown too.
        for (int i = 0; i < 600 && resultsState->tally.tallyState != gaResultsTally::kDone; ++i) resultsState->update();
        resultsState->update();
        for (const auto& p : prompts) {
            SCOPED_TRACE(std::string(p.label) + (keyboard ? " keyboard" : " pad"));
            const std::string& text = item(p.label).text;
            const bool namesKeys = text.size() > std::strlen(p.keys) &&
                                   text.compare(text.size() - std::strlen(p.keys), std::string::npos, p.keys) == 0;
            EXPECT_EQ(keyboard, namesKeys) << text;
            EXPECT_FLOAT_EQ(keyboard ? 0.0f : 1.0f, item(p.icon).colour[3]);
        }
        // The filter's label keeps its keys as the filter changes.
        resultsState->setLeaderboardFilter(gaResults::kFilterFriends);
        resultsState->update();
        EXPECT_EQ(keyboard, item("FilterText").text.find("[256] [512]") != std::string::npos) << item("FilterText").text;
        resultsState->exit(kStateUnlockScreen);
    }
}

TEST_F(resultsSheetLayout, TheSnapshotViewSwapsTheSheetForTheScene) {
    resultsState->enter(15);
    resultsState->showSnapshotView(true);
    for (float alpha : resultsState->sheet.groupAlpha) EXPECT_FLOAT_EQ(0.0f, alpha);
    EXPECT_FALSE(item("PassFailText").visible);
    EXPECT_TRUE(host.screenEffects);
    EXPECT_EQ("viewResultsLabel", item("ViewToggleLabel").text);
    EXPECT_FALSE(item("SkipSnapshotLabel").visible) << "no second snapshot to skip to";
    resultsState->darkenLevel = 0.3f;
    resultsState->showSnapshotView(false);
    EXPECT_FLOAT_EQ(0.8f, resultsState->darkenLevel);
    EXPECT_TRUE(item("PassFailText").visible);
    EXPECT_FALSE(host.screenEffects);
    EXPECT_EQ("viewSnapshotsLabel", item("ViewToggleLabel").text);
}

TEST_F(resultsSheetLayout, EveryPartIsReleasedOnExitButNotForAPopUp) {
    resultsState->enter(15);
    const size_t built = resultsState->sheet.items.size();
    EXPECT_GT(built, 80u);
    EXPECT_GT(host.added, 50);
    resultsState->exit(kStateConfirm);
    EXPECT_EQ(built, resultsState->sheet.items.size());
    resultsState->exit(kStateUnlockScreen);
    EXPECT_TRUE(resultsState->sheet.items.empty());
    EXPECT_EQ(host.added, host.removed);
}

// A goal row's mark is a strip of two frames on the sheet: the open goal's
// (an empty trophy) until the tally reaches the goal, then the met goal's (a
// whole trophy) in the highlight colour. In the drag race, with 200 feet left
// against goals of 500, 300 and 150, the first two rows are met.
TEST_F(resultsSheetLayout, AMetGoalsMarkTurnsToItsSecondFrame) {
    setGoals(14, {{500.0f, 0}, {300.0f, 0}, {150.0f, 0}});
    stats().goalDistance = 200.0f;
    resultsState->enter(15);
    for (int row = 0; row < 3; ++row) {
        ASSERT_TRUE(item("CheckX#" + std::to_string(row)).visual) << row;
        EXPECT_EQ(0, item("CheckX#" + std::to_string(row)).visual->frame) << row;
    }
    for (int i = 0; i < 600; ++i) resultsState->update();
    const bool met[3] = {true, true, false};
    for (int row = 0; row < 3; ++row) {
        const gaResultsSheetItem& check = item("CheckX#" + std::to_string(row));
        EXPECT_EQ(met[row] ? 1 : 0, check.visual->frame) << row;
        EXPECT_EQ(met[row] ? "CheckX_ticked" : "CheckX", check.frame) << row;
        if (met[row]) EXPECT_FLOAT_EQ(0.4235f, check.colour[1]) << row;
    }
}

TEST_F(resultsSheetLayout, TheStandingsHideTheGoalChecks) {
    resultsState->enter(15);
    resultsState->showHotSeatStandings();
    EXPECT_FALSE(item("CheckX#0").visible);
    EXPECT_TRUE(item("LeaderboardName#0").visible);
    EXPECT_EQ(3, resultsState->tally.introPhase);
    EXPECT_FLOAT_EQ(1.0f, resultsState->sheet.groupAlpha[2]);
}

}  // namespace

namespace {

// Texts become UI text items: laid out in their font (the bonus box's in the
// sheet's small font, "font_a_small" of the UI manager's table), shown with the
// sheet and following the record's text; the default host measures in the font.
TEST_F(resultsSheetLayout, TextsAreTextItemsShownWithTheSheet) {
    elUIManager* ui = elUIManager::createInstance();
    ui->fonts[kFontASmall] = uitest::font();
    setGoals(1, {{10.0f, 0}});
    stats().banked = 500;
    resultsState->enter(15);
    gaResultsSheetItem& label = item("TimeBonusStr");
    ASSERT_TRUE(label.textItem);
    EXPECT_EQ(label.textItem->font.get(), ui->fonts[kFontASmall].get());
    EXPECT_EQ(label.textItem->text, label.text);
    for (int i = 0; i < 600 && resultsState->tally.tallyState != gaResultsTally::kDone; ++i) resultsState->update();
    gaResultsSheetItem& exitText = item("exitText");
    ASSERT_TRUE(exitText.textItem);
    EXPECT_TRUE(exitText.textItem->isTextShown());
    EXPECT_FALSE(label.textItem->isTextShown());  // no bonus: the box stays hidden
    exitText.text = "abc";
    resultsState->presentSheet();
    EXPECT_EQ(exitText.textItem->text, "abc");
    gaResultsHost fallback;
    EXPECT_FLOAT_EQ(fallback.measureText("ab", kFontASmall), 20.0f);
    EXPECT_FLOAT_EQ(fallback.measureText("ab", 5), 24.0f);  // no such font: 12 a character
    resultsState->exit(kStateUnlockScreen);
    elUIManager::destroyInstance();
}

}  // namespace
