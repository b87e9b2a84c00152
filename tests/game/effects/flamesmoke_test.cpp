// Flames, smoke and hot-spot glows of the trigger volumes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/particles/particleflamespout.h"
#include "game/effects/particles/particlehotspot.h"
#include "game/effects/particles/particlesmokespout.h"

namespace {

const float kFlameWhite[4] = {1, 1, 1, 1};

// The fixture owns a flame spout seeded through word and releases its visual after each test.
class FlameTest : public ::testing::Test {
protected:
    void TearDown() override { flames->releaseVisual(); }
    // Declared before flames, so it is constructed first and destroyed last, outliving the pointer
    // that flames holds.
    uint32_t word = 42;
    elSSP<gaParticleFlameSpout> flames{new gaParticleFlameSpout(&word)};
    elMatrix43 node;
};

TEST_F(FlameTest, BoostedEmissionPlacesThreeHotterFasterFlames)
{
    // A boosted emission at an upward velocity of 4.5.
    flames->emit(elVec3(0, 4.5f, 0), node, elVec3(0, 0, 0), kFlameWhite, true);
    EXPECT_EQ(flames->aliveCount, 3);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(flames->side[i].heat, 6.0f);
        // Vertical speed must lie between a quarter of and the full 4.5 × 1.15 = 5.175, that is
        // between about 1.294 and 5.175.
        EXPECT_GE(flames->side[i].velocity.y, 0.25f * 4.5f * 1.15f - 1e-4f);
        EXPECT_LE(flames->side[i].velocity.y, 4.5f * 1.15f + 1e-4f);
        EXPECT_GE(flames->particles[i].size, 0.7f);
    }
    // An unboosted emission lowers the heat scale of every live flame.
    flames->emit(elVec3(0, 4.5f, 0), node, elVec3(0, 0, 0), kFlameWhite, false);
    // The unboosted emission adds two flames to the three and clears the boosted flag.
    EXPECT_EQ(flames->aliveCount, 5);
    EXPECT_EQ(flames->boosted, 0);
    // A further boosted emission; slot 0's flame is expected still to hold heat 6 when it is read
    // below.
    flames->emit(elVec3(0, 4.5f, 0), node, elVec3(0, 0, 0), kFlameWhite, true);
    const float heat = flames->side[0].heat;
    const elVec3 v = flames->side[0].velocity;
    const elVec3 before = flames->particles[0].position;
    flames->update(0.01f);
    // With H = 6 a flame of heat 6 has g = 0 and no e: it rises straight up.
    EXPECT_FLOAT_EQ(heat, 6.0f);
    EXPECT_NEAR(flames->particles[0].position.x, before.x, 1e-6f);
    // In 0.01 s the flame moves straight up by its vertical speed times the step, with no sideways
    // change.
    EXPECT_NEAR(flames->particles[0].position.y - before.y, v.y * 0.01f, 1e-5f);
}

TEST_F(FlameTest, AnimationRunsThroughEightCellsAtSixteenFramesAndWraps)
{
    flames->emit(elVec3(0, 0.1f, 0), node, elVec3(0, 0, 0), kFlameWhite, true);
    // Enough heat and alpha to live through the whole cycle.
    flames->side[0].heat = 30.0f;
    flames->particles[0].colour[3] = 100.0f;
    std::vector<std::pair<float, float>> cells;
    for (int frame = 0; frame < 9; ++frame) {
        cells.emplace_back(flames->particles[0].uvRect[0], flames->particles[0].uvRect[1]);
        // Each 1/16 s update advances the animation by one cell.
        flames->update(1.0f / 16.0f);
    }
    // Cells run left to right across four columns of 0.25, then along the second row at v 0.5; the
    // ninth frame wraps back to the first cell.
    const std::pair<float, float> expected[9] = {{0, 0},   {0.25f, 0},   {0.5f, 0},   {0.75f, 0}, {0, 0.5f},
                                                 {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f}, {0, 0}};
    for (int k = 0; k < 9; ++k) {
        EXPECT_FLOAT_EQ(cells[size_t(k)].first, expected[k].first) << k;
        EXPECT_FLOAT_EQ(cells[size_t(k)].second, expected[k].second) << k;
    }
    EXPECT_FLOAT_EQ(flames->particles[0].uvRect[2] - flames->particles[0].uvRect[0], 0.25f);
}

