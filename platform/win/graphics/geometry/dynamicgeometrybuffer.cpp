/*
 * Creates, locks and draws from the shared pair of dynamic vertex and index buffers, with
 * wsGeometryRing choosing where each lock lands. A caller locks a vertex range and an index range
 * together, writes both through the returned record, and then passes that record to draw. The
 * device reference is held from a successful create until release.
 */
#include "platform/win/graphics/geometry/dynamicgeometrybuffer.h"

#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/renderdevice/vertexformats.h"

using namespace hostgpu;

// Releasing first lets a second create replace the old buffers and drop the old device reference.
// Both buffers get the same usage flags.
Result wsDynamicGeometryBuffer::create(bool pointSprites, uint32_t vertexBytes, uint32_t indexCount, Device* d) {
    release();
    if (!d) return kErrInvalidCall;
    const uint32_t usage = USAGE_DYNAMIC | USAGE_WRITEONLY | (pointSprites ? USAGE_POINTS : USAGE_DONOTCLIP);
    Result r = d->createVertexBuffer(vertexBytes, usage, POOL_DEFAULT, &vertexBuffer);
    if (failed(r)) {
        vertexBuffer = nullptr;
        return r;
    }
    // Indices are 32-bit, so the index buffer needs indexCount * 4 bytes, and that size must fit
    // in 32 bits. For kIndexCount, 393216 * 4 = 1572864 bytes.
    if (uint64_t(indexCount) * 4 > UINT32_MAX) {
        r = kErrInvalidCall;
    } else {
        r = d->createIndexBuffer(indexCount * 4, usage, FMT_INDEX32, POOL_DEFAULT, &indexBuffer);
    }
    // When the index buffer cannot be made, the vertex buffer is released as well, so exists()
    // stays false.
    if (failed(r)) {
        indexBuffer = nullptr;
        vertexBuffer->release();
        vertexBuffer = nullptr;
        return r;
    }
    // The device reference is taken only once both buffers exist; release() gives it back.
    d->addRef();
    device = d;
    ring.vertexOffset = ring.indexOffset = 0;
    ring.vertexCapacity = vertexBytes;
    ring.indexCapacity = indexCount;
    return kOk;
}

void wsDynamicGeometryBuffer::release() {
    if (indexBuffer) indexBuffer->release();
    if (vertexBuffer) vertexBuffer->release();
    if (device) device->release();
    indexBuffer = nullptr;
    vertexBuffer = nullptr;
    device = nullptr;
    ring = wsGeometryRing{};
}

void wsDynamicGeometryBuffer::lock(wsGeometryLock& record, uint32_t vertexCount, int32_t formatIndex, uint32_t indexCount) {
    // The record is reset first, so every early return leaves null pointers and locked false.
    record = wsGeometryLock{};
    if (!exists() || formatIndex < 0 || uint32_t(formatIndex) >= kVertexFormatCount) return;
    const uint32_t stride = vertexFormat(uint32_t(formatIndex)).stride;

    // The range is only computed here. The ring offset moves only after the lock succeeds, so a
    // failed lock hands out the same range again.
    const wsGeometryRing::VertexRange vr = ring.nextVertices(vertexCount, stride);
    // A request larger than the whole buffer would write past it.
    if (uint64_t(vertexCount) * stride > ring.vertexCapacity || indexCount > ring.indexCapacity) return;
    void* vertices = nullptr;
    if (failed(vertexBuffer->lock(vr.byteOffset, vr.bytes, &vertices, vr.discard ? LOCK_DISCARD : LOCK_NOOVERWRITE))) return;
    ring.commitVertices(vr);
    record.firstVertex = vr.firstVertex;

    // The vertex offset is already committed at this point, so a failing index lock still uses up
    // that vertex range.
    const wsGeometryRing::IndexRange ir = ring.nextIndices(indexCount);
    void* indices = nullptr;
    if (failed(indexBuffer->lock(ir.firstIndex * 4, ir.count * 4, &indices, ir.discard ? LOCK_DISCARD : LOCK_NOOVERWRITE))) {
        record.vertices = vertices;  // still locked: the caller unlocks it
        return;
    }
    ring.commitIndices(ir);
    record.vertices = vertices;
    record.indices = static_cast<uint32_t*>(indices);
    record.firstIndex = ir.firstIndex;
    record.formatIndex = formatIndex;
    record.vertexCount = vertexCount;
    record.locked = true;
}

Result wsDynamicGeometryBuffer::draw(Texture* texture, PrimitiveType type, const wsGeometryLock& record, uint32_t startIndex,
                                     uint32_t primitiveCount) {
    wsRenderDevice* rd = wsRenderDevice::instance;
    if (!rd || !rd->device || !exists()) return kErrInvalidCall;
    const int32_t format = record.formatIndex;
    // An out-of-range format binds with stride 0.
    const uint32_t stride = format >= 0 && uint32_t(format) < kVertexFormatCount ? vertexFormat(uint32_t(format)).stride : 0;
    rd->setGeometryStreams(vertexBuffer, stride, indexBuffer, format);
    rd->setTexture(0, texture ? texture : rd->blankTexture);
    // The base vertex is 0 because the indices written already include firstVertex. Only vertices
    // firstVertex to firstVertex + vertexCount - 1 are declared in use.
    return rd->device->drawIndexedPrimitive(type, 0, record.firstVertex, record.vertexCount, startIndex, primitiveCount);
}
