// Fire-tread ribbons and their flames.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/colour.h"
#include "game/effects/effectsservices.h"
#include "game/effects/firetreadmanager.h"

namespace {

// Ground normal passed with every trail point.
const elVec3 kUp(0, 1, 0);
// Range argument passed with every trail point.
const elVec2 kRange(0, 0.25f);

// The fixture's manager is initialised with 8; the player-transform service reports an identity
// transform for player 0 and fails for every other player.
class FireTreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.init(8);
        gaEffectsServices::playerTransform = [](int32_t player, elMatrix43& m) {
            if (player != 0)
                return false;
            m.setIdentity();
            return true;
        };
    }
    // The static service is cleared so that no later test sees this fixture's lambda.
    void TearDown() override { gaEffectsServices::playerTransform = nullptr; }
    // Adds a point to a trail with the remaining arguments fixed.
    void drive(int32_t trail, const elVec3& p, bool active = true)
    {
        manager.addTrailPoint(kUp, p, trail, 0, active, kRange, 0.2f, 1.0f);
    }
    gaFireTreadManager manager;
};

TEST_F(FireTreadTest, AStraightLineExtendsOneSegment)
{
    drive(0, elVec3(0, 0, 0));
    EXPECT_EQ(manager.segmentsUsed, 0) << "the first point only starts the trail";
    float vAtFive = 0.0f;
    for (int k = 1; k <= 10; ++k) {
        drive(0, elVec3(0, 0, float(k)));
        if (k == 5)
            vAtFive = manager.segments[0].uv[2].y;
    }
    EXPECT_EQ(manager.segmentsUsed, 1);
    const gaFireTreadManager::FireTreadSegment& g = manager.segments[0];
    // From the fifth to the tenth point the trail advances 5 units along z, and v grows by the
    // same 5.
    EXPECT_NEAR(g.uv[2].y - vAtFive, 5.0f, 1e-4f) << "v grows with the distance";
    EXPECT_NEAR(g.c.z, 10.0f, 1e-5f);
    // Points lie at y 0, but the ribbon's vertices sit 0.015 above them.
    EXPECT_NEAR(g.a.y, 0.015f, 1e-6f) << "lifted off the ground";
}

TEST_F(FireTreadTest, ATurnStartsASegmentSharingTheEndEdge)
{
    drive(0, elVec3(0, 0, 0));
    drive(0, elVec3(0, 0, 1));
    drive(0, elVec3(0, 0, 2));
    // 1.2 degrees in radians, about 0.0209.
    const float turn = 1.2f * 3.14159265f / 180.0f;
    // The fourth point lies one unit from (0, 0, 1), turned 1.2 degrees away from straight ahead,
    // which is enough to start a second segment.
    drive(0, elVec3(std::sin(turn) * 1.0f, 0, 1.0f + std::cos(turn) * 1.0f + 0.0f));
    ASSERT_EQ(manager.segmentsUsed, 2);
    const auto& first = manager.segments[0];
    const auto& second = manager.segments[1];
    // The new segment starts on the previous segment's end edge, with a matching colour.
    EXPECT_EQ(second.a, first.d);
    EXPECT_EQ(second.b, first.c);
    EXPECT_EQ(second.startColour, first.endColour);
}

TEST_F(FireTreadTest, AFullRingOverwritesTheOldestSegment)
{
    const int32_t ring = int32_t(manager.segments.size());
    // The segment ring has 512 slots.
    ASSERT_EQ(ring, 512);
    for (int32_t k = 0; k < ring; ++k)
        EXPECT_EQ(manager.allocSegment(), k);
    EXPECT_EQ(manager.segmentsUsed, 512);
    // The 513th allocation wraps to slot 0, and the used count stays at 512.
    EXPECT_EQ(manager.allocSegment(), 0);
    EXPECT_EQ(manager.segmentsUsed, 512);
}

TEST_F(FireTreadTest, TrailsOfLaterPlayersAreIgnored)
{
    // Points on trail 2 make neither a segment nor a flame spawn bit.
    drive(2, elVec3(0, 0, 0));
    drive(2, elVec3(0, 0, 1));
    EXPECT_EQ(manager.segmentsUsed, 0);
    EXPECT_EQ(manager.spawnBits[0], 0u) << "no flame spawn either";
}

TEST_F(FireTreadTest, SpawnsMakeFlamesOnlyForPlayersStillThere)
{
    manager.addTrailPoint(kUp, elVec3(0, 0, 0), 0, 0, true, kRange, 0.2f, 1.0f);
    manager.addTrailPoint(kUp, elVec3(0, 0, 1), 1, 5, true, kRange, 0.2f, 1.0f);
    // Points on trails 0 and 1 set spawn bits 0 and 1, giving 3.
    EXPECT_EQ(manager.spawnBits[0], 3u);
    manager.update(1.0f / 60.0f);
    // Only player 0 has a transform, so only its spawn makes flames, two of them.
    EXPECT_EQ(manager.flames->aliveCount, 2) << "two flames for the present player, none for the absent one";
    // 300 further updates at 1/60 s run 5 s, past the 3.5 s that spawns last.
    for (int k = 0; k < 300; ++k)
        manager.update(1.0f / 60.0f);
    EXPECT_EQ(manager.spawnBits[0], 0u) << "spawns run out after 3.5 s";
}

TEST_F(FireTreadTest, SegmentsHoldThenFadeAndTheRingStartsAgain)
{
    drive(0, elVec3(0, 0, 0));
    drive(0, elVec3(0, 0, 1));
    // A zero-length update builds the vertices without ageing the segments.
    manager.update(0.0f);
    EXPECT_TRUE(manager.visual->shown);
    const elVec4 red = gaFireTreadManager::ribbonColour(3);
    // The first vertex carries ribbonColour(3) packed as ARGB.
    EXPECT_EQ(manager.visual->vertices[0].colour, elColour(red.x, red.y, red.z, red.w).packArgb());
    // 420 updates at 1/60 s are 7 s, long enough for every segment to hold and then fade out.
    for (int k = 0; k < 60 * 7; ++k)
        manager.update(1.0f / 60.0f);
    EXPECT_EQ(manager.segmentsUsed, 0);
    // The vertex buffer keeps four vertices for each of the 512 ring slots even when no segment is
    // used.
    EXPECT_EQ(manager.visual->vertices.size(), 4u * 512u);
    manager.reset();
    EXPECT_FALSE(manager.visual->shown);
}

TEST_F(FireTreadTest, TreadFlameAnimationStopsOnTheLastColumn)
{
    uint32_t word = 5;
    // The flames keep a pointer to word, so word must outlive them.
    elSSP<gaParticleFireTread> flames(new gaParticleFireTread(&word));
    const float colour[4] = {1, 0, 0, 1};
    flames->emit(elMatrix43(), elVec3(0, 0, 0), elVec3(0, 0.1f, 0), colour);
    ASSERT_EQ(flames->aliveCount, 2);
    float u = 0.0f;
    for (int k = 0; k < 24; ++k) {
        // Held at full heat and alpha, so only the animation moves.
        flames->side[0].heat = 1.9f;
        flames->particles[0].colour[3] = 1.0f;
        // 24 updates of 1/32 s run 0.75 s of animation.
        flames->update(1.0f / 32.0f);
        if (flames->isAlive(0))
            u = flames->particles[0].uvRect[0];
        // u never passes 0.75, the left edge of the last of four 0.25-wide columns, and ends
        // there.
        EXPECT_LE(u, 0.75f);
    }
    EXPECT_FLOAT_EQ(u, 0.75f);
    flames->releaseVisual();
}

}  // namespace
