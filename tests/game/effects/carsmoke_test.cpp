// Car sparks and skid smoke.
#include <gtest/gtest.h>

#include "game/effects/particles/particlespark.h"
#include "game/effects/particles/particleworldsmoke.h"

namespace {

TEST(Sparks, TwentyIntoSixteenOverwriteTheFirstFour)
{
    // Twenty sparks go into sixteen slots: the last four wrap onto slots 0 to 3, so the cursor
    // ends at 4 (20 mod 16) and all sixteen live-mask bits are set.
    elSSP<gaParticleSpark> sparks(new gaParticleSpark());
    sparks->emit(20, elVec3(0, 0.5f, 1), elVec3(0, 1, 0), 3.0f, false, 1.0f / 60.0f);
    EXPECT_EQ(sparks->aliveCount, 16);
    EXPECT_EQ(sparks->liveMask, 0xFFFFu);
    EXPECT_EQ(sparks->cursor, 4);
    for (uint32_t i = 0; i < 16; ++i) {
        // Only every fourth slot is expected to have zero stretch, while alpha steps down by 1/16
        // over a cycle of three slots (1, 0.9375, 0.875).
        EXPECT_EQ(sparks->particles[i].stretch.isZero(), i % 4 == 0) << i;
        EXPECT_FLOAT_EQ(sparks->particles[i].colour[3], 1.0f - 0.0625f * float(i % 3)) << i;
        EXPECT_FLOAT_EQ(sparks->particles[i].colour[2], 0.5f);
    }
    sparks->releaseVisual();
}

TEST(Sparks, FadeInAboutAThirdOfASecondThenDie)
{
    elSSP<gaParticleSpark> sparks(new gaParticleSpark());
    // A single spark emitted with a fixed 1/60 s step.
    sparks->emit(1, elVec3(0, 0, 0), elVec3(1, 0, 0), 1.0f, true, 1.0f / 60.0f);
    const float dt = 1.0f / 60.0f;
    int updates = 0;
    // The 100-update cap ends the loop even if the spark never dies.
    while (!sparks->isEmpty() && updates < 100) {
        sparks->update(elVec3(10, 0, 0), dt);
        ++updates;
    }
    // With 1/60 s steps the spark must be gone after about 20 updates; the 0.04 s tolerance allows
    // 18 to 22.
    EXPECT_NEAR(float(updates) * dt, 1.0f / 3.0f, 0.04f);
    EXPECT_EQ(sparks->visual->position, elVec3(10, 0, 0)) << "the sparks travel with the car";
    // Emitted without the step argument, only so that clear has live sparks to remove.
    sparks->emit(3, elVec3(0, 0, 0), elVec3(1, 0, 0), 1.0f, true);
    sparks->clear();
    EXPECT_TRUE(sparks->isEmpty());
    EXPECT_EQ(sparks->aliveCount, 0);
    sparks->releaseVisual();
}

TEST(SkidSmoke, SurfaceCells)
{
    struct Case {
        int32_t kind;
        uint32_t k;
        int32_t cell;
    } cases[] = {{1, 0, 11}, {2, 5, 11}, {4, 3, 8}, {6, 0, 8}, {7, 0, 12}, {7, 5, 13}, {7, 7, 15}, {8, 2, 9},
                 {11, 1, 10}, {0, 3, 3}, {3, 9, 1}, {99, 15, 7}, {-4, 8, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(gaParticleWorldSmoke::surfaceCell(c.kind, c.k), c.cell) << c.kind << " " << c.k;
}

TEST(SkidSmoke, PuffsDriftOutwardAndNeverSinkBelowTheirBirth)
{
    elSSP<gaParticleWorldSmoke> smoke(new gaParticleWorldSmoke());
    const float grey[4] = {0.6f, 0.6f, 0.6f, 0.8f};
    // A puff born 0.2 above the ground with zero car velocity; the last argument is 7.
    smoke->emit(elVec3(1, 0.2f, 0), elVec3(0, 0, 0), grey, elVec3(0, 0.2f, 0), 1.0f, 7);
    ASSERT_EQ(smoke->liveCount, 1);
    // At zero car speed the outward drift is bounded by 6/9, about 0.667.
    EXPECT_LE(smoke->side[0].drift.length(), 6.0f / 9.0f + 1e-5f);
    EXPECT_GE(smoke->side[0].drift.x, 0.0f) << "away from the car";
    EXPECT_FLOAT_EQ(smoke->particles[0].uvRect[0], 0.0f);
    EXPECT_FLOAT_EQ(smoke->particles[0].uvRect[1], 0.75f);
    for (int k = 0; k < 600 && !smoke->isEmpty(); ++k) {
        smoke->update(1.0f / 60.0f);
        if (smoke->isAlive(0))
            EXPECT_GE(smoke->particles[0].position.y - smoke->particles[0].size / 2.0f, 0.2f - 1e-4f);
    }
    EXPECT_TRUE(smoke->isEmpty());
    // After the puff dies, its slot's position reads zero while its fade rate stays at 0.1.
    EXPECT_EQ(smoke->particles[0].position, elVec3(0, 0, 0));
    EXPECT_FLOAT_EQ(smoke->side[0].fadeRate, 0.1f);
}

TEST(SkidSmoke, FastOrLightSkidsMakeOnePuff)
{
    struct Case {
        float speed, amount;
        int32_t puffs;
    } cases[] = {{1.0f, 1.0f, 2}, {1.0f, 0.2f, 1}, {3.0f, 1.0f, 1}, {0.2f, 1.0f, 1}};
    const float white[4] = {1, 1, 1, 1};
    for (const Case& c : cases) {
        elSSP<gaParticleWorldSmoke> smoke(new gaParticleWorldSmoke());
        smoke->emit(elVec3(0, 0, 0), elVec3(c.speed, 0, 0), white, elVec3(0, 0, 0), c.amount, 0);
        EXPECT_EQ(smoke->liveCount, c.puffs) << c.speed << " " << c.amount;
    }
}

}  // namespace
