// The debug primitive drawer: what is recorded, into which block, and the
// geometry a block becomes.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/host/os/thread.h"
#include "platform/win/core/threadproxy.h"
#include "platform/win/graphics/geometry/drawprim.h"

namespace {

// Alpha zero: lines in this colour are dropped on record, while triangles are kept.
const elColour kClear(1, 1, 1, 0);
const elColour kRed(1, 0, 0, 1);

// The block at frameBlock is the one that drawing from the main thread goes into.
wsDrawPrimBlock& current(wsDrawPrim& d) { return d.blocks[d.frameBlock]; }

}  // namespace

// Both 3D and 2D lines are dropped when alpha is zero, but a triangle of the same colour is still
// recorded.
TEST(DrawPrim, ALineOfAlphaZeroIsNotRecordedButATriangleIs) {
    wsDrawPrim d;
    d.setColour(kClear);
    d.drawLine(elVec3(0, 0, 0), elVec3(1, 0, 0));
    d.drawLine2d(elVec2(0, 0), elVec2(1, 0));
    d.drawTriangle(elVec3(0, 0, 0), elVec3(1, 0, 0), elVec3(0, 1, 0));
    EXPECT_TRUE(current(d).lines.empty());
    EXPECT_TRUE(current(d).lines2d.empty());
    EXPECT_EQ(current(d).triangles.size(), 1u);
}

// While hidden, draw calls and clear() do nothing, so the line recorded before hiding survives.
// Once shown again, clear() empties the block and sets the colour back to white.
TEST(DrawPrim, AHiddenBlockIgnoresDrawingAndClear) {
    wsDrawPrim d;
    d.setColour(kRed);
    d.drawLine(elVec3(0, 0, 0), elVec3(1, 0, 0));
    d.setHidden(true);
    d.drawLine(elVec3(0, 0, 0), elVec3(1, 0, 0));
    d.drawSphere(elVec3(0, 0, 0), 1);
    d.drawEllipse2d(elVec2(5, 5), 2, 3);
    d.clear();
    EXPECT_EQ(current(d).lines.size(), 1u) << "kept through the ignored clear";
    EXPECT_TRUE(current(d).circles.empty());
    EXPECT_TRUE(current(d).ellipses.empty());
    d.setHidden(false);
    d.clear();
    EXPECT_TRUE(current(d).lines.empty());
    EXPECT_EQ(d.getColour().r, 1.0f);
    EXPECT_EQ(d.getColour().g, 1.0f) << "white after a clear";
}

TEST(DrawPrim, CircleGeometryWithAndWithoutSpokes) {
    struct Case {
        uint32_t flags;
        uint32_t vertices, indices;
    };
    // Only bit 0x100 of the flags adds spokes: it gives 65 vertices, the centre plus 64 rim
    // points, and 254 indices. Without it, 64 rim points joined by 64 segments need 128 indices,
    // and 0xFF shows that the lower bits leave the outline unchanged.
    for (const Case& c : {Case{0x100, 65, 254}, Case{0, 64, 128}, Case{0xFF, 64, 128}}) {
        wsDrawPrim d;
        d.drawDisc(elVec3(1, 2, 3), elVec3(2, 0, 0), elVec3(0, 2, 0), c.flags);
        uint32_t vertices = 0, indices = 0;
        wsDrawPrim::count3d(current(d), vertices, indices);
        EXPECT_EQ(vertices, c.vertices) << c.flags;
        EXPECT_EQ(indices, c.indices) << c.flags;
        std::vector<wsDrawPrimVertex> v(vertices);
        std::vector<uint32_t> i(indices);
        // The last argument is the base vertex added to every index, so with base 100 the centre
        // is index 100 and rim 0 is 101 when spoked, or 100 when not.
        wsDrawPrim::fill3d(current(d), v.data(), i.data(), 100);
        const bool spoked = c.vertices == 65;
        const uint32_t rim = spoked ? 101 : 100;
        EXPECT_EQ(i.front(), rim) << "starts at rim 0";
        EXPECT_EQ(i.back(), rim) << "closes the loop at rim 0";
        EXPECT_EQ(i[1], rim + 1);
        if (spoked) {
            // The disc is centred at (1, 2, 3) with axis A (2, 0, 0), so the centre has x = 1 and
            // rim 0 lies at x = 1 + 2 = 3.
            EXPECT_FLOAT_EQ(v[0].x, 1.0f) << "the centre comes first";
            EXPECT_EQ(i[2], rim + 1);
            EXPECT_EQ(i[3], 100u) << "a spoke to the centre";
        }
        // Rim 0 lies on axis A, and every rim point on the circle of radius 2.
        EXPECT_FLOAT_EQ(v[rim - 100].x, 3.0f);
        for (uint32_t k = rim - 100; k < vertices; ++k)
            EXPECT_NEAR(std::hypot(v[k].x - 1.0f, v[k].y - 2.0f), 2.0f, 1e-5f);
    }
}

