// The shared frame of the hand-written systems: the ring search, new systems,
// clearing, and the counted pair of a system and its own visual.
#include <gtest/gtest.h>

#include "game/effects/particles/particleflamespout.h"
#include "game/effects/particles/particlehotspot.h"
#include "game/effects/particles/particlesmokespout.h"
#include "game/effects/particles/particlespark.h"
#include "game/effects/particles/particlesteam.h"
#include "game/effects/particles/particlewindow.h"
#include "game/effects/particles/particleworlddebris.h"
#include "game/effects/particles/particleworldgeneric.h"
#include "game/effects/particles/particleworldsmoke.h"
#include "game/effects/particles/particleworldsnow.h"

namespace {

// Covers behaviour shared by the hand-written game particle systems. It checks how emission
// searches the ring of slots from the cursor, what fresh systems hold and what clear does on an
// empty system. It also checks the reference pair between a system and the visual that draws it.
// Several systems take a pointer to a uint32_t word at construction, and each test keeps that word
// on the stack for the system's whole lifetime. The last test counts visuals and particle records
// to show that a system and its visual are freed once releaseVisual drops the visual's hold on the
// system.
const float kSystemWhite[4] = {1, 1, 1, 1};

TEST(GameParticleSystems, AFullRingIgnoresEmissionAndKeepsItsCursor)
{
    elSSP<gaParticleSteam> steam(new gaParticleSteam());
    // Every slot up to kCapacity is alive, so emit finds no free slot and must leave both the
    // cursor and slot 17's data untouched.
    for (uint32_t i = 0; i < gaParticleSteam::kCapacity; ++i)
        steam->setAlive(i, true);
    steam->cursor = 17;
    const elVec3 before = steam->particles[17].position;
    steam->emit(elVec3(5, 5, 5), 0.0f, kSystemWhite);
    EXPECT_EQ(steam->cursor, 17);
    EXPECT_EQ(steam->particles[17].position, before);
}

TEST(GameParticleSystems, TheCursorCountsSkippedSlotsNotTheSlotIndex)
{
    uint32_t word = 1;
    elSSP<gaParticleFlameSpout> flames(new gaParticleFlameSpout(&word));
    flames->cursor = 5;
    elMatrix43 node;
    flames->emit(elVec3(0, 4.5f, 0), node, elVec3(0, 0, 0), kSystemWhite, false);
    // Two particles: the first into slot 5 (cursor 1), the second from slot 1.
    EXPECT_TRUE(flames->isAlive(5));
    EXPECT_TRUE(flames->isAlive(1));
    EXPECT_EQ(flames->cursor, 1);
    // The flame spout's visual holds the spout, so it is released before the spout leaves scope.
    flames->releaseVisual();
}

TEST(GameParticleSystems, NewSystemsHoldNoLiveParticleExceptSnow)
{
    uint32_t word = 3;
    elSSP<gaParticleFlameSpout> flames(new gaParticleFlameSpout(&word));
    elSSP<gaParticleHotSpot> hot(new gaParticleHotSpot(&word));
    elSSP<gaParticleSmokeSpout> smoke(new gaParticleSmokeSpout());
    elSSP<gaParticleSpark> sparks(new gaParticleSpark());
    elSSP<gaParticleWorldSmoke> skid(new gaParticleWorldSmoke());
    elSSP<gaParticleWorldGeneric> generic(new gaParticleWorldGeneric(false, 0.4f, 0.7f, 0.0f));
    elSSP<gaParticleWorldDebris> debris(new gaParticleWorldDebris());
    elSSP<gaParticleWindow> glass(new gaParticleWindow(1));
    elSSP<gaParticleSteam> steam(new gaParticleSteam());
    elSSP<gaParticleWorldSnow> snow(new gaParticleWorldSnow());
    // Snow is kept out of this loop because a new snow system already has 8 live particles.
    for (elParticleSystem* s : std::initializer_list<elParticleSystem*>{
             flames.get(), hot.get(), smoke.get(), sparks.get(), skid.get(), generic.get(), debris.get(), glass.get(),
             steam.get()}) {
        EXPECT_TRUE(s->isEmpty());
        EXPECT_EQ(s->aliveCount, 0);
    }
    EXPECT_EQ(snow->aliveCount, 8);
    EXPECT_FALSE(snow->isEmpty());
    // The cells of the initial walks.
    EXPECT_FLOAT_EQ(smoke->particles[5].uvRect[0], 0.25f);
    EXPECT_FLOAT_EQ(smoke->particles[5].uvRect[1], 0.5f);
    EXPECT_FLOAT_EQ(snow->particles[3].uvRect[0], 0.5f);
    EXPECT_FLOAT_EQ(snow->particles[3].uvRect[3], 1.0f);
    // Releases the visuals of the four systems used here through gaParticleSystemBase.
    for (gaParticleSystemBase* s :
         std::initializer_list<gaParticleSystemBase*>{flames.get(), hot.get(), smoke.get(), sparks.get()})
        s->releaseVisual();
}

TEST(GameParticleSystems, ClearingAnEmptySystemChangesNothing)
{
    elSSP<gaParticleWorldDebris> debris(new gaParticleWorldDebris());
    // A non-zero cursor shows that clear on a system with nothing live leaves the cursor where it
    // was.
    debris->cursor = 9;
    debris->clear();
    EXPECT_EQ(debris->cursor, 9);
    EXPECT_EQ(debris->liveCount, 0);
    EXPECT_TRUE(debris->isEmpty());
}

TEST(GameParticleSystems, ASystemAndItsVisualAreFreedAfterTheExplicitRelease)
{
    // Baselines are taken first, so visuals and particle records left by other tests do not affect
    // the counts.
    const uint32_t visuals = elObjCounter<elVisualParticle>::aliveCount();
    const int32_t records = elParticle::instancesLive;
    {
        uint32_t word = 0;
        elSSP<gaParticleHotSpot> hot(new gaParticleHotSpot(&word));
        EXPECT_EQ(elObjCounter<elVisualParticle>::aliveCount(), visuals + 1);
        // Right after construction two holders exist: the test's elSSP and the system's own
        // visual.
        EXPECT_EQ(static_cast<elSSPBase*>(hot.get())->useCount(), 2) << "its visual holds it too";
        hot->releaseVisual();
        EXPECT_EQ(static_cast<elSSPBase*>(hot.get())->useCount(), 1);
    }
    // Leaving the scope drops the last hold, so the visual count and the particle record count
    // both return to their baselines.
    EXPECT_EQ(elObjCounter<elVisualParticle>::aliveCount(), visuals);
    EXPECT_EQ(elParticle::instancesLive, records);
}

}  // namespace
