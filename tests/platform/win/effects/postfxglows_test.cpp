// Glows and light volumes on the offscreen device: visibility steps, fade
// factors by facing and distance, the glow target cleared without shaft
// sources, a capture tile freezing visibility, and which lights get which
// volume.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/visual/visualkinds.h"
#include "platform/win/effects/flarecontext.h"
#include "platform/win/effects/postfxmanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "support/memoryfiles.h"
#include "support/shaderdevice.h"
#include "tools/brreswriter.h"

using namespace hostgpu;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

TEST(PostFxGlowVisibility, OccludedGlowFadesOutInThreeSteps) {
    float v = 1.0f;
    const float expected[4] = {0.67f, 0.34f, 0.01f, 0.0f};
    for (float e : expected) {
        v = wsPostFxManager::stepVisibility(v, false);
        EXPECT_NEAR(v, e, 1e-5f);
    }
    EXPECT_NEAR(wsPostFxManager::stepVisibility(0.9f, true), 1.0f, 1e-6f);
}

TEST(PostFxGlowFade, FacingAndDistance) {
    struct Case {
        const char* what;
        int32_t type;
        elVec3 position, direction;
        float scale, alpha;
    };
    // The camera at the origin looks along +z; the fade table is
    // near 10 (scale 1, alpha 1), far 20 (scale 0.5, alpha 0.2).
    const Case cases[] = {
        {"facing the camera, near", 2, {0, 0, 5}, {0, 0, -1}, 1.0f, 1.0f},
        {"facing away", 2, {0, 0, 5}, {0, 0, 1}, 1.0f, -1.0f},
        {"distance glow halfway", 3, {0, 0, 15}, {0, 0, 1}, 0.75f, 0.6f},
        {"beyond the far distance", 3, {0, 0, 50}, {0, 0, 1}, 0.5f, 0.2f},
        {"plain sprite", 1, {0, 0, 50}, {0, 0, 1}, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        wsPostFxFlareContext::Snapshot s;
        s.type = c.type;
        s.position = c.position;
        s.direction = c.direction;
        const float fade[6] = {10, 1, 1, 20, 0.5f, 0.2f};
        std::memcpy(s.fade, fade, sizeof fade);
        float scale = 0, alpha = 0;
        wsPostFxFlareContext::fadeFactors(s, {0, 0, 0}, {0, 0, 1}, scale, alpha);
        EXPECT_NEAR(scale, c.scale, 1e-5f) << c.what;
        EXPECT_NEAR(alpha, c.alpha, 1e-5f) << c.what;
    }
    // A far distance equal to the near one keeps the near values.
    wsPostFxFlareContext::Snapshot flat;
    flat.type = 3;
    flat.position = elVec3(0, 0, 30);
    const float same[6] = {10, 1, 0.8f, 10, 0.5f, 0.2f};
    std::memcpy(flat.fade, same, sizeof same);
    float scale = 0, alpha = 0;
    wsPostFxFlareContext::fadeFactors(flat, {0, 0, 0}, {0, 0, 1}, scale, alpha);
    EXPECT_FLOAT_EQ(scale, 1.0f);
    EXPECT_FLOAT_EQ(alpha, 0.8f);
}

class PostFxGlowTest : public gfxtest::ShaderDeviceTest {
protected:
    void SetUp() override {
        gfxtest::ShaderDeviceTest::SetUp();
        fx = std::make_unique<wsPostFxManager>(*rd);
        ASSERT_TRUE(fx->createResources(int32_t(rd->presentParams.backBufferWidth), int32_t(rd->presentParams.backBufferHeight), false,
                                        false, {}));
        view.width = float(rd->presentParams.backBufferWidth);
        view.height = float(rd->presentParams.backBufferHeight);
        view.fieldOfView = 60.0f;
        view.aspect = view.width / view.height;
        view.nearPlane = 0.1f;
        view.farPlane = 100.0f;
        rd->buildViewMatrices(view, false);
    }
    void TearDown() override {
        glows.clear();
        flares.clear();
        fx.reset();
        gfxtest::ShaderDeviceTest::TearDown();
    }
    wsPostFxFlareContext* glow(int32_t type, elVec3 position, bool occlusion) {
        flares.push_back(std::make_unique<wsPostFxFlareContext>(nullptr));
        wsPostFxFlareContext* f = flares.back().get();
        for (uint32_t half = 0; half < 2; ++half) {
            f->snapshot(half).type = type;
            f->snapshot(half).position = position;
            f->snapshot(half).occlusionTest = occlusion ? 1 : 0;
        }
        glows.push_back(f);
        return f;
    }
    uint32_t glowTargetCentre() {
        Surface* s = nullptr;
        fx->target(wsPostFxManager::glowTarget)->getSurfaceLevel(0, &s);
        std::vector<uint8_t> bytes;
        rd->device->readSurface(s, bytes);
        s->release();
        const uint32_t w = fx->targetWidth(wsPostFxManager::glowTarget), h = fx->targetHeight(wsPostFxManager::glowTarget);
        uint32_t p = 0;
        std::memcpy(&p, bytes.data() + (size_t(h / 2) * w + w / 2) * 4, 4);
        return p;
    }

    std::unique_ptr<wsPostFxManager> fx;
    std::vector<std::unique_ptr<wsPostFxFlareContext>> flares;
    wsContextList glows;
    wsRenderView view;
};

// A flare element names its texture set by folder ("misc/flare", as the level's
// flare table gives it): the context loads that folder's set file and takes the
// named texture (the second pair goes the same way).
TEST_F(PostFxGlowTest, AFlaresTextureSetIsLoadedFromItsFolder) {
    memoryFileManager files;
    brresWriterFile set;
    set.textures.push_back({"sun", 8, 8, 0, ddsSolid(8, 8, 0xFFFFFFFF)});
    set.textures.push_back({"streak_mask", 16, 4, 0, ddsSolid(16, 4, 0x808080FF)});
    files.add("graphics/misc/flare/batchTextures.brres", writeBrresFile(set));
    elVisualGlow glow;
    glow.names[0] = elModelResource("misc/flare");
    glow.names[1] = elModelResource("sun");
    glow.names[2] = elModelResource("misc/flare");
    glow.names[3] = elModelResource("streak_mask");
    wsPostFxFlareContext context(&glow);
    // The named texture's size: found in the folder's set (0 when no set loaded).
    EXPECT_EQ(8u, context.textureWidth);
    EXPECT_EQ(8u, context.textureHeight);
}

TEST_F(PostFxGlowTest, GlowTargetIsClearedWithoutShaftSources) {
    rd->pushRenderTarget(fx->target(wsPostFxManager::glowTarget));
    rd->device->clear(0, nullptr, CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    rd->popRenderTarget();
    EXPECT_EQ(glowTargetCentre(), 0xFFFFFFFFu);
    glow(2, {0, 0, -5}, false);
    wsViewEffects settings;
    fx->drawGlowPass(settings, view, 0, glows);
    EXPECT_EQ(glowTargetCentre(), 0xFF000000u);
    EXPECT_EQ(rd->renderTargetStack.size(), 0u);
}

TEST_F(PostFxGlowTest, SunGlowsAreFoundByType) {
    glow(2, {0, 0, -5}, false);
    EXPECT_FALSE(wsPostFxManager::hasSunGlows(glows, 0));
    glow(7, {0, 0, -5}, false);
    EXPECT_TRUE(wsPostFxManager::hasSunGlows(glows, 0));
}

TEST_F(PostFxGlowTest, VisibilityStepsPerFrameAndFreezesDuringACaptureTile) {
    // The camera looks down -z (identity camera): a glow at z = -5 faces it.
    view.camera.row[2] = elVec3(0, 0, -1);
    wsPostFxFlareContext* f = glow(3, {0, 0, -5}, true);
    f->visibility[0] = 1.0f;
    fx->drawGlows(view, 0, glows, false, false);
    EXPECT_NEAR(f->visibility[0], 0.67f, 1e-5f);
    EXPECT_NEAR(f->snapshot(0).visibility, 0.67f, 1e-5f);
    rd->captureTileIndex = 0;
    fx->drawGlows(view, 1, glows, false, false);
    rd->captureTileIndex = -1;
    EXPECT_NEAR(f->visibility[0], 0.67f, 1e-5f);
    // The query pass makes the view's query pair and issues this parity's query.
    fx->drawGlows(view, 0, glows, true, false);
    ASSERT_NE(f->queries[0], nullptr);
    EXPECT_EQ(fx->queryPairs().size(), 1u);
}

TEST_F(PostFxGlowTest, LightKindsChooseTheirVolumes) {
    fx->skipUnwrittenShaders = false;
    struct Case {
        int32_t kind;
        float intensity;
        uint32_t volumes;
    };
    const Case cases[] = {{0, 1.0f, 1}, {1, 1.0f, 1}, {2, 1.0f, 2}, {0, 0.0f, 0}};
    for (const Case& c : cases) {
        wsPostFxLight light;
        light.kind = c.kind;
        light.intensity = c.intensity;
        light.position = elVec3(0, 0, -5);
        const uint32_t before = fx->lightsDrawn;
        fx->drawLightVolumes(view, 0, {light});
        EXPECT_EQ(fx->lightsDrawn - before, c.volumes) << c.kind << " " << c.intensity;
    }
}

}  // namespace
