/*
 * Smoke systems that sized their side records to the capacity, and each update moves every live
 * particle by its side velocity times dt.
 */
#include "game/effects/particles/particledestruct.h"

gaParticleDestruct::gaParticleDestruct() : side(kCapacity)
{
    build(kCapacity, Walk::grid4x2);
    makeOwnVisual("particles/smoke", false, false);
}

void gaParticleDestruct::update(float dt)
{
    for (uint32_t i = 0; i < kCapacity; ++i) {
        if (!isAlive(i))
            continue;
        elParticle& p = particles[i];
        p.position += side[i].velocity * dt;
    }
}
