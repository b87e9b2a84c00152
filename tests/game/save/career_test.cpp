// The career rules over a small table: grade points, opening events and a
// colour's vehicles, stage and colour queries, and the event set-up that
// choosing an event makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/loading/loadsavescreen.h"
#include "support/flowworld.h"
#include "support/memorysavedevice.h"

namespace {

// green: two stages (stage2 holds a special event); blue: one stage whose
// events open by points, by name only, or without predecessors; red: four
// stages; "testtrack" belongs to no colour; yellow has no groups.
const char* const kCareer = R"(
progression = {
  green_stage1 = {
    g1 = { game = 1, eventOrder = 1 },
    g2 = { game = 1, eventOrder = 2 },
  },
  green_stage2 = {
    g3 = { game = 1, eventOrder = 1, predecessors = { { 4, "g1", "g2" } } },
    g4 = { game = 2, eventOrder = 2 },
    g5 = { game = 1, eventOrder = 3 },
  },
  blue_stage1 = {
    b1 = { game = 1, eventOrder = 1 },
    b_points = { game = 1, eventOrder = 2, predecessors = { { 3, "b1", "b2" } } },
    b_named = { game = 1, eventOrder = 3, predecessors = { { "b1" } } },
    b_unknown = { game = 1, eventOrder = 4, predecessors = { { "nothing" } } },
    b2 = { game = 1, eventOrder = 5, storyVideo = "blue_intro" },
  },
  red_stage1 = { r1 = { game = 1, eventOrder = 1 } },
  red_stage2 = { r2 = { game = 1, predecessors = { { 1, "r1" } } } },
  red_stage3 = { r3 = { game = 1, predecessors = { { 1, "r2" } } } },
  red_stage4 = { r4 = { game = 1, predecessors = { { 1, "r3" } } } },
  testtrack = { t1 = { game = 1 } },
}
)";

// Each item is paired with either an event name or a number. In these tests a name-paired vehicle
// opens once that event is graded and the player drives that event's colour, while the
// number-paired "kelvo" stays locked.
const char* const kLocked = R"(
items = { {"yorrel", "b1"}, {"swevel", "b2"}, {"kelvo", 250}, {"quontel", "g1"} }
)";

class CareerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both tables are registered before gaProgression::create; later changes to them need an
        // explicit career->load(), as in ChoosingAnEventTakesTheColourFromItsGroupName.
        world.files.add("config/progression.luac", kCareer);
        world.files.add("config/locked.luac", kLocked);
        setup = gaEventSetup::create();
        gaStateManager::create();
        career = gaProgression::create();
        unlocks = gaUnlockManager::create();
        save = gaSaveGame::create();
        // The game's initialisation refreshes once the save game exists.
        career->refreshUnlocks();
        // Starts every test from a clean chunk, so a later check on dirty sees only that test's
        // own writes.
        save->progression->dirty = 0;
    }
    // Looks up an event by name and reports the name if it is absent.
    const gaEventInfo& event(const char* name) {
        const gaEventInfo* e = career->findEvent(elName(name));
        EXPECT_NE(nullptr, e) << name;
        return *e;
    }
    // Writes the grade straight into the save's record at the event's eventIndex, bypassing any
    // progression logic.
    void grade(const char* name, int32_t g) {
        save->progression->eventRecords[static_cast<size_t>(event(name).eventIndex)].setGrade(
            static_cast<uint32_t>(g));
    }
    int32_t state(const char* name) { return event(name).getProgressState(); }
    // Turns names into strings so that vector comparisons print readable values when they fail.
    static std::vector<std::string> texts(const std::vector<elName>& names) {
        std::vector<std::string> out;
        for (const elName& n : names) out.push_back(n.c_str());
        return out;
    }

    flowWorld world;
    memorySaveDevice device;
    gaEventSetup* setup = nullptr;
    gaProgression* career = nullptr;
    gaUnlockManager* unlocks = nullptr;
    gaSaveGame* save = nullptr;
};

// Grade 3 gives 2 career points but 3 stage points, and grades 4 and 5 both give 3 on each scale.
// All grades are cleared on every row so that g1, the only event in green stage 1, is the sole
// contributor.
TEST_F(CareerTest, GradePointsOnBothScales) {
    const struct {
        uint32_t grade;
        int32_t career;
        int32_t stage;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 2, 3}, {4, 3, 3}, {5, 3, 3}};
    for (const auto& c : cases) {
        for (auto& r : save->progression->eventRecords) r.setGrade(0);
        grade("g1", static_cast<int32_t>(c.grade));
        EXPECT_EQ(c.career, save->progression->sumEventGradePoints()) << c.grade;
        EXPECT_EQ(c.stage, career->getStagePoints(0, 0, true)) << c.grade;
        EXPECT_EQ(c.stage, gaProgression::stagePointsForGrade(static_cast<int32_t>(c.grade))) << c.grade;
    }
}

