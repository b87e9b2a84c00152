/*
 * Emits flame-gate flames, two per call or three when boosted, at a node-space point, and ages
 * them on heat. Heat falls at 35 per second from 3, or from 6 when boosted, and sets spread, fade
 * and death. A 16-per-second timer walks each flame cell by cell through a 4 × 2 sheet, wrapping
 * rows. The side records share the particles' indexing. clear kills every slot without touching
 * the boost.
 */
#include "game/effects/particles/particleflamespout.h"

#include <algorithm>

#include "game/effects/effectsservices.h"

gaParticleFlameSpout::gaParticleFlameSpout(uint32_t* randomWord)
    : side(kCapacity), random(randomWord ? randomWord : &gaEffectsServices::gameRandom())
{
    build(kCapacity, Walk::columns4);
    makeOwnVisual("particles/fireSpout", true, true);
}

void gaParticleFlameSpout::emit(const elVec3& velocity, const elMatrix43& node, const elVec3& localOffset,
                                const float colour[4], bool boost)
{
    boosted = boost ? 1 : 0;
    // A boost also lifts the vertical speed by 15 percent.
    const float vy = boost ? velocity.y * 1.15f : velocity.y;
    const int n = boost ? 3 : 2;
    uint32_t& r = *random;
    for (int k = 0; k < n; ++k) {
        const int32_t slot = takeSlot();
        if (slot < 0)
            return;
        elParticle& p = particles[uint32_t(slot)];
        ParticleSideRecord& s = side[uint32_t(slot)];
        p.rotationCos = 1.0f;
        p.rotationSin = 0.0f;
        p.size = boost ? range(r, 0.7f, 1.0f) : range(r, 0.5f, 0.8f);
        p.flip = range(r, 0.6f, 0.9f);
        setColour(p, colour);
        s.cellRow = 0.0f;
        p.uvRect[0] = 0.0f, p.uvRect[1] = 0.0f, p.uvRect[2] = 0.25f, p.uvRect[3] = 0.5f;
        const float r1 = unit(r), r2 = unit(r), r3 = unit(r);
        // The vertical speed is 0.25 vy plus 0.75 vy times a unit draw. For vy = 2 and a draw of
        // 0.5 that gives 0.5 + 0.75 = 1.25.
        s.velocity = elVec3(velocity.x + 0.2f * r1 - 0.1f, 0.25f * vy + (vy - 0.25f * vy) * r3, 0.14f * r2 - 0.07f);
        s.sizeRate = boost ? -1.5f : -1.7f;
        s.flipRate = 1.3f;
        s.spinRate = range(r, -3.0f, 3.0f);
        s.animTimer = 0.0f;
        s.heat = boost ? 6.0f : 3.0f;
        p.position = localOffset.transformedBy(node);
        setAlive(uint32_t(slot), true);
    }
}

void gaParticleFlameSpout::update(float dt)
{
    const float H = boosted ? 6.0f : 3.0f;
    for (uint32_t i = 0; i < kCapacity; ++i) {
        if (!isAlive(i))
            continue;
        elParticle& p = particles[i];
        ParticleSideRecord& s = side[i];
        // g rises from 0 as heat falls, and e adds 0.75 after a quarter of H has gone. For
        // example, with H = 3 and heat 2.25, g = 0.25 and e = 0.75, so the sideways factor is 1.
        const float g = 1.0f - s.heat / H;
        const float e = s.heat <= 0.75f * H ? 0.75f : 0.0f;
        p.position += elVec3((g + e) * s.velocity.x, s.velocity.y, (g + e) * s.velocity.z) * dt;
        s.velocity *= 1.0f - dt;
        p.size = std::clamp(p.size + s.sizeRate * dt, 0.0f, 1.5f);
        p.flip = std::clamp(p.flip + s.flipRate * dt, -1.2f, 1.2f);
        rotate(p, s.spinRate, dt);
        // Alpha falls at (g + 1)g per second, slow at first and up to 2 per second near the end.
        p.colour[3] -= dt * (g + 1.0f) * g;
        // At 35 per second, heat 3 lasts about 0.086 s and heat 6 about 0.17 s.
        s.heat -= 35.0f * dt;
        if (s.heat <= 0.0f || p.colour[3] < 0.0f) {
            kill(i);
            continue;
        }
        // Each step moves one column. Stepping past column 3 wraps to column 0 of the next row,
        // and row 1 wraps back to row 0.
        s.animTimer += 16.0f * dt;
        if (s.animTimer >= 1.0f) {
            s.animTimer = 0.0f;
            p.uvRect[0] += 0.25f;
            if (p.uvRect[0] > 0.75f) {
                s.cellRow += 1.0f;
                if (s.cellRow > 1.0f)
                    s.cellRow = 0.0f;
                p.uvRect[0] = 0.0f;
                p.uvRect[1] = 0.5f * s.cellRow;
                p.uvRect[3] = 0.5f * (s.cellRow + 1.0f);
            }
            p.uvRect[2] = p.uvRect[0] + 0.25f;
        }
    }
}

void gaParticleFlameSpout::clear()
{
    for (uint32_t i = 0; i < kCapacity; ++i)
        kill(i);
}
