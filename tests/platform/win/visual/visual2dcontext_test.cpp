// The sprite context: the snapshot and item a sprite records, its frame
// animation and the geometry it becomes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/visual/contexts/visual2dcontext.h"
#include "support/fakegraphicsdevice.h"
#include "support/graphicsdoubles.h"
#include "support/memoryfiles.h"
#include "tools/brreswriter.h"

namespace {

class Visual2dContext : public testing::Test {
protected:
    // The set holds a 9 x 9 "sheet", a 4 x 4 "glass" whose texture alone makes sprites blended,
    // and a "flat" texture of zero width and height; sprites of set "test" read it from this path.
    void SetUp() override {
        brresWriterFile set;
        set.textures.push_back({"sheet", 9, 9, 0, ddsSolid(9, 9, 0xFFFFFFFFu)});
        set.textures.push_back({"glass", 4, 4, 2, ddsSolid(4, 4, 0xFFFFFF80u)});
        set.textures.push_back({"flat", 0, 0, 0, ddsSolid(1, 1, 0xFFFFFFFFu)});
        files.add("graphics/test/batchTextures.brres", writeBrresFile(set));
    }
    // Emptied so that each test's set is read again from its own in-memory file.
    void TearDown() override { elResourceRegistry<wsTextureSet>::instance().freeAll(true); }

    // Set "test" with the named texture; a name the set lacks still gives a sprite.
    elSSP<elVisual2d> sprite(const char* texture) {
        return elSSP<elVisual2d>(new elVisual2d(elTextureResource("test"), elTextureResource(texture)));
    }
    // Records the context into half 0; the items it appended.
    std::vector<wsDrawItem> record(wsVisual2dContext& context) {
        elSSP<elViewport> view = gfxtest::makeView(0, 0x4);
        vectorfast<wsDrawItem> items;
        wsRenderView rv;
        context.syncFrame(0, *view, rv, items);
        // Copied out so the items outlive the local vectorfast.
        return std::vector<wsDrawItem>(items.begin(), items.end());
    }

    memoryFileManager files;
    // Its stepCount and timeFrozen decide how far each record moves frame animations.
    FakeGraphicsDevice device;
};

}  // namespace

TEST_F(Visual2dContext, AnAnchorFourSpriteOfNineByNinePixelsHasFlooredCorners) {
    ws2dSnapshot s;
    s.anchor = 4;
    s.position[0] = 100;
    s.position[1] = 50;
    ws2dVertex v[4];
    // Anchor 4 centres the 9 x 9 quad on (100, 50): 100 - 4.5 = 95.5 floors to 95, and 95 + 9 =
    // 104. One quad is built.
    ASSERT_EQ(wsVisual2dContext::buildQuads(s, 9, 9, v), 1u);
    EXPECT_FLOAT_EQ(v[0].x, 95);
    EXPECT_FLOAT_EQ(v[0].y, 45);
    EXPECT_FLOAT_EQ(v[2].x, 104);
    EXPECT_FLOAT_EQ(v[2].y, 54);
}

