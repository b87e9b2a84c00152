// The particle rendering context: what it records for a view and the quads
// it writes for a snapshot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/math/colour.h"
#include "engine/visual/viewports/viewport.h"
#include "platform/win/effects/particlecontext.h"
#include "platform/win/graphics/device/renderview.h"

namespace {

using Snapshot = wsParticleContext::FrameSnapshot;

// The layout the tests read back from buildGeometry with one texture set: position, one texture
// pair, and a colour compared against elColour::packArgb.
struct vertex4 {
    float x, y, z, u, v;
    uint32_t colour;
};

// A snapshot of n particles, the listed ones alive.
Snapshot snapshotOf(uint32_t n, std::initializer_list<uint32_t> alive)
{
    // The system only supplies sized particle and bit arrays and the alive flags; the snapshot
    // takes its particle, alive and group arrays.
    elSSP<elParticleSystem> s(new elParticleSystem());
    s->resizeParticles(n);
    s->resizeBits(n);
    for (uint32_t i : alive)
        s->setAlive(i, true);
    Snapshot out;
    out.particles = s->particles;
    out.aliveBits = s->aliveBits;
    out.groupBits = s->groupBits;
    // Off by default, so only the tests that turn it on can see particles dropped or faded.
    out.screenSizeLimit = false;
    return out;
}

// A camera at the origin looking down +z with y up (side = up x forward = +x).
wsParticleContext::DrawSetup setup()
{
    wsParticleContext::DrawSetup d;
    d.camera = elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1), elVec3(0, 0, 0));
    // With an identity view-projection the written positions equal world positions, so corner
    // offsets can be read straight off the vertices.
    d.viewProjection = hostgpu::Matrix::identity();
    return d;
}

// Buffers are sized from countLive at four vertices and six indices per live particle, plus one
// extra index preset to 0xFFFFFFFF that shows whether anything was written past the last quad;
// first is the base added to every index, and drawn receives buildGeometry's count of quads, which
// can be below the live count.
std::vector<vertex4> build(const Snapshot& s, const wsParticleContext::DrawSetup& d, uint32_t& drawn,
                           std::vector<uint32_t>* indices = nullptr, uint32_t first = 0)
{
    const uint32_t live = wsParticleContext::countLive(s);
    std::vector<vertex4> v(size_t(live) * 4);
    std::vector<uint32_t> idx(size_t(live) * 6 + 1, 0xFFFFFFFFu);
    drawn = wsParticleContext::buildGeometry(s, d, v.data(), idx.data(), first);
    if (indices)
        *indices = idx;
    return v;
}

