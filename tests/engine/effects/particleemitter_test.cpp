// Emission and the particle walk: burst and rate modes, emitter life and
// delay, the pre-simulation and the walk over words of particles.
#include <cmath>

#include "tests/engine/effects/emitterfixture.h"

namespace {

// With a rate of 0 the emitter bursts: each update fills every dead slot, so three kills are made
// good on the next update.
TEST_F(emitterTest, BurstRefillsEveryDeadSlotEachUpdate)
{
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 0, Emit_Rate_Var = 0, Max_Particles = 40, "
                                       "Particle_Life = 100");
    e.update(1.0f / 60.0f);
    EXPECT_EQ(e.aliveCount, 40);
    for (uint32_t i : {0u, 7u, 33u})
        e.setAlive(i, false);
    e.update(1.0f / 60.0f);
    EXPECT_EQ(e.aliveCount, 40);
    EXPECT_EQ(e.state, elParticleEmitter::Emitting);
}

// At a rate of 1 per second births come about 120 updates apart at 60 Hz, the first near update
// 119; nine seconds of updates leave room for three to five.
TEST_F(emitterTest, RateOneAtSixtyHertzGivesAParticleAboutEveryTwoSeconds)
{
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 1, Max_Particles = 16, Particle_Life = 100");
    std::vector<int> births;
    int32_t last = 0;
    for (int step = 1; step <= 60 * 9; ++step) {
        e.update(1.0f / 60.0f);
        // Particles live 100 s, so every change in the count within nine seconds is a birth.
        if (e.aliveCount != last)
            births.push_back(step);
        last = e.aliveCount;
    }
    ASSERT_GE(births.size(), 3u);
    ASSERT_LE(births.size(), 5u);
    EXPECT_NEAR(births[0], 119, 3);
    for (size_t i = 1; i < births.size(); ++i)
        EXPECT_NEAR(births[i] - births[i - 1], 120, 3);
}

TEST_F(emitterTest, EmitterLifeAndDelayEndEmissionThenStop)
{
    // Long-lived particles show every birth; short-lived ones show the stop.
    for (const char* life : {"100", "0.5"}) {
        SCOPED_TRACE(life);
        elParticleEmitter& e = *fromFields(std::string("Emit = 1, Emit_Rate = 20, Max_Particles = 256, "
                                                       "Emitter_Life = 3, Emit_Delay = 1, Particle_Life = ") +
                                           life);
        float firstBirth = -1, lastBirth = -1, stoppedAt = -1;
        const float dt = 1.0f / 60.0f;
        for (int step = 1; step <= 60 * 6; ++step) {
            const int32_t before = e.aliveCount;
            // A birth into a slot whose particle has just died leaves aliveCount unchanged, so a
            // move of lastEmitIndex counts as a birth too.
            const uint32_t lastIndex = uint32_t(e.lastEmitIndex);
            e.update(dt);
            const float t = float(step) * dt;
            if (e.aliveCount > before || uint32_t(e.lastEmitIndex) != lastIndex) {
                if (firstBirth < 0)
                    firstBirth = t;
                lastBirth = t;
            }
            if (stoppedAt < 0 && e.state == elParticleEmitter::Stopped)
                stoppedAt = t;
        }
        // Emit_Delay 1 holds the first birth to about 1 s and Emitter_Life 3 ends births about 3 s
        // later; 0.06 s is under four updates.
        EXPECT_NEAR(firstBirth, 1.0f, 0.06f);
        EXPECT_NEAR(lastBirth, 4.0f, 0.06f);
        if (std::string(life) == "100") {
            // Below the update rate each birth waits for the interval and
            // then for the carry: 20 per second gives one every 6 updates.
            EXPECT_NEAR(e.aliveCount, 3 * 10 + 6, 2);
            // Emission has ended, but long-lived particles keep the emitter Stopping rather than
            // Stopped.
            EXPECT_EQ(e.state, elParticleEmitter::Stopping);
        } else {
            // The last particles, born near 4 s with 0.5 s of life, die near 4.5 s, and only then
            // does the state reach Stopped.
            EXPECT_NEAR(stoppedAt, 4.5f, 0.1f);
            EXPECT_EQ(e.aliveCount, 0);
        }
    }
}

