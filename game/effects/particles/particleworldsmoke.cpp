/*
 * Tyre smoke. emit places one or two puffs per call, with a sheet cell chosen from the surface
 * kind. update lets them rise, slow, grow and fade while keeping them above their birth height,
 * and resetParticle returns a retired slot to rest. Push challenge events change both the puff
 * count and the fade rate.
 */
#include "game/effects/particles/particleworldsmoke.h"

#include "game/effects/effectsservices.h"

gaParticleWorldSmoke::gaParticleWorldSmoke() : side(kCapacity)
{
    build(kCapacity, Walk::none);
    gaEffectsServices::loadTextureSet("particles/sideSkid");
}

int32_t gaParticleWorldSmoke::surfaceCell(int32_t kind, uint32_t k)
{
    // Cells number a 4 x 4 sheet row by row. Kind 7 with k 5 gives cell 13, at u 0.25 and v 0.75;
    // unlisted kinds use k mod 8, a cell in the first two rows.
    switch (kind) {
    case 1:
    case 2: return 11;
    case 4:
    case 5:
    case 6: return 8;
    case 7: return 12 + int32_t(k % 4);
    case 8: return 9;
    case 9:
    case 10:
    case 11: return 10;
    default: return int32_t(k % 8);
    }
}

void gaParticleWorldSmoke::emit(const elVec3& position, const elVec3& velocity, const float colour[4],
                                const elVec3& carPosition, float amount, int32_t surfaceKind)
{
    // The event type hook may be unset, and then puffs are not treated as a push challenge.
    const bool push = gaEffectsServices::eventType && gaEffectsServices::eventType() == kPushChallenge;
    const float speed = velocity.length();
    // Two puffs come only from a slow skid with an amount above 0.5: speed 1.2 with amount 0.8
    // gives two, while speed 3 gives one.
    int n = (speed > 0.5f && speed < 2.5f && amount > 0.5f) ? 2 : 1;
    if (push)
        n = 1;
    uint32_t& r = randomState;
    for (int j = 0; j < n; ++j) {
        uint32_t k = 0;
        const int32_t slot = takeSlot(&k);
        if (slot < 0)
            return;
        elParticle& p = particles[uint32_t(slot)];
        ParticleSideRecord& s = side[uint32_t(slot)];
        const int32_t cell = surfaceCell(surfaceKind, k);
        p.uvRect[0] = 0.25f * float(cell % 4);
        p.uvRect[1] = 0.25f * float(cell / 4);
        p.uvRect[2] = p.uvRect[0] + 0.25f;
        p.uvRect[3] = p.uvRect[1] + 0.25f;
        p.rotationCos = 1.0f;
        p.rotationSin = 0.0f;
        p.size = range(r, 0.5f, 0.8f);
        setColour(p, colour);
        s.velocity = elVec3(velocity.x, velocity.y + 0.5f + 0.4f * unit(r), velocity.z);
        s.spinRate = range(r, -1.0f, 1.0f);
        s.growthRate = 1.0f;
        s.drift = elVec3(0, 0, 0);
        p.position = position;
        s.fadeRate = range(r, 0.15f, 0.3f);
        // Slow cars push puffs away from themselves: speed 0 allows a drift of up to 0.67, speed 4
        // up to 0.22.
        if (speed < 5.0f) {
            const elVec3 dir = (p.position - carPosition).normalised();
            s.drift = dir * range(r, 0.0f, (6.0f - speed) / 9.0f);
        }
        if (push)
            s.fadeRate += 0.15f;
        // update keeps the puff's bottom edge at or above this birth centre height.
        s.floorHeight = p.position.y;
        setAlive(uint32_t(slot), true);
        ++liveCount;
    }
}

void gaParticleWorldSmoke::update(float dt)
{
    for (uint32_t i = 0; i < kCapacity; ++i) {
        if (!isAlive(i))
            continue;
        elParticle& p = particles[i];
        ParticleSideRecord& s = side[i];
        p.position += (s.velocity + s.drift) * dt;
        const float k = 1.0f - dt / 2.0f;
        // Horizontal damping stops once the whole velocity is below 0.075; vertical damping always
        // applies.
        if (s.velocity.length() > 0.075f) {
            s.velocity.x *= k;
            s.velocity.z *= k;
        }
        s.velocity.y *= k;
        p.size += s.growthRate * dt;
        if (p.size > 3.75f)
            p.size = 3.75f;
        p.colour[3] -= s.fadeRate * dt;
        const float bottom = p.position.y - p.size / 2.0f;
        // Example: a centre at 1.2 and a size of 2 put the bottom at 0.2. With the floor at 0.5,
        // the puff moves up 0.3 to 1.5.
        if (bottom < s.floorHeight)
            p.position.y += s.floorHeight - bottom;
        rotate(p, s.spinRate, dt);
        // Fading is the only way out: with a fade of 0.15 to 0.3, a puff born at alpha 0.6 lasts 2
        // to 4 seconds.
        if (p.colour[3] < 0.0f) {
            setAlive(i, false);
            --liveCount;
            resetParticle(i);
        }
    }
}

void gaParticleWorldSmoke::resetParticle(uint32_t i)
{
    // The side fields return to their defaults, then the display fields and the position go to
    // rest.
    side[i] = ParticleSideRecord();
    side[i].growthRate = 1.0f;
    side[i].fadeRate = 0.1f;
    elParticle& p = particles[i];
    resetDisplay(i);
    p.position = elVec3(0, 0, 0);
    p.stretch = elVec3(0, 0, 0);
    p.stretchExtent = 0.0f;
}

void gaParticleWorldSmoke::clear()
{
    clearAllAlive();
    for (uint32_t i = 0; i < kCapacity; ++i)
        resetParticle(i);
    liveCount = 0;
}
