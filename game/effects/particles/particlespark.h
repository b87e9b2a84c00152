// A car's sparks: a ring of 16 stretched additive sparks kept relative to
// the car, thrown when it scrapes or collides.
#pragma once

#include <vector>

#include "game/effects/particles/particlesystembase.h"

class gaParticleSpark : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 16;
    struct ParticleSideRecord {
        elVec3 velocity{0, 0, 0};
        elVec3 localPosition{0, 0, 0};
        float stretchFactor = 0;
    };

    gaParticleSpark();

    bool isEmpty() const override { return liveMask == 0; }
    // Writes `count` sparks at the cursor, live or not; positions relative to
    // the car; `dt` is the frame time the first stretch is made with.
    void emit(int32_t count, const elVec3& localPosition, const elVec3& direction, float speedScale, bool precise,
              float dt = 1.0f / 60.0f);
    // Moves the visual to the car and the sparks on by dt.
    void update(const elVec3& carPosition, float dt);
    void clear();

    std::vector<ParticleSideRecord> side;
    uint32_t randomState = 0;
    uint32_t liveMask = 0;
};
