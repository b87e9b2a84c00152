// Particle storage: the particle record and the pool every particle system
// keeps its particles in. A particle is alive while its bit is set; records
// are never created or destroyed while particles are born and die.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"

// One particle as it is drawn: a plain value of 23 four-byte words.
struct elParticle {
    elParticle();
    elParticle(const elParticle& other);
    elParticle& operator=(const elParticle& other) = default;
    ~elParticle();

    elVec3 position{0, 0, 0};
    float uvRect[4] = {0, 0, 0, 0};   // left u, top v, right u, bottom v
    float uvRect2[4] = {0, 0, 0, 0};  // second set, same order
    float size = 1.0f;
    float rotationCos = 1.0f;
    float rotationSin = 0.0f;
    float colour[4] = {1, 1, 1, 1};
    elVec3 stretch{0, 0, 0};
    float flip = 1.0f;
    float stretchExtent = 0.0f;

    // Statistics of records made and alive; nothing decides on them.
    static inline int32_t instancesCreated = 0;
    static inline int32_t instancesLive = 0;
    static inline int32_t instancesPeak = 0;
};
static_assert(sizeof(elParticle) == 23 * 4);

class elParticleSystem : public virtual elSSPBase {
public:
    elParticleSystem() = default;
    ~elParticleSystem() override;
    elParticleSystem(const elParticleSystem&) = delete;
    elParticleSystem& operator=(const elParticleSystem&) = delete;

    // True when no particle is alive.
    virtual bool isEmpty() const { return aliveCount == 0; }

    // Sets or clears the alive bit of a particle below the capacity and keeps
    // the count and the group bit of its word in step.
    void setAlive(uint32_t index, bool alive)
    {
        uint32_t& word = aliveBits[index >> 5];
        const uint32_t bit = 1u << (index & 31);
        if (alive) {
            if (!(word & bit)) {
                word |= bit;
                ++aliveCount;
            }
        } else if (word & bit) {
            word &= ~bit;
            --aliveCount;
        }
        const uint32_t w = index >> 5;
        uint32_t& group = groupBits[w >> 5];
        const uint32_t gbit = 1u << (w & 31);
        if (word)
            group |= gbit;
        else
            group &= ~gbit;
    }
    bool isAlive(uint32_t index) const { return (aliveBits[index >> 5] >> (index & 31)) & 1u; }

    // capacity / 32 + 1 alive words and capacity / 1024 + 1 group words. The
    // extra word is kept as is even for a multiple of 32: snapshots and walks
    // are sized by it. New words are clear.
    void resizeBits(uint32_t capacity);
    // Grows the pool with copies of the prototype or drops trailing records.
    void resizeParticles(uint32_t capacity, elParticle prototype);
    void resizeParticles(uint32_t capacity) { resizeParticles(capacity, elParticle()); }
    // Every alive bit cleared and the count recounted (zero).
    void clearAllAlive();
    // Counts the set alive bits below the capacity into aliveCount, clearing
    // bits at or above it and putting the group bits in step.
    void recountAlive();

    uint32_t capacity() const { return uint32_t(particles.size()); }

    std::vector<elParticle> particles;
    std::vector<uint32_t> aliveBits;
    std::vector<uint32_t> groupBits;
    int32_t aliveCount = 0;
};