TEST_F(Visual2dContext, AnchorsScalePivotsRotationAndGradients) {
    struct Case {
        const char* name;
        int32_t anchor;
        bool aboutPivot;
        float rotation;
        float topLeft[2], bottomRight[2];
    };
    // A 10 x 4 sprite at (20, 20) scaled by 2.
    const std::vector<Case> cases = {
        {"anchor 0", 0, false, 0, {20, 20}, {40, 28}},
        {"anchor 8", 8, false, 0, {0, 12}, {20, 20}},
        {"anchor 2", 2, false, 0, {0, 20}, {20, 28}},
        {"scaled about a pivot at the origin", 0, true, 0, {40, 40}, {60, 48}},
        {"half turn about the position", 0, false, 3.14159265f, {20, 20}, {0, 12}},
    };
    // Scaled by 2 the sprite is 20 x 8. Anchor 0 puts its top-left at (20, 20), anchor 8 its
    // bottom-right, and anchor 2 its top-right, giving (0, 20) to (20, 28). About a pivot at the
    // origin the position doubles too, to (40, 40). A half turn keeps v[0] at the position and
    // swings v[2] to (20 - 20, 20 - 8) = (0, 12).
    for (const Case& c : cases) {
        ws2dSnapshot s;
        s.anchor = c.anchor;
        s.position[0] = s.position[1] = 20;
        s.scale[0] = s.scale[1] = 2;
        s.scaleAboutPivot = c.aboutPivot;
        s.rotation = c.rotation;
        ws2dVertex v[4];
        wsVisual2dContext::buildQuads(s, 10, 4, v);
        EXPECT_NEAR(v[0].x, c.topLeft[0], 1e-4f) << c.name;
        EXPECT_NEAR(v[0].y, c.topLeft[1], 1e-4f) << c.name;
        EXPECT_NEAR(v[2].x, c.bottomRight[0], 1e-4f) << c.name;
        EXPECT_NEAR(v[2].y, c.bottomRight[1], 1e-4f) << c.name;
    }
    ws2dSnapshot s;
    s.colourMode = 1;
    s.colourB[0] = 0;
    ws2dVertex v[4];
    // With colourMode 1 the right-hand corners take colourB; zeroing its first value clears one
    // byte of v[1] while the left corners stay white.
    wsVisual2dContext::buildQuads(s, 1, 1, v);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[1].colour, 0xFF00FFFFu) << "colour B on the right";
    EXPECT_EQ(v[3].colour, 0xFFFFFFFFu);
}

TEST_F(Visual2dContext, BlendingFollowsAlphaAdditiveAndTexture) {
    struct Case {
        const char* texture;
        float alpha;
        bool additive;
        uint32_t kind;
        bool blended;
    };
    const std::vector<Case> cases = {
        {"sheet", 1.0f, false, 1, false},
        {"sheet", 0.5f, false, 1, true},
        {"sheet", 1.0f, true, 4, true},
        {"glass", 1.0f, false, 1, true},
    };
    // An opaque sheet at full alpha is the only case left unblended; half alpha, additive drawing
    // (shader kind 4) and the glass texture each set the blended bit.
    for (const Case& c : cases) {
        elSSP<elVisual2d> v = sprite(c.texture);
        v->setAlpha(c.alpha);
        v->additive = c.additive;
        // 0x1234 is split up: its low byte 0x34 goes to the top byte of word[0], 0x1234 >> 8 =
        // 0x12 into the low 14 bits of word[1], and the whole value into word[4].
        v->renderOrder = 0x1234;
        wsVisual2dContext context(v.get());
        const std::vector<wsDrawItem> items = record(context);
        ASSERT_EQ(items.size(), 1u) << c.texture;
        EXPECT_EQ(items[0].shaderKind(), c.kind);
        EXPECT_EQ((items[0].word[1] & wsDrawItem::blended) != 0, c.blended) << c.texture << " " << c.alpha;
        // Every sprite item is marked screen-space.
        EXPECT_TRUE(items[0].word[1] & wsDrawItem::screenSpace);
        EXPECT_EQ(items[0].word[0] >> 24, 0x34u) << "low byte of the render order";
        EXPECT_EQ(items[0].word[1] & 0x3FFFu, 0x12u);
        EXPECT_EQ(items[0].word[4], 0x1234u);
    }
}

TEST_F(Visual2dContext, NothingIsRecordedWithoutTextureOrWhenInvisible) {
    elSSP<elVisual2d> missing = sprite("nothing");
    wsVisual2dContext lost(missing.get());
    // A texture the set lacks records no item.
    EXPECT_TRUE(record(lost).empty());
    elSSP<elVisual2d> clear = sprite("sheet");
    // An alpha this small counts as invisible and records no item either.
    clear->setAlpha(0.00005f);
    wsVisual2dContext transparent(clear.get());
    EXPECT_TRUE(record(transparent).empty());
}

