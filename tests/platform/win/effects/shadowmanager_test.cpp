// The shadow manager on the offscreen device: map sizes by scale and the
// fallback, grouping of casters into maps, the group extent, receiver
// strength by facing, the receiver limit, and a caster drawn into the
// channels of its map, read back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/effects/shadowmanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/visual/contexts/visualshadowcontext.h"
#include "support/shaderdevice.h"

using namespace hostgpu;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// A caster whose answers the test sets and which draws a quad over the
// middle of whatever map it is drawn into.
class FakeCaster : public wsVisualShadowContext {
public:
    FakeCaster() : wsVisualShadowContext(1) {}
    bool syncFrame(uint32_t, elViewport&, wsRenderView&, vectorfast<wsDrawItem>&) override { return false; }
    bool isModelContext() const override { return true; }
    bool isCasterOnly() const override { return false; }
    void drawShadow(wsRenderView& view, uint32_t) override {
        ++draws;
        if (drawQuad) drawQuad(view);
    }
    wsShadowManager::Caster info;
    int draws = 0;
    std::function<void(wsRenderView&)> drawQuad;
};

wsShadowManager::Caster answerOf(wsVisualShadowContext& c, uint32_t) { return static_cast<FakeCaster&>(c).info; }

class ShadowManagerTest : public gfxtest::ShaderDeviceTest {
protected:
    void SetUp() override {
        gfxtest::ShaderDeviceTest::SetUp();
        shadows = std::make_unique<wsShadowManager>(*rd);
        previousCasterOf = wsShadowManager::casterOf;
        wsShadowManager::casterOf = &answerOf;
        previousReceivers = wsShadowManager::receiverTriangles;
    }
    void TearDown() override {
        wsShadowManager::receiverTriangles = previousReceivers;
        wsShadowManager::casterOf = previousCasterOf;
        shadows.reset();
        if (clip[0]) clip[0]->release();
        if (clip[1]) clip[1]->release();
        gfxtest::ShaderDeviceTest::TearDown();
    }
    FakeCaster* caster(int32_t key, elVec3 position, float radius = 1.0f) {
        casters.push_back(std::make_unique<FakeCaster>());
        FakeCaster* c = casters.back().get();
        c->info.groupKey = key;
        c->info.position = position;
        c->info.radius = radius;
        c->info.lightDirection[0] = elVec3(0, 1, 0);
        c->info.lightDirection[1] = elVec3(0.6f, 0.8f, 0);
        c->info.lightDirection[2] = elVec3(0, 0.8f, 0.6f);
        return c;
    }
    wsFrameContextList listOf(std::initializer_list<FakeCaster*> list) { return wsFrameContextList(list.begin(), list.end()); }
    // A clip-space quad over the middle half of the target, opaque white.
    void bindClipQuad() {
        static const char* vs = "void main() { gl_Position = vec4(iPosition.xyz, 1.0); }\n";
        static const char* ps = "void main() { oC0 = vec4(1.0, 1.0, 1.0, 1.0); }\n";
        std::string log;
        ASSERT_EQ(rd->device->createVertexShader(vs, &clip[0], &log), kOk) << log;
        ASSERT_EQ(rd->device->createPixelShader(ps, &clip[1], &log), kOk) << log;
    }
    void drawMiddle() {
        rd->device->setVertexShader(clip[0]);
        rd->device->setPixelShader(clip[1]);
        rd->setRenderState(RS_CULLMODE, CULL_NONE);
        const gfxtest::QuadVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 0, 0, 0xFFFFFFFFu},
                                             {0.5f, -0.5f, 0.5f, 1, 0, 0xFFFFFFFFu},
                                             {-0.5f, 0.5f, 0.5f, 0, 1, 0xFFFFFFFFu},
                                             {0.5f, 0.5f, 0.5f, 1, 1, 0xFFFFFFFFu}};
        drawQuad(quad);
    }
    std::vector<uint32_t> readMap(uint32_t index) {
        Surface* s = nullptr;
        shadows->mapTexture(index)->getSurfaceLevel(0, &s);
        std::vector<uint8_t> bytes;
        rd->device->readSurface(s, bytes);
        s->release();
        std::vector<uint32_t> pixels(bytes.size() / 4);
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
        return pixels;
    }

    std::unique_ptr<wsShadowManager> shadows;
    std::vector<std::unique_ptr<FakeCaster>> casters;
    Shader* clip[2] = {};
    decltype(wsShadowManager::receiverTriangles) previousReceivers = nullptr;
    decltype(wsShadowManager::casterOf) previousCasterOf = nullptr;
};

