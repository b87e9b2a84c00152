// Screen layouts read from script text (alignments, references, percent
// values, duplicates, cycles and bad values, sprite cells) and the visual
// tween controller (fades, eased scales, linear moves, colour tweens that keep
// alpha, single-object tweens and their own target records).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/ui/uiitem.h"
#include "engine/visual/visual2d.h"
#include "game/ui/layoutmanager.h"
#include "game/ui/visualcontroller.h"
#include "support/fakegraphicsdevice.h"

namespace {

// Knows only the texture "sheet", at 512 by 256 texels, so any other name takes the path where
// getSpriteLayout finds no texture.
class TextureDevice : public FakeGraphicsDevice {
public:
    using FakeGraphicsDevice::FakeGraphicsDevice;
    bool findTexture(const elTextureResource&, const char* name, float& w, float& h) override {
        if (std::string(name) != "sheet") return false;
        w = 512;
        h = 256;
        return true;
    }
};

// A layout manager over script texts (no files: the folder lists nothing).
struct Layouts {
    // The fake device created in each test supplies the screen size that the layouts resolve
    // against.
    gaLayoutManager manager;
    void add(const std::string& source) {
        // The pool is set up before each create, so add can be called more than once in a test.
        elScriptContext::initPool();
        elSSP<elScriptContext> c = elScriptContext::create(elResource(""));
        // A failing ASSERT returns only from add, and the test goes on with whatever layouts were
        // already added.
        ASSERT_TRUE(c->runChunk(source.data(), source.size(), "layout"));
        manager.addLayouts(c->getGlobal("layouts"));
    }
    elVec2 at(const char* name) {
        elMatrix43 m;
        m.row[3] = elVec3(-777, -777, 0);
        manager.getElementPosition(name, m);
        return elVec2(m.row[3].x, m.row[3].y);
    }
};

}  // namespace

