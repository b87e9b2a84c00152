// The writer's unit cube, which the sample models and many tests draw: six
// faces of two triangles, none flat, every one wound alike about its face's
// outward normal so that back-face culling keeps the outside.
#include <gtest/gtest.h>

#include <array>

#include "tools/bdaewriter.h"

namespace {

using vec3 = std::array<float, 3>;

vec3 position(const bdaeWriterFile& f, uint32_t vertex) {
    const float* v = &f.streams[0][size_t(vertex) * 8];
    return {v[0], v[1], v[2]};
}

vec3 sub(vec3 a, vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3 cross(vec3 a, vec3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
float dot(vec3 a, vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

TEST(BdaeCube, EveryTriangleFacesOutAlongItsNormal) {
    const bdaeWriterFile f = bdaeCube("box", "");
    ASSERT_EQ(f.streams[0].size(), 24u * 8u);
    ASSERT_EQ(f.indices.size(), 36u);
    for (size_t t = 0; t < f.indices.size(); t += 3) {
        SCOPED_TRACE(t / 3);
        const vec3 p0 = position(f, f.indices[t]), p1 = position(f, f.indices[t + 1]), p2 = position(f, f.indices[t + 2]);
        const float* n = &f.streams[0][size_t(f.indices[t]) * 8 + 3];
        const vec3 normal = {n[0], n[1], n[2]};
        const vec3 turn = cross(sub(p1, p0), sub(p2, p0));
        EXPECT_GT(dot(turn, normal), 0.0f) << "not flat, and wound about the outward normal";
        for (const vec3& p : {p0, p1, p2}) EXPECT_FLOAT_EQ(dot(p, normal), 1.0f) << "on its face's plane";
    }
}
