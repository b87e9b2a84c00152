// Drawing a render view: camera matrices, tiles, fog constants, sorting,
// the state applied per item group (on the device's call log), the 2D
// layers, begin2D and the render pass's view adjustment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/host/gpu/gl.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shaderscreen.h"
#include "platform/win/graphics/shaders/shadersources.h"
#include "support/shaderdevice.h"

using namespace hostgpu;

// As in the other fixture, only the leak report is turned off.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Builds an item from its two low key words and stores the depth through setDepth.
wsDrawItem item(uint32_t low, uint32_t high, float depth = 0.0f) {
    wsDrawItem i;
    i.word[0] = low;
    i.word[1] = high;
    i.setDepth(depth);
    return i;
}

bool finite(const Matrix& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

// View matrices need no device: only the back-buffer size.
class ViewMatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A wsRenderDevice that was never initialised is enough, since the matrices read only the
        // back-buffer size.
        rd.presentParams.backBufferWidth = 1280;
        rd.presentParams.backBufferHeight = 720;
        view.fieldOfView = view.previousFieldOfView = 90.0f;
        view.aspect = 2.0f;
        view.nearPlane = 1.0f;
        // With fov 90, aspect 2, near 1 and far 101, the projection entries are simple numbers.
        view.farPlane = 101.0f;
    }
    wsRenderDevice rd;
    wsRenderView view;
};

class RenderViewDrawTest : public gfxtest::ShaderDeviceTest {
protected:
    // Reads back the render state last set on the device.
    uint32_t state(uint32_t s) const { return rd->device->getRenderState(s); }
};

// Counts the items it is asked to draw.
struct Counter : wsVisualContext {
    Counter() : wsVisualContext(1) {}
    bool syncFrame(uint32_t, elViewport&, wsRenderView&, vectorfast<wsDrawItem>&) override { return false; }
    // Records word[7] of each item, so the order of draws can be compared as a list of tags.
    void draw(uint32_t, wsRenderView&, const wsDrawItem& item) override { tags.push_back(item.word[7]); }
    std::vector<uint32_t> tags;
};

struct Targets : wsPostEffectTargets {
    void targetSize(uint32_t& w, uint32_t& h) const override { w = 640, h = 360; }
    Texture* firstTargetTexture() const override { return nullptr; }
    Texture* viewTagTexture(int32_t) const override { return nullptr; }
    // Player 1's view is drawn at half size, and every other player at full size.
    float playerScale(int32_t player) const override { return player == 1 ? 0.5f : 1.0f; }
};

}  // namespace

