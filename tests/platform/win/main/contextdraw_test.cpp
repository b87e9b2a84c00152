// The render-thread half of the 3D context against the real render device,
// with shader hooks that record what they are asked: material animation at
// the context's clocks, the anisotropic filter choice, and the shadow draw
// beginning a shader only when the kind changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/gpu/device.h"
#include "platform/host/gpu/gl.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/contexts/visual3dcontext.h"
#include "platform/win/visual/contexts/visualcontextmakers.h"
#include "platform/win/visual/materialanimation.h"
#include "platform/win/visual/resources/model.h"
#include "support/graphicsdoubles.h"
#include "support/memoryfiles.h"
#include "tools/animwriter.h"
#include "tools/bdaewriter.h"

using namespace hostgpu;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// What the recording hooks saw, in call order.
std::vector<std::string> g_calls;
// Both alphas start at -1 so a hook that never ran is visible, and hook B also writes -1 when its
// channel lacks the flag; the test reads g_textureAngle[0] as the cosine of the texture's
// rotation.
float g_alpha = -1.0f;
float g_animatedAlpha = -1.0f;
float g_textureAngle[4] = {};

// Replaces whatever hooks are installed with a default-constructed set, then fills in each
// recorder; SetUp saves the previous set first and TearDown puts it back, so the recording hooks
// never outlive the fixture.
void installRecordingHooks() {
    wsContextShaderHooks& h = wsContextShaderHooks::installed();
    h = wsContextShaderHooks();
    // Returning true each time lets every begin be followed by the rest of the node's calls in the
    // recorded order.
    h.begin = [](uint32_t kind, wsRenderView&, const elMatrix43&, wsVisualContext&, const wsModelMaterial&, uint32_t node) {
        g_calls.push_back("begin " + std::to_string(kind) + " node " + std::to_string(node));
        return true;
    };
    h.setUpCurrent = [](const elMatrix43&, wsVisualContext&, const wsModelMaterial&, uint32_t node) {
        g_calls.push_back("setup node " + std::to_string(node));
    };
    h.setAlpha = [](float alpha) {
        g_calls.push_back("alpha");
        g_alpha = alpha;
    };
    h.materialAnimationA = [](const wsMeshAnimationSource* source, uint32_t channel, float seconds) {
        g_calls.push_back("animation A " + std::to_string(channel) + " at " + std::to_string(seconds));
        float translation[2];
        // A failed sample adds "no texture" to the call list, so the expected sequence catches it
        // without a separate check.
        if (!source->sampleTextureAnimation(channel, seconds, g_textureAngle, translation)) g_calls.push_back("no texture");
    };
    h.materialAnimationB = [](const wsMeshAnimationSource* source, uint32_t channel, float seconds, float alpha) {
        g_calls.push_back("animation B " + std::to_string(channel) + " at " + std::to_string(seconds));
        // Only when bit 8u of the channel's flags is set is property 3 sampled and scaled by the
        // passed alpha; with the glow track at 0.8 s that is 0.2 * 1.0 = 0.2, otherwise the
        // sentinel -1 is stored.
        g_animatedAlpha = (source->meshAnimationFlags(channel) & 8u) ? source->sampleMeshProperty(channel, 3, seconds) * alpha : -1;
    };
    h.end = [] { g_calls.push_back("end"); };
}

// A cube whose material "glow_FB1" is bound to the channel "glow", which
// fades the alpha from 1 to 0 and turns the texture by 90 degrees over 1 s.
void addGlowCube(memoryFileManager& files) {
    bdaeWriterFile f = bdaeCube("body", "");
    f.materials[0].name = "glow_FB1";
    files.add("graphics/glow.bdae", writeBdaeFile(f));
    animWriterFile a;
    a.lengthSeconds = 1.0f;
    animWriterChannel glow;
    glow.name = "glow";
    // Track 3 falls linearly from 1 to 0 and is what hook B samples as alpha; track 2 rises from 0
    // to 90, so at 0.5 s it reads 45 and hook A sees a cosine of about 0.7071.
    glow.tracks[3].times = {0.0f, 1.0f};
    glow.tracks[3].values = {1.0f, 0.0f};
    glow.tracks[2].times = {0.0f, 1.0f};
    glow.tracks[2].values = {0.0f, 90.0f};
    a.channels.push_back(glow);
    files.add("graphics/glow.anim.bdae", writeAnimFile(a));
}

