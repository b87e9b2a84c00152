// Glass and wreck shards thrown over a plane (windscreen glass, aerial
// debris, wing debris), with a mirror system that follows the shards.
#pragma once

#include <vector>

#include "game/effects/particles/particlesystembase.h"

class gaParticleWindow : public gaParticleSystemBase {
public:
    static constexpr uint32_t kCapacity = 256;
    struct ParticleSideRecord {
        elVec3 velocity{0, 0, 0};
        float gravity = 0, spinRate = 0, floorHeight = 0;
    };

    // The mirror: a pool of 256 records that follows the shards; its alive
    // bits are never set, only its count.
    class warpProxy : public elParticleSystem {
    public:
        warpProxy();
        bool isEmpty() const override { return liveCount == 0; }
        virtual void setWord(int32_t) {}
        int32_t liveCount = 0;
    };

    // 1: the whole texture; 4: a random column of four per shard.
    explicit gaParticleWindow(int32_t cellCount);
    ~gaParticleWindow() override;

    bool isEmpty() const override { return liveCount == 0; }
    void emit(const elVec3& axisA, const elVec3& origin, const elVec3& direction, float floorHeight, int32_t count,
              const float spread[2], float gravity, float sizeScale, const float colour[4], const elVec3& axisB);
    void update(float dt);
    void clear();
    // The mirror's visual is in no view; owners release it with this.
    void releaseMirror();

    std::vector<ParticleSideRecord> side;
    elSSP<elVisualParticle> mirrorVisual;
    int32_t liveCount = 0;
    elSSP<warpProxy> mirror;
    uint32_t randomState = 0;
};
