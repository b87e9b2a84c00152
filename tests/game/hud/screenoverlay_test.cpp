// The crash overlay's placement: two quads sized to a fraction of the screen.
#include <gtest/gtest.h>

#include "engine/visual/visual2d.h"
#include "game/hud/huditemstub.h"
#include "game/hud/screenoverlay.h"

namespace {

// A double item holding two quads.
class overlayItem : public gaHUDItemStub, public gaScreenOverlayQuads {
public:
    overlayItem() : gaHUDItemStub(nullptr, 0, 35) {}
    elVisual2d* overlayQuad(int index) override { return quads[index]; }
    elVisual2d* quads[2] = {nullptr, nullptr};
};

TEST(ScreenOverlay, QuadsCoverTheFraction) {
    struct Case {
        float w, h, fx, fy;
        float left, right, top, bottom;
    } cases[] = {
        {1280, 720, 1.0f, 0.72f, 0, 1280, 360 + 259.2f, 360 - 259.2f},
        // Odd width: the half width is truncated before the fraction; the centre stays.
        {1281, 720, 1.0f, 1.0f, 0.5f, 1280.5f, 720, 0},
    };
    for (const Case& c : cases) {
        elVisual2d first, second;
        first.polygon.resize(7);
        placeScreenOverlayQuads(&first, &second, elVec2(c.w, c.h), c.fx, c.fy);
        for (elVisual2d* q : {&first, &second}) {
            ASSERT_EQ(4u, q->polygon.size());
            EXPECT_FLOAT_EQ(c.left, q->polygon[0].x);
            EXPECT_FLOAT_EQ(c.right, q->polygon[1].x);
            EXPECT_FLOAT_EQ(c.top, q->polygon[0].y);
            EXPECT_FLOAT_EQ(c.left, q->polygon[2].x);
            EXPECT_FLOAT_EQ(c.bottom, q->polygon[3].y);
        }
    }
}

TEST(ScreenOverlay, WithoutTheFirstQuadTheSecondIsPlaced) {
    elVisual2d second;
    placeScreenOverlayQuads(nullptr, &second, elVec2(100, 50), 0.5f, 0.5f);
    ASSERT_EQ(4u, second.polygon.size());
    EXPECT_FLOAT_EQ(25.0f, second.polygon[0].x);
    overlayItem item;
    elVisual2d quad;
    item.quads[1] = &quad;
    placeScreenOverlay(&item, 1.0f, 1.0f);  // the UI screen size, whatever it is
    EXPECT_EQ(4u, quad.polygon.size());
    // An item without quads is left alone.
    gaHUDItemStub plain(nullptr, 0, 35);
    placeScreenOverlay(&plain, 1.0f, 1.0f);
}

}  // namespace
