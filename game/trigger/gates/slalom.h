// The slalom course: gaTriggerSlalom (one gate of the course) and
// gaSlalomManager (the course order, the current gate and the shown gates).
//
// The current gate and the two after it are shown; a gate entered out of
// order or driven past counts the gates before it as missed; the course wraps
// to its first gate on every lap but the last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/gates/gatelook.h"
#include "game/trigger/triggerbase.h"

class gaTriggerSlalom : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerSlalom, elPoolId::gaTriggerSlalom)
public:
    gaTriggerSlalom(const char* name, const elMatrix43& transform, int32_t shape, int32_t index);
    ~gaTriggerSlalom() override;

    // Kept as is: the base reset does not run, so the inside mask and link
    // counters keep their values; the manager's setCurrentGate shows gates again.
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override;
    void onEnter(int32_t car, const elVec3& point) override;

    gaGateLook look;
    gaSlalomNodes nodes;
    gaGateNodeCallback<gaSlalomNodes> nodeCallback{nodes};
    float startDistance = 0.0f;
    float trackDistance = 0.0f;
    int32_t gateIndex = 0;
    bool passed = false;
    bool shown = false;
    std::string activeModel;
    std::string inactiveModel;
};
EL_BLOCK_POOL_BIND(gaTriggerSlalom)

class gaSlalomManager {
public:
    static gaSlalomManager* instance() { return s_instance; }
    static gaSlalomManager* create();
    static void destroy();

    gaSlalomManager();
    ~gaSlalomManager();

    void addGate(gaTriggerSlalom* gate);
    void removeGate(gaTriggerSlalom* gate);
    void sortGates();
    void setCurrentGate(uint32_t index, bool wrap);
    // The fades, the gate driven past, then every gate's look handed to its visual.
    void update();
    void onGatePassed(int32_t gateIndex, bool valid);
    void missGatesUpTo(uint32_t last);
    void scoreGate();
    // Whether passing a gate wraps: laps remain for the first local player.
    bool wrapNow() const;

    void startFadeIn(gaTriggerSlalom* gate);
    void startFadeOut(gaTriggerSlalom* gate);

    std::vector<gaTriggerSlalom*> gates;
    uint32_t currentGate = 0;
    bool driftOnly = false;
    bool finished = false;
    bool wrapGates = false;
    std::vector<gaTriggerSlalom*> fadingIn;
    std::vector<gaTriggerSlalom*> fadingOut;

private:
    void updateCourse();
    static inline gaSlalomManager* s_instance = nullptr;
};

// The byte a fade moves per update: the unscaled frame time x 255 x 4.
uint8_t slalomFadeStep();
