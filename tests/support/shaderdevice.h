// A render device started headless with all its shader pairs, for the
// shader tests: a small colour target to draw into and read back, and
// vertex-format-4 quads (position, texture coordinates, colour).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/host/gpu/device.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadermanager.h"

namespace gfxtest {

struct QuadVertex {
    float x, y, z;
    float u, v;
    uint32_t colour;  // 0xAARRGGBB
};
static_assert(sizeof(QuadVertex) == 24);

class ShaderDeviceTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 32;

    void SetUp() override {
        rd = new wsRenderDevice();
        wsRenderDevice::instance = rd;
        ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
        manager = rd->shaderManager;
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        if (target) target->release();
        if (targetSurface) targetSurface->release();
        if (buffer) buffer->release();
        rd->resourceQueue.flush();
        rd->resourceQueue.releaseDevice();
        rd->shutdown();
        delete rd;
        wsRenderDevice::instance = nullptr;
    }

    // A kSize x kSize colour target cleared to `colour`, depth off.
    void useSmallTarget(uint32_t colour) {
        hostgpu::Device& d = *rd->device;
        ASSERT_EQ(d.createTexture(kSize, kSize, 1, hostgpu::USAGE_RENDERTARGET, hostgpu::FMT_A8R8G8B8, hostgpu::POOL_DEFAULT, &target),
                  hostgpu::kOk);
        ASSERT_EQ(target->getSurfaceLevel(0, &targetSurface), hostgpu::kOk);
        d.setRenderTarget(0, targetSurface);
        d.setDepthStencilSurface(nullptr);
        d.setViewport(hostgpu::Viewport{0, 0, kSize, kSize, 0.0f, 1.0f});
        d.clear(0, nullptr, hostgpu::CLEAR_TARGET, colour, 1.0f, 0);
        rd->setRenderState(hostgpu::RS_ZENABLE, 0);
        rd->setRenderState(hostgpu::RS_CULLMODE, hostgpu::CULL_NONE);
        rd->setRenderState(hostgpu::RS_ALPHABLENDENABLE, 0);
    }

    // Draws a triangle strip of four vertices in format 4.
    void drawQuad(const QuadVertex (&v)[4]) {
        hostgpu::Device& d = *rd->device;
        if (!buffer) ASSERT_EQ(d.createVertexBuffer(sizeof(QuadVertex) * 4, hostgpu::USAGE_WRITEONLY, hostgpu::POOL_MANAGED, &buffer), hostgpu::kOk);
        void* data = nullptr;
        ASSERT_EQ(buffer->lock(0, 0, &data, 0), hostgpu::kOk);
        std::memcpy(data, v, sizeof v);
        buffer->unlock();
        ASSERT_EQ(rd->vertexStrides[4], sizeof(QuadVertex));
        rd->setGeometryStreams(buffer, sizeof(QuadVertex), nullptr, 4);
        d.drawPrimitive(hostgpu::PT_TRIANGLESTRIP, 0, 2);
    }

    // The target's pixels as 0xAARRGGBB, rows top first.
    std::vector<uint32_t> readTarget() {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(rd->device->readSurface(targetSurface, bytes), hostgpu::kOk);
        std::vector<uint32_t> pixels(bytes.size() / 4);
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
        return pixels;
    }
    static int channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

    wsRenderDevice* rd = nullptr;
    wsShaderManager* manager = nullptr;
    hostgpu::Texture* target = nullptr;
    hostgpu::Surface* targetSurface = nullptr;
    hostgpu::VertexBuffer* buffer = nullptr;
};

}  // namespace gfxtest
