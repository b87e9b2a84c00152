/*
 * Emits pairs of additive tread flames into free slots and ages them on a heat value that starts
 * at 1.9 and falls at 20 per second. Heat drives each flame's sideways spread, its fade and its
 * death, and a timer steps the sheet column. The side records share the particles' indexing. The
 * random word is the one passed in, or the game's shared generator when none is.
 */
#include "game/effects/particles/particlefiretread.h"

#include <algorithm>

#include "game/effects/effectsservices.h"

gaParticleFireTread::gaParticleFireTread(uint32_t* randomWord)
    : side(kCapacity), random(randomWord ? randomWord : &gaEffectsServices::gameRandom())
{
    build(kCapacity, Walk::columns4);
    makeOwnVisual("particles/TreadFlames", true, true);
}

void gaParticleFireTread::emit(const elMatrix43& transform, const elVec3& offset, const elVec3& velocity,
                               const float colour[4])
{
    uint32_t& r = *random;
    for (int n = 0; n < 2; ++n) {
        // A negative slot means the system is full, so a call may place one flame or none.
        const int32_t slot = takeSlot();
        if (slot < 0)
            return;
        const uint32_t i = uint32_t(slot);
        elParticle& p = particles[i];
        ParticleSideRecord& s = side[i];
        p.rotationCos = 1.0f;
        p.rotationSin = 0.0f;
        p.size = range(r, 0.6f, 0.7f);
        p.flip = range(r, 0.7f, 0.9f);
        setColour(p, colour);
        // One random bit picks the top or bottom half of the sheet; the column starts at 0 and is
        // a quarter wide.
        const float row = float(elRandom::advance(r) & 1u);
        p.uvRect[0] = 0.0f, p.uvRect[1] = 0.5f * row, p.uvRect[2] = 0.25f, p.uvRect[3] = 0.5f * (row + 1.0f);
        const float rA = unit(r), rB = unit(r), rC = unit(r);
        // The vertical speed is lo plus (y − lo) times a unit draw. For y = 0.8 and a draw of 0.5
        // that gives 0.1 + 0.7 × 0.5 = 0.45. The given z is not used; z is jitter only.
        const float lo = velocity.y / 8.0f;
        s.velocity = elVec3(velocity.x + 0.16f * rA - 0.08f, lo + (velocity.y - lo) * rC, 0.16f * rB - 0.08f);
        s.sizeRate = -1.5f;
        s.flipRate = 1.3f;
        s.spinRate = range(r, -0.2f, 0.2f);
        s.animTimer = 0.0f;
        s.heat = 1.9f;
        // The offset is jittered within a 0.225 disc on XZ before it is moved into world space.
        p.position = (offset + elRandom::pointInDiscXZ(r, 0.225f)).transformedBy(transform);
        setAlive(i, true);
    }
}

void gaParticleFireTread::update(float dt)
{
    if (aliveCount == 0)
        return;
    for (uint32_t i = 0; i < kCapacity; ++i) {
        if (!isAlive(i)) {
            resetDisplay(i);
            continue;
        }
        elParticle& p = particles[i];
        ParticleSideRecord& s = side[i];
        // o climbs from 0 as heat falls. e adds 0.75 once a quarter of the heat has gone, because
        // 1.425 = 0.75 × 1.9, so sideways motion jumps at that point.
        const float o = 1.0f - s.heat / 1.9f;
        const float e = s.heat <= 1.425f ? 0.75f : 0.0f;
        // Once per update, not scaled by the frame time.
        p.position += elVec3((o + e) * s.velocity.x, s.velocity.y, (o + e) * s.velocity.z);
        s.velocity *= 1.0f - dt;
        p.size = std::clamp(p.size + s.sizeRate * dt, 0.25f, 1.5f);
        p.flip = std::clamp(p.flip + s.flipRate * dt, -1.2f, 1.2f);
        rotate(p, s.spinRate, dt);
        // Alpha falls at o(o + 1) per second, from nothing at birth up to 2 per second.
        p.colour[3] -= dt * o * (o + 1.0f);
        s.heat -= 20.0f * dt;
        if (s.heat <= 0.0f || p.colour[3] < 0.0f) {
            kill(i);
            continue;
        }
        s.animTimer += 8.0f * dt;
        if (s.animTimer >= 1.0f) {
            s.animTimer = 0.0f;
            p.uvRect[0] = std::min(p.uvRect[0] + 0.25f, 0.75f);
            p.uvRect[2] = p.uvRect[0] + 0.25f;
        }
    }
}
