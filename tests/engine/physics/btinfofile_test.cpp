/*
 * Round-trips triangle info computed for a small flat mesh through the writer and the parser, then
 * checks that damaged copies of a good file are refused with an error message. computeTriangleInfo
 * feeds writeTriangleInfo, and parseTriangleInfo reads the bytes back into an elTriangleInfoData.
 * Each refusal case either overwrites one 32-bit little-endian value at a byte offset or cuts the
 * buffer to a shorter size.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/files/btinfofile.h"
#include "tools/btinfowriter.h"

namespace {

// A 2 x 2 quad grid (8 triangles) at y = 0: every inner edge is shared.
void flatGrid(std::vector<float>& v, std::vector<uint16_t>& t) {
    // 3 x 3 vertices, with vertex index z * 3 + x; for example, (2, 0, 1) is vertex 5.
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) v.insert(v.end(), {float(x), 0.0f, float(z)});
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x) {
            // In cell (x, z), a is the low corner, b is a's +x neighbour, c its +z neighbour and d
            // the diagonal. The two triangles (a, c, b) and (b, c, d) share edge b-c. For cell (1,
            // 1): a = 4, b = 5, c = 7, d = 8.
            uint16_t a = uint16_t(z * 3 + x), b = uint16_t(a + 1), c = uint16_t(a + 3), d = uint16_t(a + 4);
            t.insert(t.end(), {a, c, b, b, c, d});
        }
}

} // namespace

TEST(TriangleInfoFile, ComputedInfoRoundTrips) {
    std::vector<float> v;
    std::vector<uint16_t> t;
    flatGrid(v, t);
    const elTriangleInfoData info = computeTriangleInfo(v, t);
    // One value and one key for each of the 8 triangles.
    ASSERT_EQ(info.values.size(), 8u);
    ASSERT_EQ(info.keys.size(), 8u);
    EXPECT_FALSE(info.buckets.empty());

    const std::vector<uint8_t> bytes = writeTriangleInfo(info);
    ASSERT_GE(bytes.size(), 4u);
    // The first four bytes of a written file are its magic.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "IBVK");
    elTriangleInfoData back;
    std::string error;
    ASSERT_TRUE(parseTriangleInfo(bytes.data(), bytes.size(), back, &error)) << error;
    EXPECT_EQ(back.buckets, info.buckets);
    EXPECT_EQ(back.next, info.next);
    EXPECT_EQ(back.keys, info.keys);
    EXPECT_FLOAT_EQ(back.planarEpsilon, info.planarEpsilon);
    EXPECT_FLOAT_EQ(back.edgeDistanceThreshold, info.edgeDistanceThreshold);
    for (size_t i = 0; i < info.values.size(); ++i) {
        EXPECT_EQ(back.values[i].flags, info.values[i].flags);
        for (int e = 0; e < 3; ++e) EXPECT_FLOAT_EQ(back.values[i].edgeAngle[e], info.values[i].edgeAngle[e]);
    }
}

TEST(TriangleInfoFile, BadFilesAreRefused) {
    std::vector<float> v;
    std::vector<uint16_t> t;
    flatGrid(v, t);
    const std::vector<uint8_t> good = writeTriangleInfo(computeTriangleInfo(v, t));
    struct Case { const char* what; size_t at; uint32_t value; size_t newSize; };
    const Case cases[] = {
        {"version 1", 4, 1, 0},
        {"version 3", 4, 3, 0},
        {"wrong magic", 0, 0x4B564248, 0},
        {"header cut", 0, 0, 55},
        {"key array cut short", 0, 0, good.size() - 4},
        {"more keys than values", 48, 9, 0},
        {"huge bucket count", 40, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.newSize) bytes.resize(c.newSize);
        else for (int i = 0; i < 4; ++i) bytes[c.at + i] = uint8_t(c.value >> (8 * i));
        elTriangleInfoData out;
        std::string error;
        EXPECT_FALSE(parseTriangleInfo(bytes.data(), bytes.size(), out, &error)) << c.what;
        // A refusal must also fill in the error text.
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
