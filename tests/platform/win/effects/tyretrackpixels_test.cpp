// A straight tyre-track strip drawn through the frame passes on the
// offscreen device: the strip's pixels take its colour, those beside it the
// clear colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/gpu/device.h"
#include "platform/win/effects/tyretrackmanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/frames/renderpassdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/resources/textureset.h"
#include "support/passpixelshaders.h"

using namespace hostgpu;
using namespace passtest;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// The pass double's shaders are stand-in addresses; the strip's kind gets an
// aligned one that binds the clip-space shader.
class TyreOps : public PixelViewOps {
public:
    using PixelViewOps::PixelViewOps;
    wsShader* shaderOfKind(uint32_t kind) override
    {
        return kind == 90 ? reinterpret_cast<wsShader*>(fake) : PixelViewOps::shaderOfKind(kind);
    }
    void beginShader(wsShader& shader, wsRenderView& view) override
    {
        if (static_cast<void*>(&shader) == static_cast<void*>(fake)) {
            ++stripShaders;
            shaders.bindClip(rd);
            return;
        }
        PixelViewOps::beginShader(shader, view);
    }
    alignas(16) unsigned char fake[64] = {};
    int stripShaders = 0;
};

wsTyreTrackRecord pixelPoint(float y, uint32_t colour)
{
    wsTyreTrackRecord p;
    p.slot = 0;
    p.onGround = 1;
    p.position[1] = y;
    p.position[2] = 0.5f;  // inside the clip depth range, as the lift moves it toward the viewer
    p.normal[2] = -1.0f;  // the stand-in shader draws in clip space: the "ground" faces the screen
    p.uRight = 1.0f;
    p.halfWidth = 0.1f;
    p.vPerUnit = 1.0f;
    p.colour = colour;
    return p;
}

TEST(tyreTrackPixels, straightStripCoversItsBandOnly)
{
    auto* rd = new wsRenderDevice();
    wsRenderDevice::instance = rd;
    ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
    ASSERT_TRUE(createGeometryBuffer(*rd));
    StandInShaders shaders;
    std::string log;
    ASSERT_TRUE(shaders.create(rd->device, log)) << log;
    PassLog passLog;
    auto ops = std::make_unique<TyreOps>(passLog, *rd, shaders);
    rd->passServices.views = ops.get();
    const uint32_t width = rd->presentParams.backBufferWidth;
    const uint32_t height = rd->presentParams.backBufferHeight;
    rd->letterbox = false;
    rd->windowWidth = rd->areaWidth = width;
    rd->windowHeight = rd->areaHeight = height;
    rd->areaX = rd->areaY = 0;

    {
        wsTyreTrackManager tracks;
        ASSERT_TRUE(tracks.createResources(1));
        wsTexture blank;  // no device texture: the blank texture is bound
        tracks.texture = &blank;
        rd->passServices.tyreTracks = &tracks;

        wsFrameRecord frame;
        wsRenderView view;
        view.kind = wsRenderView::kindGameArea;
        view.width = float(width);
        view.height = float(height);
        view.flags |= wsRenderView::flagTyreTracks;
        view.sorted = 1;
        frame.views.push_back(&view);
        frame.clearColour = 0xFF0000FFu;
        for (float y : {-0.6f, -0.2f, 0.2f, 0.6f})
            frame.tyreTrackPoints.push_back(pixelPoint(y, 0xFF00FF00u));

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
        device.endScene();
        Surface* now = nullptr;
        device.getRenderTarget(0, &now);
        std::vector<uint8_t> pixels;
        ASSERT_EQ(device.readSurface(now, pixels), kOk);
        now->release();
        auto pixel = [&](uint32_t x, uint32_t y) {
            const size_t i = (size_t(y) * width + x) * 4;
            return uint32_t(pixels[i + 2]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i];
        };
        EXPECT_EQ(tracks.used(), 1u);
        EXPECT_EQ(ops->stripShaders, 1);
        EXPECT_EQ(pixel(width / 2, height / 2), 0x00FF00u);      // on the strip
        EXPECT_EQ(pixel(width / 2, height / 4), 0x00FF00u);      // along it
        EXPECT_EQ(pixel(width * 3 / 4, height / 2), 0x0000FFu);  // beside it
        EXPECT_EQ(pixel(width / 2, height / 16), 0x0000FFu);     // beyond its end

        rd->currentFrame = nullptr;
        rd->passServices = wsFramePassServices{};
    }
    shaders.release();
    rd->geometryBuffer.release();
    rd->resourceQueue.flush();
    rd->resourceQueue.releaseDevice();
    rd->shutdown();
    delete rd;
    wsRenderDevice::instance = nullptr;
}

}  // namespace