TEST(DrawPrim, BlockGeometryCountsAndOrder) {
    wsDrawPrim d;
    d.setColour(elColour(0.5f, 0.25f, 1.0f, 1.0f));
    d.drawTriangle(elVec3(0, 0, 0), elVec3(1, 0, 0), elVec3(0, 1, 0));
    d.drawLine(elVec3(0, 0, 0), elVec3(0, 0, 5));
    elMatrix43 box;
    box.row[3] = elVec3(10, 0, 0);
    d.drawCube(box);
    uint32_t vertices = 0, indices = 0;
    wsDrawPrim::count3d(current(d), vertices, indices);
    EXPECT_EQ(vertices, 3u + 2u + 8u);
    EXPECT_EQ(indices, 3u + 2u + 24u);
    std::vector<wsDrawPrimVertex> v(vertices);
    std::vector<uint32_t> i(indices);
    wsDrawPrim::fill3d(current(d), v.data(), i.data(), 0);
    // Each channel times 255.99, truncated: 0.5 gives 127 (0x7F), 0.25 gives 63 (0x3F) and 1.0
    // gives 255, packed as A, R, G, B.
    EXPECT_EQ(v[0].colour, 0xFF7F3FFFu) << "A, R, G, B bytes of channel x 255.99";
    EXPECT_FLOAT_EQ(v[4].z, 5.0f) << "the line follows the triangle";
    // The cube is a unit box translated to x = 10, so every corner is 0.5 from its centre on x and
    // y.
    for (uint32_t k = 5; k < 13; ++k) {
        EXPECT_FLOAT_EQ(std::fabs(v[k].x - 10.0f), 0.5f);
        EXPECT_FLOAT_EQ(std::fabs(v[k].y), 0.5f);
    }
    const std::vector<uint32_t> edges(i.begin() + 5, i.end());
    // The edges run around one face of four corners (5 to 8), then the opposite face (9 to 12),
    // then four edges joining matching corners.
    EXPECT_EQ(edges, (std::vector<uint32_t>{5, 6, 6, 7, 7, 8, 8, 5, 9, 10, 10, 11, 11, 12, 12, 9, 5, 9, 6, 10, 7, 11,
                                            8, 12}));
}

TEST(DrawPrim, AFrameWithOnlyScreenPrimitivesMakesNo3dGeometry) {
    wsDrawPrim d;
    d.drawRect2d(elVec2(0, 0), elVec2(10, 10));
    d.drawEllipse2d(elVec2(5, 5), 2, 3);
    d.drawLine2d(elVec2(0, 0), elVec2(3, 3));
    // Counts start at 1 to show that count3d writes its outputs and does not add to them.
    uint32_t vertices = 1, indices = 1;
    wsDrawPrim::count3d(current(d), vertices, indices);
    EXPECT_EQ(vertices, 0u);
    EXPECT_EQ(d.flush3d(uint32_t(d.frameBlock)), 0u) << "no 3D draw";
    wsDrawPrim::count2d(current(d), vertices, indices);
    EXPECT_EQ(vertices, 6u + 66u + 2u);
}

TEST(DrawPrim, ProxyRecordsReachTheFrameOnlyWhenMerged) {
    wsDrawPrim d;
    std::thread proxy([&] {
        // Setting threadIdValue to this thread's id marks it as the proxy thread, so its drawing
        // goes to block 3 rather than the frame block; it is reset to 0 before the thread ends.
        wsThreadProxy::threadIdValue.store(host::currentThreadId());
        d.setColour(kRed);
        d.drawLine(elVec3(0, 0, 0), elVec3(1, 1, 1));
        wsThreadProxy::threadIdValue.store(0);
    });
    proxy.join();
    EXPECT_TRUE(current(d).lines.empty());
    EXPECT_EQ(d.blocks[3].lines.size(), 1u);
    // With true the merge is skipped and block 3 keeps its line; with false the line moves into
    // the frame block, keeping the proxy's red (green 0), and block 3 is emptied.
    d.mergeProxyBlock(true);
    EXPECT_TRUE(current(d).lines.empty()) << "a skipped merge takes nothing";
    d.mergeProxyBlock(false);
    ASSERT_EQ(current(d).lines.size(), 1u);
    EXPECT_EQ(current(d).lines[0].colour[1], 0.0f) << "in the proxy's colour";
    EXPECT_TRUE(d.blocks[3].lines.empty());
}

