// The leaderboard panel's sprites: the frame, stripes and rank backgrounds cut from
// the panel sheet and shown, the prompts, arrows and highlight bar hidden, all in the
// event select's view and group; the erase prompt only for a pad; the bar following
// the highlighted row after the mirror; the turn on attach; and the release taking
// every sprite out of the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/visual/viewports/viewport.h"
#include "game/hub/eventselect/leaderboardpanel.h"
#include "support/fakeinput.h"

namespace {

using Panel = LeaderboardPanel;

// Matches by identity: it compares the sprite's raw pointer with each shared pointer the view
// holds, so an equal but separate sprite does not count.
bool inView(const elViewport& view, const elVisual2d* v) {
    return std::any_of(view.visuals.begin(), view.visuals.end(),
                       [v](const elSSP<elVisual>& held) { return held.get() == v; });
}

// Each test gets a fresh input fake, a fresh viewport named "menu", a fresh group and an unbuilt
// panel. Members are constructed in declaration order, so the input fake exists before the panel.
class LeaderboardPanelSprites : public ::testing::Test {
protected:
    LeaderboardPanelSprites() : view(new elViewport("menu", 0, 256, 0, 0)), group(new elVisual2d::group()) {}
    FakeInputManager input;
    elSSP<elViewport> view;
    elSSP<elVisual2d::group> group;
    Panel panel;
};

TEST_F(LeaderboardPanelSprites, PiecesComeFromTheSheetRegionsAtTheirPlaces) {
    // Device 0 is a pad only, so this build includes the erase prompt; the keyboard test below
    // shows it is left out otherwise.
    input.devices[0].hasKeyboard = false;
    panel.build(group.get(), view.get());
    // Each row gives a sprite's sheet region in pixels and its expected anchor, position, scale
    // and shown flag. The expected UVs are pixels divided by the sheet size: for the top-left
    // piece, 213/1024 and (213+138)/1024 = 351/1024, which is where the lower pieces' region
    // starts.
    const struct {
        const elVisual2d* sprite;
        float x, y, w, h;  // sheet pixels of a 1024 x 512 sheet
        int32_t anchor;
        float px, py, sx, sy;
        bool shown;
    } cases[] = {
        {panel.frameSprites[Panel::kTopLeft].get(), 213, 70, 138, 140, 0, -182, -100, 0.46f, 0.46f, true},
        {panel.frameSprites[Panel::kTopRight].get(), 213, 70, 138, 140, 2, 182, -100, 0.46f, 0.46f, true},
        {panel.frameSprites[Panel::kLowerLeft].get(), 351, 70, 223, 140, 6, -182, 75, 0.46f, 0.46f, true},
        {panel.frameSprites[Panel::kLowerRight].get(), 351, 70, 223, 140, 8, 182, 75, 0.46f, 0.46f, true},
        {panel.frameSprites[Panel::kHeaderLeft].get(), 65, 211, 413, 83, 8, 0, 120, 0.46f, 0.46f, true},
        {panel.frameSprites[Panel::kHeaderRight].get(), 65, 211, 413, 83, 6, 0, 120, 0.46f, 0.46f, true},
        {panel.frameSprites[Panel::kFooterPiece].get(), 215, 2, 460, 66, 4, 0, -110, 0.46f, 0.46f, true},
        {panel.sprites[Panel::kFirstStripe].get(), 576, 73, 99, 2, 4, 0, -70.5f, 3.1f, 1.0f, true},
        {panel.sprites[Panel::kFirstStripe + 10].get(), 576, 73, 99, 2, 4, 0, 49.5f, 3.1f, 1.0f, true},
        {panel.sprites[Panel::kFirstRankBackground + 9].get(), 576, 79, 99, 21, 3, -154, 44, 0.5f, 0.5f, true},
        {panel.sprites[Panel::kFirstLeftArrow].get(), 565, 231, 30, 30, 4, -90, -110, 0.5f, 0.5f, false},
        {panel.sprites[Panel::kFirstRightArrow + 1].get(), 501, 231, 30, 30, 4, 90, -110, 0.5f, 0.5f, false},
        {panel.sprites[Panel::kBarLeft].get(), 575, 128, 92, 22, 4, -129.5f, -64, 0.5f, 0.45f, false},
        {panel.sprites[Panel::kBarMiddle].get(), 575, 103, 100, 22, 3, -103.5f, -64, 1.58f, 0.45f, false},
        {panel.sprites[Panel::kBarRight].get(), 575, 103, 100, 22, 5, 151, -64, 0.97f, 0.45f, false},
    };
    // The counter names the failing row's index through SCOPED_TRACE.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n++);
        // An ASSERT inside the loop ends the whole test, which keeps the checks below from
        // dereferencing a null sprite.
        ASSERT_NE(nullptr, c.sprite);
        EXPECT_TRUE(c.sprite->textureSet == elTextureResource("BE/3DMenus/Archives"));
        EXPECT_TRUE(c.sprite->texture == elTextureResource("Sheet1_Add"));
        EXPECT_FLOAT_EQ(c.x / 1024.0f, c.sprite->uvMin.x);
        EXPECT_FLOAT_EQ(c.y / 512.0f, c.sprite->uvMin.y);
        EXPECT_FLOAT_EQ((c.x + c.w) / 1024.0f, c.sprite->uvMax.x);
        EXPECT_FLOAT_EQ((c.y + c.h) / 512.0f, c.sprite->uvMax.y);
        EXPECT_EQ(c.anchor, c.sprite->anchor);
        EXPECT_FLOAT_EQ(c.px, c.sprite->position.x);
        EXPECT_FLOAT_EQ(c.py, c.sprite->position.y);
        EXPECT_FLOAT_EQ(c.sx, c.sprite->scale.x);
        EXPECT_FLOAT_EQ(c.sy, c.sprite->scale.y);
        // `shown` is an integer, so the expected bool is turned into 1 or 0.
        EXPECT_EQ(c.shown ? 1 : 0, c.sprite->shown);
        // All pieces share render order 20; the prompts below sit at 21, one layer above.
        EXPECT_EQ(20, c.sprite->renderOrder);
        EXPECT_EQ(group.get(), c.sprite->spriteGroup.get());
        EXPECT_TRUE(inView(*view, c.sprite));
    }
    // The pad prompts come whole from the button set, hidden, a layer above.
    const struct {
        const elVisual2d* sprite;
        const char* texture;
        float px;
    } prompts[] = {{panel.sprites[Panel::kLtPrompt].get(), "LT", 60},
                   {panel.sprites[Panel::kRtPrompt].get(), "RT", 160},
                   {panel.sprites[Panel::kErasePrompt].get(), "erase_button", -160}};
    for (const auto& p : prompts) {
        ASSERT_NE(nullptr, p.sprite) << p.texture;
        EXPECT_TRUE(p.sprite->textureSet == elTextureResource("fe/common/buttons/xbox_buttons"));
        EXPECT_TRUE(p.sprite->texture == elTextureResource(p.texture)) << p.texture;
        EXPECT_FLOAT_EQ(p.px, p.sprite->position.x);
        EXPECT_FLOAT_EQ(100.0f, p.sprite->position.y);
        EXPECT_EQ(0, p.sprite->shown);
        EXPECT_EQ(21, p.sprite->renderOrder);
        EXPECT_TRUE(inView(*view, p.sprite));
    }
    // The frame has 7 pieces and the sprites array holds 31 here. The keyboard build below has 30
    // because it has no erase prompt.
    EXPECT_EQ(7u + 31u, view->visuals.size());
}

