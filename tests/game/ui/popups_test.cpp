// Pop-up boxes (frame sizes, refitting without new pieces, colours and draw
// orders that leave the reflection alone) and pop-up grids (tiling, driver
// tints, opening, reversing and finishing the scale animation).
#include <gtest/gtest.h>

#include <cmath>

#include "game/ui/popupbox.h"
#include "game/ui/popupgrid.h"

namespace {

// A visual's size in UI units: its cell size times the 128-texel frame.
elVec2 units(const elSSP<elVisual2d>& v) { return v->cellSize * 128.0f; }

}  // namespace

TEST(PopUpBox, FrameSizesRefitAndReflection) {
    gaUIPopUpBox box(640, 380, 365, 80);
    EXPECT_NEAR(units(box.edgeVisuals[0]).x, 365.0f, 1e-3f);
    EXPECT_NEAR(units(box.edgeVisuals[0]).y, 24.0f, 1e-3f);
    EXPECT_NEAR(units(box.edgeVisuals[1]).x, 24.0f, 1e-3f);
    EXPECT_NEAR(units(box.edgeVisuals[1]).y, 80.0f, 1e-3f);
    EXPECT_NEAR(box.centrePiece->cellSize.x, 0.625f * 4.5625f, 1e-5f);
    EXPECT_NEAR(box.centrePiece->cellSize.y, 0.625f, 1e-5f);
    // Corners complete a 413 x 128 frame: the strips plus two 24-unit corners.
    EXPECT_NEAR(units(box.edgeVisuals[0]).x + 2 * 24.0f, 413.0f, 1e-3f);
    EXPECT_NEAR(units(box.edgeVisuals[1]).y + 2 * 24.0f, 128.0f, 1e-3f);
    EXPECT_FLOAT_EQ(box.edgeVisuals[2]->children->x, 365.0f);
    EXPECT_FLOAT_EQ(box.edgeItems[2]->position.y, 40.0f);

    box.addReflection(120.0f);
    elVisual2d* keep[4];
    for (int i = 0; i < 4; ++i) keep[i] = box.edgeVisuals[i].get();
    box.resize(elVec2(365, 130));
    EXPECT_FLOAT_EQ(box.edgeItems[2]->position.y, 65.0f);
    EXPECT_NEAR(units(box.edgeVisuals[1]).y, 130.0f, 1e-3f);
    EXPECT_NEAR(units(box.edgeVisuals[3]).y, 130.0f, 1e-3f);
    EXPECT_FLOAT_EQ(box.edgeVisuals[3]->children->y, 130.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box.edgeVisuals[i].get(), keep[i]);
    EXPECT_FLOAT_EQ(box.reflectionEdgeItems[2]->position.y, 120.0f - 65.0f);

    const elVec4 before = box.reflectionEdgeVisuals[0]->colour;
    box.setColour(elColour(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(box.edgeVisuals[0]->colour.y, 0.0f);
    EXPECT_FLOAT_EQ(box.centrePiece->colour.x, 1.0f);
    EXPECT_FLOAT_EQ(box.reflectionEdgeVisuals[0]->colour.y, before.y);

    const int32_t reflectionLayer = box.reflectionEdgeItems[0]->layer;
    box.setDrawOrder(20);
    EXPECT_EQ(box.layer, 20);
    EXPECT_EQ(box.centrePiece->renderOrder, 20);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(box.edgeItems[i]->layer, 20);
        EXPECT_EQ(box.edgeVisuals[i]->renderOrder, 20);
    }
    EXPECT_EQ(box.reflectionEdgeItems[0]->layer, reflectionLayer);
}

// Each strip draws one corner of the frame as a child quad whose offset counts
// from the strip's top-left corner (the renderer's rule for a first child
// without the alternative origin): the four land on the frame's four corners,
// for the box and for its mirrored copy, after a resize too.
TEST(PopUpBox, CornersCompleteTheFrame) {
    gaUIPopUpBox box(0, 0, 365, 80);
    box.addReflection(200.0f);
    for (const elVec2 size : {elVec2(365, 80), elVec2(300, 130)}) {
        SCOPED_TRACE(size.y);
        box.resize(size);
        const float hw = size.x / 2, hh = size.y / 2, b = gaUIPopUpBox::kBorder;
        for (const bool reflected : {false, true}) {
            const float cy = reflected ? 200.0f : 0.0f;
            // The frame's corners' top-left points, top-left first, clockwise;
            // the mirrored copy has its corners upside down.
            const elVec2 expected[4] = {
                {-hw - b, reflected ? cy + hh : cy - hh - b},
                {hw, reflected ? cy + hh : cy - hh - b},
                {hw, reflected ? cy - hh - b : cy + hh},
                {-hw - b, reflected ? cy - hh - b : cy + hh},
            };
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(i + (reflected ? 4 : 0));
                const elSSP<elUIItem>& item = reflected ? box.reflectionEdgeItems[i] : box.edgeItems[i];
                const elSSP<elVisual2d>& strip = reflected ? box.reflectionEdgeVisuals[i] : box.edgeVisuals[i];
                ASSERT_TRUE(item && strip && strip->children);
                EXPECT_EQ(strip->children->alternativeOrigin, 0);
                const elVec2 stripSize = units(strip);
                const elVec2 f = elUIItem::anchorFactors(item->getAnchor());
                const float left = item->position.x - f.x * stripSize.x, top = item->position.y - f.y * stripSize.y;
                EXPECT_NEAR(left + strip->children->x, expected[i].x, 1e-3f);
                EXPECT_NEAR(top + strip->children->y, expected[i].y, 1e-3f);
            }
        }
    }
}

