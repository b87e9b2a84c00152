// Sprite definitions: state rectangles from corners and grids, inside a source
// rectangle, animations, cropping and copying.
#include <gtest/gtest.h>

#include "engine/ui/uispritedef.h"

namespace {

// Checks a state rectangle stored as four floats in the order left, top, right, bottom.
void expectRect(const float* r, float l, float t, float rt, float b) {
    EXPECT_FLOAT_EQ(r[0], l);
    EXPECT_FLOAT_EQ(r[1], t);
    EXPECT_FLOAT_EQ(r[2], rt);
    EXPECT_FLOAT_EQ(r[3], b);
}

}  // namespace

TEST(UISpriteDef, GridCellsAreQuartersInReadingOrder) {
    elUISpriteDef d;
    // Cells are numbered across each row first: cell 1 is top right and cell 2 is bottom left,
    // each half of the texture in both directions.
    d.setFromGrid("fe/common", "arrows", 2, 2, 40, 30, 0, 1, 2, 3);
    expectRect(d.states[0], 0, 0, 0.5f, 0.5f);
    expectRect(d.states[1], 0.5f, 0, 1, 0.5f);
    expectRect(d.states[2], 0, 0.5f, 0.5f, 1);
    expectRect(d.states[3], 0.5f, 0.5f, 1, 1);
    EXPECT_EQ(d.width, 40.0f);
    EXPECT_EQ(d.frameIndex, -1);
    EXPECT_EQ(d.animated, 0);
}

TEST(UISpriteDef, GridInsideASourceRectangle) {
    elUISpriteDef d;
    d.sourceRect[0] = 0.5f;
    d.sourceRect[1] = 0.0f;
    d.sourceRect[2] = 1.0f;
    d.sourceRect[3] = 0.735f;
    // One column and two rows inside a source 0.5 wide and 0.735 high: each row is 0.735 / 2 =
    // 0.3675 high, and only state 2 names cell 1, the lower row.
    d.setFromGrid("s", "t", 1, 2, 10, 10, 0, 0, 1, 0);
    for (int s : {0, 1, 3}) expectRect(d.states[s], 0.5f, 0, 1, 0.3675f);
    expectRect(d.states[2], 0.5f, 0.3675f, 1, 0.735f);
}

TEST(UISpriteDef, GridOfNoColumnsOrRowsCountsOne) {
    elUISpriteDef d;
    // A column count of zero and a negative row count both act as one, so the single cell covers
    // the whole texture.
    d.setFromGrid("s", "t", 0, -3, 10, 10, 0, 0, 0, 0);
    expectRect(d.states[0], 0, 0, 1, 1);
}

TEST(UISpriteDef, CornersScaleTheFarCornerIntoTheSourceRectangle) {
    elUISpriteDef d;
    const float r[4] = {0, 0, 0.5f, 1};
    // An empty first name leaves the texture set invalid, but the rectangles are still filled in.
    d.setFromCorners("", "t", 5, 5, r, r, r, r);
    EXPECT_FALSE(d.textureSet.isValid());
    expectRect(d.states[0], 0, 0, 0.5f, 1);
    d.sourceRect[0] = 0.25f;
    d.sourceRect[1] = 0.5f;
    d.sourceRect[2] = 0.75f;
    d.sourceRect[3] = 1.0f;
    // Corners are scaled into the source rectangle: right = 0.25 + 0.5 × 0.5 = 0.5 and bottom =
    // 0.5 + 1 × 0.5 = 1.
    d.setFromCorners("s", "t", 5, 5, r, r, r, r);
    expectRect(d.states[3], 0.25f, 0.5f, 0.5f, 1.0f);
}

TEST(UISpriteDef, CropHeightAnimationAndCopy) {
    elUISpriteDef d;
    const float r[4] = {0, 0.25f, 1, 0.5f};
    d.setFromCorners("s", "t", 10, 40, r, r, r, r);
    // Halving the height gives 40 → 20, and the bottom moves from 0.5 to 0.25 + 0.5 × 0.25 =
    // 0.375, with the top kept.
    d.cropHeight(0.5f);
    EXPECT_FLOAT_EQ(d.height, 20.0f);
    expectRect(d.states[0], 0, 0.25f, 1, 0.375f);
    elUISpriteDef a;
    a.setAnimation("s", "anim", 32, 32, 4, 1, 3, 0.1f);
    EXPECT_EQ(a.animated, 1);
    EXPECT_EQ(a.animation.columns, 4);
    EXPECT_EQ(a.animation.endFrame, 3);
    EXPECT_FLOAT_EQ(a.animation.frameTime, 0.1f);
    elUISpriteDef copy;
    // Assignment carries over the texture set, the animation settings and the texture name.
    copy = a;
    EXPECT_EQ(copy.textureSet, a.textureSet);
    EXPECT_EQ(copy.animation.endFrame, 3);
    EXPECT_STREQ(copy.texture.c_str(), "anim");
}