TEST_F(LeaderboardPanelSprites, KeyboardAndMouseAloneGetNoErasePrompt) {
    input.devices[0].hasKeyboard = true;
    panel.build(group.get(), view.get());
    // For a keyboard the slot is left null, not built and hidden.
    EXPECT_FALSE(panel.sprites[Panel::kErasePrompt]);
    EXPECT_TRUE(panel.sprites[Panel::kLtPrompt]);
    EXPECT_EQ(7u + 30u, view->visuals.size());
}

TEST_F(LeaderboardPanelSprites, TheClosedBoardsGroupAlphaHidesThePieces) {
    // The group's alpha at build time passes to every piece. followGroupAlpha later sets the same
    // alpha on pieces in both arrays.
    group->colour[3] = 0.0f;
    panel.build(group.get(), view.get());
    EXPECT_FLOAT_EQ(0.0f, panel.frameSprites[Panel::kTopLeft]->colour.w);
    EXPECT_FLOAT_EQ(0.0f, panel.sprites[Panel::kFirstStripe + 3]->colour.w);
    panel.followGroupAlpha(0.5f);
    EXPECT_FLOAT_EQ(0.5f, panel.sprites[Panel::kFirstRankBackground]->colour.w);
    EXPECT_FLOAT_EQ(0.5f, panel.frameSprites[Panel::kFooterPiece]->colour.w);
}

TEST_F(LeaderboardPanelSprites, TheBarFollowsTheRowAfterTheMirrorAndTheReleaseEmptiesTheView) {
    panel.build(group.get(), view.get());
    // The mirror negates y, so row 9's rank background moves from 44 to -44.
    panel.mirror();
    EXPECT_FLOAT_EQ(-44.0f, panel.sprites[Panel::kFirstRankBackground + 9]->position.y);
    // The stripes run from -70.5 to 49.5 over ten steps, so rows are 12 apart. Row 3 is six rows
    // below row 9's 44, at -28, and the mirror moves it to 28. That is also where all three bar
    // pieces go.
    panel.highlightRow(3);
    for (int32_t i = Panel::kBarLeft; i <= Panel::kBarRight; ++i) {
        // The mirrored height of the row's rank background.
        EXPECT_FLOAT_EQ(64.0f - 36.0f, panel.sprites[i]->position.y) << i;
        EXPECT_EQ(1, panel.sprites[i]->shown) << i;
    }
    // The mirror negates x as well: the left bar piece was built at -129.5.
    EXPECT_FLOAT_EQ(129.5f, panel.sprites[Panel::kBarLeft]->position.x);
    panel.clearHighlight();
    EXPECT_EQ(0, panel.sprites[Panel::kBarMiddle]->shown);

    elSSP<elVisual2d::group> display(new elVisual2d::group());
    // Attaching moves every piece into the new group and turns the stripes by pi.
    panel.attach(display.get());
    EXPECT_EQ(display.get(), panel.frameSprites[Panel::kFooterPiece]->spriteGroup.get());
    EXPECT_FLOAT_EQ(3.1415927f, panel.sprites[Panel::kFirstStripe]->rotation);

    // A second build replaces the first rather than adding to it.
    panel.build(group.get(), view.get());
    EXPECT_EQ(7u + 30u, view->visuals.size());
    // Releasing takes each sprite out of the view and clears every slot of the sprites array.
    panel.removeSprites();
    EXPECT_TRUE(view->visuals.empty());
    for (const elSSP<elVisual2d>& s : panel.sprites) EXPECT_FALSE(s);
}

}  // namespace