TEST(ShadowMapSize, FollowsTheScaleTruncated) {
    const std::pair<float, uint32_t> cases[] = {{0.25f, 128}, {0.5f, 256}, {1.0f, 512}, {4.0f, 2048}, {0.3f, 153}, {0.0f, 0}};
    for (auto [scale, size] : cases) EXPECT_EQ(wsShadowManager::mapSizeFor(scale), size) << scale;
}

TEST(ShadowReceiverAlpha, FacingWeakensAndClamps) {
    struct Case {
        float alpha, fade, facing;
        uint32_t expected;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.95f, 255}, {1.0f, 1.0f, 0.9f, 255}, {1.0f, 1.0f, 0.7f, 128},
        {0.5f, 1.0f, 1.0f, 128},  {1.0f, 0.5f, 1.0f, 128}, {1.0f, 1.0f, 0.3f, 0},
        {2.0f, 1.0f, 1.0f, 255},  {-1.0f, 1.0f, 1.0f, 0},
    };
    // Half strength rounds to 127 or 128 with the float facing.
    for (const Case& c : cases) EXPECT_NEAR(double(wsShadowManager::receiverAlpha(c.alpha, c.fade, c.facing)), double(c.expected), 1.0) << c.facing;
}

TEST_F(ShadowManagerTest, ScaleMakesMapsOfItsSizeAndFallsBack) {
    ASSERT_TRUE(shadows->createShadowMaps(2));
    ASSERT_EQ(shadows->mapCount(), 2u);
    EXPECT_EQ(shadows->mapTexture(0)->width(), 512u);
    ASSERT_TRUE(shadows->setShadowMapScale(0.25f, true));
    EXPECT_EQ(shadows->mapTexture(1)->width(), 128u);
    EXPECT_FLOAT_EQ(shadows->shadowMapScale(), 0.25f);
    rd->device->failOnce(FailPoint::CreateTexture);
    EXPECT_FALSE(shadows->setShadowMapScale(2.0f, true));
    EXPECT_FLOAT_EQ(shadows->shadowMapScale(), 0.25f);
    ASSERT_NE(shadows->mapTexture(0), nullptr);
    EXPECT_EQ(shadows->mapTexture(0)->width(), 128u);
    shadows->onLost();
    EXPECT_EQ(shadows->mapTexture(0), nullptr);
    ASSERT_TRUE(shadows->onReset());
    EXPECT_EQ(shadows->mapTexture(1)->width(), 128u);
    shadows->releaseShadowMaps();
    EXPECT_EQ(shadows->mapCount(), 0u);
    EXPECT_TRUE(shadows->createShadowMaps(0));
    EXPECT_EQ(shadows->mapCount(), 0u);
}