TEST(DrawPrim, TheFrameHandOverMovesToAnEmptyBlock) {
    wsDrawPrim d;
    d.drawLine(elVec3(0, 0, 0), elVec3(1, 1, 1));
    const int recorded = d.frameBlock;
    // frameBlock cycles through three blocks, so the block just recorded stays untouched until two
    // more advances have passed.
    d.advanceFrame();
    EXPECT_EQ(d.frameBlock, (recorded + 1) % 3);
    EXPECT_TRUE(current(d).lines.empty());
    EXPECT_EQ(d.blocks[recorded].lines.size(), 1u) << "the recorded frame's block stays for the render side";
    d.advanceFrame();
    d.advanceFrame();
    EXPECT_TRUE(current(d).lines.empty()) << "cleared when it comes round again";
}

TEST(DrawPrim, BadInputIsClampedOrCountedAsDropped) {
    wsDrawPrim d;
    // Channels are clamped to [0, 1] and NaN becomes 0, while an in-range alpha of 0.5 is kept.
    d.setColour(elColour(2.0f, -1.0f, std::nanf(""), 0.5f));
    const elColour c = d.getColour();
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 0.5f);
    for (uint32_t i = 0; i < 1000000; ++i) d.drawLine(elVec3(0, 0, 0), elVec3(1, 0, 0));
    EXPECT_EQ(current(d).lines.size(), wsDrawPrimBlock::kMaxLines);
    // Lines past kMaxLines are not stored but counted in dropped, so 1000000 calls keep exactly
    // kMaxLines lines.
    EXPECT_EQ(current(d).dropped, 1000000u - wsDrawPrimBlock::kMaxLines);
    uint32_t vertices = 0, indices = 0;
    // Each kind is drawn twice its cap, so every cap is reached and the block holds the largest
    // geometry it can. The bounds are 8388608 bytes of vertices and 393216 indices.
    for (uint32_t i = 0; i < 2 * wsDrawPrimBlock::kMaxCircles; ++i) d.drawDisc(elVec3(), elVec3(1, 0, 0), elVec3(0, 1, 0), 0x100);
    for (uint32_t i = 0; i < 2 * wsDrawPrimBlock::kMaxCircles; ++i) d.drawCircle(elVec3(), elVec3(1, 0, 0), elVec3(0, 1, 0));
    for (uint32_t i = 0; i < 2 * wsDrawPrimBlock::kMaxBoxes; ++i) d.drawCube(elMatrix43());
    for (uint32_t i = 0; i < 2 * wsDrawPrimBlock::kMaxTriangles; ++i) d.drawTriangle(elVec3(), elVec3(), elVec3());
    wsDrawPrim::count3d(current(d), vertices, indices);
    EXPECT_LE(uint64_t(vertices) * sizeof(wsDrawPrimVertex), 8388608u) << "a full block fits the dynamic buffer";
    EXPECT_LE(indices, 393216u);
}

TEST(DrawPrim, SquaresAndSafeFrames) {
    wsDrawPrim d;
    // The first argument is the normal and the second the centre, and the size 2 is the full side:
    // an up-facing square gives two triangles with corners at x and z of +-1 on the y = 0 plane.
    d.drawSquare(elVec3(0, 1, 0), elVec3(0, 0, 0), 2);
    ASSERT_EQ(current(d).triangles.size(), 2u);
    // Up-facing square: the guide is +z, corners at x and z of +-1.
    for (const wsDrawPrimTriangle& t : current(d).triangles)
        for (const auto& p : t.points) {
            EXPECT_FLOAT_EQ(std::fabs(p[0]), 1.0f);
            EXPECT_FLOAT_EQ(p[1], 0.0f);
            EXPECT_FLOAT_EQ(std::fabs(p[2]), 1.0f);
        }
    // The safe frames add 12 screen lines and change the current colour, leaving r at 0.
    d.drawSafeFrames();
    EXPECT_EQ(current(d).lines2d.size(), 12u);
    EXPECT_EQ(d.getColour().r, 0.0f) << "left cyan";
}
