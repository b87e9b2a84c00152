// Gate chains: gaTriggerGate (one box gate) and gaGateManager (the level's gates).
//
// Entering a gate opens (marks active) the gates it links to; leaving it
// switches the gate off until the next reset. When a local car has entered a
// gate and then stays outside every gate for more than 3.0 s, the first local
// player is reset and every gate starts over.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/level/entitymanager.h"
#include "game/trigger/triggerbase.h"

class gaTriggerGate : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerGate, elPoolId::gaTriggerGate)
public:
    gaTriggerGate(const char* name, const elMatrix43& transform);
    ~gaTriggerGate() override;

    void update() override;
    void reset() override;
    void onEnter(int32_t car, const elVec3& point) override;
    void onExit(int32_t car) override;

    void resolveLinks(const std::vector<gaTriggerGate*>& gates);

    int32_t gateId = 0;
    std::vector<int32_t> linkIds;
    std::vector<gaTriggerGate*> linkedGates;
    bool active = false;
    bool startActive = false;
};
EL_BLOCK_POOL_BIND(gaTriggerGate)

class gaGateManager : public gaEntityManager::Listener {
public:
    static gaGateManager* instance() { return s_instance; }
    static gaGateManager* create();
    static void destroy();

    gaGateManager();
    ~gaGateManager() override;

    void onScenesLoading() override {}
    // Resolves every gate's link ids.
    void onScenesLoaded() override;

    void addGate(gaTriggerGate* gate);
    // A gate leaves the manager (it is being deleted).
    void removeGate(gaTriggerGate* gate);
    void update();
    void resetAllGates();

    std::vector<gaTriggerGate*> gates;
    int32_t carsInside = 0;
    float outsideTime = 0.0f;
    bool gateEntered = false;

private:
    static inline gaGateManager* s_instance = nullptr;
};