TEST_F(CareerTest, HubStageThresholds) {
    const struct {
        int32_t points;
        int32_t stage;
    } cases[] = {{0, 0}, {24, 0}, {25, 1}, {49, 1}, {50, 2}, {74, 2}, {75, 3}, {99, 3}, {100, 4}, {124, 4}, {125, 5},
                 {400, 5}};
    // Each 25 points is one stage, capped at 5: for example 74 gives 2, 75 gives 3, and 400 gives
    // 5.
    for (const auto& c : cases) EXPECT_EQ(c.stage, hubStageFromPoints(c.points)) << c.points;
    for (auto& r : save->progression->eventRecords) r.setGrade(4);
    // Every record at grade 4 is worth 3 career points, so the hub stage must match 3 times the
    // record count.
    const int32_t points = 3 * static_cast<int32_t>(save->progression->eventRecords.size());
    EXPECT_EQ(hubStageFromPoints(points), getHubStage());
}

TEST_F(CareerTest, PredecessorRulesOpenEvents) {
    // Without predecessors an event opens at once and is not reported; a list
    // of names alone opens as soon as one of them exists, whatever its grade.
    EXPECT_EQ(1, state("b1"));
    EXPECT_EQ(1, state("b_named"));
    EXPECT_EQ(1, state("g1"));
    // "nothing" names no event, so b_unknown never opens.
    EXPECT_EQ(0, state("b_unknown"));
    EXPECT_EQ(0, state("b_points"));

    // Points over the named events: grade 2 on b1 is not enough, grade 3 is.
    std::vector<elName> names;
    // Grade 2 gives 2 stage points, short of b_points' 3.
    grade("b1", 2);
    career->collectNewUnlocks(names);
    EXPECT_EQ(0, state("b_points"));
    EXPECT_TRUE(names.empty());
    // Grade 3 gives 3 points, which meets the threshold, so b_points opens, is reported once and
    // marks the chunk dirty.
    grade("b1", 3);
    career->collectNewUnlocks(names);
    EXPECT_EQ(1, state("b_points"));
    EXPECT_EQ(std::vector<std::string>{"b_points"}, texts(names));
    EXPECT_TRUE(save->progression->dirty);

    // Stage points add up over several predecessors: 2 + 2 reach 4.
    names.clear();
    grade("g1", 2);
    career->collectNewUnlocks(names);
    EXPECT_EQ(0, state("g3"));
    grade("g2", 2);
    career->collectNewUnlocks(names);
    EXPECT_EQ(1, state("g3"));
    EXPECT_EQ(std::vector<std::string>{"g3"}, texts(names));
}

// b_points' points would be met here, yet its state 4 is neither lowered to 1 nor reported again.
TEST_F(CareerTest, ResultStatesCountAsOpen) {
    // The results write 3 (attempted) and 4 (passed): neither is locked.
    event("b_points").setProgressState(4);
    grade("b1", 3);
    std::vector<elName> names;
    career->collectNewUnlocks(names);
    EXPECT_EQ(4, state("b_points"));
    EXPECT_TRUE(names.empty());
}

// With blue driven, yorrel (tied to b1) opens at grade 1, while swevel waits for the ungraded b2.
// quontel belongs to green's g1, so it is not opened for a blue driver.
TEST_F(CareerTest, AColoursVehicleOpensOnceItsEventIsGraded) {
    setup->driverColour = kDriverBlue;
    std::vector<elName> names;
    career->collectNewUnlocks(names);
    EXPECT_TRUE(unlocks->isLocked(elName("yorrel")));
    grade("b1", 1);
    career->collectNewUnlocks(names);
    EXPECT_FALSE(unlocks->isLocked(elName("yorrel")));
    EXPECT_TRUE(unlocks->isLocked(elName("swevel")));
    // Bought items and other colours' vehicles stay as they are.
    EXPECT_TRUE(unlocks->isLocked(elName("kelvo")));
    EXPECT_TRUE(unlocks->isLocked(elName("quontel")));
    EXPECT_EQ(std::vector<std::string>{"yorrel"}, texts(names));

    // Names unlocked elsewhere join the list once.
    career->pendingUnlockNames.push_back(elName("kelvo"));
    names.clear();
    // collectNewUnlocks moves the pending names into the output and empties the pending list.
    career->collectNewUnlocks(names);
    EXPECT_EQ(std::vector<std::string>{"kelvo"}, texts(names));
    EXPECT_TRUE(career->pendingUnlockNames.empty());
}