class ContextDraw : public ::testing::Test {
protected:
    // The device is published as the instance before init, and the hooks are installed before the
    // context makers, whose contexts call them; g_calls is emptied last so each test starts with
    // no recorded calls.
    void SetUp() override {
        saved = wsContextShaderHooks::installed();
        rd = new wsRenderDevice();
        wsRenderDevice::instance = rd;
        ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
        installRecordingHooks();
        graphics.attachRenderer(nullptr, 0.5f);
        wsInstallVisualContextMakers(graphics);
        g_calls.clear();
    }
    // Teardown runs roughly in reverse: visuals and view go first, queued frames are drained and
    // models freed while the device still exists, then the resource queue is flushed and released
    // before the device shuts down.
    void TearDown() override {
        visuals.clear();
        view.reset();
        graphics.drainFrames();
        elResourceRegistry<wsModel>::instance().freeAll(true);
        if (rd) {
            rd->resourceQueue.flush();
            rd->resourceQueue.releaseDevice();
            rd->shutdown();
            delete rd;
        }
        wsRenderDevice::instance = nullptr;
        wsContextShaderHooks::installed() = saved;
    }

    // The view is built once, 64 x 64 pixels (0..63), and shared by every visual placed until it
    // is reset; each visual sits 6 units along z and is kept alive in visuals.
    elSSP<elVisual3d> place(const char* model) {
        if (!view) {
            view = gfxtest::makeView(0, 0x3, 0, 0, 63, 63);
            view->camera->computeFrustumPlanes();
        }
        elSSP<elVisual3d> v(new elVisual3d());
        v->model = elModelResource(model);
        v->transform.row[3] = elVec3(0, 0, 6);
        view->addVisual(v.get());
        visuals.push_back(v);
        return v;
    }

    // Records one frame and draws its items with the recording hooks.
    void drawFrame() {
        graphics.endFrame();
        // Frame records are double-buffered: after endFrame the half just recorded is 1 -
        // bufferIndex, so with bufferIndex 0 record 1 is read and drawn.
        const wsFrameRecord& frame = graphics.frameRecords[1 - graphics.bufferIndex];
        ASSERT_EQ(frame.views.size(), 1u);
        wsRenderView& rv = *frame.views[0];
        ASSERT_FALSE(rv.drawItems3d.empty());
        // Cleared after recording so only the hooks called while drawing are compared.
        g_calls.clear();
        for (const wsDrawItem& item : rv.drawItems3d) {
            ASSERT_LT(item.contextIndex(), rv.contextList.size());
            // Each item is drawn by the context its index names, with the same record half the
            // view came from.
            rv.contextList[item.contextIndex()]->draw(1 - graphics.bufferIndex, rv, item);
        }
    }

    wsContextShaderHooks saved;
    memoryFileManager files;
    wsRenderDevice* rd = nullptr;
    wsGraphicsDevice graphics;
    elSSP<elViewport> view;
    std::vector<elSSP<elVisual3d>> visuals;
};

}  // namespace

TEST_F(ContextDraw, AnAnimatedMaterialGetsItsAnimationAtClocksAAndBInPlaceOfTheAlpha) {
    addGlowCube(files);
    elSSP<elVisual3d> v = place("glow");
    v->flags |= elVisual3d::kFlagThreeClocks;
    // Stopping clocks one and two keeps the values set below fixed until the frame is drawn.
    v->flags &= uint8_t(~(elVisual3d::kFlagClock1Running | elVisual3d::kFlagClock2Running));
    v->clocks[1] = 15.0f;  // clock one: 0.5 s
    v->clocks[2] = 24.0f;  // clock two: 0.8 s
    drawFrame();
    // An ASSERT inside drawFrame returns only from the helper, so the test must stop here itself.
    if (HasFatalFailure()) return;
    const std::vector<std::string> want = {"begin 0 node 0", "animation A 0 at 0.500000", "animation B 0 at 0.800000",
                                           "end"};
    EXPECT_EQ(want, g_calls);
    // The passed alpha is 1 for the cube, hence (1 - 0.8) * 1 = 0.2.
    EXPECT_NEAR(g_animatedAlpha, 0.2f, 1e-5f) << "alpha track at 0.8 s times the node alpha";
    // The texture turned by 45 degrees at 0.5 s: the rotation's cosine.
    EXPECT_NEAR(g_textureAngle[0], 0.70710678f, 1e-4f);

    // A material without an animation channel gets the plain alpha.
    files.add("graphics/plain.bdae", writeBdaeFile(bdaeCube("body", "")));
    // Clearing visuals and the view makes place build a fresh view holding only the plain cube.
    visuals.clear();
    view.reset();
    place("plain");
    drawFrame();
    if (HasFatalFailure()) return;
    EXPECT_EQ((std::vector<std::string>{"begin 0 node 0", "alpha", "end"}), g_calls);
    EXPECT_FLOAT_EQ(g_alpha, 1.0f);
}