TEST(PopUpGrid, TilingTintsAndTheScaleAnimation) {
    gaUIPopUpGrid grid(640, 360, 256, 128);
    EXPECT_EQ(grid.animState, gaUIPopUpGrid::kClosed);
    EXPECT_FLOAT_EQ(grid.gridPiece->uvMax.x, 2.0f);
    EXPECT_FLOAT_EQ(grid.gridPiece->uvMax.y, 1.0f);
    EXPECT_FLOAT_EQ(grid.borderVisuals[0]->cellSize.x, 2.0f);
    EXPECT_FLOAT_EQ(grid.borderVisuals[1]->cellSize.x, 1.0f);
    EXPECT_FLOAT_EQ(grid.borderVisuals[1]->uvMax.x, 2.0f);
    EXPECT_FLOAT_EQ(grid.scale.x, 0.0f);
    EXPECT_FLOAT_EQ(grid.colour.a, 0.5f);
    EXPECT_NEAR(grid.colour.b, 0.6f, 1e-6f);

    grid.setDriverColour(0);
    EXPECT_NEAR(grid.colour.r, 0.305f, 1e-6f);
    EXPECT_FLOAT_EQ(grid.colour.a, 0.5f);
    EXPECT_FLOAT_EQ(grid.borderItems[0]->colour.a, 1.0f);
    EXPECT_NEAR(grid.capVisuals[0]->colour.x, 159.0f / 255.0f, 1e-6f);
    grid.setDriverColour(7);
    EXPECT_FLOAT_EQ(grid.borderItems[0]->colour.r, 1.0f);
    grid.setDrawOrder(10);
    EXPECT_EQ(grid.borderItems[2]->layer, 11);
    EXPECT_EQ(grid.capVisuals[3]->renderOrder, 12);

    // Opening takes sqrt(2) / 7 s; reversing mid-way turns back from there.
    grid.animState = gaUIPopUpGrid::kOpening;
    for (int i = 0; i < 6; ++i) grid.update(0.02f);
    const float half = grid.scale.x;
    EXPECT_NEAR(half, 6 * 0.02f * 7.0f / std::sqrt(2.0f), 1e-4f);
    EXPECT_FLOAT_EQ(grid.capItems[0]->scale.x, half);
    grid.animState = gaUIPopUpGrid::kClosing;
    grid.update(0.02f);
    EXPECT_NEAR(grid.scale.x, half - 0.02f * 7.0f / std::sqrt(2.0f), 1e-4f);
    grid.animState = gaUIPopUpGrid::kOpening;
    for (int i = 0; i < 20; ++i) grid.update(0.02f);
    EXPECT_EQ(grid.animState, gaUIPopUpGrid::kOpen);
    EXPECT_FLOAT_EQ(grid.scale.x, 1.0f);

    grid.animState = gaUIPopUpGrid::kClosing;
    grid.update(0.02f);
    grid.finishAnimation();
    EXPECT_FLOAT_EQ(grid.scale.x, 0.0f);
    EXPECT_EQ(grid.animState, gaUIPopUpGrid::kOpen);
    EXPECT_EQ(grid.gridPiece->shown, 1);
}