TEST_F(Visual2dContext, HalfTexelShiftCountsAZeroSizedTextureAsOnePixel) {
    elSSP<elVisual2d> v = sprite("flat");
    wsVisual2dContext context(v.get());
    ASSERT_EQ(record(context).size(), 1u);
    // A zero-sized texture counts as 1 pixel, so the half-texel shift is 0.5 / 1 and the far edge
    // is 1 + 0.5.
    EXPECT_FLOAT_EQ(context.snapshots[0].uv[0], 0.5f);
    EXPECT_FLOAT_EQ(context.snapshots[0].uv[3], 1.5f);
    elSSP<elVisual2d> nine = sprite("sheet");
    wsVisual2dContext sheet(nine.get());
    record(sheet);
    // A 9-pixel texture shifts by 0.5 / 9.
    EXPECT_FLOAT_EQ(sheet.snapshots[0].uv[0], 0.5f / 9.0f);
}

TEST_F(Visual2dContext, FrameAnimation) {
    elSSP<elVisual2d> v = sprite("sheet");
    // Four columns in two rows give eight frames.
    v->setFrameGrid(2, 4);
    wsVisual2dContext context(v.get());
    // First frame = last frame: a fixed frame, the context frame stays -1.
    v->setFrameAnim(3, 3, 0.1f);
    record(context);
    record(context);
    EXPECT_EQ(context.animationFrame, -1);
    EXPECT_EQ(v->frame, 3);

    v->setFrameAnim(1, 3, 0.1f);
    record(context);  // starts at the first frame
    EXPECT_EQ(context.animationFrame, 1);
    device.stepCount = 15;  // 0.25 s at 60 Hz
    record(context);
    EXPECT_EQ(context.animationFrame, 2) << "one frame, not two";
    // At 0.1 s a frame, 0.25 s is two and a half frames, yet the frame moves by one; animationTime
    // keeps the 0.05 s left past whole frames.
    EXPECT_NEAR(context.animationTime, 0.05f, 1e-5f);
    EXPECT_EQ(v->frame, 2);
    // Frame 2 is column 2 of four, so u starts at 0.5.
    EXPECT_FLOAT_EQ(v->uvMin.x, 0.5f);
    record(context);
    EXPECT_EQ(context.animationFrame, 3);
    record(context);
    EXPECT_EQ(context.animationFrame, 1) << "after the last frame, back to the first";
    device.timeFrozen = 1;
    record(context);
    EXPECT_EQ(context.animationFrame, 1) << "paused";
    device.timeFrozen = 0;
    v->setFrameAnim(1, 3, 0.0f);
    record(context);
    record(context);
    EXPECT_EQ(context.animationFrame, 1) << "a frame of no duration never advances";
    // Puts stepCount back to 1.
    device.stepCount = 1;
}

TEST_F(Visual2dContext, PolygonsOfTooFewPointsDrawNothingAndListsUseWholeTriangles) {
    struct Case {
        uint32_t points;
        int32_t mode;
        uint32_t indices;
    };
    const std::vector<Case> cases = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {3, 0, 3}, {5, 0, 9}, {5, 1, 9}, {7, 2, 6}, {6, 2, 6}};
    for (const Case& c : cases) {
        ws2dSnapshot s;
        s.polygonMode = c.mode;
        for (uint32_t i = 0; i < c.points; ++i) {
            elVisual2d::polygonPoint p;
            p.x = float(i);
            p.colour = 0x11223344u;
            s.polygon.push_back(p);
        }
        // One spare vertex and three spare indices, the indices filled with 0xFFFFFFFF, so a write
        // past the expected count shows.
        std::vector<ws2dVertex> v(c.points + 1);
        std::vector<uint32_t> idx(3 * c.points + 3, 0xFFFFFFFFu);
        // Below three points nothing is drawn. Modes 0 and 1 make n - 2 triangles, so 5 points
        // give 9 indices; mode 2 takes whole groups of three, so 7 points give 6 and the seventh
        // is dropped.
        EXPECT_EQ(wsVisual2dContext::polygonIndexCount(c.points, c.mode), c.indices);
        // Indices start at the base vertex 10 and stay below 10 plus the point count.
        EXPECT_EQ(wsVisual2dContext::buildPolygon(s, v.data(), idx.data(), 10), c.indices);
        for (uint32_t i = 0; i < c.indices; ++i) {
            EXPECT_GE(idx[i], 10u);
            EXPECT_LT(idx[i], 10u + c.points) << "never past the points";
        }
        if (c.points) EXPECT_EQ(v[0].colour, 0x44112233u) << "RGBA bytes become ARGB";
    }
}

