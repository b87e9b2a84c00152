// Bits thrown about by impacts (vehicle damage, car parts, ball sparks): one
// configurable system, falling, bouncing once on their floor, spinning,
// flipping and stretching as the level asks.
#pragma once

#include <vector>

#include "game/effects/particles/particlesystembase.h"

class gaParticleWorldGeneric : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 512;
    struct ParticleSideRecord {
        elVec3 velocity{0, 0, 0};
        float gravity = 0, floorHeight = 0, bounce = 0, timer = 0, drag = 0, angle = 0, spinRate = 0,
              stretchScale = 0, fadeRate = 0, flipPhase = 0, flipRate = 0;
        uint8_t stopOnLanding = 0, stretchOn = 0, flipOn = 0;
    };

    gaParticleWorldGeneric(bool stretchFlag, float sizeMin, float sizeMax, float spinMax);

    bool isEmpty() const override { return liveCount == 0; }
    void emit(const elVec3& position, const elVec3& velocity, float sizeScale, float drag, float lifetime,
              const float colour[4], float floorHeight, bool gravityOn, float timer, bool stopOnLanding,
              float stretchLength, float rowChance);
    void update(float dt);
    void clear();

    float sizeMin, sizeMax;
    std::vector<ParticleSideRecord> side;
    int32_t liveCount = 0;
    uint32_t randomState = 0;
    float cellU = 0, cellV = 0, cellWidth = 1, cellHeight = 1;
    int32_t columns = 1, rows = 1;
    uint8_t stretchFlag;
    float spinMax;
    float flipMin = 0, flipMax = 0;
};
