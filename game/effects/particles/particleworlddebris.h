// Foam balls knocked off by impacts: sixteen at a time, bouncing three times
// on their floor before they go.
#pragma once

#include <vector>

#include "game/effects/particles/particlesystembase.h"

class gaParticleWorldDebris : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 64;
    struct ParticleSideRecord {
        elVec3 velocity{0, 0, 0};
        float angle = 0, floorHeight = 0, spinRate = 0;
        uint8_t bounces = 0;
    };

    gaParticleWorldDebris();

    bool isEmpty() const override { return liveCount == 0; }
    void emit(const elVec3& position, const elVec3& direction, float floorHeight);
    void update(float dt);
    void clear();

    std::vector<ParticleSideRecord> side;
    uint32_t randomState = 0;
    int32_t liveCount = 0;
};
