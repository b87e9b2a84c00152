// The snow field: eight particles that are always alive and the list of
// snow volumes (boxes) the level's snow entities add.
#pragma once

#include <vector>

#include "engine/core/math/matrix43.h"
#include "game/effects/particles/particlesystembase.h"

class gaParticleWorldSnow : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 8;
    struct SnowVolume {
        elMatrix43 box;  // axis rows of full extent, then the centre
        elVec3 normals[6];
        float distances[6] = {};
        // Inside when every plane has normal . p + distance >= 0.
        bool contains(const elVec3& p) const;
    };

    gaParticleWorldSnow();

    void addVolume(const elMatrix43& boxTransform);
    void update(float) {}

    std::vector<SnowVolume> volumes;
};
