// Flames of flame gates and drift gates: short-lived additive flames that
// rise from points of a node transform and run through a 4 x 2 sheet.
#pragma once

#include <vector>

#include "engine/core/math/matrix43.h"
#include "game/effects/particles/particlesystembase.h"

class gaParticleFlameSpout : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 800;
    struct ParticleSideRecord {
        elVec3 velocity{0, 0, 0};
        float spinRate = 0, sizeRate = 0, flipRate = 0, animTimer = 0, heat = 0, cellRow = 0;
    };

    // `randomWord` is the game's shared generator word.
    explicit gaParticleFlameSpout(uint32_t* randomWord = nullptr);

    void emit(const elVec3& velocity, const elMatrix43& nodeTransform, const elVec3& localOffset,
              const float colour[4], bool boosted);
    void update(float dt);
    void clear();

    std::vector<ParticleSideRecord> side;
    // The boost of the latest emission: kept as is, it sets the heat scale of
    // every live flame, so one boosted gate heats all of them.
    uint8_t boosted = 0;
    uint32_t* random;
};
