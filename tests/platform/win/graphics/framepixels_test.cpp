// Pictures read back from the back buffer after the passes drew a frame
// with stand-in shaders: the scene copied out of the colour target, the
// letterbox bars, and the debug text's glyph and background colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/gpu/device.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/graphics/device/viewpasses.h"
#include "platform/win/graphics/frames/renderpassdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shadermanager.h"
#include "support/passpixelshaders.h"

using namespace hostgpu;
using namespace passtest;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

class FramePixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        rd = new wsRenderDevice();
        wsRenderDevice::instance = rd;
        ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
        ASSERT_TRUE(createGeometryBuffer(*rd));
        std::string log;
        ASSERT_TRUE(shaders.create(rd->device, log)) << log;
        ops = std::make_unique<PixelViewOps>(passLog, *rd, shaders);
        rd->passServices.views = ops.get();
        width = rd->presentParams.backBufferWidth;
        height = rd->presentParams.backBufferHeight;
    }
    void TearDown() override {
        rd->currentFrame = nullptr;
        rd->passServices = wsFramePassServices{};
        views.clear();
        shaders.release();
        rd->geometryBuffer.release();
        rd->resourceQueue.flush();
        rd->resourceQueue.releaseDevice();
        rd->shutdown();
        delete rd;
        wsRenderDevice::instance = nullptr;
    }
    // The render pass's own steps around the passes, without the present.
    void drawFrame() {
        Device& device = *rd->device;
        device.beginScene();
        Surface* back = nullptr;
        device.getRenderTarget(0, &back);
        rd->savedBackBuffer = back;
        device.setRenderTarget(0, rd->effectTargetSurfaces[rd->effectTargetIndex[0] & 1]);
        device.setRenderState(RS_ZENABLE, 0);
        device.clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, frame.clearColour, 1.0f, 0);
        rd->currentFrame = &frame;
        drawFramePasses(*rd, frame);
        rd->presentColourTarget();
        if (!frame.texts.empty()) {
            rd->passServices.views->begin2D(true);
            rd->drawDebugText();
        }
        device.endScene();
        Surface* now = nullptr;
        device.getRenderTarget(0, &now);
        ASSERT_EQ(device.readSurface(now, pixels), kOk);
        now->release();
    }
    // 0x00RRGGBB of a back-buffer pixel.
    uint32_t pixel(uint32_t x, uint32_t y) const {
        const size_t i = (size_t(y) * width + x) * 4;
        if (i + 3 >= pixels.size()) return 0xDEADBEEFu;
        return uint32_t(pixels[i + 2]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i];
    }

    wsRenderDevice* rd = nullptr;
    PassLog passLog;
    StandInShaders shaders;
    std::unique_ptr<PixelViewOps> ops;
    wsFrameRecord frame;
    std::vector<std::unique_ptr<wsRenderView>> views;
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
};

TEST_F(FramePixelTest, QuadOnTheClearColourWithAndWithoutBars) {
    for (bool letterboxed : {false, true}) {
        SCOPED_TRACE(letterboxed);
        views.clear();
        frame.reset();
        rd->letterbox = letterboxed;
        rd->windowWidth = width;
        rd->windowHeight = height;
        const uint32_t bar = letterboxed ? height / 8 : 0;
        rd->areaX = 0;
        rd->areaY = bar;
        rd->areaWidth = width;
        rd->areaHeight = height - 2 * bar;
        views.push_back(std::make_unique<wsRenderView>());
        wsRenderView& view = *views.back();
        view.kind = wsRenderView::kindGameArea;
        view.left = 0.0f;
        view.top = float(bar);
        view.width = float(width);
        view.height = float(rd->areaHeight);
        view.contextList.push_back(elSSP<wsVisualContext>(new QuadContext(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFF0000u)));
        wsDrawItem item;
        item.word[0] = 30u << 16;
        view.drawItems3d.push_back(item);
        view.sorted = 1;
        frame.views.push_back(&view);
        frame.clearColour = 0xFF0000FFu;
        drawFrame();

        EXPECT_EQ(pixel(width / 2, height / 2), 0xFF0000u);            // the quad
        EXPECT_EQ(pixel(width / 8, height / 2), 0x0000FFu);            // the clear colour beside it
        EXPECT_EQ(pixel(width / 2, bar + 2), 0x0000FFu);               // the area's top edge
        if (letterboxed) {
            EXPECT_EQ(pixel(width / 2, bar / 2), 0x000000u);           // the top bar
            EXPECT_EQ(pixel(width / 2, height - bar / 2), 0x000000u);  // the bottom bar
        }
    }
}

