/*
 * Counts particle records as they are constructed and destroyed, and manages a particle system's
 * alive bitmaps: one alive bit per record in 32-bit words, plus one group bit per alive word that
 * is set while that word is nonzero. resizeBits and resizeParticles size the bits and the records
 * separately. recountAlive rebuilds the count and every group bit from the alive words.
 */
#include "engine/effects/particle.h"

#include <bit>

namespace {
void countNew()
{
    ++elParticle::instancesCreated;
    if (++elParticle::instancesLive > elParticle::instancesPeak)
        elParticle::instancesPeak = elParticle::instancesLive;
}
}  // namespace

elParticle::elParticle() { countNew(); }

elParticle::elParticle(const elParticle& o)
    : position(o.position), size(o.size), rotationCos(o.rotationCos), rotationSin(o.rotationSin),
      stretch(o.stretch), flip(o.flip), stretchExtent(o.stretchExtent)
{
    for (int i = 0; i < 4; ++i) {
        uvRect[i] = o.uvRect[i];
        uvRect2[i] = o.uvRect2[i];
        colour[i] = o.colour[i];
    }
    countNew();
}

// Copy-assignment is defaulted and is not counted, so only construction and destruction change the
// live count.
elParticle::~elParticle() { --instancesLive; }

elParticleSystem::~elParticleSystem()
{
    groupBits.clear();
    aliveBits.clear();
    particles.clear();
}

void elParticleSystem::resizeBits(uint32_t capacity)
{
    aliveBits.resize(capacity / 32 + 1, 0u);
    groupBits.resize(capacity / 1024 + 1, 0u);
}

void elParticleSystem::resizeParticles(uint32_t capacity, elParticle prototype)
{
    if (capacity == particles.size())
        return;
    if (capacity < particles.size())
        particles.erase(particles.begin() + capacity, particles.end());
    else
        particles.resize(capacity, prototype);
}

void elParticleSystem::clearAllAlive()
{
    for (uint32_t& w : aliveBits)
        w = 0;
    for (uint32_t& w : groupBits)
        w = 0;
    aliveCount = 0;
}

void elParticleSystem::recountAlive()
{
    const uint32_t cap = capacity();
    int32_t count = 0;
    for (uint32_t w = 0; w < aliveBits.size(); ++w) {
        const uint32_t first = w * 32;
        uint32_t& word = aliveBits[w];
        if (first >= cap)
            word = 0;
        else if (cap - first < 32)
            word &= (1u << (cap - first)) - 1u;
        count += std::popcount(word);
        uint32_t& group = groupBits[w >> 5];
        const uint32_t gbit = 1u << (w & 31);
        if (word)
            group |= gbit;
        else
            group &= ~gbit;
    }
    aliveCount = count;
}
