// gaTriggerCameraTrigger: a rectangle that steers the camera of the car that
// crosses it. It plays a fixed shot from a named camera set-up, switches to an
// in-race camera, places the world boom camera at an offset, changes the field
// of view of a running fixed shot, or plays a slowed-down action cut for a
// while. All but the action cut are replay triggers: they act only while the
// manager's replay cameras are on and are deleted before a replay scene loads.
#pragma once

#include <cstdint>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/names/token.h"
#include "game/trigger/triggerbase.h"

class gaTriggerCameraTrigger : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerCameraTrigger, elPoolId::gaTriggerCameraTrigger)
public:
    enum Action : uint32_t {
        kFixedShot = 0,
        kChase = 1,
        kChaseFar = 2,
        kBonnet = 3,
        kBumper = 4,
        kBoomLeft = 5,
        kBoomRight = 6,
        kBoomBack = 7,
        kBoomFront = 8,
        kHelicopter = 9,
        kFov = 10,
        kActionCut = 11,
    };
    static constexpr float kDefaultMinSpeed = 20.1168f;  // 45 mph
    static constexpr float kMphToMs = 0.44704f;
    static constexpr float kCutTimeScale = 0.3f;
    static constexpr int32_t kHudReason = 11;

    gaTriggerCameraTrigger(const char* name, const elMatrix43& transform);
    void update() override;
    void reset() override;
    void onEnter(int32_t car, const elVec3& point) override;

    // The action a "CarCamTrigger" word gives; "highFollow", "left", any other
    // word or none: the left boom.
    static uint32_t actionOfCamMode(const char* word);

    float debugColour[4] = {1, 1, 1, 1};
    elToken setup;
    uint32_t action = kFixedShot;
    float newFov = -1.0f;
    float duration = -1.0f;
    elVec3 offset;
    float holdTimers[kTriggerMaxViews] = {};
    int32_t savedCameras[kTriggerMaxViews];
    // The car whose cut runs in that view (its controller gets the camera back).
    int32_t holdCars[kTriggerMaxViews];
    float minSpeed = kDefaultMinSpeed;
    float velocityThreshold = 0.8f;
    uint8_t airOnly = 1;

private:
    void startActionCut(int32_t car, int32_t view);
};
EL_BLOCK_POOL_BIND(gaTriggerCameraTrigger)
