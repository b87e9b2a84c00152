// The ring arithmetic of the dynamic geometry buffers: consecutive ranges of a
// vertex buffer and an index buffer are handed out while they fit, appended
// without overwriting what the GPU may still read; a request that does not
// fit restarts its buffer at offset 0 with a discard. The two buffers wrap
// independently.
#pragma once

#include <cstdint>

struct wsGeometryRing {
    uint32_t vertexOffset = 0;    // next free byte of the vertex buffer
    uint32_t indexOffset = 0;     // next free index of the index buffer
    uint32_t vertexCapacity = 0;  // bytes
    uint32_t indexCapacity = 0;   // indices

    struct VertexRange {
        uint32_t byteOffset;
        uint32_t bytes;
        uint32_t firstVertex;
        bool discard;  // at offset 0: the lock discards, else it appends without overwriting
    };
    struct IndexRange {
        uint32_t firstIndex;
        uint32_t count;
        bool discard;
    };

    // The next vertex range for `count` vertices of `stride` bytes, aligned
    // to the stride so ranges of different formats stay addressable by
    // vertex number. Does not move the offset (the caller commits once the
    // lock succeeded).
    VertexRange nextVertices(uint32_t count, uint32_t stride);
    void commitVertices(const VertexRange& range) { vertexOffset = range.byteOffset + range.bytes; }
    IndexRange nextIndices(uint32_t count);
    void commitIndices(const IndexRange& range) { indexOffset = range.firstIndex + range.count; }

    // Start of a frame: the first lock discards both buffers.
    void restart() { vertexOffset = indexOffset = 0; }
};
