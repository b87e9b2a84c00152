/*
 * Foam debris. emit launches a burst of sixteen balls along a direction with random scatter.
 * update applies drag and gravity, dims the balls after their second bounce and drops them on
 * their third floor touch. Each ball's physics lives in side and its display in particles.
 */
#include "game/effects/particles/particleworlddebris.h"

#include <cmath>

#include "game/effects/effectsservices.h"

gaParticleWorldDebris::gaParticleWorldDebris() : side(kCapacity)
{
    build(kCapacity, Walk::whole);
    gaEffectsServices::loadTextureSet("particles/smoke");
}

void gaParticleWorldDebris::emit(const elVec3& position, const elVec3& d, float floorHeight)
{
    const elVec3 up(0, 1, 0);
    // upPrime is world up with its part along d removed, so the upward scatter stays perpendicular
    // to the launch direction.
    const elVec3 upPrime = (up - d * elVec3::dot(d, up)).normalised();
    uint32_t& r = randomState;
    for (int n = 0; n < 16; ++n) {
        const int32_t slot = takeSlot();
        // A full pool ends the burst early; the balls already placed stay.
        if (slot < 0)
            return;
        const uint32_t i = uint32_t(slot);
        elParticle& p = particles[i];
        ParticleSideRecord& s = side[i];
        p.rotationCos = 1.0f;
        p.rotationSin = 0.0f;
        p.size = range(r, 0.025f, 0.25f);
        const float g = range(r, 0.75f, 0.9f);
        const float t = range(r, 0.55f, 0.8f);
        // Even slots take a tinted colour whose red is half its green, with green below blue; odd
        // slots are plain grey at level g.
        if (i % 2 == 0) {
            p.colour[0] = 0.5f * t * g, p.colour[1] = t * g, p.colour[2] = g;
        } else {
            p.colour[0] = p.colour[1] = p.colour[2] = g;
        }
        p.colour[3] = 1.0f;
        p.position = position;
        s.floorHeight = floorHeight;
        s.velocity = d * range(r, 0.65f, 1.5f);
        s.velocity += upPrime * range(r, -1.5f, 2.5f);
        s.velocity.y += 1.5f * unit(r);
        const float w = unit(r) - 0.5f;
        // The swizzled direction adds a sideways wobble of at most half its length in either
        // direction.
        s.velocity += elVec3(d.z, d.y, d.x) * w;
        s.angle = range(r, 0.0f, 1.5f);
        s.spinRate = range(r, 1.1f, 2.5f);
        s.bounces = 0;
        setAlive(i, true);
        ++liveCount;
    }
}

void gaParticleWorldDebris::update(float dt)
{
    for (uint32_t i = 0; i < kCapacity; ++i) {
        if (!isAlive(i))
            continue;
        elParticle& p = particles[i];
        ParticleSideRecord& s = side[i];
        p.position += s.velocity * dt;
        // The 0.995 applies once per update, whatever the frame time.
        s.velocity.x *= 0.995f;
        s.velocity.z *= 0.995f;
        s.velocity.y = 0.995f * s.velocity.y - 8.0f * dt;
        // From the second bounce on, alpha keeps 90% of its value on every update.
        if (s.bounces >= 2)
            p.colour[3] *= 0.9f;
        p.rotationCos = std::cos(s.angle);
        p.rotationSin = std::sin(s.angle);
        s.angle += s.spinRate * dt;
        // The test uses the ball's bottom, which lies half its size below its centre.
        if (p.position.y < p.size / 2.0f + s.floorHeight) {
            ++s.bounces;
            s.velocity.x *= 0.95f;
            s.velocity.z *= 0.95f;
            // Each bounce returns 0.646 of the vertical speed: landing at -5 sends the ball up at
            // 3.23.
            s.velocity.y = -0.95f * 0.68f * s.velocity.y;
            // The first touch makes bounces 1; the third touch retires the ball without resetting
            // its display.
            if (s.bounces >= 3) {
                setAlive(i, false);
                --liveCount;
            }
        }
    }
}

void gaParticleWorldDebris::clear()
{
    clearAllAlive();
    liveCount = 0;
}