TEST_F(ShadowManagerTest, GroupsBeyondTheMapsCastNothing) {
    ASSERT_TRUE(shadows->createShadowMaps(2));
    FakeCaster* a1 = caster(7, {0, 0, 0});
    FakeCaster* a2 = caster(7, {2, 0, 0});
    FakeCaster* b = caster(-1, {5, 0, 0});
    FakeCaster* c = caster(9, {9, 0, 0});
    wsFrameContextList list = listOf({a1, a2, b, c});
    shadows->renderShadowMaps(list, 0);
    EXPECT_EQ(shadows->frame(), 1u);
    EXPECT_EQ(shadows->groupsDrawn, 2u);
    EXPECT_EQ(a1->shadowMapIndex(), 0);
    EXPECT_EQ(a2->shadowMapIndex(), 0);
    EXPECT_EQ(b->shadowMapIndex(), 1);
    EXPECT_EQ(c->shadowMapIndex(), -1);
    EXPECT_EQ(c->draws, 0);
    EXPECT_EQ(a1->draws, 1);
    EXPECT_EQ(shadows->mapList()[0].groupKey, 7);
    EXPECT_EQ(shadows->mapList()[0].caster, a1);
    // The group's centre is the middle of its casters' box.
    EXPECT_FLOAT_EQ(a2->shadowMapCentre()[0], 1.0f);
    EXPECT_EQ(a2->shadowMapStamp(), 1);
    // An empty list still counts the frame.
    wsFrameContextList none;
    shadows->renderShadowMaps(none, 1);
    EXPECT_EQ(shadows->frame(), 2u);
}

TEST_F(ShadowManagerTest, ExtentOfAGroup) {
    wsShadowManager::LevelView views[wsShadowManager::kLevels];
    int32_t levels = 0;
    wsShadowManager::Caster point;
    point.radius = 0.0f;
    point.lightDirection[0] = elVec3(0, 1, 0);
    EXPECT_FLOAT_EQ(shadows->setupCasterGroup(views, levels, {point, point}), 1.0078125f);
    EXPECT_EQ(levels, 1);
    // An orthographic light: the extent is the radius (the 2 x 2 volume maps one unit to one).
    wsShadowManager::Caster round = point;
    round.radius = 3.0f;
    round.levels = 3;
    EXPECT_NEAR(shadows->setupCasterGroup(views, levels, {round}), 3.0f * 1.0078125f, 1e-4f);
    EXPECT_EQ(levels, 3);
    EXPECT_FLOAT_EQ(views[0].eye.y, 50.0f);
    EXPECT_FLOAT_EQ(views[0].forward.y, -1.0f);
    // Single-map casters look down from their height and keep a minimum extent.
    wsShadowManager::Caster single = point;
    single.singleMap = true;
    single.height = 10.0f;
    single.minimumExtent = 4.0f;
    EXPECT_FLOAT_EQ(shadows->setupCasterGroup(views, levels, {single}), 4.0f);
    EXPECT_FLOAT_EQ(views[0].eye.y, 10.0f);
    EXPECT_FLOAT_EQ(views[0].farPlane, 26.0f);
}

TEST_F(ShadowManagerTest, LevelsGoToTheirChannels) {
    bindClipQuad();
    ASSERT_TRUE(shadows->createShadowMaps(1));
    ASSERT_TRUE(shadows->setShadowMapScale(0.125f, true));  // 64-pixel maps
    FakeCaster* c = caster(3, {0, 0, 0});
    c->info.levels = 2;
    c->drawQuad = [&](wsRenderView&) { drawMiddle(); };
    wsFrameContextList list = listOf({c});
    shadows->renderShadowMaps(list, 0);
    EXPECT_EQ(c->draws, 2);
    const std::vector<uint32_t> pixels = readMap(0);
    ASSERT_EQ(pixels.size(), 64u * 64u);
    const uint32_t inside = pixels[32 * 64 + 32], outside = pixels[2 * 64 + 2];
    // Level 0 writes alpha, level 1 green; red and blue stay cleared.
    EXPECT_EQ(inside, 0xFF00FF00u);
    EXPECT_EQ(outside, 0x00000000u);
    // The viewport is the map's own size: the quad reaches the far side of a 64-pixel map.
    EXPECT_EQ(pixels[47 * 64 + 47] >> 24, 0xFFu);
}