// "centred" is offset from the screen centre: 640 + 100 = 740 and 360 + 50 = 410. "box" is placed
// by its centre, so its rectangle starts at 640 - 100 = 540 and 360 - 50 = 310. "inbox" then sits
// at 540 + 5 = 545 and 310 + 5 = 315.
TEST(Layouts, ResolveAgainstScreenSafeFrameAndOtherElements) {
    TextureDevice gd(1280, 720);
    Layouts l;
    l.add(R"(layouts = {
      { name = "topleft", positionAsPixel = {100, 50}, h_align = 0, v_align = 0 },
      { name = "centred", positionAsPixel = {100, 50} },
      { name = "safe", positionAsPixel = {-10, 0}, h_align = 2, relativeTo = "safeframe" },
      { name = "box", positionAsPixel = {640, 360}, dimsAsPixel = {200, 100}, h_align = 0, v_align = 0 },
      { name = "inbox", positionAsPixel = {5, 5}, h_align = 0, v_align = 0, relativeTo = "box" },
      { name = "mid", positionAsPixel = {0, 0}, dimsAsPixel = {20, 10}, relativeTo = "inbox" },
      { name = "deep", positionAsPixel = {1, 1}, h_align = 0, v_align = 0, relativeTo = "MID" },
      { name = "ghostref", positionAsPixel = {3, 4}, relativeTo = "nobody" },
      { name = "loopA", positionAsPixel = {7, 0}, dimsAsPixel = {10, 10}, relativeTo = "loopB", h_align = 0, v_align = 0 },
      { name = "loopB", positionAsPixel = {0, 9}, dimsAsPixel = {10, 10}, relativeTo = "loopA", h_align = 0, v_align = 0 },
      { name = "self", positionAsPixel = {2, 2}, dimsAsPixel = {4, 4}, relativeTo = "self", h_align = 0, v_align = 0 },
      { name = "Dup", positionAsPixel = {1, 1}, h_align = 0, v_align = 0 },
      { positionAsPixel = {1, 1} },
      "not a table",
      { name = "bad", positionAsPixel = {"x", 12}, h_align = 0/0, v_align = 1e30, h_origin = 2 },
    })");
    // "dup" differs from "Dup" only in case. Names are matched without case, as "MID" shows, and
    // the expected (1, 1) shows the first definition is kept.
    l.add(R"(layouts = { { name = "dup", positionAsPixel = {9, 9}, h_align = 0, v_align = 0 } })");
    struct Case {
        const char* name;
        float x, y;
    };
    // "mid" spans -10..10 by -5..5 in the empty rectangle, so "deep" lands at -10 + 1 = -9 and -5
    // + 1 = -4. "safe" is 10 left of the safe frame's right edge: 1184 - 10 = 1174.
    const Case cases[] = {
        {"topleft", 100, 50}, {"centred", 740, 410}, {"safe", 1174, 360}, {"inbox", 545, 315},
        // "inbox" has no dimensions: "mid" is placed in the empty rectangle.
        {"mid", 0, 0},        {"deep", -9, -4},   {"ghostref", 3, 4},  {"dup", 1, 1},
        // Cycles stop: the element on the loop resolves against (0, 0, 0, 0).
        {"self", 2, 2},       {"bad", 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const elVec2 p = l.at(c.name);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
    // A loop of two terminates and gives finite values.
    const elVec2 loop = l.at("loopA");
    EXPECT_TRUE(std::isfinite(loop.x) && std::isfinite(loop.y));
    const gaLayoutElement* bad = l.manager.find("bad");
    ASSERT_NE(bad, nullptr);
    // A NaN or out-of-range alignment falls back to 0, and the string x coordinate reads as 0.
    EXPECT_EQ(bad->hAlign, 0);
    EXPECT_EQ(bad->vAlign, 0);
    // The origin combines the horizontal origin with three times a vertical one; with only
    // h_origin = 2 given, the result is 2 + 3 * 1. Without any origin, as for "topleft", it is -1.
    EXPECT_EQ(bad->origin, 2 + 3 * 1);
    EXPECT_EQ(l.manager.find("topleft")->origin, -1);
    // Unknown names leave the output alone.
    EXPECT_FLOAT_EQ(l.at("missing").x, -777.0f);
    elVec3 dims(5, 5, 5);
    // On a miss, getElementDims returns false and leaves dims untouched.
    EXPECT_FALSE(l.manager.getElementDims("missing", dims));
    EXPECT_FLOAT_EQ(dims.x, 5.0f);
    EXPECT_TRUE(l.manager.getElementDims("box", dims));
    EXPECT_FLOAT_EQ(dims.x, 200.0f);

    elVec2 tl, br;
    getSafeFrame(false, tl, br);
    // The margins are 7.5% of 1280 (96) and 5% of 720 (36), taken from both sides: 1280 - 96 =
    // 1184 and 720 - 36 = 684.
    EXPECT_FLOAT_EQ(tl.x, 96.0f);
    EXPECT_FLOAT_EQ(tl.y, 36.0f);
    EXPECT_FLOAT_EQ(br.x, 1184.0f);
    EXPECT_FLOAT_EQ(br.y, 684.0f);
}

TEST(Layouts, PercentValuesAndSpriteCells) {
    TextureDevice gd(1366, 768);
    Layouts l;
    l.add(R"(layouts = {
      { name = "pc", positionAsPercent = {0.5, 0.5}, h_align = 0, v_align = 0 },
      { name = "pcmid", positionAsPercent = {0.5, 0.5} },
      { name = "px", offsetAsPixel = {128, 64}, sizeAsPixel = {64, 32}, rotationAsDeg = {0, 0, 90}, stepAsPixel = {4.7, 0} },
      { name = "pct", offsetAsPercent = {0.25, 0.5}, sizeAsPercent = {0.5, 0.25} },
    })");
    // Half of 1366 by 768 gives 683 by 384.
    EXPECT_FLOAT_EQ(l.at("pc").x, 683.0f);
    EXPECT_FLOAT_EQ(l.at("pc").y, 384.0f);
    // With the default centred alignment, a percent offset counts from the centre, so 0.5 reaches
    // the right and bottom edges.
    EXPECT_FLOAT_EQ(l.at("pcmid").x, 1366.0f);
    EXPECT_FLOAT_EQ(l.at("pcmid").y, 768.0f);

    elMatrix43 m;
    elVec3 dims, rot, step;
    elVec2 uv0, uv1, cell;
    int32_t origin = 0;
    ASSERT_TRUE(l.manager.getSpriteLayout("px", "ui/set", "sheet", m, dims, rot, uv0, uv1, cell, origin, step));
    // The UVs are texel offsets over the 512 by 256 sheet: 128 / 512 = 0.25 and 64 / 256 = 0.25.
    // The far corner is (128 + 64) / 512 = 0.375 and (64 + 32) / 256 = 0.375.
    EXPECT_FLOAT_EQ(uv0.x, 0.25f);
    EXPECT_FLOAT_EQ(uv0.y, 0.25f);
    EXPECT_FLOAT_EQ(uv1.x, 0.375f);
    EXPECT_FLOAT_EQ(uv1.y, 0.375f);
    EXPECT_FLOAT_EQ(cell.x, 64.0f);
    // The step of 4.7 pixels comes back as 4, and the 90-degree rotation comes back in radians.
    EXPECT_FLOAT_EQ(step.x, 4.0f);
    EXPECT_NEAR(rot.z, 1.5707964f, 1e-6f);
    // A z rotation of 90 degrees turns the matrix's x axis onto y.
    EXPECT_NEAR(m.row[0].y, 1.0f, 1e-5f);
    ASSERT_TRUE(l.manager.getSpriteLayout("pct", "ui/set", "sheet", m, dims, rot, uv0, uv1, cell, origin, step));
    // Percent offsets and sizes are fractions of the texture: 0.25 + 0.5 = 0.75 and 0.5 + 0.25 =
    // 0.75, giving a cell of 0.5 * 512 = 256 by 0.25 * 256 = 64.
    EXPECT_FLOAT_EQ(uv1.x, 0.75f);
    EXPECT_FLOAT_EQ(uv1.y, 0.75f);
    EXPECT_FLOAT_EQ(cell.x, 256.0f);
    EXPECT_FLOAT_EQ(cell.y, 64.0f);
    // A texture the device does not know leaves the cell outputs alone; an
    // empty name zeroes them.
    uv0 = uv1 = cell = elVec2(9, 9);
    ASSERT_TRUE(l.manager.getSpriteLayout("pct", "ui/set", "nope", m, dims, rot, uv0, uv1, cell, origin, step));
    EXPECT_FLOAT_EQ(cell.x, 9.0f);
    ASSERT_TRUE(l.manager.getSpriteLayout("pct", "", "sheet", m, dims, rot, uv0, uv1, cell, origin, step));
    EXPECT_FLOAT_EQ(cell.x, 0.0f);
    // An unknown element returns false.
    EXPECT_FALSE(l.manager.getSpriteLayout("none", "a", "b", m, dims, rot, uv0, uv1, cell, origin, step));

    elColour c;
    getDriverColour(3, c);
    // Driver colours are byte values scaled into 0..1.
    EXPECT_NEAR(c.r, 239.0f / 255.0f, 1e-6f);
    getDriverColour(7, c);
    EXPECT_NEAR(c.g, 207.0f / 255.0f, 1e-6f);
    elTextureResource t;
    setDriverColourTexture(t, nullptr);
    EXPECT_EQ(t, elTextureResource("BE/HUD/driverGreen"));
}

