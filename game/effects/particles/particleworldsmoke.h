// Tyre smoke of every car: puffs on a 4 x 4 sheet whose cell follows the
// surface under the wheel; a puff never sinks below its birth height.
#pragma once

#include <vector>

#include "game/effects/particles/particlesystembase.h"

class gaParticleWorldSmoke : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 768;
    // The event type whose puffs are thinner and fade faster.
    static constexpr int32_t kPushChallenge = 27;
    struct ParticleSideRecord {
        elVec3 velocity{0, 0, 0};
        elVec3 drift{0, 0, 0};
        float spinRate = 0, growthRate = 1, fadeRate = 0.1f, floorHeight = 0;
    };

    gaParticleWorldSmoke();

    bool isEmpty() const override { return liveCount == 0; }
    // `carPosition` is the emitting car's world position; `amount` its skid.
    void emit(const elVec3& position, const elVec3& velocity, const float colour[4], const elVec3& carPosition,
              float amount, int32_t surfaceKind);
    void update(float dt);
    void clear();
    // The sheet cell of a surface kind, with k the slots the search skipped.
    static int32_t surfaceCell(int32_t surfaceKind, uint32_t k);
    void resetParticle(uint32_t i);

    std::vector<ParticleSideRecord> side;
    uint32_t randomState = 0;
    int32_t liveCount = 0;
};