TEST_F(Visual2dContext, OrthographicMapsTheRectangleToTheScreen) {
    const hostgpu::Matrix m = wsVisual2dContext::orthographic(100, 50, 1380, 770);
    const hostgpu::Vector4 tl = hostgpu::vec4Transform({100, 50, 0, 1}, m);
    const hostgpu::Vector4 br = hostgpu::vec4Transform({1380, 770, 100, 1}, m);
    // Top-left (100, 50) lands at (-1, 1) and bottom-right (1380, 770) at (1, -1); depth 0 maps to
    // 1/11 and depth 100 to 1.
    EXPECT_FLOAT_EQ(tl.x, -1);
    EXPECT_FLOAT_EQ(tl.y, 1);
    EXPECT_NEAR(tl.z, 1.0f / 11.0f, 1e-6f);
    EXPECT_FLOAT_EQ(br.x, 1);
    EXPECT_FLOAT_EQ(br.y, -1);
    EXPECT_NEAR(br.z, 1.0f, 1e-6f);
}

// Children chain: a line start stands at its offset from the position, any other
// child at its offset from the previous one, in UI units scaled with the sprite;
// turned sprites turn their chain about the position.
TEST_F(Visual2dContext, ChildQuadsChainFromLineStartsAndTurnWithTheSprite) {
    ws2dSnapshot s;
    s.position[0] = 100;
    s.position[1] = 50;
    s.cellSize[0] = s.cellSize[1] = 0;
    const float offsets[3][2] = {{2, 3}, {10, 0}, {0, 20}};
    const uint8_t starts[3] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        ws2dChildQuad q{};
        q.x = offsets[i][0];
        q.y = offsets[i][1];
        q.width = 0.5f;
        q.height = 0.25f;
        q.uv[2] = q.uv[3] = 1;
        q.alternativeOrigin = starts[i];
        s.children.push_back(q);
    }
    ws2dVertex v[16];
    // The main quad plus three children make 4 quads of 4 vertices, so v[4], v[8] and v[12] are
    // the children's first corners.
    ASSERT_EQ(wsVisual2dContext::buildQuads(s, 16, 16, v), 4u);
    // Child 0 starts a line: (100 + 2, 50 + 3).
    EXPECT_FLOAT_EQ(v[4].x, 102);
    EXPECT_FLOAT_EQ(v[4].y, 53);
    EXPECT_FLOAT_EQ(v[8].x, 112);   // from the previous child
    EXPECT_FLOAT_EQ(v[9].x, 120);   // 0.5 of a 16-pixel texture wide
    EXPECT_FLOAT_EQ(v[10].y, 57);   // 0.25 high
    EXPECT_FLOAT_EQ(v[12].x, 100);  // a new line from the position
    EXPECT_FLOAT_EQ(v[12].y, 70);
    s.scale[0] = s.scale[1] = 2;
    wsVisual2dContext::buildQuads(s, 16, 16, v);
    // At scale 2, child 0 sits at 100 + 2 x 2 = 104 and child 1 at 104 + 10 x 2 = 124.
    EXPECT_FLOAT_EQ(v[8].x, 124);
    s.scale[0] = s.scale[1] = 1;
    s.rotation = 3.14159265f / 2;
    wsVisual2dContext::buildQuads(s, 16, 16, v);
    // Turned by -90 degrees about the position: (dx, dy) becomes (dy, -dx).
    EXPECT_NEAR(v[12].x, 120.0f, 1e-3f);
    EXPECT_NEAR(v[12].y, 50.0f, 1e-3f);
}

