/*
 * Checks gaReadProgressionGroups, which turns the script's progression table into groups of event
 * records and writes the event and group counts. read() stores a script in memory, builds a script
 * context for it and reads its progression global; the counts start at -1 so an unwritten count
 * shows. The tests cover sorting, number conversion, defaults, predecessor forms and tables that
 * are missing or of the wrong kind.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/save/progressiontable.h"
#include "support/memoryfiles.h"

namespace {

class ProgressionTableTest : public ::testing::Test {
protected:
    void SetUp() override { elScriptContext::initPool(); }
    // Each call replaces the same script file and builds a fresh context, so one test can read
    // twice.
    std::vector<gaProgression::Group> read(const std::string& source) {
        files.add("scripts/config/table.luac", source);
        elSSP<elScriptContext> context = elScriptContext::create(elResource("config/table"));
        std::vector<gaProgression::Group> groups;
        gaReadProgressionGroups(context->getGlobal("progression"), groups, eventCount, groupCount);
        return groups;
    }
    memoryFileManager files;
    int32_t eventCount = -1;
    int32_t groupCount = -1;
};

TEST_F(ProgressionTableTest, GroupsSortByteWiseAndEventsByOrderThenName) {
    auto groups = read(
        "progression = {"
        " green_stage2 = { b = { eventOrder = 2 }, a = { eventOrder = 2 }, first = {}, c = { eventOrder = 1 } },"
        " green_stage10 = { x = { eventOrder = 5 } },"
        " broken = 7,"
        " red_stage1 = { y = {}, notanevent = 'text' } }");
    ASSERT_EQ(groups.size(), 3u);
    // Byte-wise, "green_stage10" sorts before "green_stage2" because '1' (0x31) is below '2'
    // (0x32); "broken = 7" is not a table and gives no group.
    EXPECT_EQ(groups[0].text, "green_stage10");
    EXPECT_EQ(groups[1].text, "green_stage2");
    EXPECT_EQ(groups[2].text, "red_stage1");
    // 4 + 1 + 1 events: the notanevent string in red_stage1 is not counted.
    EXPECT_EQ(eventCount, 6);
    const auto& g2 = groups[1].events;
    ASSERT_EQ(g2.size(), 4u);
    // An event with no eventOrder sorts first; a and b share order 2 and fall back to their names.
    EXPECT_STREQ(g2[0].eventName.c_str(), "first");
    EXPECT_STREQ(g2[1].eventName.c_str(), "c");
    EXPECT_STREQ(g2[2].eventName.c_str(), "a");
    EXPECT_STREQ(g2[3].eventName.c_str(), "b");
    EXPECT_EQ(groups[2].events.size(), 1u);
}

TEST_F(ProgressionTableTest, EqualOrdersGiveTheSameIndicesWhateverTheIterationOrder) {
    // The same events written in two orders, and so iterated differently.
    auto one = read("progression = { g = { e1 = {eventOrder=1}, e2 = {eventOrder=1}, e3 = {eventOrder=1}, e4 = {} } }");
    auto two = read("progression = { g = { e4 = {}, e3 = {eventOrder=1}, e2 = {eventOrder=1}, e1 = {eventOrder=1} } }");
    ASSERT_EQ(one[0].events.size(), two[0].events.size());
    for (size_t i = 0; i < one[0].events.size(); ++i)
        EXPECT_EQ(one[0].events[i].eventName, two[0].events[i].eventName) << i;
}

TEST_F(ProgressionTableTest, NumbersAreTruncatedAndDefaultsHold) {
    auto groups = read(
        "progression = { g = {"
        " e = { Laps = 3.9, opponents = 260, HudIcon = -2.5, start = 1e30, game = 1.7, eventOrder = 2.9,"
        "       goals = { {14, 2.8, 9.5}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3} },"
        "       opponentRB = {1, 2, 3, 4, 5}, opponentSM = {7} },"
        " d = {} } }");
    ASSERT_EQ(groups.size(), 1u);
    const gaEventInfo& d = groups[0].events[0];
    const gaEventInfo& e = groups[0].events[1];
    EXPECT_EQ(e.laps, 3);
    // 260 comes back as 4, its low byte; the other numbers truncate toward zero (-2.5 to -2, 2.9
    // to 2) and 1e30 clamps to INT32_MAX.
    EXPECT_EQ(e.opponents, 4);
    EXPECT_EQ(e.hudIcon, -2);
    EXPECT_EQ(e.start, INT32_MAX);
    EXPECT_EQ(e.game, 1);
    EXPECT_EQ(e.eventOrder, 2);
    // Each goal is {type, parameter, value}: type and parameter truncate, value stays a float.
    EXPECT_EQ(e.goals[0].type, 14);
    EXPECT_EQ(e.goals[0].parameter, 2);
    EXPECT_FLOAT_EQ(e.goals[0].value, 9.5f);
    EXPECT_EQ(e.goals[2].type, 2);
    // opponentRB fills row 0 and opponentSM row 1; {7} sets only its first entry, leaving the rest
    // at their defaults.
    EXPECT_FLOAT_EQ(e.opponentMultipliers[0][3], 4.0f);
    EXPECT_FLOAT_EQ(e.opponentMultipliers[1][0], 7.0f);
    EXPECT_FLOAT_EQ(e.opponentMultipliers[1][1], gaEventInfo().opponentMultipliers[1][1]);
    // Defaults.
    EXPECT_TRUE(d.exitTriggersFail);
    // d, an empty table, keeps every default; unused goals carry type -1.
    EXPECT_STREQ(d.wingVariants[0].c_str(), "skyvrolt");
    EXPECT_STREQ(d.wingVariants[4].c_str(), "skyvrolt");
    for (const auto& goal : d.goals) EXPECT_EQ(goal.type, -1);
    EXPECT_EQ(d.laps, 0);
    EXPECT_FALSE(d.art.isValid());
}

TEST_F(ProgressionTableTest, PredecessorForms) {
    auto groups = read(
        "progression = { g = {"
        " a = { eventOrder = 1 },"
        " b = { eventOrder = 2, predecessors = { {'a'} } },"
        " c = { eventOrder = 3, predecessors = { {5, 'a', 'b'} } },"
        " d = { eventOrder = 4, predecessors = { {'a', 7, {}, true, 'nosuch'} } },"
        " e = { eventOrder = 5, predecessors = { 'a' } } } }");
    const auto& ev = groups[0].events;
    ASSERT_EQ(ev.size(), 5u);
    ASSERT_EQ(ev[1].predecessors.size(), 1u);
    EXPECT_STREQ(ev[1].predecessors[0].name.c_str(), "a");
    EXPECT_EQ(ev[1].predecessors[0].requiredPoints, 0);
    // A leading number becomes its own predecessor holding the required points and no name,
    // followed by one entry per name.
    ASSERT_EQ(ev[2].predecessors.size(), 3u);
    EXPECT_EQ(ev[2].predecessors[0].requiredPoints, 5);
    EXPECT_FALSE(ev[2].predecessors[0].name.isValid());
    EXPECT_STREQ(ev[2].predecessors[2].name.c_str(), "b");
    // Malformed elements are skipped; the names stay.
    ASSERT_EQ(ev[3].predecessors.size(), 2u);
    EXPECT_STREQ(ev[3].predecessors[1].name.c_str(), "nosuch");
    // A bare string in place of an inner table gives no predecessors.
    EXPECT_TRUE(ev[4].predecessors.empty());
}

TEST_F(ProgressionTableTest, MissingOrOddTablesGiveNothing) {
    EXPECT_TRUE(read("other = 1").empty());
    EXPECT_EQ(eventCount, 0);
    EXPECT_TRUE(read("progression = 'text'").empty());
    // A group keyed by a number instead of a string yields nothing.
    EXPECT_TRUE(read("progression = { [1] = { e = {} } }").empty());
}

}  // namespace