// Casters drawn with the real generation shader (kind 78): a layered
// group's map holds 1 in the channel of every level that sees the caster,
// a single map the caster's depth in red, green and blue with 1 in alpha.
TEST_F(ShadowManagerTest, GenerationWritesCoverageToLayersAndDepthToASingleMap) {
    ASSERT_TRUE(shadows->createShadowMaps(2));
    ASSERT_TRUE(shadows->setShadowMapScale(0.125f, true));  // 64-pixel maps
    // A ground square of half a unit around the origin, where both groups look.
    auto drawGround = [&](wsRenderView& view) {
        wsShader& gen = *manager->getShader(78);
        gen.begin(view);
        gen.setObject(Matrix::identity(), nullptr, nullptr, 0);
        rd->setRenderState(RS_CULLMODE, CULL_NONE);
        const gfxtest::QuadVertex quad[4] = {{-0.5f, 0, -0.5f, 0, 0, 0xFFFFFFFFu},
                                             {0.5f, 0, -0.5f, 1, 0, 0xFFFFFFFFu},
                                             {-0.5f, 0, 0.5f, 0, 1, 0xFFFFFFFFu},
                                             {0.5f, 0, 0.5f, 1, 1, 0xFFFFFFFFu}};
        drawQuad(quad);
        gen.end();
    };
    FakeCaster* layered = caster(3, {0, 0, 0});
    layered->info.levels = 3;
    layered->info.extraLevel = true;
    layered->drawQuad = drawGround;
    FakeCaster* single = caster(4, {0, 0, 0});
    single->info.singleMap = true;
    single->info.height = 1.0f;
    single->drawQuad = drawGround;
    wsFrameContextList list = listOf({layered, single});
    shadows->renderShadowMaps(list, 0);
    EXPECT_EQ(layered->draws, 4);
    EXPECT_EQ(single->draws, 1);

    const std::vector<uint32_t> layers = readMap(0);
    ASSERT_EQ(layers.size(), 64u * 64u);
    EXPECT_EQ(layers[32 * 64 + 32], 0xFFFFFFFFu) << std::hex << layers[32 * 64 + 32]
                                                 << ": every level's channel covered at the centre";
    EXPECT_EQ(layers[1 * 64 + 1], 0u) << "nothing where no level sees the caster";

    const std::vector<uint32_t> depth = readMap(1);
    ASSERT_EQ(depth.size(), 64u * 64u);
    const uint32_t centre = depth[32 * 64 + 32];
    EXPECT_EQ(channel(centre, 24), 0xFF) << "alpha marks the caster";
    // From 1 above, near 0.1 and far 2.6: depth 0.36, red about 92.
    EXPECT_NEAR(channel(centre, 16), 92, 2) << std::hex << centre;
    EXPECT_EQ(depth[1 * 64 + 1], 0x00FFFFFFu) << "the cleared far value, no coverage";
}