TEST_F(CareerTest, RefreshNeedsASaveGameAndFollowsEveryReset) {
    career->pendingUnlockNames.push_back(elName("kelvo"));
    gaSaveGame::destroy();
    // Without a save game the refresh counter does not move and the pending names are kept.
    const uint32_t before = career->refreshes;
    career->refreshUnlocks();
    EXPECT_EQ(before, career->refreshes);
    EXPECT_EQ(1u, career->pendingUnlockNames.size());

    save = gaSaveGame::create();
    // Once a save game exists the refresh goes through and drains the pending names.
    career->refreshUnlocks();
    EXPECT_TRUE(career->pendingUnlockNames.empty());
    // A reset of the profile's chunk opens the events without predecessors again.
    save->progression->reset();
    EXPECT_EQ(1, state("g1"));
    EXPECT_EQ(1, state("b_named"));
    EXPECT_EQ(0, state("b_points"));
}

TEST_F(CareerTest, StagePointsAndTheirMaximum) {
    // green stage2: two ordinary events and one special.
    EXPECT_EQ(7, career->getStageMaxPoints(1, 0, true));
    EXPECT_EQ(6, career->getStageMaxPoints(1, 0, false));
    grade("g4", 1);
    grade("g5", 4);
    // With specials, g4 at grade 1 adds 1 to g5's 3, giving 4; without them only g5's 3 is left.
    EXPECT_EQ(4, career->getStagePoints(1, 0, true));
    EXPECT_EQ(3, career->getStagePoints(1, 0, false));
    // A stage without a group of its own falls back to the colour's first group.
    EXPECT_EQ(career->getStageMaxPoints(0, 0, true), career->getStageMaxPoints(4, 0, true));
    // A colour without groups answers 0 everywhere.
    EXPECT_EQ(0, career->getStagePoints(0, 2, true));
    EXPECT_EQ(0, career->getStageMaxPoints(0, 2, true));
    EXPECT_FLOAT_EQ(0.0f, career->getCompletionRatio(2));
}

TEST_F(CareerTest, CompletionRatioAndColourComplete) {
    // green: stage1 max 6 counted for stages 0, 2..5 (fallback) and stage2 7.
    const float maximum = 5 * 6.0f + 7.0f;
    grade("g1", 4);
    // g1 at grade 4 is 3 stage points, and green stage 1 is counted for five stages, so the ratio
    // is 15 / 37.
    EXPECT_FLOAT_EQ(5 * 3.0f / maximum, career->getCompletionRatio(0));
    EXPECT_FALSE(career->isColourComplete(0));
    for (const char* n : {"g2", "g3", "g4", "g5"}) grade(n, 1);
    // With every green event graded at least 1, green counts as complete, while red (colour 3),
    // all ungraded, does not.
    EXPECT_TRUE(career->isColourComplete(0));
    EXPECT_FALSE(career->isColourComplete(3));
}

TEST_F(CareerTest, HighestReachedStage) {
    setup->driverColour = kDriverRed;
    EXPECT_EQ(0, career->getHighestReachedStage());
    // r4 lies in red's fourth group, so opening it makes the highest reached stage index 3; yellow
    // has no groups and answers 0.
    event("r4").setProgressState(1);
    EXPECT_EQ(3, career->getHighestReachedStage());
    setup->driverColour = kDriverYellow;
    EXPECT_EQ(0, career->getHighestReachedStage());
}

TEST_F(CareerTest, StageRequiredPoints) {
    setup->driverColour = kDriverGreen;
    EXPECT_EQ(0, career->getStageRequiredPoints(0));
    // The 4 matches g3's predecessor threshold in green stage 2; stage 0 has no threshold.
    EXPECT_EQ(4, career->getStageRequiredPoints(1));
    setup->driverColour = kDriverYellow;
    EXPECT_EQ(0, career->getStageRequiredPoints(0));
}