TEST_F(Visual2dContext, TheDrawListNamesATextWithItsFacingAndBoundsAndASpriteWhoseTextureIsMissing) {
    wsTexture texture;
    texture.width = texture.height = 16;
    // A text of two glyphs, 8 x 8 pixels each, at (100, 50) on a 1280 x 720 area.
    auto text = [&](float uTop, float uBottom, float scaleX) {
        ws2dSnapshot s;
        s.texture = &texture;
        s.position[0] = 100;
        s.position[1] = 50;
        s.scale[0] = scaleX;
        s.cellSize[0] = s.cellSize[1] = 0;
        s.fontIndex = 5;
        s.missingGlyphs = 1;
        s.spelled = "Hi";
        for (int i = 0; i < 2; ++i) {
            ws2dChildQuad q{};
            // Each glyph is 0.5 of the 16-pixel texture, 8 pixels, and the second sits 8 to the
            // right, so the text spans 16 pixels.
            q.x = i == 0 ? 0.0f : 8.0f;
            q.width = q.height = 0.5f;
            q.uv[0] = 0;
            q.uv[2] = 0.5f;
            q.uv[1] = uTop;
            q.uv[3] = uBottom;
            q.alternativeOrigin = i == 0;
            s.children.push_back(q);
        }
        return s;
    };
    const struct {
        const char* name;
        float top, bottom, scaleX;
        bool mirrored, upsideDown;
    } cases[] = {
        {"upright", 0, 0.5f, 1, false, false},
        {"rows the other way", 0.5f, 0, 1, false, true},
        {"drawn right to left", 0, 0.5f, -1, true, false},
    };
    // A top UV below the bottom one marks the text upside down; a negative x scale marks it
    // mirrored and runs it leftward, from 100 to 84.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wsDrawList list;
        list.begin(1280, 720);
        wsVisual2dContext::addToDrawList(list, text(c.top, c.bottom, c.scaleX), "ui");
        list.end();
        ASSERT_EQ(list.entries().size(), 1u);
        const wsDrawListEntry& e = list.entries()[0];
        EXPECT_TRUE(e.text);
        EXPECT_EQ(e.spelled, "Hi");
        EXPECT_EQ(e.font, 5);
        EXPECT_EQ(e.missingGlyphs, 1);
        EXPECT_EQ(e.mirrored, c.mirrored);
        EXPECT_EQ(e.upsideDown, c.upsideDown);
        // The rows run from 50 to 50 + 8.
        EXPECT_FLOAT_EQ(e.box[1], 50);
        EXPECT_FLOAT_EQ(e.box[3], 58);
        EXPECT_FLOAT_EQ(c.scaleX > 0 ? e.box[2] : e.box[0], c.scaleX > 0 ? 116.0f : 84.0f);
    }
    // A sprite naming a texture the set lacks is listed at its place while
    // names are kept, and the line says so.
    wsDrawList::keepNames = true;
    elSSP<elVisual2d> missing = sprite("nothing");
    missing->setPosition(640, 360);
    wsVisual2dContext lost(missing.get());
    const std::vector<wsDrawItem> items = record(lost);
    wsDrawList::keepNames = false;
    ASSERT_EQ(items.size(), 1u);
    wsDrawList list;
    list.begin(1280, 720);
    wsVisual2dContext::addToDrawList(list, lost.snapshots[0], "ui");
    list.end();
    ASSERT_EQ(list.entries().size(), 1u);
    // The line must carry the view, the position and the set and texture names.
    EXPECT_NE(list.format().find("\nsprite ui 0 0 640 360 640 360 1.00 test nothing\n"), std::string::npos)
        << list.format();
}