TEST_F(ContextDraw, TexturesFilterAnisotropicallyOnlyWhereTheDeviceOffersIt) {
    struct Case {
        const char* what;
        uint32_t level;
        uint32_t caps;
        uint32_t minFilter, magFilter;
    };
    const uint32_t both = PTFILTERCAPS_MINFANISOTROPIC | PTFILTERCAPS_MAGFANISOTROPIC;
    const Case cases[] = {
        {"level 4, both offered", 4, both, TEXF_ANISOTROPIC, TEXF_ANISOTROPIC},
        {"level 0: linear", 0, both, TEXF_LINEAR, TEXF_LINEAR},
        {"minification only", 4, PTFILTERCAPS_MINFANISOTROPIC, TEXF_ANISOTROPIC, TEXF_LINEAR},
        {"none offered", 4, 0, TEXF_LINEAR, TEXF_LINEAR},
    };
    files.add("graphics/plain.bdae", writeBdaeFile(bdaeCube("body", "")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        visuals.clear();
        view.reset();
        place("plain");
        // Limit and caps are set per case, then the state cache is reset so sampler state from the
        // previous case does not carry over into this draw.
        rd->maxAnisotropyLimit = c.level;
        rd->caps.textureFilterCaps = c.caps;
        rd->resetStateCache();
        drawFrame();
        if (HasFatalFailure()) return;
        // Stages 0 and 7 are both checked; each case expects the mip filter to stay linear
        // whatever the min and mag filters become.
        for (uint32_t stage : {0u, 7u}) {
            EXPECT_EQ(rd->samplerMinFilter[stage], c.minFilter) << stage;
            EXPECT_EQ(rd->samplerMagFilter[stage], c.magFilter) << stage;
            EXPECT_EQ(rd->samplerMipFilter[stage], uint32_t(TEXF_LINEAR)) << stage;
        }
    }
}

TEST_F(ContextDraw, ASoftwareRasteriserOffersNoAnisotropySoHeadlessRunsFilterLinearly) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // A driver that would offer anisotropy makes the headless expectations below meaningless, so
    // the test is skipped there.
    if (!renderer || offeredAnisotropy(renderer, 16.0f) != 0) GTEST_SKIP() << "a hardware driver: " << renderer;
    EXPECT_EQ(rd->caps.maxAnisotropy, 0u) << renderer;
    EXPECT_EQ(rd->caps.textureFilterCaps & (PTFILTERCAPS_MINFANISOTROPIC | PTFILTERCAPS_MAGFANISOTROPIC), 0u);
    EXPECT_EQ(rd->maxAnisotropyLimit, 0u) << "the settings' level 8 is cut to what the device offers";
    files.add("graphics/plain.bdae", writeBdaeFile(bdaeCube("body", "")));
    place("plain");
    drawFrame();
    if (HasFatalFailure()) return;
    EXPECT_EQ(rd->samplerMinFilter[0], uint32_t(TEXF_LINEAR));
    EXPECT_EQ(rd->samplerMagFilter[0], uint32_t(TEXF_LINEAR));
}

TEST_F(ContextDraw, ShadowItemsOfOneShaderKindBeginItOnce) {
    // Three opaque nodes, then a skinned-looking change of kind is not
    // possible without skins: a force-blended part switches 78 to 82.
    bdaeWriterFile f = bdaeCube("n0", "");
    // Mesh 0 stays as built, mesh 1 is a plain copy and mesh 2 a copy with the top bit of word
    // set, the force-blended part.
    bdaeWriterMesh blendedMesh = f.meshes[0];
    blendedMesh.word |= 0x80000000u;
    f.meshes.push_back(f.meshes[0]);
    f.meshes.push_back(blendedMesh);
    // Nodes n1 and n2 hang under node 0 and each takes the mesh of its own index, giving three
    // shadow items in node order.
    for (uint16_t i = 1; i < 3; ++i) {
        bdaeWriterNode n;
        n.name = "n" + std::to_string(i);
        n.parent = 0;
        n.meshes = {i};
        f.nodes.push_back(n);
    }
    files.add("graphics/three.bdae", writeBdaeFile(f));
    elSSP<elVisual3d> v(new elVisual3d());
    v->model = elModelResource("three");
    v->setShadow(new elVisualShadow());
    // The context is built directly over the visual rather than through a view, so its shadow
    // snapshot can be filled and drawn by hand.
    wsVisual3dContext context(v->model, v.get(), false, false, false);
    elSSP<elViewport> shadowView = gfxtest::makeView(0, 3);
    ASSERT_TRUE(context.fillShadowSnapshot(0, *shadowView, -1, -1));
    ASSERT_EQ(context.snapshot(0).items.size(), 3u);
    wsRenderView rv;
    g_calls.clear();
    // Nodes 0 and 1 share kind 78, so node 1 only gets a setup call inside the first begin/end
    // pair; node 2's kind 82 closes that pair and opens a second one.
    context.drawShadow(rv, 0);
    const std::vector<std::string> want = {"begin 78 node 0", "alpha", "setup node 1", "alpha", "end",
                                           "begin 82 node 2", "alpha", "end"};
    EXPECT_EQ(want, g_calls);
}
