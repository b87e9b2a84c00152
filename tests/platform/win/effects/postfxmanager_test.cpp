// The post-effect manager on the offscreen device: target sizes and formats,
// optional targets across a reset, view-target halving, the luminance chain,
// the grading table, the query release queue; the chain's skips, screen
// fades and a known image through pixelation and the copies, read back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win/effects/postfxframepasses.h"
#include "platform/win/effects/postfxmanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/frames/rendercommands.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/effects/tyretrackmanager.h"
#include "platform/win/visual/resources/textureset.h"
#include "support/memoryfiles.h"
#include "support/shaderdevice.h"
#include "tools/brreswriter.h"

using namespace hostgpu;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Each test builds a fresh manager on the fixture's device in SetUp and drops it in TearDown
// before the base fixture tears the device down, so the manager never outlives the device it was
// made with.
class PostFxManagerTest : public gfxtest::ShaderDeviceTest {
protected:
    void SetUp() override {
        gfxtest::ShaderDeviceTest::SetUp();
        fx = std::make_unique<wsPostFxManager>(*rd);
    }
    void TearDown() override {
        // Resetting first matters: the manager was built from *rd, so it must be gone before the
        // base TearDown takes the device away.
        fx.reset();
        gfxtest::ShaderDeviceTest::TearDown();
    }

    uint32_t width() const { return rd->presentParams.backBufferWidth; }
    uint32_t height() const { return rd->presentParams.backBufferHeight; }

    // Fills the current effect target with `pixels` (width() x height()) and
    // makes it render target 0.
    void fillCurrentTarget(const std::vector<uint32_t>& pixels) {
        // The low bit of effectTargetIndex[0] picks which of the two effect targets is current,
        // and readCurrentTarget uses the same expression, so a fill and a read-back always meet on
        // the same target. The byte count is pixels.size() * 4 because each pixel is one 32-bit
        // word, so the vector must hold exactly width() x height() entries.
        Texture* t = rd->effectTargets[rd->effectTargetIndex[0] & 1u];
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->writeLevel(0, 0, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4), kOk);
        rd->device->setRenderTarget(0, rd->effectTargetSurfaces[rd->effectTargetIndex[0] & 1u]);
        // No depth-stencil surface is bound, so passes drawn after the fill write to the colour
        // target alone.
        rd->device->setDepthStencilSurface(nullptr);
    }
    std::vector<uint32_t> readCurrentTarget() {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(rd->device->readSurface(rd->effectTargetSurfaces[rd->effectTargetIndex[0] & 1u], bytes), kOk);
        // Whole 4-byte pixels are taken from the read-back; any trailing bytes short of a full
        // pixel are ignored.
        std::vector<uint32_t> pixels(bytes.size() / 4);
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
        return pixels;
    }
    // A view record covering the whole back buffer.
    wsViewEffects wholeView() const {
        wsViewEffects s;
        const float w = float(width()), h = float(height());
        // For a 1280 x 720 back buffer the six rectangle floats are {0, 1280, 0, 720, 1280, 720}:
        // zero, width, zero, height, then width and height again.
        const float r[6] = {0.0f, w, 0.0f, h, w, h};
        std::memcpy(s.rectangle, r, sizeof r);
        return s;
    }

    std::unique_ptr<wsPostFxManager> fx;
};

TEST_F(PostFxManagerTest, TargetSizesFollowTheBackBuffer) {
    // At 1280 x 720 the cases sort the indices by what they get: half size (640 x 360), quarter
    // size (320 x 180), a fixed 320 x 180 for 17 and 18, an eighth (160 x 90) for 13, and the full
    // back buffer for the rest.
    fx->computeTargetSizes(1280, 720);
    struct Case {
        std::vector<int32_t> indices;
        uint32_t w, h;
    };
    const Case cases[] = {
        {{2, 11, 15, 19, 20}, 640, 360},
        {{9, 12, 16}, 320, 180},
        {{17, 18}, 320, 180},
        {{13}, 160, 90},
        {{0, 1, 3, 4, 5, 6, 7, 8, 10, 14}, 1280, 720},
    };
    for (const Case& c : cases)
        for (int32_t i : c.indices) {
            EXPECT_EQ(fx->targetWidth(i), c.w) << "target " << i;
            EXPECT_EQ(fx->targetHeight(i), c.h) << "target " << i;
        }
    // 17 and 18 stay 320 x 180 whatever the back buffer.
    fx->computeTargetSizes(100, 50);
    // At 100 x 50 target 19, a half-size target, becomes 50 wide, while 17 and 18 keep the fixed
    // size.
    EXPECT_EQ(fx->targetWidth(17), 320u);
    EXPECT_EQ(fx->targetHeight(18), 180u);
    EXPECT_EQ(fx->targetWidth(19), 50u);
}

