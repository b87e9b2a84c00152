// gaTriggerTripwire: a laser beam stretched between two explosive barrels.
// A car breaking the beam lights a short fuse; when it burns out, or as soon
// as a barrel is already breaking, the beam fades away and both barrels are
// blown into the air.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerbase.h"

class gaPropBase;

class gaTriggerTripwire : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerTripwire, elPoolId::gaTriggerTripwire)
public:
    static constexpr const char* kBeamModel = "Misc/LaserGate/LaserGate";
    static constexpr const char* kSound = "destructibles/explosion/EXP_FireBarrel.wav";
    static constexpr const char* kBarrelConfig = "LaserBarrel";

    // The props side, installed by the game's wiring: a "LaserBarrel" prop
    // made and registered under a name at a transform (null without that
    // configuration), whether a barrel's break is pending, and blowing one up.
    static inline gaPropBase* (*makeBarrel)(const char* name, const elMatrix43& transform) = nullptr;
    static inline bool (*barrelBreakPending)(gaPropBase* barrel) = nullptr;
    static inline void (*blowBarrel)(gaPropBase* barrel) = nullptr;

    gaTriggerTripwire(const char* name, const elMatrix43& transform, float timeDelay);
    void update() override;
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override { beamShown = live; }
    void onEnter(int32_t car, const elVec3& point) override;

    // Where the beam stands: facing the entity's Z axis, X scaled to the beam length.
    elMatrix43 beamMatrix;
    bool beamShown = false;
    // The beam's fade (node opacity = value x 255).
    float fade = 0.0f;
    bool tripped = false;
    float targetFade = 1.0f;
    float timeDelay = 0.0f;
    float fuse = 0.0f;
    bool skipBarrelCheck = true;
    std::vector<gaPropBase*> barrels;  // owned by the prop manager
    // The barrels' placements (right, left) and names, made or not.
    elMatrix43 barrelTransforms[2];
    std::string barrelNames[2];
};
EL_BLOCK_POOL_BIND(gaTriggerTripwire)