TEST_F(FlameTest, FlamesDieWhenTheirHeatRunsOut)
{
    flames->emit(elVec3(0, 4.5f, 0), node, elVec3(0, 0, 0), kFlameWhite, false);
    // Seven updates at 1/60 s run about 0.117 s.
    for (int k = 0; k < 7; ++k)
        flames->update(1.0f / 60.0f);
    // Heat 3 spent at 35 per second lasts 3/35, about 0.086 s, which is under the 0.117 s run.
    EXPECT_EQ(flames->aliveCount, 0) << "heat 3 at 35 per second lasts under 0.09 s";
    // A dead flame's alpha reads exactly zero.
    EXPECT_EQ(flames->particles[0].colour[3], 0.0f);
}

TEST(SmokeSpout, ParticleCountAndDriftFollowTheSpeed)
{
    struct Case {
        float speed;
        bool boosted;
        int32_t particles;
        bool drift;
    } cases[] = {{1.0f, true, 2, true}, {1.0f, false, 1, true}, {3.0f, true, 1, true}, {6.0f, true, 1, false}};
    const float grey[4] = {0.8f, 0.8f, 0.8f, 0.7f};
    for (const Case& c : cases) {
        elSSP<gaParticleSmokeSpout> smoke(new gaParticleSmokeSpout());
        elMatrix43 node;
        smoke->emit(node, elVec3(1, 0, 0), elVec3(c.speed, 0, 0), grey, c.boosted);
        EXPECT_EQ(smoke->aliveCount, c.particles) << c.speed;
        EXPECT_EQ(smoke->side[0].drift.isZero(), !c.drift) << c.speed;
        // Drift length stays within (6 − speed)/9, for example 5/9 ≈ 0.556 at speed 1.
        EXPECT_LE(smoke->side[0].drift.length(), (6.0f - c.speed) / 9.0f + 1e-5f);
        smoke->releaseVisual();
    }
}

TEST(HotSpot, KindsKeepAboutPointFourFlaresPerGlow)
{
    uint32_t word = 7;
    elSSP<gaParticleHotSpot> hot(new gaParticleHotSpot(&word));
    elMatrix43 node;
    hot->emit(elVec3(0, 1, 0), node, elVec3(0, 0, 0));
    // Two emissions fill eight slots; flares land in slots 0, 4 and 7, three of eight (0.375), and
    // the other five are glows.
    hot->emit(elVec3(0, 1, 0), node, elVec3(0, 0, 0));
    const uint8_t expected[8] = {1, 0, 0, 0, 1, 0, 0, 1};
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(hot->side[i].isFlare, expected[i]) << i;
    EXPECT_EQ(hot->flareCount, 3);
    EXPECT_EQ(hot->glowCount, 5);
    // A glow always uses the bottom-left cell.
    EXPECT_FLOAT_EQ(hot->particles[1].uvRect[1], 2.0f / 3.0f);
    // Clearing resets both counters along with the live particles.
    hot->clear();
    EXPECT_EQ(hot->flareCount, 0);
    EXPECT_EQ(hot->glowCount, 0);
    EXPECT_TRUE(hot->isEmpty());
    hot->releaseVisual();
}

TEST(HotSpot, LastFifthOfLifeFadesToBlack)
{
    uint32_t word = 9;
    elSSP<gaParticleHotSpot> hot(new gaParticleHotSpot(&word));
    elMatrix43 node;
    hot->emit(elVec3(0, 1, 0), node, elVec3(0, 0, 0));
    gaParticleHotSpot::ParticleSideRecord& s = hot->side[0];
    const float dt = 1.0f / 60.0f;
    // Updates run until at most a tenth of the lifetime remains, and by then green and blue must
    // be below 0.05.
    while (s.timeLeft > 0.1f * s.lifetime)
        hot->update(dt);
    ASSERT_TRUE(hot->isAlive(0));
    const elParticle& p = hot->particles[0];
    EXPECT_LT(p.colour[1], 0.05f);
    EXPECT_LT(p.colour[2], 0.05f);
    int guard = 0;
    // The guard of 2000 frames bounds the wait for the spot to die.
    while (hot->isAlive(0) && ++guard < 2000)
        hot->update(dt);
    EXPECT_FALSE(hot->isAlive(0));
    // At death the time left is at or below zero.
    EXPECT_LE(s.timeLeft, 0.0f);
    hot->releaseVisual();
}

}  // namespace