// A group drawn through a camera may cull one winding: a text of such a group
// seen from behind (its glyphs drawn right to left) is neither drawn nor
// listed, while the same text seen from the front, or from behind by a group
// that culls nothing, is listed as it shows.
TEST_F(Visual2dContext, AProjectedGroupThatCullsAWindingListsNoTextSeenFromBehind) {
    wsTexture texture;
    texture.width = texture.height = 16;
    const struct {
        const char* name;
        bool cullCounterClockwise, cullClockwise, fromBehind;
        bool listed, mirrored;
    } cases[] = {
        {"from the front, culling counter-clockwise", true, false, false, true, false},
        {"from behind, culling counter-clockwise", true, false, true, false, false},
        {"from behind, culling nothing", false, false, true, true, true},
        {"from the front, culling clockwise", false, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ws2dSnapshot s;
        s.texture = &texture;
        s.position[0] = 100;
        s.position[1] = 50;
        s.cellSize[0] = s.cellSize[1] = 0;
        s.fontIndex = 5;
        s.spelled = "Hi";
        for (int i = 0; i < 2; ++i) {
            ws2dChildQuad q{};
            q.x = i == 0 ? 0.0f : 8.0f;
            q.width = q.height = 0.5f;
            q.uv[2] = q.uv[3] = 0.5f;
            q.alternativeOrigin = i == 0;
            s.children.push_back(q);
        }
        // The camera maps the group's units to the 1280 x 720 area's pixels;
        // seen from behind, right and left change places.
        s.projected = 1;
        s.cullCounterClockwise = c.cullCounterClockwise;
        s.cullClockwise = c.cullClockwise;
        s.projection = hostgpu::Matrix::identity();
        // From the front, x maps to x x 2/1280 - 1, so 100 lands at -0.84375; from behind the
        // signs flip and it lands at +0.84375, reversing the glyphs' order on screen.
        s.projection.m[0][0] = (c.fromBehind ? -2.0f : 2.0f) / 1280.0f;
        s.projection.m[3][0] = c.fromBehind ? 1.0f : -1.0f;
        s.projection.m[1][1] = -2.0f / 720.0f;
        s.projection.m[3][1] = 1.0f;
        wsDrawList list;
        list.begin(1280, 720);
        list.setViewRectangle(0, 0, 1280, 720);
        wsVisual2dContext::addToDrawList(list, s, "mainview1");
        list.end();
        // Seen from the front the glyphs wind clockwise: culling counter-clockwise keeps them,
        // culling clockwise drops them, and seen from behind the winding flips.
        ASSERT_EQ(list.entries().size(), c.listed ? 1u : 0u);
        // A text listed from behind is marked mirrored.
        if (c.listed) EXPECT_EQ(list.entries()[0].mirrored, c.mirrored);
    }
}

// A sprite that darkens what lies behind it lists the veil just before itself,
// with its view, draw order and level; with the fade switched off, or with no
// fade value, it lists only itself.
TEST_F(Visual2dContext, ASpriteThatFadesItsBackdropListsAVeilBeforeItself) {
    const struct {
        uint8_t on;
        float level;
        const char* listed;
    } cases[] = {
        {1, -0.75f, "\nveil ui 40 -0.75\nsprite ui 40 1 "},
        {0, -0.75f, "\nsprite ui 40 1 "},
        {1, 0.0f, "\nsprite ui 40 1 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Names are kept only while recording, as in the earlier test.
        wsDrawList::keepNames = true;
        elSSP<elVisual2d> panel = sprite("sheet");
        panel->setPosition(640, 360);
        panel->renderOrder = 40;
        panel->backdropFade = c.level;
        panel->backdropFadeOn = c.on;
        wsVisual2dContext context(panel.get());
        const std::vector<wsDrawItem> items = record(context);
        wsDrawList::keepNames = false;
        ASSERT_EQ(items.size(), 1u);
        wsRenderView view;
        // The view name becomes the view field of each line, here "ui".
        std::snprintf(view.name, sizeof view.name, "ui");
        wsDrawList list;
        list.begin(1280, 720);
        // draw is not handed the list; its lines land in the list begun just above.
        context.draw(0, view, items[0]);
        list.end();
        const std::string text = list.format();
        EXPECT_NE(text.find(c.listed), std::string::npos) << text;
        // A veil is listed only when the fade is on and its level is non-zero.
        EXPECT_EQ(text.find("veil") != std::string::npos, c.on && c.level != 0.0f) << text;
    }
}
