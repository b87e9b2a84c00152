// The scene pass over 8 views of 1,000 draw items each, against a plain loop
// issuing the same draws with the same shaders on the same device: per view
// the viewport, the shader and the streams once, then one draw per item.
// Both end on a read of a one-pixel target, so the GPU has finished the work
// either side queued. Prints the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/graphics/frames/renderpassdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "tests/support/passpixelshaders.h"

using namespace hostgpu;

namespace {

using Clock = std::chrono::steady_clock;
// 8 views of 1,000 items: 8,000 draws per frame on each side.
constexpr int kViews = 8, kItems = 1000;

// View operations that bind the stand-in shaders without logging.
class QuietOps : public wsViewPassOperations {
public:
    QuietOps(wsRenderDevice& rd, passtest::StandInShaders& shaders) : rd(rd), shaders(shaders) {}
    void buildViewMatrices(wsRenderView&, bool) override {}
    // Marks the view sorted without reordering; every item is built alike anyway.
    void sortDrawItems(wsRenderView& view) override { view.sorted = 1; }
    void applyDrawItemState(const uint32_t*, wsRenderView&) override { shaders.bindClip(rd); }
    void drawLayer2d(wsRenderView&, bool, bool) override {}
    void begin2D(bool) override { shaders.bindScreen(rd, float(rd.windowWidth), float(rd.windowHeight)); }
    void selectShaderTable(int32_t t) override { table = t; }
    int32_t shaderTable() const override { return table; }
    wsShader* shaderOfKind(uint32_t) override { return nullptr; }
    void beginShader(wsShader&, wsRenderView&) override {}
    void setScreenSpaceObject(wsShader&) override {}
    void resetMaterialConstants() override {}
    wsRenderDevice& rd;
    passtest::StandInShaders& shaders;
    int32_t table = 0;
};

// Draws a one-pixel quad from a fixed buffer pair.
struct Geometry {
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    // Stride 24 is the size of one vertex V below: five floats and a colour word.
    void bind(wsRenderDevice& rd) const { rd.setGeometryStreams(vb, 24, ib, 4); }
    // Four vertices from index 0 and two triangles, the whole quad.
    void draw(wsRenderDevice& rd) const { rd.device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2); }
};

// syncFrame adds nothing, as the items are put in each view directly; draw binds and draws the one
// quad.
class FixedQuadContext : public wsVisualContext {
public:
    explicit FixedQuadContext(const Geometry& g) : wsVisualContext(0), geometry(g) {}
    bool syncFrame(uint32_t, elViewport&, wsRenderView&, vectorfast<wsDrawItem>&) override { return true; }
    void draw(uint32_t, wsRenderView&, const wsDrawItem&) override {
        wsRenderDevice& rd = *wsRenderDevice::instance;
        geometry.bind(rd);
        geometry.draw(rd);
    }
    // A reference: the Geometry must outlive the context, which holds since views are cleared
    // before the function's locals go.
    const Geometry& geometry;
};

