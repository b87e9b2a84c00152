// Particles drawn by the real render device, shaders and particle context under
// the offscreen driver, read back from the colour target: an alpha-blended and an
// additive particle over a cleared target show the colours the blending computes,
// each over its own part of the screen, and the target stays clear elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/effects/particle.h"
#include "platform/host/gpu/device.h"
#include "platform/win/effects/particlecontext.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/frames/renderpassdevice.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/main/modelshaders.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/contexts/visualcontextmakers.h"
#include "support/graphicsdoubles.h"

using namespace hostgpu;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr uint32_t kSize = 96;
constexpr uint32_t kClear = 0xFF202020u;

class ParticlePixels : public ::testing::Test {
protected:
    void SetUp() override {
        hooks = wsContextShaderHooks::installed();
        rd = new wsRenderDevice();
        wsRenderDevice::instance = rd;
        ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
        if (!rd->geometryBuffer.exists()) ASSERT_TRUE(createGeometryBuffer(*rd));
        installModelShaderHooks();
        graphics.attachRenderer(nullptr, 0.5f);
        wsInstallVisualContextMakers(graphics);
        wsInstallParticleContextMaker(graphics);
        Device& d = *rd->device;
        ASSERT_EQ(d.createTexture(kSize, kSize, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), kOk);
        ASSERT_EQ(target->getSurfaceLevel(0, &surface), kOk);
    }
    void TearDown() override {
        for (auto& v : visuals) v->setParticleSystem(nullptr);
        visuals.clear();
        systems.clear();
        view.reset();
        graphics.drainFrames();
        if (surface) surface->release();
        if (target) target->release();
        rd->geometryBuffer.release();
        rd->resourceQueue.flush();
        rd->resourceQueue.releaseDevice();
        rd->shutdown();
        delete rd;
        wsRenderDevice::instance = nullptr;
        wsContextShaderHooks::installed() = hooks;
    }

    // One particle of that colour and half size at a point, alone in its visual.
    void place(const elVec3& at, float halfSize, const float colour[4], bool additive) {
        elSSP<elParticleSystem> system(new elParticleSystem());
        system->resizeParticles(1);
        system->resizeBits(1);
        elParticle& p = system->particles[0];
        p.position = at;
        p.size = halfSize;
        p.uvRect[2] = p.uvRect[3] = 1.0f;
        std::memcpy(p.colour, colour, sizeof p.colour);
        system->setAlive(0, true);
        elSSP<elVisualParticle> v(new elVisualParticle());
        v->setParticleSystem(system.get());
        v->additive = additive ? 1 : 0;
        v->screenSizeLimit = 0;
        view->addVisual(v.get());
        visuals.push_back(v);
        systems.push_back(system);
    }

    // Records a frame of the view, draws its items into the target as the scene
    // pass does, and reads the target back.
    void drawFrame() {
        graphics.endFrame();
        rd->resourceQueue.service();
        const wsFrameRecord& frame = graphics.frameRecords[1 - graphics.bufferIndex];
        ASSERT_EQ(frame.views.size(), 1u);
        wsRenderView& rv = *frame.views[0];
        ASSERT_EQ(rv.drawItems3d.size(), visuals.size());
        Device& d = *rd->device;
        d.beginScene();
        d.setRenderTarget(0, surface);
        d.setDepthStencilSurface(nullptr);
        d.setViewport(Viewport{0, 0, kSize, kSize, 0.0f, 1.0f});
        d.clear(0, nullptr, CLEAR_TARGET, kClear, 1.0f, 0);
        rd->buildViewMatrices(rv, false);
        for (const wsDrawItem& item : rv.drawItems3d) {
            EXPECT_EQ(item.shaderKind(), 8u) << "plain particles in a player view";
            rd->applyDrawItemState(item, rv);
            rd->setRenderState(RS_ZENABLE, 0);
            rd->setRenderState(RS_ALPHABLENDENABLE, 1);
            rd->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
            rd->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
            ASSERT_LT(item.contextIndex(), rv.contextList.size());
            rv.contextList[item.contextIndex()]->draw(1 - graphics.bufferIndex, rv, item);
        }
        d.endScene();
        std::vector<uint8_t> bytes;
        ASSERT_EQ(d.readSurface(surface, bytes), kOk);
        pixels.assign(bytes.size() / 4, 0);
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    }
    uint32_t pixel(uint32_t x, uint32_t y) const { return pixels[size_t(y) * kSize + x] & 0xFFFFFFu; }

    wsContextShaderHooks hooks;
    wsRenderDevice* rd = nullptr;
    wsGraphicsDevice graphics;
    Texture* target = nullptr;
    Surface* surface = nullptr;
    elSSP<elViewport> view;
    std::vector<elSSP<elVisualParticle>> visuals;
    std::vector<elSSP<elParticleSystem>> systems;
    std::vector<uint32_t> pixels;
};

void expectColour(uint32_t p, int r, int g, int b, const char* what) {
    EXPECT_NEAR(int((p >> 16) & 0xFF), r, 3) << what << " " << std::hex << p;
    EXPECT_NEAR(int((p >> 8) & 0xFF), g, 3) << what << " " << std::hex << p;
    EXPECT_NEAR(int(p & 0xFF), b, 3) << what << " " << std::hex << p;
}

}  // namespace

TEST_F(ParticlePixels, AlphaAndAdditiveParticlesOverAClearedTarget) {
    view = gfxtest::makeView(0, 0x3 | 0x8, 0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
    view->camera->computeFrustumPlanes();
    // The camera looks down +z from the origin with a 90 degree view: at depth 6
    // the view is 12 units wide, and world +x lies on the left of the screen.
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 0.5f};
    place(elVec3(3, 0, 6), 1.0f, red, false);     // left quarter
    place(elVec3(-3, 0, 6), 1.0f, green, true);   // right quarter
    drawFrame();
    if (HasFatalFailure()) return;
    const uint32_t c = kClear & 0xFF;
    // Alpha blending: half red over the grey clear.
    expectColour(pixel(kSize / 4, kSize / 2), (255 + int(c)) / 2, int(c) / 2, int(c) / 2, "alpha particle");
    // Additive: the colour premultiplied by its alpha, added to the clear (ONE/ONE).
    expectColour(pixel(kSize * 3 / 4, kSize / 2), int(c), int(c) + 128, int(c), "additive particle");
    // Between and around them the clear colour is untouched.
    expectColour(pixel(kSize / 2, kSize / 2), int(c), int(c), int(c), "between");
    expectColour(pixel(kSize / 4, kSize / 8), int(c), int(c), int(c), "above");
}
