/*
 * Checks how the geometry ring places vertex and index ranges in buffers of fixed size.
 * nextVertices and nextIndices only propose a range, with its start, byte offset and discard flag.
 * commitVertices and commitIndices move the offset past that range, so a range must be committed
 * before the next request can see it. A range that would run past the capacity starts again at
 * zero with discard set, as do a fresh ring's first request and the first request after restart().
 * The vertex side and the index side wrap independently.
 */
#include "platform/win/graphics/geometry/geometryring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// There are 8388608 vertex bytes and 393216 indices, and the wrap cases below are placed relative
// to these capacities.
constexpr uint32_t kVertexBytes = 8388608;
constexpr uint32_t kIndices = 393216;

wsGeometryRing makeRing() {
    wsGeometryRing ring;
    ring.vertexCapacity = kVertexBytes;
    ring.indexCapacity = kIndices;
    return ring;
}

// Describes one vertex request: the ring's offset before it, the count and stride asked for, and
// the expected first vertex, byte offset and discard flag.
struct VertexCase {
    const char* name;
    uint32_t startOffset;
    uint32_t count;
    uint32_t stride;
    uint32_t firstVertex;
    uint32_t byteOffset;
    bool discard;
};

class GeometryRingVertices : public ::testing::TestWithParam<VertexCase> {};

TEST_P(GeometryRingVertices, PlacesTheRange) {
    const VertexCase& c = GetParam();
    wsGeometryRing ring = makeRing();
    ring.vertexOffset = c.startOffset;
    auto range = ring.nextVertices(c.count, c.stride);
    EXPECT_EQ(range.firstVertex, c.firstVertex);
    EXPECT_EQ(range.byteOffset, c.byteOffset);
    EXPECT_EQ(range.bytes, c.count * c.stride);
    EXPECT_EQ(range.discard, c.discard);
    ring.commitVertices(range);
    // After a commit the offset sits at the range's end, for example 108 + 4 * 12 = 156 in the
    // alignment case.
    EXPECT_EQ(ring.vertexOffset, c.byteOffset + c.count * c.stride);
}

// In AlignsUpToTheStride, offset 100 rounds up to 108, the next multiple of 12, which is vertex 9.
// In AlignmentPushesPastTheEnd, kVertexBytes - 36 = 8388572 rounds up to 8388576, the next
// multiple of 36, and 36 more bytes pass 8388608, so the range wraps. In EndsExactlyAtCapacity,
// 8388448 is already a multiple of 16, and its 160 bytes end exactly at the capacity.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeometryRingVertices,
    ::testing::Values(
        VertexCase{"FirstLockDiscards", 0, 4, 24, 0, 0, true},
        VertexCase{"AlignsUpToTheStride", 100, 4, 12, 9, 108, false},
        VertexCase{"AlignedOffsetStays", 96, 4, 24, 4, 96, false},
        VertexCase{"EndsExactlyAtCapacity", kVertexBytes - 160, 10, 16, (kVertexBytes - 160) / 16, kVertexBytes - 160, false},
        VertexCase{"PastTheEndWraps", kVertexBytes - 100, 10, 24, 0, 0, true},
        VertexCase{"AlignmentPushesPastTheEnd", kVertexBytes - 36, 1, 36, 0, 0, true}),
    [](const ::testing::TestParamInfo<VertexCase>& info) { return std::string(info.param.name); });

TEST(GeometryRing, ConsecutiveLocksAppend) {
    wsGeometryRing ring = makeRing();
    auto a = ring.nextVertices(4, 24);
    ring.commitVertices(a);
    auto b = ring.nextVertices(4, 24);
    ring.commitVertices(b);
    EXPECT_EQ(a.firstVertex, 0u);
    EXPECT_EQ(b.firstVertex, 4u);
    EXPECT_TRUE(a.discard);
    EXPECT_FALSE(b.discard);
    // Ranges of one frame never overlap.
    EXPECT_GE(b.byteOffset, a.byteOffset + a.bytes);
}

// Six indices at kIndices - 6 end exactly at the capacity, so they fit. One more index then wraps,
// while the vertex range at 1200 still has room.
TEST(GeometryRing, IndicesWrapIndependently) {
    wsGeometryRing ring = makeRing();
    ring.vertexOffset = 1200;
    ring.indexOffset = kIndices - 6;
    auto v = ring.nextVertices(4, 12);
    auto i = ring.nextIndices(6);
    EXPECT_FALSE(v.discard);
    EXPECT_EQ(i.firstIndex, kIndices - 6);  // fits exactly
    EXPECT_FALSE(i.discard);
    ring.commitIndices(i);
    auto j = ring.nextIndices(1);
    EXPECT_EQ(j.firstIndex, 0u);
    EXPECT_TRUE(j.discard);
    // The vertex side is untouched by the index wrap.
    ring.commitVertices(v);
    EXPECT_FALSE(ring.nextVertices(1, 12).discard);
}

TEST(GeometryRing, RestartMakesTheNextLocksDiscard) {
    wsGeometryRing ring = makeRing();
    ring.commitVertices(ring.nextVertices(10, 16));
    ring.commitIndices(ring.nextIndices(30));
    ring.restart();
    EXPECT_TRUE(ring.nextVertices(10, 16).discard);
    EXPECT_TRUE(ring.nextIndices(30).discard);
}

// Each request must be judged too big and wrap to zero with discard, not be placed at 4096. For
// the indices, 10 + 0xFFFFFFFF also wraps a 32-bit sum, to 9, and must still give index 0.
TEST(GeometryRing, HugeRequestDoesNotWrapTheSizeTest) {
    wsGeometryRing ring = makeRing();
    ring.vertexOffset = 4096;
    // 0x10000000 vertices of 16 bytes wrap a 32-bit product to 0.
    auto range = ring.nextVertices(0x10000000u, 16);
    EXPECT_EQ(range.byteOffset, 0u);
    EXPECT_TRUE(range.discard);
    ring.indexOffset = 10;
    EXPECT_EQ(ring.nextIndices(0xFFFFFFFFu).firstIndex, 0u);
}

}  // namespace
