/*
 * Emits single steam puffs with the system's own random state. Each puff is pushed along +x at
 * 3.2, with a random drift and an upward boost that decays. update grows each puff to at most 4,
 * fades it, and keeps its bottom edge from sinking below its emission height. The constructor
 * loads the steam texture set rather than making its own visual.
 */
#include "game/effects/particles/particlesteam.h"

#include "game/effects/effectsservices.h"

gaParticleSteam::gaParticleSteam() : side(kCapacity)
{
    build(kCapacity, Walk::grid4x2);
    gaEffectsServices::loadTextureSet("particles/steam");
}

void gaParticleSteam::emit(const elVec3& position, float boost, const float colour[4])
{
    const int32_t slot = takeSlot();
    if (slot < 0)
        return;
    const uint32_t i = uint32_t(slot);
    elParticle& p = particles[i];
    ParticleSideRecord& s = side[i];
    uint32_t& r = randomState;
    p.rotationCos = 1.0f;
    p.rotationSin = 0.0f;
    p.size = range(r, 0.5f, 0.8f);
    setColour(p, colour);
    s.velocity = elVec3(3.2f, 0.0f, 0.0f);
    const float r1 = unit(r), r2 = unit(r), r3 = unit(r);
    // Each drift axis is 1.2 times its own unit draw.
    s.drift = elVec3(1.2f * r3, 1.2f * r2, 1.2f * r1);
    s.boost = boost;
    s.spinRate = range(r, -1.0f, 1.0f);
    s.growthRate = 1.0f;
    s.fadeRate = range(r, 0.15f, 0.85f);
    p.position = position;
    s.floorHeight = position.y;
    setAlive(i, true);
}

void gaParticleSteam::update(float dt)
{
    for (uint32_t i = 0; i < kCapacity; ++i) {
        if (!isAlive(i))
            continue;
        elParticle& p = particles[i];
        ParticleSideRecord& s = side[i];
        // The boost acts as extra upward speed and shrinks by 0.78 of itself per second.
        p.position += (s.velocity + s.drift + elVec3(0.0f, s.boost, 0.0f)) * dt;
        s.velocity *= 1.0f - 0.1f * dt;
        s.boost *= 1.0f - 0.78f * dt;
        p.size += s.growthRate * dt;
        if (p.size > 4.0f)
            p.size = 4.0f;
        p.colour[3] -= s.fadeRate * dt;
        // The bottom is y minus half the size. For example, with the floor at 0, y at 0.5 and size
        // 2, the bottom is −0.5, so the puff is lifted to y = 1. This means growth alone pushes
        // puffs upwards.
        const float bottom = p.position.y - p.size / 2.0f;
        if (bottom < s.floorHeight)
            p.position.y += s.floorHeight - bottom;
        // A puff dies once alpha drops below 0, and its velocity is zeroed for reuse of the slot.
        if (p.colour[3] < 0.0f) {
            kill(i);
            s.velocity = elVec3(0, 0, 0);
            continue;
        }
        rotate(p, s.spinRate, dt);
    }
}
