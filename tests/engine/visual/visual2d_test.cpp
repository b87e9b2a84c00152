// The sprite visual: frame grids, frame selection, change bits and child chains.
#include <gtest/gtest.h>

#include <vector>

#include "engine/visual/visual2d.h"

// A cell is picked by column = frame mod columns and row = frame / columns inside the region,
// which is the whole texture unless set. In a 4 by 2 grid, frame 5 is column 1, row 1: u
// 0.25..0.5, v 0.5..1. In the 0.5..1 region each cell of a 2 by 2 grid is 0.25 wide, so frame 3
// spans 0.75..1. Frame -1 takes the whole texture, and column or row counts below one count as
// one.
TEST(Visual2d, FrameGridsSelectTheirCell) {
    struct Case {
        const char* name;
        int32_t columns, rows;
        elVec2 regionLower, regionUpper;  // x < 0: no region
        int32_t frame;
        float uv[4];
    };
    const std::vector<Case> cases = {
        {"4 x 2 without region", 4, 2, {-1, -1}, {-1, -1}, 5, {0.25f, 0.5f, 0.5f, 1.0f}},
        {"2 x 2 in a region", 2, 2, {0.5f, 0.5f}, {1, 1}, 3, {0.75f, 0.75f, 1.0f, 1.0f}},
        {"whole texture despite a region", 2, 2, {0.5f, 0.5f}, {1, 1}, -1, {0, 0, 1, 1}},
        {"no columns counts as one", 0, 2, {-1, -1}, {-1, -1}, 1, {0, 0.5f, 1, 1}},
        {"negative rows count as one", 3, -4, {-1, -1}, {-1, -1}, 2, {2.0f / 3, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        elSSP<elVisual2d> v(new elVisual2d());
        if (c.regionLower.x >= 0) v->setFrameRegion(c.regionLower, c.regionUpper);
        // Rows come first here, the reverse of the Case field order.
        v->setFrameGrid(c.rows, c.columns);
        v->setFrame(c.frame, true);
        EXPECT_FLOAT_EQ(v->uvMin.x, c.uv[0]) << c.name;
        EXPECT_FLOAT_EQ(v->uvMin.y, c.uv[1]) << c.name;
        EXPECT_FLOAT_EQ(v->uvMax.x, c.uv[2]) << c.name;
        EXPECT_FLOAT_EQ(v->uvMax.y, c.uv[3]) << c.name;
    }
}

TEST(Visual2d, ChangeBitsAreRaisedOnlyByChanges) {
    elSSP<elVisual2d> v(new elVisual2d());
    EXPECT_EQ(v->changeMask, 0xFFFFu) << "a new visual has every bit set";
    v->changeMask = 0;
    v->setPosition(0, 0);
    v->setScale(1, 1);
    v->setColour(1, 1, 1, 1);
    v->setUvMin(0, 0);
    // Setters compare before writing, so values equal to the current ones raise no bit.
    EXPECT_EQ(v->changeMask, 0u) << "equal values leave the bits alone";
    v->setPosition(3, 0);
    EXPECT_EQ(v->changeMask, elVisual2d::kChangedPosition);
    v->setAlpha(0.5f);
    v->setFrame(2);
    // Alpha raises the colour bit and a new frame raises its own bit, both adding to the position
    // bit already set.
    EXPECT_EQ(v->changeMask, elVisual2d::kChangedPosition | elVisual2d::kChangedColour | elVisual2d::kChangedFrame);
    v->changeMask = 0;
    // A horizontal flip swaps u between both corners, so both uv bits rise.
    v->flipUv(true, false);
    EXPECT_EQ(v->changeMask, elVisual2d::kChangedUvMin | elVisual2d::kChangedUvMax);
}

TEST(Visual2d, AFrameAnimationStartsAtItsFirstFrame) {
    elSSP<elVisual2d> v(new elVisual2d());
    v->setFrameGrid(2, 4);
    // Starting the animation selects frame 5 at once: with 2 rows and 4 columns that is column 1,
    // so uvMin.x is 0.25.
    v->setFrameAnim(5, 7, 0.1f);
    EXPECT_EQ(v->frame, 5);
    EXPECT_FLOAT_EQ(v->uvMin.x, 0.25f);
    EXPECT_EQ(v->lastFrame, 7);
    EXPECT_FLOAT_EQ(v->secondsPerFrame, 0.1f);
}

TEST(Visual2d, AUvTransformIsActiveOnlyWhenItChangesSomething) {
    elSSP<elVisual2d> v(new elVisual2d());
    // These values change nothing, so the transform stays inactive; a non-zero second component in
    // the first vector turns it on.
    v->setUvTransform(elVec2(0, 0), elVec2(0, 0), 1, 0);
    EXPECT_EQ(v->uvTransformActive, 0);
    v->setUvTransform(elVec2(0, 0.5f), elVec2(0, 0), 1, 0);
    EXPECT_EQ(v->uvTransformActive, 1);
}

// Releasing a 100000-link chain recursively would exhaust the stack, so reaching the end of the
// test is the check.
TEST(Visual2d, ALongChildChainIsReleasedWithoutRecursion) {
    elSSP<elVisual2d> v(new elVisual2d());
    elSSP<elVisual2d::child> head(new elVisual2d::child());
    elVisual2d::child* tail = head.get();
    for (int i = 1; i < 100000; ++i) {
        tail->next = new elVisual2d::child();
        tail = tail->next.get();
    }
    v->setChild(head.get());
    EXPECT_EQ(v->changeMask & elVisual2d::kChangedChild, elVisual2d::kChangedChild);
    // Dropping the test's reference first leaves the visual as the only holder, so
    // setChild(nullptr) frees the whole chain.
    head.reset();
    v->setChild(nullptr);
    EXPECT_FALSE(v->children);

    // A chain dropped with its last holder goes the same way, and a chain
    // someone else still holds stays whole.
    elSSP<elVisual2d::child> kept(new elVisual2d::child());
    kept->next = new elVisual2d::child();
    v->setChild(kept.get());
    v->setChild(nullptr);
    EXPECT_TRUE(kept->next);
    // This chain is freed only when second goes out of scope at the end of the test.
    elSSP<elVisual2d::child> second(new elVisual2d::child());
    elVisual2d::child* end = second.get();
    for (int i = 1; i < 100000; ++i) {
        end->next = new elVisual2d::child();
        end = end->next.get();
    }
}