TEST(VisualTweens, FadeScaleMoveAndDurationZero) {
    gaVisualController vc;
    elVisual2d a, b, c;
    vc.addTarget(1, &a);
    vc.addTarget(2, &b);
    vc.addTarget(4, &c);
    // Fading over 0.5 s in steps of 0.1 s raises alpha by 0.2 per update.
    vc.addFade(1, 0.0f, 1.0f, 0.5f);
    vc.addScale(2, 1.0f, 1, 1, 2, 2);
    vc.addMove(4, 1.0f, 0, 0, 100, 50);
    // Targets 1, 2 and 4 are separate bits, and 0x100 matches none of them.
    vc.addFade(0x100, 0.0f, 1.0f, 0.0f);  // addresses nobody
    float expectedAlpha = 0.0f;
    for (int i = 0; i < 5; ++i) {
        vc.update(0.1f);
        expectedAlpha += 0.2f;
        EXPECT_NEAR(a.colour.w, expectedAlpha, 1e-5f);
    }
    EXPECT_FLOAT_EQ(a.colour.w, 1.0f);
    // After 0.5 s of a 1 s scale from 1 to 2, the eased value is 1 + sin(0.5 * pi / 2), while the
    // move is linear and sits halfway at (50, 25).
    EXPECT_NEAR(b.scale.x, 1.0f + std::sin(0.5f * 1.5707964f), 1e-5f);
    EXPECT_NEAR(c.position.x, 50.0f, 1e-4f);
    EXPECT_NEAR(c.position.y, 25.0f, 1e-4f);
    // The fade finished on the fifth update; it still counts until the next.
    EXPECT_TRUE(vc.isTargetAnimating(1));
    vc.update(0.1f);
    EXPECT_FALSE(vc.isTargetAnimating(1));
    EXPECT_FALSE(vc.isTargetAnimating(0x100));
    // The scale tween has run 0.6 s of 1 s, so its flag is still set.
    EXPECT_TRUE(vc.hasTweenFlags(gaVisualController::kScale));

    gaVisualController z;
    elVisual2d d;
    z.addTarget(1, &d);
    // A zero duration jumps to the end value on the first update.
    z.addMove(1, 0.0f, 0, 0, 30, 40);
    z.update(0.016f);
    EXPECT_FLOAT_EQ(d.position.x, 30.0f);
}