TEST_F(PostFxManagerTest, OptionalTargetsComeBackAfterAReset) {
    // With both flags false, indices 10 through 16 are left unmade and every other target exists.
    ASSERT_TRUE(fx->createResources(64, 32, false, false, {}));
    for (int32_t i = 0; i < wsPostFxManager::kTargetCount; ++i) {
        if (i >= 10 && i <= 16)
            EXPECT_EQ(fx->target(i), nullptr) << i;
        else
            EXPECT_NE(fx->target(i), nullptr) << i;
    }
    EXPECT_EQ(fx->targetFormat(0), rd->argbFormat);
    EXPECT_EQ(fx->targetFormat(4), rd->depthPassFormat);
    // onLost drops the textures but keeps the computed sizes, so target 0 still reports 64 wide
    // with no texture behind it.
    fx->onLost();
    EXPECT_EQ(fx->target(0), nullptr);
    EXPECT_EQ(fx->targetWidth(0), 64u);
    ASSERT_TRUE(fx->onReset());
    // The reset recreates every target with a format, the optional ones too.
    for (int32_t i = 0; i < wsPostFxManager::kTargetCount; ++i) EXPECT_NE(fx->target(i), nullptr) << i;
}

TEST_F(PostFxManagerTest, ViewTargetsHalveUntilTheyFit) {
    // Each request is {view, width, height}, and each accepted view gets two list entries, so two
    // requests give four. On a 1920 x 1080 buffer, 4096 halves to 2048 and then to 1024, which
    // fits, so view 3 gets 1024 x 1024 for both of its entries and a scale of 0.25. View 5, at 256
    // x 128, already fits and keeps scale 1.
    std::vector<wsPostFxViewTargetRequest> requests = {{3, 4096, 4096}, {5, 256, 128}};
    ASSERT_TRUE(fx->createResources(1920, 1080, false, false, requests));
    ASSERT_EQ(fx->viewTargetList().size(), 4u);
    EXPECT_EQ(fx->viewTargetIndex(3), 0);
    // View 5's pair starts at index 2, just after view 3's two entries.
    EXPECT_EQ(fx->viewTargetIndex(5), 2);
    EXPECT_EQ(fx->viewTargetList()[0].width, 1024u);
    EXPECT_EQ(fx->viewTargetList()[1].height, 1024u);
    EXPECT_FLOAT_EQ(fx->viewTargetList()[1].scale, 0.25f);
    EXPECT_FLOAT_EQ(fx->playerScale(3), 0.25f);
    EXPECT_FLOAT_EQ(fx->playerScale(5), 1.0f);
    // A view with no request reports scale 1.
    EXPECT_FLOAT_EQ(fx->playerScale(4), 1.0f);
    EXPECT_NE(fx->viewTagTexture(5), nullptr);
    EXPECT_EQ(fx->viewTagTexture(12), nullptr);
    uint32_t w = 7, h = 9;
    EXPECT_TRUE(fx->getViewTargetSize(5, w, h));
    EXPECT_EQ(w, 256u);
    EXPECT_EQ(h, 128u);
    w = 7;
    h = 9;
    // When getViewTargetSize returns false it leaves both out-parameters untouched; the 7 and 9
    // put in beforehand are still there afterwards.
    EXPECT_FALSE(fx->getViewTargetSize(12, w, h));
    EXPECT_FALSE(fx->getViewTargetSize(4, w, h));
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(h, 9u);
    fx->releaseResources();
    EXPECT_TRUE(fx->viewTargetList().empty());
    // After the release the index lookup returns -1 for a view that had targets.
    EXPECT_EQ(fx->viewTargetIndex(3), -1);
}

