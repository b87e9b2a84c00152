// gaTriggerGateElimination: each local pass knocks the last car out of the
// race; when the local player is last, its pass ends its own race. The gate
// model's lights show green while the local player is safe, a short blink,
// then red with a no-entry sign while it is last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/gates/finishline.h"
#include "game/trigger/gates/gatelook.h"
#include "game/trigger/triggerbase.h"

// The node callback of the gate model: binds ten nodes by name and drives
// their visibility, stretch and sideways push.
struct gaGateEliminationNodes {
    enum Slot {
        kScanLine, kGreenMain, kRedMain, kNoEntry, kMainRight, kMainLeft, kRedLeft, kRedRight, kGreenLeft, kGreenRight,
        kSlotCount
    };
    static const char* const kNodeNames[kSlotCount];

    elVec3 openOffset;
    bool lightsOn = false;
    int32_t node[kSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t blinksLeft = 0;
    float blinkOnTime = 0.0f;
    float blinkOffTime = 0.0f;
    float widthScale = 1.0f;

    bool green() const { return blinkOffTime > 0.0f || !lightsOn; }
    bool red() const { return blinksLeft <= 0 && lightsOn; }
    // Each node name takes the first still-free slot it matches, ignoring case.
    void bindNodes(const std::vector<std::string>& names);
    // One draw: node matrices and their visibility bytes (0 or 255).
    void updateNodes(elMatrix43* matrices, uint8_t* visible, int32_t count) const;
};

class gaTriggerGateElimination : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerGateElimination, elPoolId::gaTriggerGateElimination)
public:
    // modelWidth: width of the model's "GreenMain" node, 0 when unknown.
    gaTriggerGateElimination(const char* name, const elMatrix43& transform, const char* model, FinishStyle style,
                             float modelWidth);
    ~gaTriggerGateElimination() override;

    void update() override;
    // Kept as is: the base reset does not run (flags, inside mask and link
    // counters keep their values).
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override;
    void onEnter(int32_t car, const elVec3& point) override;
    void finish();
    // The lights: on while the local player is last, after two short blinks.
    void updateLights();

    gaGateLook look;
    uint32_t liveMask = 0;
    gaGateEliminationNodes nodes;
    gaGateNodeCallback<gaGateEliminationNodes> nodeCallback{nodes};
    int32_t lastLap = -1;
    int32_t finishStyle;
    bool fired = false;
    bool localPassed = false;
};
EL_BLOCK_POOL_BIND(gaTriggerGateElimination)
