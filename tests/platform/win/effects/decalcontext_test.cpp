// Decal projection: which source triangles a decal decorates and with which
// texture coordinates, when the triangles are rebuilt, and what a decal
// without a texture records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/visual/visualkinds.h"
#include "platform/win/effects/decalcontext.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/visual/resources/textureset.h"
#include "support/memoryfiles.h"
#include "tools/hzcwriter.h"

namespace {

elCollisionTriangleInfo triangle(elVec3 a, elVec3 b, elVec3 c, elVec3 normal, int32_t surface = 0) {
    elCollisionTriangleInfo t;
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    t.normal = normal;
    t.surfaceValue = surface;
    return t;
}

// A decal looking straight down at the origin, radius 1.
wsDecalContext::Snapshot downward() {
    wsDecalContext::Snapshot s;
    s.direction = elVec3(0.0f, -1.0f, 0.0f);
    s.radius = 1.0f;
    return s;
}

const elVec3 kUp(0.0f, 1.0f, 0.0f);

TEST(DecalProjection, WhichTrianglesAreDecorated) {
    struct Case {
        const char* what;
        elCollisionTriangleInfo source;
        bool kept;
    };
    const Case cases[] = {
        {"flat under the centre", triangle({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, kUp), true},
        {"a corner 4 above", triangle({-0.5f, 4.0f, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, kUp), false},
        {"3.9 below", triangle({-0.5f, -3.9f, -0.5f}, {0.5f, -3.9f, -0.5f}, {0, -3.9f, 0.5f}, kUp), true},
        {"marked not to decorate", triangle({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, kUp, 0x80), false},
        {"outside the square on one side", triangle({3, 0, 3}, {4, 0, 3}, {3, 0, 4}, kUp), false},
        {"crossing the square", triangle({-3, 0, 0}, {3, 0, 0}, {0, 0, 3}, kUp), true},
    };
    for (const Case& c : cases) {
        std::vector<wsDecalTriangle> out;
        wsDecalContext::projectTriangles(downward(), {c.source}, out);
        EXPECT_EQ(out.size(), c.kept ? 1u : 0u) << c.what;
    }
}

TEST(DecalProjection, WallsFacingTheSecondAxisAreSkipped) {
    // Direction along +x: u = (0, 0, 1) x ... ; v ends up along +y, so a
    // triangle whose normal is (nearly) y is a "wall" for this decal.
    wsDecalContext::Snapshot side;
    side.direction = elVec3(1.0f, 0.0f, 0.0f);
    side.radius = 1.0f;
    const auto wall = triangle({0, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0, 0.5f}, kUp);
    const auto facing = triangle({0, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0, 0.5f}, {-1, 0, 0});
    std::vector<wsDecalTriangle> out;
    wsDecalContext::projectTriangles(side, {wall}, out);
    EXPECT_TRUE(out.empty());
    wsDecalContext::projectTriangles(side, {facing}, out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(DecalProjection, CoordinatesLiftAndZeroDirection) {
    std::vector<wsDecalTriangle> out;
    wsDecalContext::projectTriangles(downward(), {triangle({1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, kUp)}, out);
    ASSERT_EQ(out.size(), 1u);
    // Corners are raised 0.01 along the normal; the square spans the radius.
    EXPECT_FLOAT_EQ(out[0].corners[0][1], 0.01f);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k) {
            EXPECT_GE(out[0].uv[i][k], -0.001f);
            EXPECT_LE(out[0].uv[i][k], 1.001f);
        }
    // The corner one radius along x sits on an edge of the square (0 or 1 in one coordinate).
    const float su = out[0].uv[0][0], sv = out[0].uv[0][1];
    EXPECT_TRUE(std::fabs(su - 0.5f) > 0.49f || std::fabs(sv - 0.5f) > 0.49f);

    // A zero direction projects along (0, 0, 1): a triangle in the z = 0 plane is decorated.
    wsDecalContext::Snapshot zero = downward();
    zero.direction = elVec3(0.0f, 0.0f, 0.0f);
    out.clear();
    wsDecalContext::projectTriangles(zero, {triangle({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}, {0, 0, -1})}, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].uv[2][0], 0.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(out[0].uv[2][1] - 0.5f), 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(out[0].corners[0][2], -0.01f);

    // A quarter turn swaps the axes of the square.
    wsDecalContext::Snapshot turned = downward();
    turned.rotation = 1.5707963f;
    std::vector<wsDecalTriangle> plain, rotated;
    const auto t = triangle({0.5f, 0, 0}, {0, 0, 0.25f}, {-0.25f, 0, 0}, kUp);
    wsDecalContext::projectTriangles(downward(), {t}, plain);
    wsDecalContext::projectTriangles(turned, {t}, rotated);
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(rotated.size(), 1u);
    EXPECT_NEAR(std::fabs(plain[0].uv[0][0] - 0.5f) + std::fabs(plain[0].uv[0][1] - 0.5f), 0.25f, 1e-5f);
    EXPECT_NEAR(std::fabs(rotated[0].uv[0][0] - 0.5f), std::fabs(plain[0].uv[0][1] - 0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(rotated[0].uv[0][1] - 0.5f), std::fabs(plain[0].uv[0][0] - 0.5f), 1e-5f);
}

TEST(DecalProjection, ZeroRadiusAndFarTrianglesDrawNothing) {
    wsDecalContext::Snapshot none = downward();
    none.radius = 0.0f;
    std::vector<wsDecalTriangle> out;
    wsDecalContext::projectTriangles(none, {triangle({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, kUp)}, out);
    EXPECT_TRUE(out.empty());
    // A huge triangle whose corners all lie past 20 radii, its coordinates
    // straddling the square, is still dropped.
    wsDecalContext::projectTriangles(downward(), {triangle({-30, 0, -30}, {30, 0, -30}, {0, 0, 30}, kUp)}, out);
    EXPECT_TRUE(out.empty());
}

// Deterministic source triangles around the origin: grounds, slopes, walls,
// undecorated surfaces, corners out of the band or the square, and now and
// then a corner that is not a number or infinite.
std::vector<elCollisionTriangleInfo> mixedTriangles(size_t count, uint32_t seed) {
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    std::vector<elCollisionTriangleInfo> out;
    for (size_t i = 0; i < count; ++i) {
        elCollisionTriangleInfo t;
        for (elVec3& corner : t.v) corner = elVec3(next() * 24 - 12, next() * 12 - 6, next() * 24 - 12);
        switch (i % 5) {
            case 0: t.normal = kUp; break;
            case 1: t.normal = elVec3(1, 0, 0); break;
            case 2: t.normal = elVec3(0, 0, 1); break;
            default: t.normal = elVec3(next() - 0.5f, next(), next() - 0.5f).normalised(); break;
        }
        if (i % 7 == 3) t.surfaceValue = 0x80 | int32_t(i & 0x7F);
        else t.surfaceValue = int32_t(i & 0x7F);
        if (i % 11 == 5) t.v[i % 3].x = std::nanf("");
        if (i % 13 == 6) t.v[(i + 1) % 3].z = INFINITY;
        if (i % 17 == 8) t.normal.y = std::nanf("");
        out.push_back(t);
    }
    return out;
}

TEST(DecalProjection, EveryFormGivesThePlainFormsBits) {
    using Path = wsDecalContext::ProjectionPath;
    wsDecalContext::Snapshot tilted;
    tilted.direction = elVec3(0.3f, -1.0f, 0.2f);
    tilted.centre = elVec3(1.5f, 0.5f, -2.0f);
    tilted.radius = 6.0f;
    tilted.rotation = 0.7f;
    wsDecalContext::Snapshot sideways;
    sideways.direction = elVec3(1.0f, 0.0f, 0.0f);
    sideways.radius = 3.0f;
    wsDecalContext::Snapshot small = downward();
    small.radius = 0.25f;
    struct Case {
        const char* what;
        wsDecalContext::Snapshot snapshot;
        size_t count;
    };
    const Case cases[] = {
        {"none", tilted, 0},      {"one", tilted, 1},          {"three", sideways, 3},
        {"four", tilted, 4},      {"seven", downward(), 7},    {"eight", tilted, 8},
        {"nine", sideways, 9},    {"thirteen", tilted, 13},    {"many, tilted", tilted, 1027},
        {"many, sideways", sideways, 517}, {"many, small", small, 600}, {"many, radius 1", downward(), 333},
    };
    for (const Case& c : cases) {
        const auto source = mixedTriangles(c.count, uint32_t(c.count) * 7919u + 17u);
        // Each form appends after what the list already holds.
        wsDecalTriangle first{};
        first.uv[2][1] = 42.0f;
        std::vector<wsDecalTriangle> plain{first};
        wsDecalContext::projectTriangles(c.snapshot, source, plain, Path::plain);
        for (Path path : {Path::sse2, Path::avx, Path::best}) {
            std::vector<wsDecalTriangle> batched{first};
            wsDecalContext::projectTriangles(c.snapshot, source, batched, path);
            ASSERT_EQ(batched.size(), plain.size()) << c.what << ", form " << int(path);
            EXPECT_EQ(std::memcmp(batched.data(), plain.data(), plain.size() * sizeof(wsDecalTriangle)), 0)
                << c.what << ", form " << int(path);
        }
        if (c.count > 100) {
            EXPECT_GT(plain.size(), 10u) << c.what << ": the fixture decorates some triangles";
            EXPECT_LT(plain.size(), c.count / 2) << c.what << ": and skips many";
        }
    }
}

// A registry and a texture for contexts made in tests.
class DecalContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        wsGraphicsDevice::createDecalRegistry();
        texture.slot = 0x2A;
        wsDecalContext::triangleQuery = &query;
        queries = 0;
    }
    void TearDown() override {
        wsDecalContext::triangleQuery = &wsDecalContext::collisionTriangles;
        wsGraphicsDevice::destroyDecalRegistry();
    }
    static void query(elSSPBase*, const elVec3&, float, std::vector<elCollisionTriangleInfo>& out,
                      std::vector<uint32_t>&) {
        ++queries;
        out.push_back(triangle({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, kUp));
    }
    wsDecalContext::Settings settings() {
        wsDecalContext::Settings s;
        s.direction = elVec3(0, -1, 0);
        s.target = &targetVisual;
        return s;
    }
    static inline int queries = 0;
    wsTexture texture;
    elVisualDecal targetVisual;
};

TEST_F(DecalContextTest, RegistryHoldsLiveContextsOnly) {
    auto* a = new wsDecalContext(elModelResource(), elModelResource());
    auto* b = new wsDecalContext(elModelResource(), elModelResource());
    ASSERT_EQ(wsGraphicsDevice::decalRegistry()->lists[0].size(), 2u);
    delete a;
    ASSERT_EQ(wsGraphicsDevice::decalRegistry()->lists[0].size(), 1u);
    EXPECT_EQ(wsGraphicsDevice::decalRegistry()->lists[0][0], b);
    delete b;
    EXPECT_TRUE(wsGraphicsDevice::decalRegistry()->lists[0].empty());
}

TEST_F(DecalContextTest, WithoutTextureNeverListed) {
    wsDecalContext context{elModelResource(), elModelResource()};
    vectorfast<wsDrawItem> items;
    wsDecalContext::Settings s = settings();
    EXPECT_FALSE(context.syncSettings(0, s, 1, elVec3(0, 0, 0), items));
    EXPECT_TRUE(items.empty());
}

TEST_F(DecalContextTest, OneChangeRebuildsBothHalvesThenNothing) {
    wsDecalContext context{elModelResource(), elModelResource()};
    context.texture = &texture;
    std::vector<wsVisualContext*> frame{&context};
    vectorfast<wsDrawItem> items;
    uint32_t frameNumber = 1;
    auto runFrame = [&](uint32_t half, wsDecalContext::Settings& s) {
        items.clear();
        ASSERT_TRUE(context.syncSettings(half, s, frameNumber++, elVec3(0, 3, 4), items));
        wsDecalContext::updateAll(frame, half);
    };
    wsDecalContext::Settings s = settings();
    // Creation: both halves once.
    runFrame(0, s);
    runFrame(1, s);
    EXPECT_EQ(context.rebuildCount, 2u);
    runFrame(0, s);
    runFrame(1, s);
    EXPECT_EQ(context.rebuildCount, 2u);
    EXPECT_EQ(context.triangles(0).size(), 1u);
    // One change: two rebuilds, one per half, then none.
    s.changed = 1;
    runFrame(0, s);
    EXPECT_EQ(s.changed, 0);
    runFrame(1, s);
    runFrame(0, s);
    runFrame(1, s);
    EXPECT_EQ(context.rebuildCount, 4u);
    // The entry: blended, texture byte with 0x700 in the sort key, distance squared.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].word[0], (0x2Au | 0x700u) << 8);
    EXPECT_EQ(items[0].word[1], 0x10000000u);
    EXPECT_FLOAT_EQ(items[0].depth(), 25.0f);
}

TEST_F(DecalContextTest, BlendModeOneKeepsItsTriangles) {
    wsDecalContext context{elModelResource(), elModelResource()};
    context.texture = &texture;
    std::vector<wsVisualContext*> frame{&context};
    vectorfast<wsDrawItem> items;
    wsDecalContext::Settings s = settings();
    s.blendMode = 1;
    ASSERT_TRUE(context.syncSettings(0, s, 1, elVec3(0, 0, 0), items));
    wsDecalContext::updateAll(frame, 0);
    EXPECT_EQ(context.rebuildCount, 0u);
    EXPECT_EQ(queries, 0);
    // Blend mode 0 premultiplies: half-transparent white becomes opaque grey.
    s.blendMode = 0;
    s.colour[3] = 0.5f;
    ASSERT_TRUE(context.syncSettings(1, s, 2, elVec3(0, 0, 0), items));
    EXPECT_EQ(context.snapshot(1).colour, 0xFF808080u);
    wsDecalContext::updateAll(frame, 1);
    EXPECT_EQ(context.rebuildCount, 1u);
    EXPECT_EQ(queries, 1);
}

// A floor square of 20 x 20 at height 0 and a wall across it at x = 0.6
// (facing +x), in one collision mesh: the mesh itself is the decal's target.
class DecalOnMesh : public ::testing::Test {
protected:
    void SetUp() override {
        wsGraphicsDevice::createDecalRegistry();
        texture.slot = 1;
        const std::vector<float> vertices = {-10, 0, -10, 10, 0, -10, 10, 0, 10, -10, 0, 10,
                                             0.6f, -1, -3, 0.6f, -1, 3, 0.6f, 3, 3, 0.6f, 3, -3};
        // Floor wound to face +y, wall to face +x.
        const std::vector<uint16_t> triangles = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
        elHzcData model = makeHzcModel(vertices, triangles, {}, 4, 2, 4);
        files.add("graphics/decaltest/floorwall.hzc", writeHzc(model));
        mesh = new wsTrimeshPrimitive(elModelResource("decaltest/floorwall"), 1);
        ASSERT_TRUE(mesh->isLoaded());
    }
    void TearDown() override { wsGraphicsDevice::destroyDecalRegistry(); }

    memoryFileManager files;
    elSSP<wsTrimeshPrimitive> mesh;
    wsTexture texture;
};

TEST_F(DecalOnMesh, TheMeshGivesItsTrianglesAndTheWallIsSkipped) {
    std::vector<elCollisionTriangleInfo> found;
    std::vector<uint32_t> work;
    wsDecalContext::collisionTriangles(mesh.get(), elVec3(0, 0, 0), 1.0f, found, work);
    ASSERT_EQ(found.size(), 4u) << "every triangle of the cells around the centre, each once";
    EXPECT_TRUE(work.empty());
    // A target that is not a collision mesh gives nothing.
    elVisualDecal notAMesh;
    wsDecalContext::collisionTriangles(&notAMesh, elVec3(0, 0, 0), 1.0f, found, work);
    EXPECT_TRUE(found.empty());

    // Looking down: the floor's two halves are decorated, lifted 0.01; the
    // wall faces the square's second axis and is left bare.
    wsDecalContext context{elModelResource(), elModelResource()};
    context.texture = &texture;
    elSSP<elVisualDecal> decal(new elVisualDecal());
    decal->setTarget(mesh.get());
    EXPECT_EQ(mesh->useCount(), 2) << "the decal holds its target";
    wsDecalContext::Settings s;
    s.direction = elVec3(0, -1, 0);
    s.target = decal->target.get();
    vectorfast<wsDrawItem> items;
    ASSERT_TRUE(context.syncSettings(0, s, 1, elVec3(0, 5, 0), items));
    EXPECT_EQ(context.rebuildTriangles(0), 2u);
    for (const wsDecalTriangle& t : context.triangles(0))
        for (const auto& corner : t.corners) EXPECT_FLOAT_EQ(corner[1], 0.01f);
    decal->setTarget(nullptr);
    EXPECT_EQ(mesh->useCount(), 1);
}

}  // namespace
