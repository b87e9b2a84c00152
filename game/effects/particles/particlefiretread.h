// Flames rising along fire treads: additive flames fed from the tread
// manager's timed spawn points; their animation stops on the last column.
#pragma once

#include <vector>

#include "engine/core/math/matrix43.h"
#include "game/effects/particles/particlesystembase.h"

class gaParticleFireTread : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 512;
    struct ParticleSideRecord {
        elVec3 velocity{0, 0, 0};  // metres per update
        float spinRate = 0, sizeRate = 0, flipRate = 0, animTimer = 0, heat = 0;
    };

    explicit gaParticleFireTread(uint32_t* randomWord = nullptr);

    // Two flames per call.
    void emit(const elMatrix43& transform, const elVec3& offset, const elVec3& velocity, const float colour[4]);
    void update(float dt);

    std::vector<ParticleSideRecord> side;
    uint32_t* random;
};
