// Starting grids from "config/grid".
#include <gtest/gtest.h>

#include "game/base/startinggrid.h"
#include "support/flowworld.h"

namespace {

// Each test gets a fresh gaStartingGrid from create() and destroys it afterwards. script() puts
// text into the world's files as "config/grid.luac", which is what load() reads: removing that
// file leaves load() with nothing. A second script() call must make the new text the one loaded,
// which the "startingGrids = 5" case relies on.
class startingGridTest : public ::testing::Test {
protected:
    void SetUp() override { grid = gaStartingGrid::create(); }
    void TearDown() override { gaStartingGrid::destroy(); }
    void script(const std::string& text) { world.files.add("config/grid.luac", text); }
    flowWorld world;
    gaStartingGrid* grid = nullptr;
};

// Each entry covers one loader case: "ten" has ten rows, "Twin" and "TWIN" differ only in case,
// "short" has short rows, "odd" mixes in non-table entries, "notalist" is not a table, and 7 is a
// numeric key.
const char* const kGrids = R"(
startingGrids = {
  ten = { {1,2,3},{2,0,0},{3,0,0},{4,0,0},{5,0,0},{6,0,0},{7,0,0},{8,0,0},{9,0,0},{10,0,0} },
  Twin = { {1,1,1},{2,2,2},{3,3,3},{4,4,4},{5,5,5},{6,6,6},{7,7,7},{8,8,8} },
  TWIN = { {9,9,9},{1,1,1},{1,1,1},{1,1,1},{1,1,1},{1,1,1},{1,1,1},{1,1,1} },
  short = { {1,2,3}, {4,5} },
  odd = { "text", 5, {1,2,3} },
  notalist = 12,
  [7] = { {1,1,1} },
}
)";

// Only the first eight of the ten rows are kept. Each row is read as {x, y, z}, so row 0 {1,2,3}
// gives y=2 and z=3, and row 7 {8,0,0} gives x=8.
TEST_F(startingGridTest, ATenPositionGridYieldsEight) {
    script(kGrids);
    grid->load("ten");
    ASSERT_EQ(8u, grid->positions.size());
    EXPECT_FLOAT_EQ(2.0f, grid->positions[0].y);
    EXPECT_FLOAT_EQ(3.0f, grid->positions[0].z);
    EXPECT_FLOAT_EQ(8.0f, grid->positions[7].x);
    EXPECT_STREQ("ten", grid->gridName.c_str());
}

// "twin" matches both "Twin" and "TWIN", and each match appends its eight rows, giving 16. The x
// values sum as 1+…+8 = 36 from Twin plus 9+7×1 = 16 from TWIN.
TEST_F(startingGridTest, KeysMatchInAnyCaseAndEveryMatchAppends) {
    script(kGrids);
    grid->load("twin");
    ASSERT_EQ(16u, grid->positions.size());
    float sum = 0.0f;
    for (const elVec3& p : grid->positions) sum += p.x;
    EXPECT_FLOAT_EQ(36.0f + 16.0f, sum);
}

// Missing rows and missing coordinates become zero: {4,5} gives z=0, and rows 2 to 7 of "short"
// are all zero. In "odd", "text" and 5 become zero vectors while {1,2,3} stays third. A second
// load replaces the first load's positions instead of adding to them, so the size is 8, not 16.
TEST_F(startingGridTest, ShortListsAndOddEntriesGiveZeros) {
    script(kGrids);
    grid->load("SHORT");
    ASSERT_EQ(8u, grid->positions.size());
    EXPECT_FLOAT_EQ(5.0f, grid->positions[1].y);
    EXPECT_FLOAT_EQ(0.0f, grid->positions[1].z);
    EXPECT_FLOAT_EQ(0.0f, grid->positions[7].x);
    grid->load("odd");
    ASSERT_EQ(8u, grid->positions.size());
    EXPECT_FLOAT_EQ(0.0f, grid->positions[0].x);
    EXPECT_FLOAT_EQ(3.0f, grid->positions[2].z);
}

TEST_F(startingGridTest, NoMatchOrNoTableLeavesTheGridEmpty) {
    script(kGrids);
    const char* names[] = {"none", "notalist", "7", "", nullptr};
    for (const char* name : names) {
        // Three dummy positions go in first, so each case also proves that a failed load clears
        // the list. The numeric key 7 is not found by the string "7".
        grid->positions.assign(3, elVec3(1.0f, 1.0f, 1.0f));
        grid->load(name);
        EXPECT_TRUE(grid->positions.empty()) << (name ? name : "null");
    }
    script("startingGrids = 5");
    grid->load("ten");
    EXPECT_TRUE(grid->positions.empty());
    world.files.remove("config/grid.luac");
    grid->load("ten");
    EXPECT_TRUE(grid->positions.empty());
}

TEST_F(startingGridTest, SampleGridsHoldEightPositionsEach) {
    // The test reads the shipped data/config/grid.lua and needs PELMAR_SOURCE_DIR set to the
    // source root.
    const std::string path = std::string(std::getenv("PELMAR_SOURCE_DIR")) + "/data/config/grid.lua";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f) << path;
    std::string text;
    char buffer[4096];
    // The file is read in 4096-byte chunks until fread returns 0, appending exactly the n bytes
    // read each time.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    script(text);
    for (const char* name : {"default", "tst_e1", "tst_d1"}) {
        grid->load(name);
        EXPECT_EQ(8u, grid->positions.size()) << name;
    }
}

}  // namespace