// Pre-simulation runs PreTick_Time at 60 steps a second, only when emission turns on from off with
// PreTick set: 0.1 s gives 6 and 2 s gives 120, while an emitter already on or with PreTick 0 runs
// none.
TEST_F(emitterTest, PreSimulationRunsFromOffToOnOnly)
{
    struct Case {
        const char* fields;
        int32_t steps;
    } cases[] = {
        {"Emit = 0, PreTick = 1, PreTick_Time = 0.1", 6},
        {"Emit = 0, PreTick = 1, PreTick_Time = 2", 120},
        {"Emit = 0, PreTick = 1, PreTick_Time = 1e9", 5997},
        {"Emit = 1, PreTick = 1, PreTick_Time = 2", 0},
        {"Emit = 0, PreTick = 0, PreTick_Time = 2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        elParticleEmitter& e = *fromFields(std::string(c.fields) + ", Max_Particles = 8");
        e.setEmitting(true);
        // 5997 only marks the case whose count is checked loosely, against the 100 second hold of
        // 6000 steps.
        if (c.steps == 5997)
            EXPECT_NEAR(e.lastPreTickSteps, 6000, 4) << "held to 100 seconds";
        else
            EXPECT_EQ(e.lastPreTickSteps, c.steps);
    }
}

TEST_F(emitterTest, SettingEmittingOffStopsOnceTheLastParticleDies)
{
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 8, Particle_Life = 0.1");
    e.update(1.0f / 60.0f);
    e.setEmitting(false);
    EXPECT_EQ(e.state, elParticleEmitter::Stopping);
    // 0.2 s outlasts the 0.1 s particle life, so every particle has died.
    run(e, 0.2f);
    EXPECT_EQ(e.state, elParticleEmitter::Stopped);
    EXPECT_EQ(e.aliveCount, 0);
    e.setEmitting(true);
    EXPECT_EQ(e.state, elParticleEmitter::Starting);
}

// Particle 31 is the last of word 0 while 32 and 40 sit in word 1; when 31 dies and empties word
// 0, the walk must still age word 1 in the same update, leaving only group bit 1 set.
TEST_F(emitterTest, DeathOfTheLastParticleOfAWordDoesNotSkipTheNextWord)
{
    elParticleEmitter& e = *fromFields("Emit = 0, Max_Particles = 64, Speed = 0");
    e.update(0.0f);
    for (uint32_t i : {31u, 32u, 40u}) {
        e.setAlive(i, true);
        e.particleStates[i].life = 10.0f;
        e.particleStates[i].age = 0.0f;
    }
    e.particleStates[31].life = 0.01f;
    e.update(0.02f);
    EXPECT_FALSE(e.isAlive(31));
    EXPECT_FLOAT_EQ(e.particleStates[32].age, 0.02f);
    EXPECT_FLOAT_EQ(e.particleStates[40].age, 0.02f);
    EXPECT_EQ(e.groupBits[0], 1u << 1);
}

// Killing without stopping empties the pool and zeroes lifeClock but leaves the state alone;
// passing true also stops the emitter.
TEST_F(emitterTest, KillAllParticlesClearsTheLifeClock)
{
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 8, Emitter_Life = 5");
    run(e, 0.5f);
    e.killAllParticles(false);
    EXPECT_EQ(e.aliveCount, 0);
    EXPECT_EQ(e.lifeClock, 0.0f);
    EXPECT_NE(e.state, elParticleEmitter::Stopped);
    e.killAllParticles(true);
    EXPECT_EQ(e.state, elParticleEmitter::Stopped);
}

// With Parent_Factor 0.5 a particle already out moves half the emitter's displacement: a move of
// 10 in x carries it 5.
TEST_F(emitterTest, ParentFactorCarriesWorldSpaceParticles)
{
    elParticleEmitter& e = *fromFields("Emit = 1, Emit_Rate = 0, Max_Particles = 4, Speed = 0, Parent_Factor = 0.5");
    e.update(1.0f / 60.0f);
    const elVec3 before = e.particles[0].position;
    elMatrix43 m;
    m.row[3] = elVec3(10, 0, 0);
    e.setTransform(m);
    EXPECT_NEAR(e.particles[0].position.x - before.x, 5.0f, 1e-5f);
    EXPECT_EQ(e.worldMatrix.translation(), elVec3(10, 0, 0));
}

}  // namespace
