/*
 * Hands out the next range of each dynamic buffer. A range that no longer fits restarts at offset
 * 0 with a discard.
 */
#include "platform/win/graphics/geometry/geometryring.h"

wsGeometryRing::VertexRange wsGeometryRing::nextVertices(uint32_t count, uint32_t stride) {
    VertexRange range{};
    if (stride == 0) stride = 1;
    // The offset is rounded up to a whole vertex of this stride. For example, offset 100 with
    // stride 24 gives first 5 and start 120.
    uint32_t first = vertexOffset / stride + (vertexOffset % stride ? 1 : 0);
    uint64_t start = uint64_t(first) * stride;
    uint64_t bytes = uint64_t(count) * stride;
    // 64-bit sums: a large request must not wrap past the capacity test.
    if (start + bytes > vertexCapacity) {
        first = 0;
        start = 0;
    }
    range.byteOffset = static_cast<uint32_t>(start);
    range.bytes = static_cast<uint32_t>(bytes);
    range.firstVertex = first;
    range.discard = start == 0;
    return range;
}

wsGeometryRing::IndexRange wsGeometryRing::nextIndices(uint32_t count) {
    IndexRange range{};
    uint32_t first = indexOffset;
    // Index ranges need no alignment; one that would overrun simply starts again at 0.
    if (uint64_t(first) + count > indexCapacity) first = 0;
    range.firstIndex = first;
    range.count = count;
    range.discard = first == 0;
    return range;
}
