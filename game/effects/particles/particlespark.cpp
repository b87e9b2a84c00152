/*
 * Keeps up to 16 sparks whose positions are relative to the car, and moves the visual to the car
 * on each update. A bit mask mirrors the live slots, so update and isEmpty can skip work when it
 * is 0. emit writes round-robin from a cursor. update fades alpha at 3 per second, pulls the
 * velocity down by 0.5 per second, and recomputes the stretch from velocity.
 */
#include "game/effects/particles/particlespark.h"

gaParticleSpark::gaParticleSpark() : side(kCapacity)
{
    build(kCapacity, Walk::whole);
    makeOwnVisual("particles/alphaball", true, false);
}

void gaParticleSpark::emit(int32_t count, const elVec3& localPosition, const elVec3& d, float s, bool precise,
                           float dt)
{
    uint32_t& r = randomState;
    for (int32_t n = 0; n < count; ++n) {
        // Kept as is: sparks overwrite the slot at the cursor, live or not.
        const uint32_t slot = uint32_t(cursor) % kCapacity;
        elParticle& p = particles[slot];
        ParticleSideRecord& q = side[slot];
        q.localPosition = localPosition;
        if (!precise) {
            // Loose sparks are jittered by up to ±0.1 on x and z and ±0.15 on y.
            const float r1 = unit(r), r2 = unit(r), r3 = unit(r);
            q.localPosition += elVec3(0.2f * r3 - 0.1f, 0.15f - 0.3f * r1, 0.2f * r2 - 0.1f);
        }
        const float lift = precise ? 0.02f : 0.4f * unit(r);
        const float r4 = unit(r), r5 = unit(r);
        // Each horizontal axis gets ±0.2 of jitter around the direction, y gets the lift, and all
        // three are scaled by s.
        q.velocity = elVec3((0.4f * r5 - 0.2f + d.x) * s, (d.y + lift) * s, (0.4f * r4 - 0.2f + d.z) * s);
        p.position = q.localPosition;
        setAlive(slot, true);
        const float r6 = unit(r), r7 = unit(r);
        p.colour[0] = 0.85f + 0.14f * r7;
        p.colour[1] = 0.85f + 0.08f * r6;
        p.colour[2] = 0.5f;
        // Alpha starts at 1, 0.9375 or 0.875, depending on the slot mod 3.
        p.colour[3] = 1.0f - 0.0625f * float(slot % 3);
        if (precise) {
            p.size = range(r, 0.01f, 0.055f);
            q.stretchFactor = 1.5f;
        } else {
            p.size = range(r, 0.03f, 0.08f);
            q.stretchFactor = 2.0f;
        }
        // Slots 0, 4, 8 and 12 get no stretch.
        if (slot % 4 == 0)
            q.stretchFactor = 0.0f;
        p.stretch = q.velocity * (q.stretchFactor * dt);
        liveMask |= 1u << slot;
        cursor = int32_t((slot + 1) % kCapacity);
    }
}

void gaParticleSpark::update(const elVec3& carPosition, float dt)
{
    if (liveMask == 0)
        return;
    if (visual)
        visual->position = carPosition;
    for (uint32_t i = 0; i < kCapacity; ++i) {
        if (!(liveMask & (1u << i)))
            continue;
        elParticle& p = particles[i];
        ParticleSideRecord& q = side[i];
        // This is checked before fading, so a spark whose alpha has hit 0 is dropped on the
        // following update, about a third of a second after birth.
        if (p.colour[3] < 0.01f) {
            setAlive(i, false);
            liveMask &= ~(1u << i);
            continue;
        }
        p.colour[3] -= 3.0f * dt;
        if (p.colour[3] < 0.0f)
            p.colour[3] = 0.0f;
        q.localPosition += q.velocity * dt;
        q.velocity.y -= 0.5f * dt;
        p.position = q.localPosition;
        p.stretch = q.velocity * (q.stretchFactor * dt);
    }
}

void gaParticleSpark::clear()
{
    clearAllAlive();
    liveMask = 0;
}