// A one-level caster from above: its map holds alpha inside its
// projection only, and the receiver passes darken the floor beneath it and
// leave the rest of the floor as it was.
TEST_F(ShadowManagerTest, ReceiversDarkenTheFloorBeneathTheCasterOnly) {
    bindClipQuad();
    ASSERT_TRUE(shadows->createShadowMaps(1));
    ASSERT_TRUE(shadows->setShadowMapScale(0.125f, true));  // 64-pixel maps
    FakeCaster* c = caster(3, {0, 0, 0});
    c->info.levels = 1;
    c->drawQuad = [&](wsRenderView&) { drawMiddle(); };
    for (wsShadowSnapshot& s : c->snapshots) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::memcpy(s.colours[0], black, sizeof black);
        s.fadeFactor = 1.0f;
    }
    wsFrameContextList list = listOf({c});
    shadows->renderShadowMaps(list, 0);
    const std::vector<uint32_t> map = readMap(0);
    ASSERT_EQ(map.size(), 64u * 64u);
    EXPECT_EQ(map[32 * 64 + 32] >> 24, 0xFFu) << "alpha inside the caster's projection";
    EXPECT_EQ(map[2 * 64 + 2] >> 24, 0u) << "none outside";

    // The floor y = 0 from -1.5 to 1.5, both windings, facing the light.
    wsShadowManager::receiverTriangles = [](wsVisualShadowContext&, uint32_t, const elVec3&, float,
                                            std::vector<elCollisionTriangleInfo>& out) {
        const elVec3 a(-1.5f, 0, -1.5f), b(1.5f, 0, -1.5f), cc(1.5f, 0, 1.5f), d(-1.5f, 0, 1.5f);
        const elVec3 corners[4][3] = {{a, b, cc}, {a, cc, d}, {a, cc, b}, {a, d, cc}};
        for (const auto& tri : corners) {
            elCollisionTriangleInfo info;
            for (int k = 0; k < 3; ++k) info.v[k] = tri[k];
            info.normal = elVec3(0, 1, 0);
            out.push_back(info);
        }
    };
    // A view looking straight down at the floor from 5 units, grey below.
    useSmallTarget(0xFF808080u);
    wsRenderView view;
    view.width = view.height = float(kSize);
    view.right = view.bottom = float(kSize);
    view.nearPlane = 0.1f;
    view.farPlane = 100.0f;
    view.fieldOfView = 60.0f;
    view.aspect = 1.0f;
    view.camera.row[0] = elVec3(1, 0, 0);
    view.camera.row[1] = elVec3(0, 0, 1);
    view.camera.row[2] = elVec3(0, -1, 0);
    view.camera.row[3] = elVec3(0, 5, 0);
    wsContextList viewList;
    viewList.push_back(c);
    shadows->drawShadowReceivers(view, 0, viewList);
    const std::vector<uint32_t> px = readTarget();
    ASSERT_EQ(px.size(), size_t(kSize * kSize));
    const uint32_t beneath = px[(kSize / 2) * kSize + kSize / 2];
    EXPECT_LT(beneath & 0xFF, 0x60u) << "darkened beneath the caster: " << std::hex << beneath;
    // Beside the shadow on the floor (x about 1.2), and off the floor: unchanged.
    EXPECT_EQ(px[(kSize / 2) * kSize + kSize / 2 + 7] & 0xFFFFFFu, 0x808080u);
    EXPECT_EQ(px[0] & 0xFFFFFFu, 0x808080u);
}

TEST_F(ShadowManagerTest, ReceiversStopAtTheLimitAndSingleMapsHaveNone) {
    ASSERT_TRUE(shadows->createShadowMaps(2));
    wsShadowManager::receiverTriangles = [](wsVisualShadowContext&, uint32_t, const elVec3&, float,
                                            std::vector<elCollisionTriangleInfo>& out) {
        elCollisionTriangleInfo t;
        t.v[0] = elVec3(-1, 0, -1);
        t.v[1] = elVec3(1, 0, -1);
        t.v[2] = elVec3(0, 0, 1);
        t.normal = elVec3(0, 1, 0);
        out.assign(20000, t);
    };
    FakeCaster* ground = caster(1, {0, 0, 0});
    FakeCaster* single = caster(2, {0, 0, 0});
    single->info.singleMap = true;
    wsFrameContextList frameList = listOf({ground, single});
    shadows->renderShadowMaps(frameList, 0);
    wsRenderView view;
    view.width = view.height = 32.0f;
    view.nearPlane = 0.1f;
    view.farPlane = 100.0f;
    view.fieldOfView = 60.0f;
    view.aspect = 1.0f;
    wsContextList viewList;
    viewList.push_back(single);
    shadows->drawShadowReceivers(view, 0, viewList);
    EXPECT_EQ(shadows->receiverTrianglesBuilt, 0u);
    viewList.push_back(ground);
    shadows->drawShadowReceivers(view, 0, viewList);
    EXPECT_TRUE(shadows->overflowed());
    EXPECT_EQ(shadows->receiverTrianglesBuilt, wsShadowManager::kMaxReceiverTriangles);
    EXPECT_FLOAT_EQ(view.nearPlane, 0.1f);
}

}  // namespace
