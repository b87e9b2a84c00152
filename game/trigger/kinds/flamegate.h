// gaTriggerFlameGate: a row of flame nozzles across a plate that cycles
// through a smoking idle stage, a warning stage of short flame runs and a
// full-flame stage. A local car entering during full flames catches fire.
// The cycle only advances while a local player's camera looks toward the gate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerbase.h"

struct gaFlameGateSetup {
    std::string model;
    int32_t heat = 0;
    float stageMin[3] = {0, 0, 0};
    float stageMax[3] = {0, 0, 0};
};

class gaTriggerFlameGate : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerFlameGate, elPoolId::gaTriggerFlameGate)
public:
    static constexpr int32_t kMaxSegments = 64;
    struct Jet {
        int32_t segment;
        int32_t jet;
    };

    gaTriggerFlameGate(const char* name, const elMatrix43& transform, const gaFlameGateSetup& setup);
    void update() override;
    void reset() override;
    void onEnter(int32_t car, const elVec3& point) override;

    // Some local player's camera looks toward the gate.
    bool seen() const;
    // One emission into the level's shared flame or smoke system (counted).
    void emitFlame(int32_t segment, int32_t jet);
    void emitSmoke(int32_t segment, int32_t jet);

    bool burnt = false;
    int32_t stage = 0;
    float stageTime = 0.0f;
    bool boosted = false;
    float puffTime = 0.02f;
    float pickTime = 0.01f;
    std::vector<Jet> smokingJets;
    float runTime = 0.01f;
    float burstTime = 0.01f;
    int32_t runIndex = 0;
    float cooldown = 0.0f;
    int32_t heat = 0;
    float stageMin[3] = {0, 0, 0};
    float stageMax[3] = {0, 0, 0};
    int32_t segmentCount = 0;
    std::string model;
    std::vector<elMatrix43> segments;  // where each nozzle model stands
    uint32_t flames = 0;
    uint32_t smokes = 0;

private:
    float draw(float lo, float hi);
    uint32_t rawDraw();
};
EL_BLOCK_POOL_BIND(gaTriggerFlameGate)