TEST_F(ViewMatrixTest, PerspectiveProjection) {
    rd.buildViewMatrices(view, true);
    const Matrix& p = view.projection;
    EXPECT_NEAR(p.m[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1.0f, 1e-6f);
    // m00 is 1 / (aspect × tan 45°) = 0.5. Both m22 and m32 are far / (near − far) = 101 / −100 =
    // −1.01, since near is 1.
    EXPECT_NEAR(p.m[2][2], -1.01f, 1e-6f);
    EXPECT_EQ(p.m[2][3], -1.0f);
    EXPECT_NEAR(p.m[3][2], -1.01f, 1e-6f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    // The inverse really inverts, and the post-effect record gets the copies.
    const Matrix product = matrixMultiply(view.projection, view.inverseProjection);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
    // 64 bytes are 16 floats: slot 0 holds the projection and slot 4 the view-projection.
    EXPECT_EQ(std::memcmp(view.postEffectSettings.matrices[0], view.projection.m, 64), 0);
    EXPECT_EQ(std::memcmp(view.postEffectSettings.matrices[4], view.viewProjection.m, 64), 0);
    EXPECT_EQ(view.viewProjection, view.viewProjection2);
}

TEST_F(ViewMatrixTest, CaptureTiles) {
    const Matrix one = wsCaptureTileMatrix(1, 0, 90.0f, 2.0f);
    EXPECT_EQ(one, Matrix::identity());
    // 0.017453293 converts degrees to radians, so h = tan 45° = 1.
    const float h = std::tan(45.0f * 0.017453293f);
    // T x S: the shift row of T (one n-th of the frustum per tile step,
    // centred) scaled by S's n. Tile 0 of 2 x 2 is the upper-left quarter.
    const Matrix t = wsCaptureTileMatrix(2, 0, 90.0f, 2.0f);
    // With h = 1, aspect 2 and n = 2, tile 0 shifts x by −2 and y by +1. The last tile, index 3,
    // mirrors both.
    EXPECT_NEAR(t.m[2][0], -0.5f * h * 2.0f * 2.0f, 1e-6f);
    EXPECT_NEAR(t.m[2][1], 0.5f * h * 2.0f, 1e-6f);
    EXPECT_EQ(t.m[0][0], 2.0f);
    EXPECT_EQ(t.m[1][1], 2.0f);
    const Matrix last = wsCaptureTileMatrix(2, 3, 90.0f, 2.0f);
    EXPECT_NEAR(last.m[2][0], 0.5f * h * 2.0f * 2.0f, 1e-6f);
    EXPECT_NEAR(last.m[2][1], -0.5f * h * 2.0f, 1e-6f);
    // A 3 x 3 capture's middle tile is the view's own centre, narrowed.
    const Matrix middle = wsCaptureTileMatrix(3, 4, 90.0f, 2.0f);
    EXPECT_NEAR(middle.m[2][0], 0.0f, 1e-6f);
    EXPECT_NEAR(middle.m[2][1], 0.0f, 1e-6f);
    EXPECT_EQ(middle.m[0][0], 3.0f);

    rd.buildViewMatrices(view, true);
    const Matrix untiled = view.projection;
    rd.captureTileCount = 2;
    rd.captureTileIndex = 0;
    rd.buildViewMatrices(view, true);
    // The second argument of buildViewMatrices turns tiling on; with false the projection stays
    // untiled even during a capture.
    EXPECT_EQ(view.projection, matrixMultiply(t, untiled));
    rd.buildViewMatrices(view, false);
    EXPECT_EQ(view.projection, untiled);
    // A player view goes through its post-effect chain untiled, unless drawn flat.
    view.kind = wsRenderView::kindPlayer;
    rd.buildViewMatrices(view, true);
    EXPECT_EQ(view.projection, untiled);
    view.flags = wsRenderView::flagFlatShaders;
    rd.buildViewMatrices(view, true);
    EXPECT_EQ(view.projection, matrixMultiply(t, untiled));
}

TEST_F(ViewMatrixTest, FogConstantsAndReposition) {
    view.fog.enabled[0] = 1;
    view.fog.start[0] = 10.0f;
    view.fog.end[0] = 20.0f;
    view.fog.height[0] = 42.0f;
    const float colour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    std::memcpy(view.fog.colour[0], colour, sizeof colour);
    // Fog 1 ends before it starts: a finite rate.
    view.fog.enabled[1] = 1;
    view.fog.start[1] = 20.0f;
    view.fog.end[1] = 20.0f;
    view.left = 320;
    view.top = 0;
    view.width = 640;
    view.height = 360;
    rd.buildViewMatrices(view, false);
    EXPECT_EQ(view.fogParams[0][0], 10.0f);
    // The first entry is the fog start. The second is the rate 1 / (end − start) = 1 / (20 − 10) =
    // 0.1.
    EXPECT_FLOAT_EQ(view.fogParams[0][1], 0.1f);
    EXPECT_EQ(view.fogParams[0][2], 0.0f);
    EXPECT_EQ(view.fogHeightParams[0][0], 42.0f);
    EXPECT_EQ(view.fogHeightParams[0][1], 0.000001f);
    EXPECT_EQ(std::memcmp(view.fogColours[0], colour, sizeof colour), 0);
    EXPECT_TRUE(std::isfinite(view.fogParams[1][1]));
    // When end equals start, the rate is held at 1e6 rather than 1 / 0.
    EXPECT_FLOAT_EQ(view.fogParams[1][1], 1e6f);
    // For a 640 × 360 view at left 320 on a 1280 × 720 back buffer: 640/1280 = 0.5, 360/720 = 0.5,
    // 320/1280 = 0.25, and top 0 gives 0.
    const float reposition[4] = {0.5f, 0.5f, 0.25f, 0.0f};
    EXPECT_EQ(std::memcmp(view.repositionParams, reposition, sizeof reposition), 0);

    view.fog.enabled[0] = view.fog.enabled[1] = 0;
    rd.buildViewMatrices(view, false);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(view.fogParams[i][0], 0.0f);
        EXPECT_EQ(view.fogParams[i][1], 0.0f);
        EXPECT_EQ(view.fogColours[i][0], 1.0f);
        EXPECT_EQ(view.fogColours[i][3], 1.0f);
        // Disabled fog gets white colours, zeros and the largest finite float as its height
        // values.
        EXPECT_EQ(view.fogHeightParams[i][0], 3.4028235e38f);
        EXPECT_EQ(view.fogHeightParams[i][1], 3.4028235e38f);
    }
}

TEST_F(ViewMatrixTest, DegenerateViewsGiveFiniteMatrices) {
    struct Case {
        int32_t orthographic;
        float halfHeight, fov, aspect, nearPlane, farPlane;
    };
    // The cases are: zero field of view, zero aspect, near equal to far, orthographic with zero
    // half height, and orthographic with zero aspect.
    for (const Case& c : {Case{0, 1, 0, 2, 1, 100}, Case{0, 1, 90, 0, 1, 100}, Case{0, 1, 90, 2, 5, 5}, Case{1, 0, 90, 2, 1, 100},
                          Case{1, 1, 90, 0, 1, 100}}) {
        view.orthographic = c.orthographic;
        view.orthoHalfHeight = c.halfHeight;
        view.fieldOfView = view.previousFieldOfView = c.fov;
        view.aspect = c.aspect;
        view.nearPlane = c.nearPlane;
        view.farPlane = c.farPlane;
        rd.buildViewMatrices(view, false);
        EXPECT_TRUE(finite(view.projection));
        EXPECT_TRUE(finite(view.inverseProjection));
        EXPECT_TRUE(finite(view.inverseViewProjection));
        EXPECT_TRUE(finite(view.viewProjection));
    }
    // A camera with no forward direction gives a singular view: identity inverse.
    view.reset();
    view.camera.row[2] = elVec3(0, 0, 0);
    view.fieldOfView = 60;
    view.aspect = 1;
    view.nearPlane = 1;
    view.farPlane = 10;
    rd.buildViewMatrices(view, false);
    EXPECT_TRUE(finite(view.inverseViewProjection));
}

TEST(RenderViewSort, OpaqueBlendedAnd2dOrders) {
    wsRenderView view;
    view.drawItems3d.push_back(item(3, 0x00800000));
    view.drawItems3d.push_back(item(1, 0x00800000));
    view.drawItems3d.push_back(item(2, 0));
    view.sortDrawItems();
    // None of the three is blended, so the mark is at the end. The three are sorted by their
    // 64-bit key: (0, 2) < (0x800000, 1) < (0x800000, 3).
    EXPECT_EQ(view.firstBlendedItem, 3u);
    EXPECT_EQ(view.drawItems3d[0].word[0], 2u);
    EXPECT_EQ(view.drawItems3d[1].word[0], 1u);
    EXPECT_TRUE(view.sorted);

    // Blended tail: bits 24-45 then depth descending.
    view.drawItems3d.clear();
    view.drawItems3d.push_back(item(0x01000000, 0x10000000, 5.0f));
    // The low 5 lies below bit 24, so this item shares the bits 24-45 group of the one above.
    view.drawItems3d.push_back(item(0x01000005, 0x10000000, 9.0f));  // same bits 24-45, farther
    view.drawItems3d.push_back(item(0x00000000, 0x10000000, 1.0f));  // lower group
    view.drawItems3d.push_back(item(7, 0x01000000));
    view.sortDrawItems();
    EXPECT_EQ(view.firstBlendedItem, 1u);
    EXPECT_EQ(view.drawItems3d[1].depth(), 1.0f);
    EXPECT_EQ(view.drawItems3d[2].depth(), 9.0f);
    EXPECT_EQ(view.drawItems3d[3].depth(), 5.0f);

    wsDrawItem a, b, c, d;
    a.word[6] = 1, a.word[4] = 5;
    b.word[6] = 4, b.word[4] = 9;
    c.word[6] = 4, c.word[4] = 2, c.word[5] = 8;
    d.word[6] = 4, d.word[4] = 2, d.word[5] = 3;
    for (const wsDrawItem& i : {a, b, c, d}) view.drawItems2d.push_back(i);
    // The 2D order is word[6] descending, then word[4] ascending, then word[5] ascending: d, c, b,
    // a.
    view.sortDrawItems();
    EXPECT_EQ(view.drawItems2d[0].word[5], 3u);
    EXPECT_EQ(view.drawItems2d[1].word[5], 8u);
    EXPECT_EQ(view.drawItems2d[2].word[4], 9u);
    EXPECT_EQ(view.drawItems2d[3].word[6], 1u);

    // Shared state: same kind and the same bits of 0x3FC00000.
    const wsDrawItem x = item(5u << 16, 0x10000001);
    // 0x10000002 and 0x10000001 differ only in bits 0-1, outside the mask, so the state is the
    // same. 0x10400000 sets bit 22, which is inside the mask. A low word of 6 << 16 changes the
    // kind.
    EXPECT_TRUE(wsRenderView::sameDrawState(uint64_t(0x10000002) << 32 | (5u << 16), x));
    EXPECT_FALSE(wsRenderView::sameDrawState(uint64_t(0x10400000) << 32 | (5u << 16), x));
    EXPECT_FALSE(wsRenderView::sameDrawState(uint64_t(0x10000000) << 32 | (6u << 16), x));
}

TEST_F(RenderViewDrawTest, ItemStateOnTheDevice) {
    wsRenderView view;
    view.alphaReference = 128;
    struct Case {
        uint32_t flags;
        uint32_t alphaBlend, alphaTest, alphaRef, stencil, stencilPass, colourWrite, cull, zFunc, zWrite, address, mip;
    };
    const Case cases[] = {
        {0x01400000, 0, 1, 223, 0, 0, 0, CULL_CW, CMP_LESSEQUAL, 1, TADDRESS_WRAP, TEXF_LINEAR},
        {0x01000000, 0, 1, 127, 0, 0, 15, CULL_CW, CMP_LESSEQUAL, 1, TADDRESS_WRAP, TEXF_LINEAR},
        {0x06000000, 1, 1, 128, 1, STENCILOP_REPLACE, 15, CULL_CW, CMP_LESSEQUAL, 0, TADDRESS_WRAP, TEXF_LINEAR},
        {0x04000000, 1, 1, 1, 1, STENCILOP_KEEP, 15, CULL_CW, CMP_LESSEQUAL, 0, TADDRESS_WRAP, TEXF_LINEAR},
        {0x20000000, 0, 0, 0, 0, 0, 15, CULL_NONE, CMP_ALWAYS, 0, TADDRESS_CLAMP, TEXF_POINT},
        {0x08000000, 0, 0, 0, 0, 0, 0, CULL_CW, CMP_LESSEQUAL, 1, TADDRESS_WRAP, TEXF_LINEAR},
        {0x10000000, 1, 1, 1, 0, 0, 15, CULL_CW, CMP_LESSEQUAL, 0, TADDRESS_WRAP, TEXF_LINEAR},
    };
    for (const Case& c : cases) {
        // Every case keeps kind 10 in the low word and varies only the high word; the view's
        // alphaReference of 128 stays fixed.
        rd->applyDrawItemState(item(10u << 16, c.flags), view);
        const std::string label = "flags " + std::to_string(c.flags);
        EXPECT_EQ(state(RS_ALPHABLENDENABLE), c.alphaBlend) << label;
        EXPECT_EQ(state(RS_ALPHATESTENABLE), c.alphaTest) << label;
        // The reference is compared only when alpha test is on, since otherwise its value is left
        // over from an earlier case.
        if (c.alphaTest) EXPECT_EQ(state(RS_ALPHAREF), c.alphaRef) << label;
        EXPECT_EQ(state(RS_STENCILENABLE), c.stencil) << label;
        if (c.stencil) {
            EXPECT_EQ(state(RS_STENCILFUNC), uint32_t(CMP_GREATER)) << label;
            EXPECT_EQ(state(RS_STENCILREF), 16u) << label;
            EXPECT_EQ(state(RS_STENCILMASK), 127u) << label;
            EXPECT_EQ(state(RS_STENCILWRITEMASK), 127u) << label;
            EXPECT_EQ(state(RS_STENCILPASS), c.stencilPass) << label;
        }
        EXPECT_EQ(state(RS_COLORWRITEENABLE), c.colourWrite) << label;
        EXPECT_EQ(state(RS_CULLMODE), c.cull) << label;
        EXPECT_EQ(state(RS_ZFUNC), c.zFunc) << label;
        EXPECT_EQ(state(RS_ZWRITEENABLE), c.zWrite) << label;
        EXPECT_EQ(state(RS_SRCBLEND), uint32_t(BLEND_SRCALPHA)) << label;
        EXPECT_EQ(rd->device->getSamplerState(0, SAMP_ADDRESSU), c.address) << label;
        EXPECT_EQ(rd->device->getSamplerState(0, SAMP_ADDRESSW), c.address) << label;
        EXPECT_EQ(rd->device->getSamplerState(0, SAMP_MIPFILTER), c.mip) << label;
    }
    // The same state again sends nothing: everything goes through the caches.
    rd->device->logCalls = true;
    rd->device->callLog.clear();
    // These flags equal the last case in the table, so every state already matches and no
    // RenderState call should reach the device.
    rd->applyDrawItemState(item(10u << 16, 0x10000000), view);
    for (const CallRecord& r : rd->device->callLog) EXPECT_NE(r.call, Call::RenderState);
}

TEST_F(RenderViewDrawTest, Layers2dBegin2dAndViewAdjustment) {
    wsRenderView view;
    view.reserveLists();
    view.left = 100, view.top = 50, view.width = 200, view.height = 100, view.right = 299, view.bottom = 149;
    Counter* counter = new Counter();
    view.contextList.push_back(elSSP<wsVisualContext>(counter));
    auto add = [&](uint32_t layer, uint32_t tag) {
        wsDrawItem i = item(1u << 16, 0x20000000);
        i.word[6] = layer;
        i.word[7] = tag;
        view.drawItems2d.push_back(i);
    };
    add(1 | 4, 1);
    add(0, 2);
    add(2, 3);
    add(4, 4);
    // Layer 5 (1 | 4) comes back under both the first and the second selection. Layers 0 and 2
    // come back only when both selectors are false.
    rd->drawLayer2d(view, true, false);
    EXPECT_EQ(counter->tags, (std::vector<uint32_t>{1}));
    counter->tags.clear();
    rd->drawLayer2d(view, false, true);
    EXPECT_EQ(counter->tags, (std::vector<uint32_t>{1, 4}));
    counter->tags.clear();
    rd->drawLayer2d(view, false, false);
    EXPECT_EQ(counter->tags, (std::vector<uint32_t>{2, 3}));
    counter->tags.clear();
    // The view's rectangle is back; the viewport was the game area.
    EXPECT_EQ(view.left, 100.0f);
    EXPECT_EQ(view.right, 299.0f);
    view.kind = wsRenderView::kindNeverDrawn;
    // A view of kind kindNeverDrawn draws no 2D items at all.
    rd->drawLayer2d(view, false, false);
    EXPECT_TRUE(counter->tags.empty());

    rd->areaWidth = 640;
    rd->areaHeight = 400;
    rd->begin2D(true);
    const Viewport vp = rd->device->getViewport();
    EXPECT_EQ(vp.width, rd->areaWidth);
    {
        // Kind 1 (Basic2d) begun with selector -2: the view projection of the
        // game area's rectangle, not the 1280 x 720 screen one.
        const wsShader& basic2d = *manager->getShader(1);
        const Shader* vs = basic2d.vertexShader;
        float m[16] = {};
        // The matrix is read back from the GL program itself, so this checks what the shader will
        // use.
        glGetnUniformfv(vs->glProgram(), glGetUniformLocation(vs->glProgram(), "matWorldViewProj"), GLsizei(sizeof m), m);
        const float w = float(rd->areaWidth), h = float(rd->areaHeight);
        const Matrix want = wsShaderBasic2d::screenProjection(w, h, 0.0f, w - 1.0f, 0.0f, h - 1.0f);
        // Read back column by column.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], want.m[i % 4][i / 4], 1e-6f) << i;
        // The expected matrix is not the one for the full 1280-pixel screen.
        EXPECT_NE(want.m[0][0], 2.0f / 1280.0f);
    }
    EXPECT_EQ(state(RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(state(RS_ZFUNC), uint32_t(CMP_ALWAYS));
    EXPECT_EQ(state(RS_CULLMODE), uint32_t(CULL_NONE));

    // Kind 0 moves by the game-area offset; kind 3 scales by its player's scale.
    rd->areaX = 10;
    rd->areaY = 20;
    wsRenderView moved;
    moved.left = 1, moved.top = 2, moved.right = 3, moved.bottom = 4;
    moved.postEffectSettings.rectangle[0] = 1;
    moved.postEffectSettings.rectangle[2] = 2;
    // Kind 0 adds the area offset (10, 20): left 1 becomes 11, bottom 4 becomes 24, rectangle[0] 1
    // becomes 11 and rectangle[2] 2 becomes 22.
    rd->adjustRecordedView(moved);
    EXPECT_EQ(moved.left, 11.0f);
    EXPECT_EQ(moved.bottom, 24.0f);
    EXPECT_EQ(moved.postEffectSettings.rectangle[0], 11.0f);
    EXPECT_EQ(moved.postEffectSettings.rectangle[2], 22.0f);
    Targets targets;
    rd->postEffectTargets = &targets;
    wsRenderView scaled;
    scaled.kind = wsRenderView::kindPlayer;
    scaled.playerIndex = 1;
    scaled.left = 100, scaled.top = 40, scaled.width = 640, scaled.height = 360;
    // At player 1's scale of 0.5: left 100 → 50, top 40 → 20, width 640 → 320, height 360 → 180.
    // Right and bottom become left + width − 1 and top + height − 1.
    rd->adjustRecordedView(scaled);
    EXPECT_EQ(scaled.left, 50.0f);
    EXPECT_EQ(scaled.width, 320.0f);
    EXPECT_EQ(scaled.right, 50.0f + 320.0f - 1.0f);
    EXPECT_EQ(scaled.bottom, 20.0f + 180.0f - 1.0f);
    rd->postEffectTargets = nullptr;
    wsRenderView unscaled;
    unscaled.kind = wsRenderView::kindPlayer;
    unscaled.left = 8, unscaled.width = 16, unscaled.right = 0;
    // Without post-effect targets nothing is scaled, but right is still recomputed: 8 + 16 − 1 =
    // 23.
    rd->adjustRecordedView(unscaled);
    EXPECT_EQ(unscaled.right, 23.0f);
}

TEST_F(RenderViewDrawTest, Basic2dProjectionsAndSelectors) {
    auto* basic = static_cast<wsShaderBasic2d*>(manager->getShader(1));
    wsRenderView view;
    view.left = 0, view.top = 0, view.right = 640, view.bottom = 360, view.width = 640, view.height = 360;
    basic->begin(view);
    const Matrix& s = basic->screen;
    EXPECT_FLOAT_EQ(s.m[0][0], 2.0f / 1280.0f);
    // The screen projection spans 1280 × 720, with y negated so that screen rows run downwards.
    EXPECT_FLOAT_EQ(s.m[1][1], -2.0f / 720.0f);
    EXPECT_FLOAT_EQ(s.m[2][2], 1.0f / 110.0f);
    EXPECT_FLOAT_EQ(s.m[3][0], -1.0f);
    EXPECT_FLOAT_EQ(s.m[3][1], 1.0f);
    EXPECT_FLOAT_EQ(s.m[3][2], 1.0f / 11.0f);
    EXPECT_EQ(basic->tileProjection, basic->viewProjection);
    // During a capture the tile projection narrows; the view one does not.
    rd->captureTileCount = 2;
    rd->captureTileIndex = 3;
    basic->begin(view);
    EXPECT_NE(basic->tileProjection, basic->viewProjection);
    // With a 2-tile capture, the screen projection covers half the width per tile, so m00 becomes
    // 2/640.
    EXPECT_FLOAT_EQ(basic->screen.m[0][0], 2.0f / 640.0f);
    // Setting both to −1 turns capture off again for the other checks.
    rd->captureTileIndex = rd->captureTileCount = -1;
    EXPECT_STREQ(manager->getShader(4)->name(), "Basic2dAdditive");
}

TEST_F(RenderViewDrawTest, Basic2dQuadLandsOnItsPixels) {
    useSmallTarget(0xFF0000FFu);
    auto* basic = static_cast<wsShaderBasic2d*>(manager->getShader(1));
    wsRenderView view;
    basic->begin(view);
    // Pixels 4..11 by 8..15 of the small target, in 1280 x 720 screen units
    // scaled to the target by a projection of our own.
    const Matrix projection = wsShaderBasic2d::screenProjection(float(kSize), float(kSize), 0, float(kSize), 0, float(kSize));
    // The projection maps 0..kSize screen units onto the small target, so quad coordinates are its
    // pixel coordinates.
    basic->setObject(projection, nullptr, nullptr, 0);
    rd->setTexture(0, rd->blankTexture);  // white
    const gfxtest::QuadVertex quad[4] = {{4, 8, 0, 0, 0, 0xFF00FF00u}, {12, 8, 0, 1, 0, 0xFF00FF00u},
                                         {4, 16, 0, 0, 1, 0xFF00FF00u}, {12, 16, 0, 1, 1, 0xFF00FF00u}};
    // The white blank texture times the green vertex colour gives opaque green.
    drawQuad(quad);
    const std::vector<uint32_t> pixels = readTarget();
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 8 && y < 16;
            // The quad covers pixels from 4 up to but not including 12, and from 8 up to but not
            // including 16. Every other pixel keeps the clear colour 0xFF0000FF.
            EXPECT_EQ(pixels[y * kSize + x], inside ? 0xFF00FF00u : 0xFF0000FFu) << x << "," << y;
        }
}