TEST(ParticleContextRules, OrderTermsKeysAndShaders)
{
    EXPECT_EQ(wsParticleContext::orderTerm(180), 2880u);
    EXPECT_EQ(wsParticleContext::orderTerm(-129), 127u);
    EXPECT_EQ(wsParticleContext::orderTerm(-65536), 0u);
    EXPECT_EQ(wsParticleContext::orderTerm(53), 53u * 16u);
    // The key packs a top bit at 60, the order term at 24, the shader at 16 and the third value
    // modulo 256 at 8: for 180, 9, 300 that is (1<<60) + (2880<<24) + (9<<16) + (44<<8).
    const uint64_t key = wsParticleContext::sortKey(180, 9, 300);
    EXPECT_EQ(key, (uint64_t(1) << 60) + (uint64_t(2880) << 24) + (uint64_t(9) << 16) + (uint64_t(300 % 256) << 8));
    // Without the player flag, two sets with soft give 110, two sets alone 108, soft alone 109,
    // parameters 9, nothing 8; with the player flag only the parameter flag decides, as 9 or 8.
    struct Case {
        bool two, soft, params, player;
        uint32_t shader;
    } cases[] = {{true, true, false, false, 110}, {true, false, false, false, 108}, {false, true, false, false, 109},
                 {false, false, true, false, 9},  {false, false, false, false, 8}, {true, true, true, true, 9},
                 {true, true, false, true, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(wsParticleContext::shaderNumber(c.two, c.soft, c.params, c.player), c.shader);
}

TEST(ParticleContextRules, WalkCountsOnlyLiveParticlesAcrossGroups)
{
    // The live indices sit on either side of 32 and of 1024, and the last is the final particle,
    // so the count must carry across those boundaries; an empty system counts zero.
    const Snapshot s = snapshotOf(3000, {0, 31, 32, 1023, 1024, 2999});
    EXPECT_EQ(wsParticleContext::countLive(s), 6u);
    EXPECT_EQ(wsParticleContext::countLive(snapshotOf(0, {})), 0u);
}

TEST(ParticleContextQuads, UnrotatedCornersTexturesAndIndices)
{
    // Only particles 3 and 35 are alive out of 40, so exactly two quads must come out even though
    // every record is given a position, size and texture rectangle.
    Snapshot s = snapshotOf(40, {3, 35});
    for (elParticle& p : s.particles) {
        p.position = elVec3(0, 0, 10);
        p.size = 2.0f;
        p.uvRect[0] = 0.25f, p.uvRect[1] = 0.5f, p.uvRect[2] = 0.75f, p.uvRect[3] = 1.0f;
    }
    uint32_t drawn = 0;
    std::vector<uint32_t> idx;
    const std::vector<vertex4> v = build(s, setup(), drawn, &idx, 100);
    ASSERT_EQ(drawn, 2u);
    // P0 (-1, 1), P1 (1, 1), P2 (1, -1), P3 (-1, -1) around the centre.
    const float expected[4][4] = {{-1, 1, 0.75f, 0.5f}, {1, 1, 0.25f, 0.5f}, {1, -1, 0.25f, 1.0f}, {-1, -1, 0.75f, 1.0f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[size_t(k)].x, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(v[size_t(k)].y, expected[k][1]) << k;
        EXPECT_FLOAT_EQ(v[size_t(k)].z, 10.0f);
        EXPECT_FLOAT_EQ(v[size_t(k)].u, expected[k][2]) << k;
        EXPECT_FLOAT_EQ(v[size_t(k)].v, expected[k][3]) << k;
    }
    // Each quad is two triangles (0,1,3) and (1,2,3) on its own four vertices, offset by first
    // plus four per quad: 100 to 103, then 104 to 107.
    const uint32_t want[12] = {100, 101, 103, 101, 102, 103, 104, 105, 107, 105, 106, 107};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(idx[size_t(k)], want[k]) << k;
}

// rotationCos and rotationSin turn the corners and flip scales the vertical axis; a cosine of
// exactly 1 with sine 0 takes the unrotated path.
TEST(ParticleContextQuads, RotationAndFlip)
{
    struct Case {
        float c, s, flip;
        float p0x, p0y;
    } cases[] = {
        {1, 0, 1, -1, 1},             // the unrotated path
        {0, 1, 1, 1, 1},              // a quarter turn: side = -U, up = S
        {1, 0, -1, -1, -1},           // mirrored vertically
        {0.99999f, 0.0f, 1, -0.99999f, 0.99999f},  // not quite 1: the rotated path, pair unchanged
    };
    for (const Case& c : cases) {
        Snapshot s = snapshotOf(1, {0});
        s.particles[0].size = 2.0f;
        s.particles[0].rotationCos = c.c;
        s.particles[0].rotationSin = c.s;
        s.particles[0].flip = c.flip;
        uint32_t drawn = 0;
        const std::vector<vertex4> v = build(s, setup(), drawn);
        EXPECT_NEAR(v[0].x, c.p0x, 1e-5f) << c.c << " " << c.s << " " << c.flip;
        EXPECT_NEAR(v[0].y, c.p0y, 1e-5f) << c.c << " " << c.s << " " << c.flip;
    }
    Snapshot line = snapshotOf(1, {0});
    line.particles[0].flip = 0.0f;
    uint32_t drawn = 0;
    const std::vector<vertex4> v = build(line, setup(), drawn);
    EXPECT_FLOAT_EQ(v[0].y, v[3].y) << "flip 0 collapses the quad to a line";
    EXPECT_FLOAT_EQ(v[1].y, v[2].y);
}

// Additive snapshots multiply the colour by its alpha: (1, 0.5, 0) at 0.5 becomes (0.5, 0.25, 0);
// without additive the colour is not premultiplied, but the tint still scales it, so a green tint
// of 0.5 turns 0.5 into 0.25.
TEST(ParticleContextQuads, AdditiveColourIsPremultiplied)
{
    Snapshot s = snapshotOf(1, {0});
    s.particles[0].colour[0] = 1.0f, s.particles[0].colour[1] = 0.5f, s.particles[0].colour[2] = 0.0f;
    s.particles[0].colour[3] = 0.5f;
    s.additive = true;
    uint32_t drawn = 0;
    std::vector<vertex4> v = build(s, setup(), drawn);
    EXPECT_EQ(v[0].colour, elColour(0.5f, 0.25f, 0.0f, 0.5f).packArgb());
    s.additive = false;
    s.tint[1] = 0.5f;
    v = build(s, setup(), drawn);
    EXPECT_EQ(v[0].colour, elColour(1.0f, 0.25f, 0.0f, 0.5f).packArgb());
}

TEST(ParticleContextQuads, ScreenSizeLimitDropsOrFadesLargeParticles)
{
    struct Case {
        float size;
        bool drawn;
        float alpha;
    } cases[] = {{0.5f, true, 1.0f}, {0.9f, true, 1.0f - (0.45f - 0.4f) / 0.5f}, {1.1f, false, 0}};
    for (const Case& c : cases) {
        Snapshot s = snapshotOf(1, {0});
        s.screenSizeLimit = true;
        s.particles[0].size = c.size;  // with an identity projection P0 to P1 spans the size
        uint32_t drawn = 0;
        const std::vector<vertex4> v = build(s, setup(), drawn);
        EXPECT_EQ(drawn == 1, c.drawn) << c.size;
        if (c.drawn)
            EXPECT_NEAR(float(v[0].colour >> 24), std::floor(c.alpha * 255.99f), 1.0f) << c.size;
    }
    Snapshot faint = snapshotOf(1, {0});
    faint.screenSizeLimit = true;
    // A particle that is already nearly transparent is dropped as well, at a size that would
    // otherwise draw.
    faint.particles[0].colour[3] = 0.005f;
    uint32_t drawn = 0;
    build(faint, setup(), drawn);
    EXPECT_EQ(drawn, 0u);
    wsParticleContext::DrawSetup tiled = setup();
    // With limitActive cleared, even size 5, far past the drop size, is drawn.
    tiled.limitActive = false;
    Snapshot big = snapshotOf(1, {0});
    big.screenSizeLimit = true;
    big.particles[0].size = 5.0f;
    build(big, tiled, drawn);
    EXPECT_EQ(drawn, 1u) << "no limit while a tiled capture runs";
}

TEST(ParticleContextQuads, SkippedParticlesLeaveNoGapInTheIndices)
{
    Snapshot s = snapshotOf(3, {0, 1, 2});
    s.screenSizeLimit = true;
    // The middle particle is dropped, so the third one's quad takes vertices 4 to 7 and index 12
    // keeps its sentinel.
    s.particles[1].size = 3.0f;  // dropped
    s.particles[0].size = s.particles[2].size = 0.1f;
    uint32_t drawn = 0;
    std::vector<uint32_t> idx;
    build(s, setup(), drawn, &idx);
    ASSERT_EQ(drawn, 2u);
    const uint32_t want[12] = {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(idx[size_t(k)], want[k]);
    EXPECT_EQ(idx[12], 0xFFFFFFFFu);
}

TEST(ParticleContextQuads, StretchedParticlesReachBackAlongTheirTrail)
{
    Snapshot s = snapshotOf(1, {0});
    s.particles[0].position = elVec3(0, 0, 10);
    s.particles[0].stretch = elVec3(0, 2, 0);
    uint32_t drawn = 0;
    const std::vector<vertex4> v = build(s, setup(), drawn);
    ASSERT_EQ(drawn, 1u);
    // D = +y, E = -z, W = D x E = -x: P2 = c + along/2 + width/2 + stretch.
    EXPECT_NEAR(v[2].y, 0.5f + 2.0f, 1e-5f);
    // The corner on the other side of the trail is not moved by the stretch.
    EXPECT_NEAR(v[0].y, -0.5f, 1e-5f);
}

TEST(ParticleContextQuads, TwoSetsAndTriangles)
{
    Snapshot s = snapshotOf(1, {0});
    s.twoUvSets = true;
    // Triangle mode writes three vertices and three indices per particle, and two texture sets
    // need the wider vertex with a second pair.
    s.triangleMode = true;
    s.particles[0].uvRect2[0] = 0.1f, s.particles[0].uvRect2[2] = 0.2f;
    struct vertex5 {
        float x, y, z, u, v, u2, v2;
        uint32_t colour;
    } v[3];
    uint32_t idx[3];
    wsParticleContext::DrawSetup d = setup();
    d.halfTexelU = 0.5f / 64.0f;
    EXPECT_EQ(wsParticleContext::buildGeometry(s, d, v, idx, 7), 1u);
    // The second u pair is reversed like the first, the first vertex taking uvRect2[2], and
    // halfTexelU is added to each.
    EXPECT_FLOAT_EQ(v[0].u2, 0.2f + 0.5f / 64.0f);
    EXPECT_FLOAT_EQ(v[1].u2, 0.1f + 0.5f / 64.0f);
    // Triangle indices run on from first with no gaps: 7, 8, 9.
    EXPECT_EQ(idx[0], 7u);
    EXPECT_EQ(idx[2], 9u);
}

TEST(ParticleContextRecording, EmptySystemsAndOtherViewsRecordNothing)
{
    elSSP<elParticleSystem> system(new elParticleSystem());
    system->resizeParticles(64);
    system->resizeBits(64);
    elSSP<elVisualParticle> visual(new elVisualParticle());
    visual->setParticleSystem(system.get());
    elSSP<wsParticleContext> context(new wsParticleContext(visual.get()));
    elSSP<elViewport> view(new elViewport("v", 0, 4, 0, 2));
    wsRenderView renderView;
    vectorfast<wsDrawItem> items;
    // Sixty-four records with none alive give no draw item.
    EXPECT_FALSE(context->syncFrame(0, *view, renderView, items)) << "dead records only";
    system->setAlive(5, true);
    // Bit 8 of the viewport flags gates particle drawing for that view.
    view->flags &= ~8u;
    EXPECT_FALSE(context->syncFrame(0, *view, renderView, items)) << "the view draws no particles";
    view->flags |= 8u;
    // An order of -129 with soft set and no other flag selects shader 109, and the item's two
    // words carry the same key sortKey builds.
    visual->renderOrder = -129;
    visual->soft = 1;
    ASSERT_TRUE(context->syncFrame(1, *view, renderView, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].shaderKind(), 109u);
    const uint64_t key = uint64_t(items[0].word[1]) << 32 | items[0].word[0];
    EXPECT_EQ(key, wsParticleContext::sortKey(-129, 109, 0));
    // syncFrame with index 1 fills snapshot 1, which takes the system's record count and the
    // visual's soft flag.
    EXPECT_EQ(context->snapshot(1).particles.size(), 64u);
    EXPECT_TRUE(context->snapshot(1).soft);

    // Plain particles: 8, or 9 while the context holds a shader-parameter object.
    visual->soft = 0;
    for (bool params : {false, true}) {
        // Only the presence of a parameter object matters here: holding one moves plain particles
        // from shader 8 to 9.
        context->shaderParameters = params ? elSSP<elSSPBase>(new elSSPBase()) : elSSP<elSSPBase>();
        items.clear();
        ASSERT_TRUE(context->syncFrame(0, *view, renderView, items));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].shaderKind(), params ? 9u : 8u);
    }
    // The parameter object and the system link are cleared before the locals that own them are
    // released.
    context->shaderParameters.reset();
    visual->setParticleSystem(nullptr);
}

}  // namespace