// The level set-up command's typed wish list reaches the manager: the
// picture-in-picture view gets its pair for the level and loses it at unload.
TEST_F(PostFxManagerTest, LevelSetUpMakesTheViewTargetsAndUnloadDropsThem) {
    ASSERT_TRUE(fx->createResources(1280, 720, false, false, {}));
    // Pointing the device's postEffectTargets at the manager lets commands run through rd reach
    // it. It is cleared at the end of the test so the device holds no pointer to the manager
    // TearDown destroys.
    rd->postEffectTargets = fx.get();
    wsLevelSetUpCommand setUp;
    setUp.viewTargets[0] = {1, 512, 512, 1};
    setUp.viewTargets[1] = {12, 64, 64, 0};  // no such view: left out
    setUp.viewTargets[2] = {4, 2048, 256, 0};
    setUp.viewTargetCount = 3;
    // Of the three wishes, view 12 is dropped, so two views are accepted and the list later holds
    // four entries, two per view.
    EXPECT_TRUE(rd->executeCommand(setUp));
    EXPECT_NE(fx->viewTagTexture(1), nullptr);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(fx->getViewTargetSize(1, w, h));
    EXPECT_EQ(w, 512u);
    EXPECT_EQ(h, 512u);
    // 2048 x 256 does not fit 1280 x 720: halved once, drawn at half scale.
    ASSERT_TRUE(fx->getViewTargetSize(4, w, h));
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(h, 128u);
    EXPECT_FLOAT_EQ(fx->playerScale(4), 0.5f);
    EXPECT_EQ(fx->viewTargetList().size(), 4u);
    EXPECT_NE(fx->target(0), nullptr) << "the back-buffer targets stay";

    wsLevelUnloadCommand unload;
    // The unload clears only the per-view targets; the back-buffer targets made by createResources
    // remain.
    EXPECT_TRUE(rd->executeCommand(unload));
    EXPECT_EQ(fx->viewTagTexture(1), nullptr);
    EXPECT_TRUE(fx->viewTargetList().empty());
    EXPECT_NE(fx->target(0), nullptr);
    rd->postEffectTargets = nullptr;
}

