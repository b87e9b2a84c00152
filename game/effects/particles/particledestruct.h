// Destruction smoke of crates and foam: systems the level makes when it asks
// for them. Nothing places particles in them, so they stay empty.
#pragma once

#include <vector>

#include "game/effects/particles/particlesystembase.h"

class gaParticleDestruct : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 382;
    struct ParticleSideRecord {
        elVec3 velocity{0, 0, 0};
        float spinRate = 0, growthRate = 0, fadeRate = 0;
    };

    gaParticleDestruct();
    void update(float dt);

    std::vector<ParticleSideRecord> side;
};

class gaParticleDestructCrate : public gaParticleDestruct {};
class gaParticleDestructFoam : public gaParticleDestruct {};
