// Glows and flares over hot-spot pads: additive blue-green particles that
// brighten towards a target colour and fade to black at the end of their
// life, kept at about 0.4 flares per glow.
#pragma once

#include <vector>

#include "engine/core/math/matrix43.h"
#include "game/effects/particles/particlesystembase.h"

class gaParticleHotSpot : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 260;
    struct ParticleSideRecord {
        elVec3 velocity{0, 0, 0};
        float timeLeft = 0, lifetime = 0;
        float targetColour[4] = {0, 0, 0, 0};
        uint8_t isFlare = 0;
    };

    explicit gaParticleHotSpot(uint32_t* randomWord = nullptr);

    // Four particles per call.
    void emit(const elVec3& velocity, const elMatrix43& nodeTransform, const elVec3& localOffset);
    void update(float dt);
    // Every particle gone and both kind counts back to 0, so a restart keeps
    // the mix.
    void clear();

    std::vector<ParticleSideRecord> side;
    int32_t flareCount = 0;
    int32_t glowCount = 0;
    uint32_t* random;
};