void BM_ScenePassVersusPlainDrawLoop(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto rd = std::make_unique<wsRenderDevice>();
    // Set before init, since FixedQuadContext::draw reaches the device through this pointer.
    wsRenderDevice::instance = rd.get();
    if (!rd->init(nullptr, "-window", 1) || !createGeometryBuffer(*rd)) {
        state.SkipWithError("no render device");
        return;
    }
    passtest::StandInShaders shaders;
    std::string log;
    if (!shaders.create(rd->device, log)) {
        state.SkipWithError(log.c_str());
        return;
    }
    QuietOps ops(*rd, shaders);
    // The pass reaches the view operations above through this pointer; it is reset at teardown.
    rd->passServices.views = &ops;

    Geometry geometry;
    // 4 vertices of 24 bytes and 6 indices of 4 bytes.
    rd->device->createVertexBuffer(4 * 24, USAGE_WRITEONLY, POOL_MANAGED, &geometry.vb);
    rd->device->createIndexBuffer(6 * 4, USAGE_WRITEONLY, FMT_INDEX32, POOL_MANAGED, &geometry.ib);
    struct V {
        float x, y, z, u, v;
        uint32_t c;
    } quad[4] = {{0, 0, 0.5f, 0, 0, 0xFFFFFFFFu}, {0.001f, 0, 0.5f, 1, 0, 0xFFFFFFFFu},
                 {0.001f, 0.001f, 0.5f, 1, 1, 0xFFFFFFFFu}, {0, 0.001f, 0.5f, 0, 1, 0xFFFFFFFFu}};
    // Two triangles sharing the diagonal from vertex 1 to vertex 3.
    const uint32_t indices[6] = {0, 1, 3, 1, 2, 3};
    void* p = nullptr;
    geometry.vb->lock(0, 0, &p, 0);
    std::memcpy(p, quad, sizeof quad);
    geometry.vb->unlock();
    geometry.ib->lock(0, 0, &p, 0);
    std::memcpy(p, indices, sizeof indices);
    geometry.ib->unlock();

    std::vector<std::unique_ptr<wsRenderView>> views;
    wsFrameRecord frame;
    for (int v = 0; v < kViews; ++v) {
        views.push_back(std::make_unique<wsRenderView>());
        wsRenderView& view = *views.back();
        view.kind = wsRenderView::kindGameArea;
        view.width = 160.0f;
        view.height = 90.0f;
        // Views sit side by side, 160 wide: view 3 starts at x = 480 and the eight end at 1,280.
        view.left = float(v * 160);
        view.contextList.push_back(elSSP<wsVisualContext>(new FixedQuadContext(geometry)));
        for (int i = 0; i < kItems; ++i) {
            wsDrawItem item;
            item.word[0] = 30u << 16;
            view.drawItems3d.push_back(item);
        }
        view.sorted = 1;
        frame.views.push_back(&view);
    }
    // Points the device at this frame's views; cleared before frame goes out of scope.
    rd->currentFrame = &frame;

    Texture* syncTexture = nullptr;
    Surface* sync = nullptr;
    // A 1 x 1 render target whose surface is read back to end each timed side.
    rd->device->createTexture(1, 1, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &syncTexture);
    syncTexture->getSurfaceLevel(0, &sync);
    std::vector<uint8_t> pixel;
    Surface* target = rd->effectTargetSurfaces[0];
    // The target and the disabled depth test are set once, before the loop.
    rd->device->setRenderTarget(0, target);
    rd->device->setRenderState(RS_ZENABLE, 0);

    double passNs = 0, loopNs = 0;
    for (auto _ : state) {
        rd->geometryBuffer.restartFrame();
        auto t0 = Clock::now();
        rd->drawScene(true);
        rd->device->readSurface(sync, pixel);
        auto t1 = Clock::now();
        for (const auto& view : views) {
            // The plain loop takes each view's left edge and size for its viewport.
            Viewport vp;
            vp.x = uint32_t(view->left);
            vp.width = uint32_t(view->width);
            vp.height = uint32_t(view->height);
            rd->device->setViewport(vp);
            shaders.bindClip(*rd);
            geometry.bind(*rd);
            for (int i = 0; i < kItems; ++i) geometry.draw(*rd);
        }
        rd->device->readSurface(sync, pixel);
        auto t2 = Clock::now();
        passNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        loopNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Nanoseconds per frame over 1e6 gives milliseconds: 4e7 ns over 10 iterations gives 4 ms.
    state.counters["pass_ms_per_frame"] = passNs / double(state.iterations()) / 1e6;
    state.counters["loop_ms_per_frame"] = loopNs / double(state.iterations()) / 1e6;
    // Above 1 means the pass costs more than the plain loop.
    state.counters["ratio_pass_over_loop"] = passNs / loopNs;

    // Unhook the frame and the view operations first, so the device keeps no pointer to locals
    // about to be destroyed.
    rd->currentFrame = nullptr;
    rd->passServices = wsFramePassServices{};
    views.clear();
    sync->release();
    syncTexture->release();
    geometry.vb->release();
    geometry.ib->release();
    shaders.release();
    rd->geometryBuffer.release();
    // Flushes the resource queue before releasing the device and shutting down; the global pointer
    // is cleared last.
    rd->resourceQueue.flush();
    rd->resourceQueue.releaseDevice();
    rd->shutdown();
    wsRenderDevice::instance = nullptr;
}
BENCHMARK(BM_ScenePassVersusPlainDrawLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
