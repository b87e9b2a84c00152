// Steam puffs of the steam vents: they drift along the world x axis, rise
// with a decaying boost, grow and fade, never sinking below their birth.
#pragma once

#include <vector>

#include "game/effects/particles/particlesystembase.h"

class gaParticleSteam : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 768;
    struct ParticleSideRecord {
        elVec3 velocity{0, 0, 0};
        elVec3 drift{0, 0, 0};
        float spinRate = 0, growthRate = 0, fadeRate = 0, floorHeight = 0, boost = 0;
    };

    gaParticleSteam();

    void emit(const elVec3& position, float boost, const float colour[4]);
    void update(float dt);

    std::vector<ParticleSideRecord> side;
    uint32_t randomState = 0;
};
