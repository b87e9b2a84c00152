// wsDynamicGeometryBuffer: one shared pair of dynamic vertex and index
// buffers that geometry changing every frame (debug text and primitives,
// particles, post-effect quads, fades, flares, tyre tracks) is written into
// and drawn from. Ranges are handed out as a ring (see wsGeometryRing), so
// the CPU never waits for the GPU to finish with earlier ranges.
// Render thread only.
#pragma once

#include <cstdint>

#include "platform/host/gpu/device.h"
#include "platform/win/graphics/geometry/geometryring.h"

// What a lock hands the caller. Indices are absolute: the caller adds
// `firstVertex` to every index it writes (draws use base vertex 0).
struct wsGeometryLock {
    void* vertices = nullptr;
    uint32_t* indices = nullptr;
    uint32_t firstVertex = 0;
    uint32_t firstIndex = 0;
    int32_t formatIndex = 0;
    uint32_t vertexCount = 0;
    bool locked = false;  // true only when both ranges were locked
};

class wsDynamicGeometryBuffer {
public:
    // Sizes of the render device's shared buffer.
    static constexpr uint32_t kVertexBytes = 8388608;
    static constexpr uint32_t kIndexCount = 393216;

    wsDynamicGeometryBuffer() = default;
    ~wsDynamicGeometryBuffer() { release(); }
    wsDynamicGeometryBuffer(const wsDynamicGeometryBuffer&) = delete;
    wsDynamicGeometryBuffer& operator=(const wsDynamicGeometryBuffer&) = delete;

    // Makes both buffers (point-sprite usage when `pointSprites`) and keeps a
    // reference on the device; the device's result (0 on success).
    hostgpu::Result create(bool pointSprites, uint32_t vertexBytes, uint32_t indexCount, hostgpu::Device* device);
    // Releases both buffers and the device reference; offsets and sizes 0.
    void release();
    bool exists() const { return vertexBuffer && indexBuffer; }

    // Locks the next `vertexCount` vertices of format `formatIndex` and the
    // next `indexCount` indices. A request larger than a whole buffer fails.
    // When the index lock fails after the vertex lock succeeded, the vertex
    // buffer stays locked and the caller must unlock it.
    void lock(wsGeometryLock& record, uint32_t vertexCount, int32_t formatIndex, uint32_t indexCount);

    // Binds the buffers and the texture (the blank texture when null) through
    // the render device's caches and draws; the device's result.
    hostgpu::Result draw(hostgpu::Texture* texture, hostgpu::PrimitiveType type, const wsGeometryLock& record,
                         uint32_t startIndex, uint32_t primitiveCount);

    // Start of every frame: the first lock discards.
    void restartFrame() { ring.restart(); }

    hostgpu::VertexBuffer* getVertexBuffer() const { return vertexBuffer; }
    hostgpu::IndexBuffer* getIndexBuffer() const { return indexBuffer; }
    const wsGeometryRing& getRing() const { return ring; }

private:
    hostgpu::Device* device = nullptr;
    hostgpu::VertexBuffer* vertexBuffer = nullptr;
    hostgpu::IndexBuffer* indexBuffer = nullptr;
    wsGeometryRing ring;
};
