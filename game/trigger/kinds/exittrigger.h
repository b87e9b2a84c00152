// gaTriggerExitTrigger: a plate that ends the run of a car driving through
// it, typically the way out of a wall-of-death ring. Entering starts a
// per-car delay; meanwhile the car may be thrown into a skid-out, the camera
// holds a fixed shot from where it was, restarts are off and the race clocks
// stop. When the delay runs out the race ends.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerbase.h"

class gaTriggerExitTrigger : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerExitTrigger, elPoolId::gaTriggerExitTrigger)
public:
    static constexpr float kMinDelay = 0.0001f;
    static constexpr float kDefaultSkidOutSpeed = 35.7632f;  // 80 mph
    static constexpr float kBrakeSpeed = 44.704f;            // 100 mph

    struct Record {
        float timeLeft = 0.0f;
        bool spinSide = false;
        bool crashed = false;
        int32_t car = -1;
    };

    gaTriggerExitTrigger(const char* name, const elMatrix43& transform);
    ~gaTriggerExitTrigger() override;
    void update() override;
    void reset() override;
    void onEnter(int32_t car, const elVec3& point) override;

    float delay = kMinDelay;
    int32_t previousCamera = 3;
    bool allowSkidOuts = false;
    bool isOneWay = false;
    bool alwaysCrash = false;
    std::map<int32_t, Record> exitingCars;
    float reqSkidOutSpeed = kDefaultSkidOutSpeed;

private:
    void takeFixedShot(int32_t car);
    void skidOut(Record& record);
};
EL_BLOCK_POOL_BIND(gaTriggerExitTrigger)
