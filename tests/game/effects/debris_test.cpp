// Generic impact bits and foam-ball debris.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/particles/particleworlddebris.h"
#include "game/effects/particles/particleworldgeneric.h"

namespace {

// Opaque white, shared by every emission in this file.
const float kWhite[4] = {1, 1, 1, 1};

// Builds a generic system with a 4 by 2 atlas of 0.25 by 0.5 cells and a flip range of 15 to 25.
elSSP<gaParticleWorldGeneric> partsSystem()
{
    elSSP<gaParticleWorldGeneric> s(new gaParticleWorldGeneric(false, 0.45f, 0.75f, 18.85f));
    s->cellWidth = 0.25f, s->cellHeight = 0.5f, s->columns = 4, s->rows = 2, s->flipMin = 15, s->flipMax = 25;
    return s;
}

TEST(GenericBits, AFullSystemIgnoresEmission)
{
    elSSP<gaParticleWorldGeneric> s = partsSystem();
    // 512 emissions fill the system to its limit.
    for (int i = 0; i < 512; ++i)
        s->emit(elVec3(0, 5, 0), elVec3(1, 0, 0), 1, 0, 2, kWhite, 0, true, 2, true, 0, 0.5f);
    ASSERT_EQ(s->liveCount, 512);
    // Cursor and random state are recorded, so the next check shows that an emission into a full
    // system draws no random numbers and claims no slot.
    const int32_t cursor = s->cursor;
    const uint32_t random = s->randomState;
    s->emit(elVec3(9, 9, 9), elVec3(1, 0, 0), 1, 0, 2, kWhite, 0, true, 2, true, 0, 0.5f);
    EXPECT_EQ(s->liveCount, 512);
    EXPECT_EQ(s->cursor, cursor);
    EXPECT_EQ(s->randomState, random);
}

TEST(GenericBits, LandingEndsTheParticleInTheSameUpdate)
{
    elSSP<gaParticleWorldGeneric> s = partsSystem();
    // Starts 0.05 above the floor falling at 3 units per second; one 1/30 s step moves it 0.1,
    // past the floor.
    s->emit(elVec3(0, 0.05f, 0), elVec3(0, -3, 0), 1, 0, 2, kWhite, 0.0f, true, 2, true, 0, 0);
    s->update(1.0f / 30.0f);
    EXPECT_EQ(s->liveCount, 0);
    // The particle that landed is clamped onto the floor at y 0.
    EXPECT_FLOAT_EQ(s->particles[0].position.y, 0.0f) << "placed on its floor";
}

TEST(GenericBits, RowChanceZeroKeepsTheTopRow)
{
    // With two rows of 0.5 height, a lower-row particle has a uvRect[1] of 0.5, so a value above
    // 0.25 detects one; a chance of 0 must give none in 200 emissions, and a chance of 1 at least
    // one.
    for (float chance : {0.0f, 1.0f}) {
        elSSP<gaParticleWorldGeneric> s = partsSystem();
        bool lower = false;
        for (int i = 0; i < 200; ++i)
            s->emit(elVec3(0, 5, 0), elVec3(0, 0, 0), 1, 0, 2, kWhite, 0, true, 2, false, 0, chance);
        for (uint32_t i = 0; i < 200; ++i)
            lower = lower || s->particles[i].uvRect[1] > 0.25f;
        EXPECT_EQ(lower, chance > 0.0f) << chance;
    }
}

TEST(GenericBits, SpinUsesOneMinusTheSine)
{
    elSSP<gaParticleWorldGeneric> s = partsSystem();
    // Emitted at height 50, so the particle cannot land during the 0.01 s step.
    s->emit(elVec3(0, 50, 0), elVec3(0, 0, 0), 1, 0, 2, kWhite, 0, false, 2, false, 0, 0);
    s->update(0.01f);
    const float angle = s->side[0].angle;
    EXPECT_FLOAT_EQ(s->particles[0].rotationSin, std::sin(angle));
    // The cosine slot is expected to hold one minus the sine, not the cosine.
    EXPECT_FLOAT_EQ(s->particles[0].rotationCos, 1.0f - std::sin(angle));
}

TEST(Debris, DiesOnTheThirdBounceFadingAfterTheSecond)
{
    elSSP<gaParticleWorldDebris> d(new gaParticleWorldDebris());
    d->emit(elVec3(0, 1, 0), elVec3(1, 0, 0), 0.0f);
    // One debris emission fills all sixteen slots.
    EXPECT_EQ(d->liveCount, 16);
    // A hard drop, so each bounce carries the ball clear of the floor.
    d->particles[0].position = elVec3(0, 0.5f, 0);
    d->particles[0].size = 0.1f;
    d->side[0].velocity = elVec3(0, -6, 0);
    const float dt = 1.0f / 60.0f;
    float alphaAtSecond = -1.0f;
    int framesAfterSecond = 0;
    // The cap of 3000 frames (50 s at 1/60 s) ends the loop if the ball never dies.
    for (int k = 0; k < 3000 && d->isAlive(0); ++k) {
        const uint8_t before = d->side[0].bounces;
        const float alpha = d->particles[0].colour[3];
        d->update(dt);
        // Once two bounces are counted, every update that leaves the ball alive multiplies its
        // alpha by exactly 0.9.
        if (before >= 2 && d->isAlive(0)) {
            EXPECT_NEAR(d->particles[0].colour[3], alpha * 0.9f, 1e-6f);
            ++framesAfterSecond;
        }
        // Alpha is recorded on the frame where the count goes from one to two, and it must still
        // be above zero.
        if (before == 1 && d->side[0].bounces == 2)
            alphaAtSecond = d->particles[0].colour[3];
    }
    EXPECT_FALSE(d->isAlive(0));
    // The ball dies with its bounce counter at three.
    EXPECT_EQ(d->side[0].bounces, 3);
    EXPECT_GT(alphaAtSecond, 0.0f);
    EXPECT_GT(framesAfterSecond, 0);
}

TEST(Debris, UpwardDirectionUsesTheZAxisAsUp)
{
    elSSP<gaParticleWorldDebris> d(new gaParticleWorldDebris());
    // The throw direction points straight up, with no horizontal part.
    d->emit(elVec3(0, 1, 0), elVec3(0, 1, 0), 0.0f);
    // Without a horizontal part only z can carry the up' push.
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(d->side[i].velocity.x, 0.0f);
    bool anyZ = false;
    for (uint32_t i = 0; i < 16; ++i)
        anyZ = anyZ || d->side[i].velocity.z != 0.0f;
    EXPECT_TRUE(anyZ);
    // Even slots are tinted, odd ones grey.
    EXPECT_LT(d->particles[0].colour[0], d->particles[0].colour[2]);
    EXPECT_FLOAT_EQ(d->particles[1].colour[0], d->particles[1].colour[2]);
}

}  // namespace
