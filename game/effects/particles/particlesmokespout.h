// Smoke of flame gates: slow grey puffs that drift away from the gate, grow
// and fade.
#pragma once

#include <vector>

#include "engine/core/math/matrix43.h"
#include "game/effects/particles/particlesystembase.h"

class gaParticleSmokeSpout : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 800;
    struct ParticleSideRecord {
        elVec3 velocity{0, 0, 0};
        elVec3 drift{0, 0, 0};
        float spinRate = 0, growthRate = 0, fadeRate = 0, life = 1;
    };

    gaParticleSmokeSpout();

    void emit(const elMatrix43& nodeTransform, const elVec3& localOffset, const elVec3& velocity,
              const float colour[4], bool boosted);
    void update(float dt);
    void clear();

    std::vector<ParticleSideRecord> side;
    uint32_t randomState = 0;
};
