/*
 * Emits hot-spot particles four per call. Each is chosen as a flare or a glow so that flares stay
 * at or under 0.4 per glow. Each particle eases from black towards a target colour and returns to
 * black over its last fifth of life. Flare and glow counts rise on emit and fall when a particle
 * dies, so they follow the live mix. clear zeroes both counts. The side records share the
 * particles' indexing.
 */
#include "game/effects/particles/particlehotspot.h"

#include "game/effects/effectsservices.h"

namespace {
// Six rows are picked uniformly; the three colours repeat, so each comes up with weight 2 in 6.
const float kTargets[6][4] = {{0, 0.155f, 0.239f, 1}, {0, 0.214f, 0.239f, 1}, {0, 0.240f, 0.239f, 1},
                              {0, 0.155f, 0.239f, 1}, {0, 0.214f, 0.239f, 1}, {0, 0.240f, 0.239f, 1}};
}  // namespace

gaParticleHotSpot::gaParticleHotSpot(uint32_t* randomWord)
    : side(kCapacity), random(randomWord ? randomWord : &gaEffectsServices::gameRandom())
{
    build(kCapacity, Walk::columns2);
    makeOwnVisual("particles/hot_spot", true, true);
}

void gaParticleHotSpot::emit(const elVec3& velocity, const elMatrix43& node, const elVec3& localOffset)
{
    uint32_t& r = *random;
    for (int k = 0; k < 4; ++k) {
        const int32_t slot = takeSlot();
        if (slot < 0)
            return;
        elParticle& p = particles[uint32_t(slot)];
        ParticleSideRecord& s = side[uint32_t(slot)];
        // With no glows the ratio is the flare count itself. Tracing from empty: 0 gives a flare;
        // 1/0 gives a glow; 1/1 and 1/2 give glows; 1/3 ≈ 0.33 gives the next flare.
        const float ratio = glowCount > 0 ? float(flareCount) / float(glowCount) : float(flareCount);
        const bool flare = ratio <= 0.4f;
        if (flare)
            ++flareCount;
        else
            ++glowCount;
        s.isFlare = flare ? 1 : 0;
        float lo = 0.1f, hi = 0.3f;
        p.rotationCos = 1.0f;
        p.rotationSin = 0.0f;
        if (flare) {
            // Two random bits give a quarter-turn rotation for the flare.
            static const float kTurns[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            const uint32_t q = elRandom::advance(r) & 3u;
            p.rotationCos = kTurns[q][0];
            p.rotationSin = kTurns[q][1];
            lo = 0.5f, hi = 1.2f;
        }
        p.size = range(r, lo, hi);
        const float* target = kTargets[below(r, 6)];
        for (int c = 0; c < 4; ++c)
            s.targetColour[c] = target[c];
        p.colour[0] = p.colour[1] = p.colour[2] = 0.0f;
        p.colour[3] = 1.0f;
        float vy;
        if (flare) {
            // Flares use one of four cells in the top two rows of a 2 × 3 sheet; glows always use
            // the bottom-left cell.
            const float row = float(elRandom::advance(r) & 1u);
            const float col = float(elRandom::advance(r) & 1u);
            p.uvRect[0] = 0.5f * col, p.uvRect[1] = row / 3.0f;
            p.uvRect[2] = 0.5f * col + 0.5f, p.uvRect[3] = (row + 1.0f) / 3.0f;
            // The flare's vertical speed is 0.25 plus 0.75 times a unit draw, times y. A draw of
            // 0.5 gives 0.625 y, whereas glows stay near y.
            vy = 0.25f * velocity.y + 0.75f * velocity.y * unit(r);
        } else {
            p.uvRect[0] = 0.0f, p.uvRect[1] = 2.0f / 3.0f, p.uvRect[2] = 0.5f, p.uvRect[3] = 1.0f;
            vy = velocity.y + 0.1f * velocity.y * unit(r);
        }
        s.velocity = elVec3(velocity.x, vy, velocity.z);
        // The lifetime is 8 for flares or 6 for glows, plus 4 times a unit draw.
        s.lifetime = (flare ? 8.0f : 6.0f) + 4.0f * unit(r);
        s.timeLeft = s.lifetime;
        const elVec3 local = localOffset + elRandom::pointInDiscXZ(r, flare ? 0.25f : 0.5f);
        p.position = local.transformedBy(node);
        setAlive(uint32_t(slot), true);
    }
}

void gaParticleHotSpot::update(float dt)
{
    for (uint32_t i = 0; i < kCapacity; ++i) {
        if (!isAlive(i)) {
            resetDisplay(i);
            continue;
        }
        elParticle& p = particles[i];
        ParticleSideRecord& s = side[i];
        const float f = s.timeLeft / s.lifetime;
        const float g = 1.0f - f;
        // e adds 0.75 to the sideways factor once a quarter of the lifetime has passed.
        const float e = s.timeLeft <= 0.75f * s.lifetime ? 0.75f : 0.0f;
        p.position += elVec3((g + e) * s.velocity.x, s.velocity.y, (g + e) * s.velocity.z) * dt;
        // In the last fifth, h grows from 0 to 1 and pulls the colour towards opaque black. At f =
        // 0.1, h = 0.5, so each channel closes half its gap in that update.
        if (f <= 0.2f) {
            const float h = 1.0f - f / 0.2f;
            for (int c = 0; c < 3; ++c)
                p.colour[c] += (0.0f - p.colour[c]) * h;
            p.colour[3] += (1.0f - p.colour[3]) * h;
        } else {
            // Otherwise the colour eases towards the target by g. g is near 0 at birth, so a new
            // particle stays black and brightens as it ages.
            for (int c = 0; c < 4; ++c)
                p.colour[c] += (s.targetColour[c] - p.colour[c]) * g;
        }
        s.timeLeft -= dt;
        if (s.timeLeft <= 0.0f || p.colour[3] < 0.0f) {
            kill(i);
            // The kind count of the dead particle is lowered, falling back to the glow count when
            // no flare is counted.
            if (s.isFlare && flareCount >= 1)
                --flareCount;
            else if (glowCount > 0)
                --glowCount;
        } else if (p.colour[3] > 1.0f) {
            p.colour[3] = 1.0f;
        }
    }
}

void gaParticleHotSpot::clear()
{
    for (uint32_t i = 0; i < kCapacity; ++i)
        kill(i);
    flareCount = 0;
    glowCount = 0;
}