TEST_F(PostFxManagerTest, LuminanceChainLevels) {
    struct Case {
        int32_t w, h;
        uint32_t first;
        int32_t smallest;
        bool exists;
    };
    // In these cases the first chain size is the largest power of two no bigger than the smaller
    // side: 600 gives 512 and 400 gives 256. Levels then halve down to 8 wide, so 512 takes 6
    // halvings and 256 takes 5. A 6 x 6 buffer gives 4, already below 8, so no chain or luminance
    // texture is made.
    const Case cases[] = {{800, 600, 512, 6, true}, {600, 400, 256, 5, true}, {6, 6, 4, 0, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(fx->createResources(c.w, c.h, false, true, {})) << c.w;
        EXPECT_EQ(fx->firstChainSize(), c.first) << c.w;
        EXPECT_EQ(fx->smallestChainLevel(), c.smallest) << c.w;
        EXPECT_EQ(fx->chainLevel(0) != nullptr, c.exists) << c.w;
        EXPECT_EQ(fx->luminanceTexture() != nullptr, c.exists) << c.w;
        if (c.exists) EXPECT_EQ(fx->chainLevel(c.smallest)->width(), 8u) << c.w;
        // The level past the smallest is always null; for 6 x 6 that is level 1 of a chain that
        // does not exist.
        EXPECT_EQ(fx->chainLevel(c.smallest + 1), nullptr) << c.w;
    }
    // Without the grading request nothing of it is made.
    ASSERT_TRUE(fx->createResources(800, 600, false, false, {}));
    EXPECT_EQ(fx->gradingTable(), nullptr);
}

TEST(PostFxColourCurve, NeutralCurveIsGreyByColumnAndTintsMoveIt) {
    std::vector<uint32_t> texels(256 * 256);
    wsPostFxManager::computeColourCurve(wsPostFxManager::ColourCurve{}, texels.data());
    // Rows spread across the whole table show the neutral curve ignores the row: column j is the
    // grey j in red, green and blue, with full alpha.
    for (uint32_t row : {0u, 17u, 128u, 255u})
        for (uint32_t j = 0; j < 256; ++j) ASSERT_EQ(texels[row * 256 + j], 0xFF000000u | j << 16 | j << 8 | j) << row << "," << j;

    // A red highlight tint lifts red in the bright rows only; a pivot of 0
    // stands for 0.5 in the exponent terms.
    wsPostFxManager::ColourCurve tinted;
    tinted.highlightTint[0] = 0.5f;
    wsPostFxManager::computeColourCurve(tinted, texels.data());
    // Half of 255 is 127.5, and the table holds 127 for it.
    EXPECT_EQ(texels[255 * 256 + 0] >> 16 & 0xFF, 127u);  // t = 1: y^1 + 0.5
    EXPECT_EQ(texels[0 * 256 + 0] >> 16 & 0xFF, 0u);      // shadow side: no tint
    // Blue is untouched by a red-only tint, so column 0 keeps its 0.
    EXPECT_EQ(texels[255 * 256 + 0] & 0xFF, 0u);

    wsPostFxManager::ColourCurve zeroPivot;
    zeroPivot.pivot[1] = 0.0f;
    zeroPivot.highlightExponent[1] = 2.0f;
    wsPostFxManager::computeColourCurve(zeroPivot, texels.data());
    // Row 255: v = 1, t = (1 - 0.5) / 0.5 = 1, e = 2: column 128 gives (128/255)^2.
    EXPECT_EQ(texels[255 * 256 + 128] >> 8 & 0xFF, uint32_t((128.0f / 255.0f) * (128.0f / 255.0f) * 255.0f));
}

TEST_F(PostFxManagerTest, QueryPairsLeaveThroughTheReleaseQueue) {
    // Releasing a null pair queues nothing.
    fx->releaseOcclusionQueries(nullptr);
    EXPECT_EQ(fx->queuedQueryReleases(), 0u);
    wsPostFxManager::QueryPair* a = fx->allocOcclusionQueries();
    wsPostFxManager::QueryPair* b = fx->allocOcclusionQueries();
    wsPostFxManager::QueryPair* c = fx->allocOcclusionQueries();
    ASSERT_EQ(fx->queryPairs().size(), 3u);
    // Pair b is given a real device query and marked issued, so the pair being released owns a
    // live query and is not just an empty slot.
    ASSERT_EQ(rd->device->createQuery(QUERY_OCCLUSION, &b->query[0]), kOk);
    b->issued[0] = 1;
    fx->releaseOcclusionQueries(b);
    EXPECT_EQ(fx->queuedQueryReleases(), 1u);
    // Release only queues the pair; it stays in the list until the flush.
    EXPECT_EQ(fx->queryPairs().size(), 3u);
    fx->flushReleasedQueries();
    EXPECT_EQ(fx->queuedQueryReleases(), 0u);
    ASSERT_EQ(fx->queryPairs().size(), 2u);
    EXPECT_EQ(fx->queryPairs()[0], a);
    // The flush removes only the released pair, and the survivors keep their order.
    EXPECT_EQ(fx->queryPairs()[1], c);
}

TEST_F(PostFxManagerTest, ChainRunsOnlyForEffectsTheMaskAllows) {
    ASSERT_TRUE(fx->createResources(int32_t(width()), int32_t(height()), false, true, {}));
    // Turning off skipUnwrittenShaders lets every switched-on pass draw, so the counts here depend
    // on the mask and the thresholds alone.
    fx->skipUnwrittenShaders = false;
    wsViewEffects s = wholeView();
    s.enabled[wsViewEffects::O] = 1;
    s.groupOValue = 4.0f;
    s.enabled[wsViewEffects::G] = 1;
    // A zero enableMask blocks both switched-on effects, so nothing draws even though O and G are
    // set.
    fx->enableMask = 0;
    fx->applyViewEffects(s, false);
    EXPECT_EQ(fx->passesDrawn, 0u);

    // Eye adaptation alone starts nothing.
    fx->enableMask = 0xFFFFFFFFu;
    wsViewEffects adaptation = wholeView();
    adaptation.enabled[wsViewEffects::M] = 1;
    fx->applyViewEffects(adaptation, false);
    EXPECT_EQ(fx->passesDrawn, 0u);

    // A motion blur of strength 0.001 or less is skipped.
    wsViewEffects blur = wholeView();
    blur.enabled[wsViewEffects::H] = 1;
    blur.groupHValues[2] = 0.001f;
    blur.groupHCount = 12;
    // passesDrawn is not reset by applyViewEffects; it stays 0 here only because nothing has drawn
    // yet. After the 0.5 strength it reads 1.
    fx->applyViewEffects(blur, false);
    EXPECT_EQ(fx->passesDrawn, 0u);
    blur.groupHValues[2] = 0.5f;
    fx->applyViewEffects(blur, false);
    EXPECT_EQ(fx->passesDrawn, 1u);

    // Both switches on: one pass each.
    fx->passesDrawn = 0;
    fx->applyViewEffects(s, false);
    EXPECT_EQ(fx->passesDrawn, 2u);
}

TEST_F(PostFxManagerTest, EveryPassHasItsWrittenShaderAndDraws) {
    ASSERT_TRUE(fx->createResources(int32_t(width()), int32_t(height()), false, true, {}));
    // Every pair has a written body now, so even with unwritten shaders left
    // out each switched-on pass draws.
    ASSERT_TRUE(fx->skipUnwrittenShaders);
    wsViewEffects s = wholeView();
    s.enabled[wsViewEffects::G] = 1;  // colour layers
    fx->applyViewEffects(s, false);
    EXPECT_EQ(fx->passesDrawn, 1u);
    s.enabled[wsViewEffects::O] = 1;  // and pixelation
    s.groupOValue = 2.0f;
    fx->applyViewEffects(s, false);
    // The count builds up across calls: 1 from the G-only call, then 2 more when O joins.
    EXPECT_EQ(fx->passesDrawn, 3u);
}

TEST_F(PostFxManagerTest, SoftGlowShowsFromTheSecondFrameAndClearsAtOnce) {
    ASSERT_TRUE(fx->createResources(int32_t(width()), int32_t(height()), false, true, {}));
    fx->skipUnwrittenShaders = false;
    wsViewEffects s = wholeView();
    s.enabled[wsViewEffects::E] = 1;
    fx->applyViewEffects(s, false);
    // The first frame with E on only records the request. No pass draws, because the glow is not
    // ready yet.
    EXPECT_EQ(fx->softGlowRequested, 1);
    EXPECT_EQ(fx->softGlowReady, 0);
    EXPECT_EQ(fx->passesDrawn, 0u);
    fx->drawSoftGlow();
    EXPECT_EQ(fx->softGlowReady, 1);
    // drawSoftGlow draws six passes and marks the glow ready, so the next applyViewEffects adds
    // the composite pass: 6 + 1 = 7.
    EXPECT_EQ(fx->passesDrawn, 6u);
    fx->applyViewEffects(s, false);
    EXPECT_EQ(fx->passesDrawn, 7u);
    s.enabled[wsViewEffects::E] = 0;
    s.enabled[wsViewEffects::O] = 1;
    fx->applyViewEffects(s, false);
    // Switching E off clears both the request and the ready flag in the same call, with no delay
    // of a frame.
    EXPECT_EQ(fx->softGlowRequested, 0);
    EXPECT_EQ(fx->softGlowReady, 0);
}

TEST_F(PostFxManagerTest, ScreenFadesBlendOverTheView) {
    struct Case {
        float level;
        uint32_t background;
        int expected;  // each channel
    };
    // The cases show the sign choosing the fade colour and the size the amount. 0.25 over black
    // lifts each channel to about 0.25 x 255 = 64. -1 over white gives black. 0 leaves the grey
    // 128 as it was.
    const Case cases[] = {{0.25f, 0xFF000000u, 64}, {-1.0f, 0xFFFFFFFFu, 0}, {0.0f, 0xFF808080u, 128}};
    for (const Case& c : cases) {
        fillCurrentTarget(std::vector<uint32_t>(size_t(width()) * height(), c.background));
        wsRenderView view;
        view.left = view.top = 0.0f;
        // The fade view covers only the left half, so a pixel in the right half shows whether the
        // fade stayed inside it.
        view.width = float(width()) / 2.0f;
        view.height = float(height());
        fx->drawScreenFade(view, c.level);
        const std::vector<uint32_t> pixels = readCurrentTarget();
        // The inside sample sits at a quarter of the width, in the middle of the faded half; the
        // outside sample sits at three quarters.
        const uint32_t inside = pixels[size_t(height() / 2) * width() + width() / 4];
        const uint32_t outside = pixels[size_t(height() / 2) * width() + width() * 3 / 4];
        EXPECT_NEAR(channel(inside, 16), c.expected, 2) << c.level;
        EXPECT_NEAR(channel(inside, 0), c.expected, 2) << c.level;
        EXPECT_EQ(outside & 0xFFFFFF, c.background & 0xFFFFFF) << c.level;
    }
}

TEST_F(PostFxManagerTest, KnownImageThroughPixelationAndTheCopy) {
    ASSERT_TRUE(fx->createResources(int32_t(width()), int32_t(height()), false, true, {}));
    const uint32_t w = width(), h = height();
    std::vector<uint32_t> gradient(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) gradient[size_t(y) * w + x] = 0xFF000000u | (x * 255 / (w - 1)) << 16 | (y * 255 / (h - 1)) << 8;
    fillCurrentTarget(gradient);

    // The copy keeps the image and leaves it in both effect targets.
    fx->copyEffectTarget(wholeView());
    std::vector<uint32_t> copied = readCurrentTarget();
    // The first and last rows and columns are skipped, and every seventh pixel is checked.
    for (uint32_t y = 1; y < h - 1; y += 7)
        for (uint32_t x = 1; x < w - 1; x += 7) ASSERT_EQ(copied[size_t(y) * w + x] & 0xFFFFFF, gradient[size_t(y) * w + x] & 0xFFFFFF);

    // Pixelation: every 8 x 8 block takes the colour at its centre.
    wsViewEffects s = wholeView();
    s.enabled[wsViewEffects::O] = 1;
    // With groupOValue 8, each block's four corners are compared with the gradient at offset (4,
    // 4) in that block. Only whole 8 x 8 blocks are checked, because the loops stop once a block
    // would run past the edge.
    s.groupOValue = 8.0f;
    fx->applyViewEffects(s, false);
    const std::vector<uint32_t> blocks = readCurrentTarget();
    for (uint32_t by = 0; by + 8 <= h; by += 8)
        for (uint32_t bx = 0; bx + 8 <= w; bx += 8) {
            const uint32_t centre = gradient[size_t(by + 4) * w + bx + 4] & 0xFFFFFF;
            for (uint32_t y : {by, by + 7})
                for (uint32_t x : {bx, bx + 7}) {
                    const uint32_t p = blocks[size_t(y) * w + x];
                    ASSERT_NEAR(channel(p, 16), channel(centre, 16), 2) << x << "," << y;
                    ASSERT_NEAR(channel(p, 8), channel(centre, 8), 2) << x << "," << y;
                }
        }
}

// A known image through the glow composite with the graded table (eye
// adaptation on, no glow): the neutral table leaves it as it was, another
// curve maps each channel through its table; then through the colour layers.
TEST_F(PostFxManagerTest, KnownImageThroughTheGradingAndTheColourLayers) {
    ASSERT_TRUE(fx->createResources(int32_t(width()), int32_t(height()), false, true, {}));
    const uint32_t w = width(), h = height();
    std::vector<uint32_t> gradient(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) gradient[size_t(y) * w + x] = 0xFF000000u | (x * 255 / (w - 1)) << 16 | (y * 255 / (h - 1)) << 8;
    // No glow: the glow target is black.
    Surface* glow = nullptr;
    // The glow target is cleared to opaque black so the composite adds nothing and the output
    // depends on the grading table alone. The surface reference taken for the clear is released
    // right after it.
    ASSERT_NE(fx->target(wsPostFxManager::glowTarget), nullptr);
    ASSERT_EQ(fx->target(wsPostFxManager::glowTarget)->getSurfaceLevel(0, &glow), kOk);
    rd->device->setRenderTarget(0, glow);
    rd->device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    glow->release();

    struct Case {
        const char* what;
        bool neutral;
    } cases[] = {{"neutral curve", true}, {"darker highlights", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wsPostFxManager::ColourCurve curve;
        // The second case sets high to 0.5 in all three channels, giving a table that is not the
        // identity.
        if (!c.neutral) curve.high[0] = curve.high[1] = curve.high[2] = 0.5f;
        std::vector<uint32_t> table(size_t(wsPostFxManager::kGradingSize) * wsPostFxManager::kGradingSize);
        wsPostFxManager::computeColourCurve(curve, table.data());
        fillCurrentTarget(gradient);
        wsViewEffects s = wholeView();
        s.enabled[wsViewEffects::F] = 1;
        s.enabled[wsViewEffects::M] = 1;
        s.enabled[wsViewEffects::reset] = 1;
        // The seven curve vectors are copied into transformVectors 0 to 6 in the order pivot, low,
        // high, shadow exponent, highlight exponent, shadow tint, highlight tint. The manager's
        // table and the reference table built here therefore come from the same curve.
        std::memcpy(s.transformVectors[0], curve.pivot, sizeof curve.pivot);
        std::memcpy(s.transformVectors[1], curve.low, sizeof curve.low);
        std::memcpy(s.transformVectors[2], curve.high, sizeof curve.high);
        std::memcpy(s.transformVectors[3], curve.shadowExponent, sizeof curve.shadowExponent);
        std::memcpy(s.transformVectors[4], curve.highlightExponent, sizeof curve.highlightExponent);
        std::memcpy(s.transformVectors[5], curve.shadowTint, sizeof curve.shadowTint);
        std::memcpy(s.transformVectors[6], curve.highlightTint, sizeof curve.highlightTint);
        fx->applyViewEffects(s, false);
        const std::vector<uint32_t> graded = readCurrentTarget();
        ASSERT_EQ(graded.size(), gradient.size());
        // The expected value for each channel is read from the reference table's middle row, at
        // the column given by the input channel's value.
        const size_t middleRow = size_t(wsPostFxManager::kGradingSize / 2) * wsPostFxManager::kGradingSize;
        for (uint32_t y = 1; y < h - 1; y += 5)
            for (uint32_t x = 1; x < w - 1; x += 5) {
                const uint32_t in = gradient[size_t(y) * w + x], out = graded[size_t(y) * w + x];
                const int red = channel(table[middleRow + size_t(channel(in, 16))], 16);
                const int green = channel(table[middleRow + size_t(channel(in, 8))], 8);
                if (c.neutral) {
                    ASSERT_EQ(red, channel(in, 16)) << "the neutral table is the identity";
                }
                // A tolerance of 3 allows for filtering and rounding on the device.
                ASSERT_NEAR(channel(out, 16), red, 3) << x << "," << y;
                ASSERT_NEAR(channel(out, 8), green, 3) << x << "," << y;
            }
    }

    // Colour layers: red from four pixels to the right, green in place, no blue.
    fillCurrentTarget(gradient);
    wsViewEffects s = wholeView();
    s.enabled[wsViewEffects::G] = 1;
    // The layer block is twelve floats, set here to three groups of four: {1,0,0,1}, {0,1,0,1} and
    // {0,0,1,1}.
    const float layers[12] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
    std::memcpy(s.groupGBlock, layers, sizeof layers);
    s.groupGWords[0] = 4.0f;
    s.groupGValue = 1.0f;
    fx->applyViewEffects(s, false);
    const std::vector<uint32_t> layered = readCurrentTarget();
    for (uint32_t y = 1; y < h - 1; y += 5)
        for (uint32_t x = 1; x + 5 < w; x += 5) {
            const uint32_t out = layered[size_t(y) * w + x];
            ASSERT_NEAR(channel(out, 16), channel(gradient[size_t(y) * w + x + 4], 16), 2) << x << "," << y;
            ASSERT_NEAR(channel(out, 8), channel(gradient[size_t(y) * w + x], 8), 2) << x << "," << y;
            ASSERT_LE(channel(out, 0), 2) << x << "," << y;
        }
}

TEST_F(PostFxManagerTest, SceneCopiesFillTheChainAndTheCaptureTarget) {
    // View 2 asks for a 16 x 16 target, so copyViewToTarget(2) has a texture to copy into.
    ASSERT_TRUE(fx->createResources(int32_t(width()), int32_t(height()), false, false, {{2, 16, 16}}));
    fillCurrentTarget(std::vector<uint32_t>(size_t(width()) * height(), 0xFF20A040u));
    auto centreOf = [&](Texture* t) {
        Surface* surface = nullptr;
        t->getSurfaceLevel(0, &surface);
        std::vector<uint8_t> bytes;
        rd->device->readSurface(surface, bytes);
        surface->release();
        uint32_t p = 0;
        // The byte offset treats the read-back as tightly packed rows of 4-byte pixels, and the
        // mask below drops alpha.
        const size_t i = (size_t(t->height() / 2) * t->width() + t->width() / 2) * 4;
        std::memcpy(&p, bytes.data() + i, 4);
        return p & 0xFFFFFF;
    };
    fx->captureScene(true);
    EXPECT_EQ(centreOf(fx->target(0)), 0x20A040u);
    // With halfCopiesWanted set, the same capture also fills targets 2 and 3, not only target 0.
    fx->halfCopiesWanted = true;
    fx->captureScene(true);
    for (int32_t i : {0, 2, 3}) EXPECT_EQ(centreOf(fx->target(i)), 0x20A040u) << i;
    fx->copyViewToTarget(2);
    EXPECT_EQ(centreOf(fx->viewTagTexture(2)), 0x20A040u);
    fillCurrentTarget(std::vector<uint32_t>(size_t(width()) * height(), 0xFF0000FFu));
    // With captureTileIndex at 0, captureScene(false) writes the new blue frame to target 1 and
    // leaves target 0 holding the earlier green. The index is set back to -1 straight after.
    rd->captureTileIndex = 0;
    fx->captureScene(false);
    rd->captureTileIndex = -1;
    EXPECT_EQ(centreOf(fx->target(1)), 0x0000FFu);
    EXPECT_EQ(centreOf(fx->target(0)), 0x20A040u);
}

TEST_F(PostFxManagerTest, FramePassHooksReachTheManager) {
    ASSERT_TRUE(fx->createResources(int32_t(width()), int32_t(height()), false, false, {{0, 16, 16}}));
    wsPostFxFramePasses passes(*fx);
    wsPostFxManager::QueryPair* pair = fx->allocOcclusionQueries();
    // The released pair sits in the release queue until beginFrame flushes it, which empties the
    // pair list.
    fx->releaseOcclusionQueries(pair);
    passes.beginFrame();
    EXPECT_TRUE(fx->queryPairs().empty());
    // View 0's 16 x 16 request fits the back buffer, so its scale stays 1.
    EXPECT_FLOAT_EQ(passes.playerTargetScale(0), 1.0f);
    // Anti-aliasing runs only when switched on.
    fillCurrentTarget(std::vector<uint32_t>(size_t(width()) * height(), 0xFF404040u));
    const uint32_t before = rd->effectTargetIndex[0];
    passes.postProcessGameArea(0, 0, int32_t(width()), int32_t(height()), nullptr);
    // An unchanged effect-target index shows that no pass ran while antiAliasing was off. Once it
    // is on, the pass writes the other target and the index moves.
    EXPECT_EQ(rd->effectTargetIndex[0], before);
    fx->antiAliasing = true;
    passes.postProcessGameArea(0, 0, int32_t(width()), int32_t(height()), nullptr);
    EXPECT_NE(rd->effectTargetIndex[0], before);
    // A flat image stays flat through the anti-aliasing pass.
    const std::vector<uint32_t> pixels = readCurrentTarget();
    EXPECT_NEAR(channel(pixels[size_t(height() / 2) * width() + width() / 2], 8), 0x40, 2);
}

// The post-effect and tyre-track texture sets come from their folders under
// "graphics/"; the optional ones (the warp, the tyre tracks) are not tried,
// and so not reported, when their files are missing.
TEST_F(PostFxManagerTest, TextureSetsLoadFromTheirFoldersAndOptionalOnesStayQuiet) {
    memoryFileManager files;
    // Each set is a brres file holding one solid 4 x 4 texture of the given colour.
    auto set = [](uint32_t rgba) {
        brresWriterFile f;
        f.textures.push_back({"t", 4, 4, 0, ddsSolid(4, 4, rgba)});
        return writeBrresFile(f);
    };
    files.add("graphics/misc/postfx/batchTextures.brres", set(0x808080FF));
    files.add("graphics/misc/scanlines/batchTextures.brres", set(0x000000FF));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(fx->createResources(64, 32, false, false, {}));
    wsTyreTrackManager tracks;
    EXPECT_TRUE(tracks.createResources(2));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    // Only the two required sets are opened. The stderr capture above shows that the missing
    // optional ones raise no report.
    EXPECT_EQ(2, files.opens);  // the two sets there; the two optional ones not tried
    EXPECT_EQ(nullptr, fx->warpTexture());
    EXPECT_EQ(nullptr, tracks.texture);

    files.add("graphics/misc/nitrowarp/batchTextures.brres", set(0x2040FFFF));
    files.add("graphics/misc/tyretracks/batchTextures.brres", set(0x404040FF));
    ASSERT_TRUE(fx->createResources(64, 32, false, false, {}));
    EXPECT_TRUE(tracks.createResources(2));
    // The second round opens all four sets, the two required ones again as well, so the count goes
    // from 2 to 6.
    EXPECT_EQ(6, files.opens);
    EXPECT_NE(nullptr, tracks.texture);
    tracks.releaseResources();
    fx->releaseResources();
    // The texture-set registry is reached through instance(), so its sets are freed here and do
    // not carry over into later tests.
    elResourceRegistry<wsTextureSet>::instance().freeAll(true);
}

// The device is made before the packs are mounted: its targets come at once,
// but the post-effect and scan-line sets only with the command sent once the
// packs are there; their textures, which the device makes after the load,
// are the ones the passes then read.
TEST_F(PostFxManagerTest, TextureSetsWaitForThePacksAndTheirTexturesAreReadWhenMade) {
    memoryFileManager files;
    auto set = [](uint32_t rgba) {
        brresWriterFile f;
        f.textures.push_back({"t", 4, 4, 0, ddsSolid(4, 4, rgba)});
        return writeBrresFile(f);
    };
    files.add("graphics/misc/postfx/batchTextures.brres", set(0x808080FF));
    files.add("graphics/misc/scanlines/batchTextures.brres", set(0x000000FF));
    rd->postEffectTargets = fx.get();
    // createTargets makes the targets alone, without reading any set, so target 0 exists while no
    // file has been opened.
    ASSERT_TRUE(fx->createTargets(64, 32, false, false, {}));
    EXPECT_NE(nullptr, fx->target(0));
    EXPECT_EQ(0, files.opens) << "no set is read before the packs are mounted";

    wsPackTexturesCommand packs;
    EXPECT_TRUE(rd->executeCommand(packs));
    EXPECT_EQ(2, files.opens);
    // The checks come after servicing the resource queue, which is where the loaded sets' textures
    // get made.
    rd->resourceQueue.service();
    EXPECT_NE(nullptr, fx->postFxTexture());
    EXPECT_NE(nullptr, fx->scanlineTexture());
    EXPECT_EQ(nullptr, fx->warpTexture());
    // The motion-blur mask is the same texture as the post-effect texture.
    EXPECT_EQ(fx->postFxTexture(), fx->motionBlurMask());
    rd->postEffectTargets = nullptr;
    fx->releaseResources();
    elResourceRegistry<wsTextureSet>::instance().freeAll(true);
}

}  // namespace