TEST_F(CareerTest, EventsByColour) {
    const struct {
        const char* name;
        int32_t colour;
    } cases[] = {{"g1", 0}, {"b1", 1}, {"r1", 3}, {"t1", -2}, {"nothing", -2}};
    // Only the event's own colour answers true; -2 matches none of 0 to 3, which covers "t1" in
    // testtrack and an unknown name.
    for (const auto& c : cases)
        for (int32_t colour = 0; colour < 4; ++colour)
            EXPECT_EQ(c.colour == colour, save->progression->isEventForColour(elName(c.name), colour))
                << c.name << " " << colour;

    // Every blue event at grade 1 but the excepted one; specials only when asked.
    for (const char* n : {"b1", "b_points", "b_named", "b_unknown"}) grade(n, 1);
    // The arguments read as grade, excepted name, colour and include-specials. b2 is left
    // ungraded, so blue passes only when b2 is excepted.
    EXPECT_FALSE(save->progression->allEventsHaveGrade(1, elName(), 1, true));
    EXPECT_TRUE(save->progression->allEventsHaveGrade(1, elName("b2"), 1, true));
    for (const char* n : {"g1", "g2", "g3", "g5"}) grade(n, 2);
    // g4, the special, is ungraded, so green at grade 2 fails when specials are counted and passes
    // without them.
    EXPECT_FALSE(save->progression->allEventsHaveGrade(2, elName(), 0, true));
    EXPECT_TRUE(save->progression->allEventsHaveGrade(2, elName(), 0, false));
}

TEST_F(CareerTest, SettingAnEventsStateMarksTheChunkOnlyOnChange) {
    career->setEventState(elName("b_points"), 0x21);
    // The state reads back as 1 while the stored grade stays 0; setting the same state again does
    // not mark the chunk.
    EXPECT_EQ(1, state("b_points"));
    EXPECT_EQ(0u, save->progression->gradeAt(event("b_points").eventIndex));
    EXPECT_TRUE(save->progression->dirty);
    save->progression->dirty = 0;
    career->setEventState(elName("b_points"), 1);
    EXPECT_FALSE(save->progression->dirty);
}

TEST_F(CareerTest, AnEventBeyondTheProfileReadsLockedAndUngraded) {
    // The profile is shrunk to three records, so t1's index lies outside it. Writes to t1 are
    // dropped without marking the chunk, and reads return 0.
    save->sizeEvents(3);
    save->progression->dirty = 0;
    const gaEventInfo& last = event("t1");
    ASSERT_GE(last.eventIndex, 3);
    last.setProgressState(1);
    last.raiseProgressionGrade(4);
    EXPECT_EQ(0, last.getProgressState());
    EXPECT_EQ(0u, save->progression->gradeAt(last.eventIndex));
    EXPECT_FALSE(save->progression->dirty);
    EXPECT_FALSE(career->isColourComplete(3));
}

TEST_F(CareerTest, ChoosingAnEventTakesTheColourFromItsGroupName) {
    const struct {
        const char* group;
        int32_t colour;
    } cases[] = {{"red_green_blue", kDriverRed},  {"blue_green", kDriverGreen}, {"yellow_blue", kDriverBlue},
                 {"yellow_stage1", kDriverYellow}, {"testtrack", kDriverBlue}};
    for (const auto& c : cases) {
        // Each row replaces the table and reloads it, and driverColour is reset to blue first. A
        // group whose name gives no colour, such as "testtrack", therefore leaves blue in place.
        world.files.add("config/progression.luac",
                        std::string("progression = { ") + c.group + " = { e = { game = 1 } } }");
        career->load();
        setup->driverColour = kDriverBlue;
        ASSERT_TRUE(career->selectEvent(elName("e"), false, false)) << c.group;
        EXPECT_EQ(c.colour, setup->driverColour) << c.group;
    }
}

TEST_F(CareerTest, AStoryVideoReachesTheLoadingScreenCut) {
    auto* screen = static_cast<gaLoadSaveScreen*>(gaStateManager::instance()->getState(kStateLoadSave));
    ASSERT_NE(nullptr, screen);
    // Choosing b2 copies its storyVideo into the load/save screen and sets the flag.
    ASSERT_TRUE(career->selectEvent(elName("b2"), false, false));
    EXPECT_STREQ("blue_intro", screen->storyVideo);
    EXPECT_TRUE(screen->storyVideoSet);
    const std::string longName(400, 'v');
    // A 400-character name is cut to 255 characters; leaving the screen for the race clears both
    // the name and the flag.
    career->setStoryVideo(longName.c_str());
    EXPECT_EQ(std::string(255, 'v'), screen->storyVideo);
    screen->exit(kStateRace);
    EXPECT_STREQ("", screen->storyVideo);
    EXPECT_FALSE(screen->storyVideoSet);
}

}  // namespace
