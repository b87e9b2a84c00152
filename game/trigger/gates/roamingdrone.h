// gaTriggerRoamingDrone: a small hovering drone that wanders between random
// points of its box, pauses, turns to face the first local player and now and
// then hops restlessly. A trigger only so the manager updates it while a
// culling volume holding it is active.
#pragma once

#include <string>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerbase.h"

class gaTriggerRoamingDrone : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerRoamingDrone, elPoolId::gaTriggerRoamingDrone)
public:
    gaTriggerRoamingDrone(const char* name, const elMatrix43& transform, const char* model);
    ~gaTriggerRoamingDrone() override;

    void update() override;
    void reset() override;

    void pickTarget();
    void aim();
    void fly();
    void bob();
    void addAngles(float a, float b, float c);
    void applyAttitude();

    std::string model;
    // The drone's placement (its visual's matrix): translation the position,
    // rotation the attitude.
    elMatrix43 placement;
    elVec3 target, previousTarget, wanderOrigin;
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    float waitTimer = 0.0f;
    float legLength = 0.0f;
    float speed = 0.0f;
    int32_t hopCounter = 0;
    uint8_t moving = 0;
    uint8_t jittering = 0;
    bool sound = false;  // the looping "drone" sound plays and follows the drone

    // Shared by all drones; every hovering drone's update advances it.
    static inline float droneBobPhase = 0.0f;
};
EL_BLOCK_POOL_BIND(gaTriggerRoamingDrone)
