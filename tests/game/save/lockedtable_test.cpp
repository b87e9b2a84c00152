/*
 * Checks gaReadLockedTable, which reads the items table of the locked-items script from
 * memoryFileManager into rows of name, unlock event or cost, and row index; SetUp initialises the
 * script context pool before any script runs. Names and events come back lowercased, and every
 * input row keeps its place even when it is malformed.
 */
#include <gtest/gtest.h>

#include "engine/core/scripts/scriptcontext.h"
#include "game/save/lockedtable.h"
#include "support/memoryfiles.h"

namespace {

class LockedTableTest : public ::testing::Test {
protected:
    void SetUp() override { elScriptContext::initPool(); }
    memoryFileManager files;
};

TEST_F(LockedTableTest, RowsGiveEventsOrTruncatedCosts) {
    files.add("scripts/config/locked.luac",
              "items = { {'Quontel', 'G7_Event'}, {'quontel_liv2', 250.9}, {'quontel_liv3', 0},"
              " {'big', 3e12}, {'minus', -4.5}, {'quontel', 5} }");
    std::vector<gaLockedItem> rows = gaReadLockedTable();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_STREQ(rows[0].name.c_str(), "quontel");
    EXPECT_STREQ(rows[0].unlockEvent.c_str(), "g7_event");
    // A row whose second value is a string takes it as the unlock event and keeps cost 0.
    EXPECT_EQ(rows[0].cost, 0);
    EXPECT_EQ(rows[1].cost, 250);
    EXPECT_FALSE(rows[1].unlockEvent.isValid());
    EXPECT_EQ(rows[2].cost, 0);
    // 3e12 clamps to INT32_MAX, while -4.5 gives 0 and 250.9 truncates to 250.
    EXPECT_EQ(rows[3].cost, INT32_MAX);
    EXPECT_EQ(rows[4].cost, 0);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].rowIndex, static_cast<int32_t>(i));
}

TEST_F(LockedTableTest, MalformedRowsKeepTheirPlace) {
    files.add("scripts/config/locked.luac",
              "items = { {'a', 1}, 'not a row', {}, {'b'}, {3, 'x'}, {'c', true}, {'d', {}}, {'e', 'ev'} }");
    std::vector<gaLockedItem> rows = gaReadLockedTable();
    ASSERT_EQ(rows.size(), 8u);
    // Rows 1 to 6 are each malformed yet keep their index, with no name and cost 0, so row 7 still
    // reports index 7.
    for (int i = 1; i <= 6; ++i) {
        EXPECT_FALSE(rows[i].name.isValid()) << i;
        EXPECT_EQ(rows[i].rowIndex, i);
        EXPECT_EQ(rows[i].cost, 0);
    }
    EXPECT_STREQ(rows[7].name.c_str(), "e");
    EXPECT_EQ(rows[7].rowIndex, 7);
}

TEST_F(LockedTableTest, MissingScriptOrGlobalGivesAnEmptyTable) {
    // No script, a script without items, or items that is not a table: each gives an empty result.
    EXPECT_TRUE(gaReadLockedTable().empty());
    files.add("scripts/config/locked.luac", "other = 1");
    EXPECT_TRUE(gaReadLockedTable().empty());
    files.add("scripts/config/locked.luac", "items = 'text'");
    EXPECT_TRUE(gaReadLockedTable().empty());
}

}  // namespace