TEST(VisualTweens, ColourKeepsAlphaAndOwnedTargetsLeaveWithTheirTween) {
    gaVisualController vc;
    elSSP<elUIItem> item(new elUIItem(1, kUIItemPlain, 0, 0, 10, 10));
    item->setAlpha(0.3f);
    vc.addTarget(1, item.get());
    // The colour tween changes only red, green and blue, so the alpha of 0.3 set above survives.
    // Red goes from 1 to 0 over the five 0.1 s updates.
    vc.addColour(1, 0.5f, elColour(1, 1, 1, 1), elColour(0, 0, 1, 1));
    for (int i = 0; i < 5; ++i) vc.update(0.1f);
    EXPECT_FLOAT_EQ(item->colour.a, 0.3f);
    EXPECT_NEAR(item->colour.r, 0.0f, 1e-5f);

    elVisual2d p, q;
    gaVisualController::Tween shortFade;
    shortFade.channelMask = gaVisualController::kAlpha;
    shortFade.alphaFrom = 1.0f;
    shortFade.alphaTo = 0.0f;
    shortFade.alphaDuration = 0.1f;
    gaVisualController::Tween longFade = shortFade;
    longFade.alphaDuration = 0.4f;
    // Each addTweenForVisual call adds its own target record, taking the count from 1 to 3. A null
    // visual adds neither a record nor a tween.
    vc.addTweenForVisual(shortFade, &p);
    vc.addTweenForVisual(longFade, &q);
    vc.addTweenForVisual(longFade, nullptr);  // nothing
    EXPECT_EQ(vc.targets.size(), 3u);
    vc.update(0.1f);
    vc.update(0.1f);  // the short one goes with its own record
    // The 0.1 s fade ends within the first update and is removed on the next update together with
    // its record, leaving the item's record at index 0 and q's at index 1.
    ASSERT_EQ(vc.targets.size(), 2u);
    EXPECT_EQ(vc.targets[1].object, &q);
    vc.update(0.1f);
    // At 0.3 s of a 0.4 s fade from 1 to 0, alpha is 1 - 0.75 = 0.25.
    EXPECT_NEAR(q.colour.w, 0.25f, 1e-5f);
    vc.stopTweens();
    EXPECT_EQ(vc.tweens.size(), 0u);
    // stopTweens drops every tween and the records that came with them, but keeps the record added
    // with addTarget.
    ASSERT_EQ(vc.targets.size(), 1u);
    EXPECT_EQ(vc.targets[0].object, item.get());
}
