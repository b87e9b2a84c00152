// Pixels of the sky's stencil mark, additive blending, and the shadow map
// written by a caster and read by a receiver, through the real pairs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shaderdepth.h"
#include "support/shaderdevice.h"

using namespace hostgpu;

// The GL driver keeps allocations of its own until the process ends.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

class StencilShadowPixelsTest : public gfxtest::ShaderDeviceTest {
protected:
    void TearDown() override {
        if (depthStencil) depthStencil->release();
        gfxtest::ShaderDeviceTest::TearDown();
    }
    // A quad from (x0, y0) to (x1, y1) in clip space at depth z.
    void quad(float x0, float y0, float x1, float y1, float z, uint32_t colour = 0xFFFFFFFFu) {
        const gfxtest::QuadVertex q[4] = {
            {x0, y1, z, 0, 0, colour}, {x1, y1, z, 1, 0, colour}, {x0, y0, z, 0, 1, colour}, {x1, y0, z, 1, 1, colour}};
        drawQuad(q);
    }
    Surface* depthStencil = nullptr;
};

}  // namespace

TEST_F(StencilShadowPixelsTest, SkyMarksStencilSoAStencilEqualDrawColoursOnlySkyPixels) {
    useSmallTarget(0xFF000000u);
    Device& d = *rd->device;
    ASSERT_EQ(d.createDepthStencilSurface(kSize, kSize, FMT_D24S8, 0, &depthStencil), kOk);
    d.setDepthStencilSurface(depthStencil);
    d.clear(0, nullptr, CLEAR_STENCIL | CLEAR_ZBUFFER, 0, 1.0f, 0);
    wsRenderView view;
    view.viewProjection = Matrix::identity();
    auto& sky = *manager->getShader(133);  // pair 130
    sky.begin(view);
    sky.setObject(Matrix::identity(), nullptr, nullptr, 0);
    rd->setTexture(0, rd->blankTexture);
    quad(-1.0f, -1.0f, 0.0f, 1.0f, 0.5f);  // the left half is sky
    sky.end();
    // A flat colour wherever the stencil holds the sky's mark.
    auto& fill = *manager->getShader(73);  // pair 101, (0, 1, 1, 1)
    fill.begin(view);
    fill.setObject(Matrix::identity(), nullptr, nullptr, 0);
    rd->setRenderState(RS_STENCILENABLE, 1);
    rd->setRenderState(RS_STENCILFUNC, CMP_EQUAL);
    rd->setRenderState(RS_STENCILREF, 0x80);
    rd->setRenderState(RS_STENCILMASK, 0x80);
    rd->setRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    quad(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f);
    rd->setRenderState(RS_STENCILENABLE, 0);
    const std::vector<uint32_t> px = readTarget();
    for (uint32_t y = 2; y < kSize; y += 7) {
        EXPECT_EQ(px[y * kSize + 4], 0xFF00FFFFu) << "sky pixel row " << y;
        EXPECT_NE(px[y * kSize + kSize - 4], 0xFF00FFFFu) << "not sky, row " << y;
    }
}

TEST_F(StencilShadowPixelsTest, AdditiveInstanceAddsToTheBackground) {
    useSmallTarget(0xFF404040u);
    wsRenderView view;
    view.viewProjection = Matrix::identity();
    auto& additive = *manager->getShader(35);  // pair 58, not skinned
    additive.begin(view);
    additive.setObject(Matrix::identity(), nullptr, nullptr, 0);
    additive.setAlpha(1.0f);
    rd->setTexture(0, rd->blankTexture);
    rd->setRenderState(RS_ALPHABLENDENABLE, 1);
    quad(-1.0f, -1.0f, 0.0f, 1.0f, 0.5f, 0xFF808080u);
    additive.end();
    rd->setRenderState(RS_ALPHABLENDENABLE, 0);
    const std::vector<uint32_t> px = readTarget();
    // Source times its own colour, plus the background: 0.25 + 0.25.
    const uint32_t lit = px[10 * kSize + 4];
    EXPECT_NEAR(channel(lit, 16), 0x80, 3);
    EXPECT_NEAR(channel(lit, 0), 0x80, 3);
    EXPECT_EQ(px[10 * kSize + kSize - 4], 0xFF404040u) << "untouched background";
}

TEST_F(StencilShadowPixelsTest, ShadowGenWritesTheCasterAndShadowDrawDarkensTheReceiverBehindIt) {
    Device& d = *rd->device;
    // The map: cleared as the shadow manager clears a single map (white, no
    // coverage); the caster covers its left half.
    Texture* map = nullptr;
    ASSERT_EQ(d.createTexture(kSize, kSize, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &map), kOk);
    Surface* mapSurface = nullptr;
    ASSERT_EQ(map->getSurfaceLevel(0, &mapSurface), kOk);
    d.setRenderTarget(0, mapSurface);
    d.setDepthStencilSurface(nullptr);
    d.setViewport(Viewport{0, 0, kSize, kSize, 0.0f, 1.0f});
    d.clear(0, nullptr, CLEAR_TARGET, 0x00FFFFFFu, 1.0f, 0);
    rd->setRenderState(RS_ZENABLE, 0);
    rd->setRenderState(RS_CULLMODE, CULL_NONE);
    rd->setRenderState(RS_ALPHABLENDENABLE, 0);
    wsRenderView light;
    light.viewProjection = Matrix::identity();
    auto& gen = *manager->getShader(78);  // pair 104
    gen.begin(light);
    gen.setObject(Matrix::identity(), nullptr, nullptr, 0);
    quad(-1.0f, -1.0f, 0.0f, 1.0f, 0.25f);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(d.readSurface(mapSurface, bytes), kOk);
    std::vector<uint32_t> texels(bytes.size() / 4);
    std::memcpy(texels.data(), bytes.data(), texels.size() * 4);
    const uint32_t caster = texels[10 * kSize + 4];
    EXPECT_NE(caster, 0xFFFFFFFFu) << "the caster's depth is written";
    EXPECT_LT(channel(caster, 16), 0xF0) << "a depth nearer than the far plane";
    EXPECT_EQ(channel(caster, 24), 0xFF) << "alpha marks the caster";
    EXPECT_EQ(texels[10 * kSize + kSize - 4], 0x00FFFFFFu) << "no caster: the cleared far value, no coverage";
    mapSurface->release();

    // The receiver over the whole view reads the map's alpha (kind 83) with
    // its own coordinates; its colour is the shadow's, black at half strength.
    useSmallTarget(0xFF808080u);
    wsRenderView view;
    view.viewProjection = Matrix::identity();
    auto& draw = *manager->getShader(83);  // pair 109
    draw.begin(view);
    rd->setTexture(0, map);
    rd->setSamplerFilter(0, TEXF_POINT, TEXF_POINT, TEXF_NONE, 0.0f, 1);
    rd->setRenderState(RS_ALPHABLENDENABLE, 1);
    rd->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    rd->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    quad(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 0x80000000u);
    rd->setRenderState(RS_ALPHABLENDENABLE, 0);
    rd->setTexture(0, nullptr);
    const std::vector<uint32_t> px = readTarget();
    EXPECT_NEAR(channel(px[10 * kSize + 4], 8), 0x40, 2) << "behind the caster: darkened by half";
    EXPECT_EQ(px[10 * kSize + kSize - 4], 0xFF808080u) << "in the light: unchanged";
    map->release();
}