namespace {

// The quad drawn through whatever shader the pass bound for its item: the
// object matrix undoes the view's projection, so the corners stay in clip space.
class ShadedQuadContext : public QuadContext {
public:
    using QuadContext::QuadContext;
    void draw(uint32_t frameHalf, wsRenderView& view, const wsDrawItem& item) override {
        wsRenderDevice& rd = *wsRenderDevice::instance;
        wsShader* shader = rd.shaderManager ? rd.shaderManager->getShader(int32_t(item.shaderKind())) : nullptr;
        if (shader) {
            Matrix inverse = Matrix::identity();
            matrixInverse(view.viewProjection, inverse);
            shader->setObject(inverse, this, nullptr, 0);
            shader->setAlpha(1.0f);
        }
        rd.setRenderState(RS_CULLMODE, CULL_NONE);  // either winding
        QuadContext::draw(frameHalf, view, item);
    }
};

}  // namespace

TEST_F(FramePixelTest, KindZeroViewDrawsThroughTheRealBasic3dShader) {
    // The device's own view operations and shader manager, as the game runs them.
    wsDeviceViewPasses real(*rd);
    rd->passServices.views = &real;
    rd->letterbox = true;
    rd->windowWidth = width;
    rd->windowHeight = height;
    const uint32_t bar = height / 8;
    rd->areaX = 0;
    rd->areaY = bar;
    rd->areaWidth = width;
    rd->areaHeight = height - 2 * bar;
    views.push_back(std::make_unique<wsRenderView>());
    wsRenderView& view = *views.back();
    view.kind = wsRenderView::kindGameArea;
    view.left = 0.0f;
    view.top = float(bar);
    view.width = float(width);
    view.height = float(rd->areaHeight);
    // A camera whose view-projection the quad's object matrix can undo.
    view.fieldOfView = view.previousFieldOfView = 60.0f;
    view.aspect = view.width / view.height;
    view.nearPlane = 1.0f;
    view.farPlane = 100.0f;
    view.contextList.push_back(elSSP<wsVisualContext>(new ShadedQuadContext(-0.5f, -0.5f, 0.5f, 0.5f, 0xFF00FF00u)));
    wsDrawItem item;
    item.word[0] = 30u << 16;  // the prelit textured basic 3D shader (pair 53)
    view.drawItems3d.push_back(item);
    view.sorted = 1;
    frame.views.push_back(&view);
    frame.clearColour = 0xFF0000FFu;
    drawFrame();
    rd->passServices.views = ops.get();

    EXPECT_EQ(pixel(width / 2, height / 2), 0x00FF00u);            // the quad in its vertex colour
    EXPECT_EQ(pixel(width / 8, height / 2), 0x0000FFu);            // the clear colour beside it
    EXPECT_EQ(pixel(width / 2, bar / 2), 0x000000u);               // the top bar
    EXPECT_EQ(pixel(width / 2, height - bar / 2), 0x000000u);      // the bottom bar
}

TEST_F(FramePixelTest, DebugTextGlyphAndBackground) {
    rd->letterbox = false;
    rd->windowWidth = rd->areaWidth = width;
    rd->windowHeight = rd->areaHeight = height;
    rd->areaX = rd->areaY = 0;
    rd->debugTextRows = int32_t(height / 10) - 2;
    frame.clearColour = 0xFF000000u;
    wsDebugTextRecord text;
    text.column = 2;
    text.row = 3;
    text.colourCode = 13;  // green on red
    text.text = "A";
    frame.texts.push_back(text);
    drawFrame();
    // Rows 1 to 3 of 'A' are its two sides, at pixel columns 17 and 21 (the
    // glyph cell starts at x 16, the glyph one column in); between them the
    // transparent part of the cell shows the red background at alpha 0xE0.
    EXPECT_EQ(pixel(17, 33), 0x00FF00u);
    EXPECT_EQ(pixel(21, 33), 0x00FF00u);
    for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{19, 33}, {15, 34}, {25, 39}}) {
        const uint32_t back = pixel(x, y);
        EXPECT_GE((back >> 16) & 0xFF, 0xD0u) << x << "," << y;
        EXPECT_LE((back >> 8) & 0xFF, 0x20u) << x << "," << y;
    }
    // Outside the background the clear colour.
    EXPECT_EQ(pixel(12, 34), 0x000000u);
    EXPECT_EQ(pixel(30, 45), 0x000000u);
}

}  // namespace
