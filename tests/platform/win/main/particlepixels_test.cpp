// Particles drawn by the real render device, shaders and particle context under
// the offscreen driver, read back from the colour target: an alpha-blended and an
// additive particle over a cleared target show the colours the blending computes,
// each over its own part of the screen, and the target stays clear elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/effects/particle.h"
#include "platform/win/effects/particlecontext.h"
#include "platform/win/support/pixelscene.h"
#include "support/graphicsdoubles.h"

using namespace hostgpu;

namespace {

constexpr uint32_t kSize = 96;
constexpr uint32_t kClear = 0xFF202020u;

class ParticlePixels : public PixelSceneTest {
protected:
    void SetUp() override {
        startScene({kSize, kClear, false, true});
        if (HasFatalFailure()) return;
        wsInstallParticleContextMaker(graphics);
    }
    void TearDown() override {
        for (auto& v : visuals) v->setParticleSystem(nullptr);
        visuals.clear();
        systems.clear();
        view.reset();
        stopScene();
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
    // pass does, alpha blended, and reads the target back.
    void drawFrame() {
        const uint32_t half = recordFrame();
        wsRenderView* rv = onlyView(half);
        ASSERT_TRUE(rv);
        ASSERT_EQ(rv->drawItems3d.size(), visuals.size());
        PixelDrawOptions blended;
        blended.itemState = [this](const wsDrawItem& item) {
            EXPECT_EQ(item.shaderKind(), 8u) << "plain particles in a player view";
            rd->setRenderState(RS_ALPHABLENDENABLE, 1);
            rd->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
            rd->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        };
        drawViews({rv}, half, blended);
    }
    uint32_t pixel(uint32_t x, uint32_t y) const { return pixels[size_t(y) * kSize + x] & 0xFFFFFFu; }

    elSSP<elViewport> view;
    std::vector<elSSP<elVisualParticle>> visuals;
    std::vector<elSSP<elParticleSystem>> systems;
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
