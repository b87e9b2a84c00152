/*
 * Emits smoke puffs at a node-space point, one or two per call, using the system's own random
 * state. Each puff ages on a life value that falls at the same rate as its alpha. update damps
 * velocity, grows each puff up to 3.75 and spins it. Slow emissions also get an outward drift away
 * from the node's origin.
 */
#include "game/effects/particles/particlesmokespout.h"

#include <algorithm>

gaParticleSmokeSpout::gaParticleSmokeSpout() : side(kCapacity)
{
    build(kCapacity, Walk::grid4x2);
    makeOwnVisual("particles/smoke", false, true);
}

void gaParticleSmokeSpout::emit(const elMatrix43& node, const elVec3& localOffset, const elVec3& velocity,
                                const float colour[4], bool boosted)
{
    const float speed = velocity.length();
    // Two puffs are made only when boosted and the speed lies strictly between 0.5 and 2.5.
    const int n = (speed > 0.5f && speed < 2.5f && boosted) ? 2 : 1;
    uint32_t& r = randomState;
    for (int k = 0; k < n; ++k) {
        const int32_t slot = takeSlot();
        if (slot < 0)
            return;
        elParticle& p = particles[uint32_t(slot)];
        ParticleSideRecord& s = side[uint32_t(slot)];
        p.rotationCos = 1.0f;
        p.rotationSin = 0.0f;
        p.size = range(r, 0.5f, 0.8f);
        setColour(p, colour);
        s.velocity = elVec3(velocity.x, velocity.y + 0.1f + 0.1f * unit(r), velocity.z);
        s.spinRate = range(r, -1.0f, 1.0f);
        s.growthRate = 1.0f;
        s.drift = elVec3(0, 0, 0);
        s.life = 1.0f;
        p.position = localOffset.transformedBy(node);
        s.fadeRate = range(r, 0.5f, 0.55f);
        // Below speed 5 the puff drifts along the line from the node origin through itself, by up
        // to (6 − speed)/9. Speed 0 allows up to about 0.67; speed 4 allows up to about 0.22.
        if (speed < 5.0f) {
            const elVec3 dir = (p.position - node.translation()).normalised();
            s.drift = dir * range(r, 0.0f, (6.0f - speed) / 9.0f);
        }
        setAlive(uint32_t(slot), true);
    }
}

void gaParticleSmokeSpout::update(float dt)
{
    for (uint32_t i = 0; i < kCapacity; ++i) {
        if (!isAlive(i))
            continue;
        elParticle& p = particles[i];
        ParticleSideRecord& s = side[i];
        p.position += (s.velocity + s.drift) * dt;
        const float k = 1.0f - dt / 2.0f;
        // Horizontal speed is damped only while the whole speed exceeds 0.075; vertical speed is
        // always damped.
        if (s.velocity.length() > 0.075f) {
            s.velocity.x *= k;
            s.velocity.z *= k;
        }
        s.velocity.y *= k;
        p.size = std::clamp(p.size + s.growthRate * dt, 0.0f, 3.75f);
        p.colour[3] -= s.fadeRate * dt;
        s.life -= s.fadeRate * dt;
        // Death goes by life, not alpha. From 1 at a fade of 0.5 to 0.55 per second, a puff lasts
        // about 1.8 to 2 seconds. The side record is zeroed for reuse.
        if (s.life <= 0.0f) {
            kill(i);
            s.velocity = elVec3(0, 0, 0);
            s.life = 0.0f;
            continue;
        }
        rotate(p, s.spinRate, dt);
    }
}

void gaParticleSmokeSpout::clear()
{
    for (uint32_t i = 0; i < kCapacity; ++i)
        kill(i);
}
