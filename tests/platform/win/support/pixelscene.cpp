/*
 * Runs a real render device offscreen for pixel tests. startScene brings up the device, shader
 * hooks, context makers and a square render target; recordFrame ends the game side's frame;
 * drawInto replays chosen views' items into the target and copies it back into pixels; stopScene
 * undoes startScene. The saved shader hooks and the global render device instance are shared state
 * that stopScene restores.
 */
#include "platform/win/support/pixelscene.h"

#include <cstring>

#include "platform/win/graphics/frames/renderpassdevice.h"
#include "platform/win/main/modelshaders.h"
#include "platform/win/visual/contexts/visualcontextmakers.h"
#include "platform/win/visual/resources/animation.h"
#include "platform/win/visual/resources/model.h"
#include "platform/win/visual/resources/textureset.h"
#include "platform/win/visual/resources/visualresources.h"

using namespace hostgpu;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

void PixelSceneTest::startScene(const PixelSceneOptions& options) {
    scene = options;
    hooks = wsContextShaderHooks::installed();
    rd = new wsRenderDevice();
    // The instance is set before init, so stopScene, which checks only rd, also tears down after a
    // failed init.
    wsRenderDevice::instance = rd;
    ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
    // The geometry buffer is made only when asked for and not already there.
    if (scene.geometryBuffer && !rd->geometryBuffer.exists()) ASSERT_TRUE(createGeometryBuffer(*rd));
    installModelShaderHooks();
    graphics.attachRenderer(nullptr, 0.5f);
    wsInstallVisualContextMakers(graphics);
    if (scene.resourceAccess) graphics.setResourceAccess(&wsVisualResources::instance());
    Device& d = *rd->device;
    // A failed ASSERT returns from here, leaving partial state for stopScene to release.
    ASSERT_EQ(d.createTexture(scene.size, scene.size, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), kOk);
    ASSERT_EQ(target->getSurfaceLevel(0, &surface), kOk);
}

void PixelSceneTest::stopScene() {
    if (!rd) return;
    // Recorded frames are drained before the registries free models, textures and animations.
    graphics.drainFrames();
    elResourceRegistry<wsModel>::instance().freeAll(true);
    elResourceRegistry<wsTextureSet>::instance().freeAll(true);
    elResourceRegistry<wsAnimation>::instance().freeAll(true);
    // The surface is released before the texture it came from.
    if (surface) surface->release();
    if (target) target->release();
    surface = nullptr;
    target = nullptr;
    // Released whenever the option is set, whether or not startScene made it.
    if (scene.geometryBuffer) rd->geometryBuffer.release();
    rd->resourceQueue.flush();
    rd->resourceQueue.releaseDevice();
    rd->shutdown();
    delete rd;
    rd = nullptr;
    wsRenderDevice::instance = nullptr;
    wsContextShaderHooks::installed() = hooks;
}

uint32_t PixelSceneTest::recordFrame() {
    graphics.endFrame();
    rd->resourceQueue.service();
    // The half opposite bufferIndex: bufferIndex 1 gives half 0.
    return 1 - graphics.bufferIndex;
}

wsRenderView* PixelSceneTest::onlyView(uint32_t half) {
    const wsFrameRecord& frame = graphics.frameRecords[half];
    EXPECT_EQ(frame.views.size(), 1u);
    return frame.views.size() == 1 ? frame.views[0] : nullptr;
}

size_t PixelSceneTest::drawViews(const std::vector<wsRenderView*>& views, uint32_t half, const PixelDrawOptions& draw) {
    size_t drawn = 0;
    // ASSERTs can only return from a void function, so drawInto counts through a reference; after
    // a failure drawn holds the items drawn before it.
    drawInto(views, half, draw, drawn);
    return drawn;
}

void PixelSceneTest::drawInto(const std::vector<wsRenderView*>& views, uint32_t half, const PixelDrawOptions& draw,
                              size_t& drawn) {
    Device& d = *rd->device;
    d.beginScene();
    d.setRenderTarget(0, surface);
    d.setDepthStencilSurface(nullptr);
    d.setViewport(Viewport{0, 0, scene.size, scene.size, 0.0f, 1.0f});
    d.clear(0, nullptr, CLEAR_TARGET, scene.clear, 1.0f, 0);
    for (wsRenderView* view : views) {
        wsRenderView& rv = *view;
        rd->buildViewMatrices(rv, draw.applyTiles);
        for (const wsDrawItem& item : rv.drawItems3d) {
            rd->applyDrawItemState(item, rv);
            // Depth testing is turned off after the item's own state, and itemState runs after
            // that, so it can override both.
            rd->setRenderState(RS_ZENABLE, 0);
            if (draw.itemState) draw.itemState(item);
            if (item.contextIndex() >= rv.contextList.size() && draw.skipMissingContexts) continue;
            ASSERT_LT(item.contextIndex(), rv.contextList.size());
            rv.contextList[item.contextIndex()]->draw(half, rv, item);
            ++drawn;
        }
    }
    d.endScene();
    std::vector<uint8_t> bytes;
    ASSERT_EQ(d.readSurface(surface, bytes), kOk);
    // The read-back bytes become one 32-bit word a pixel, four bytes each.
    pixels.assign(bytes.size() / 4, 0);
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
}
