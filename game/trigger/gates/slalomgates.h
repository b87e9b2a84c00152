// Stand-alone slalom gates: the random gate (shows and hides itself on random
// timers), the skid-pan gate (counts only while drifting, once per race) and
// the speed gate (scores once per race, in any order).
#pragma once

#include <string>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/gates/gatelook.h"
#include "game/trigger/triggerbase.h"

// The node callback that fades the whole model: every node's opacity byte
// is the gate's fader value x 255.
class gaGateFadeNodes : public elVisual3dNodeCallback {
public:
    explicit gaGateFadeNodes(const float& value) : m_value(value) {}
    void updateNodes(int32_t pass, elMatrix43* matrices, uint8_t* opacity, uint32_t count) override;
    void bindNodes(const elModelNodeRecord*, const int32_t*, const elMatrix43*, uint32_t, void*) override {}

private:
    const float& m_value;
};

class gaTriggerSlalomRand : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerSlalomRand, elPoolId::gaTriggerSlalomRand)
public:
    gaTriggerSlalomRand(const char* name, const elMatrix43& transform, float showMin, float showMax, float hideMin,
                        float hideMax);
    ~gaTriggerSlalomRand() override { look.releaseVisual(); }
    void update() override;
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override {
        look.shown = live;
        look.sync();
    }
    void onEnter(int32_t car, const elVec3& point) override;
    void setShown(bool on);

    gaGateLook look;
    float fader = 0.0f;  // opacity of every node, 0..1
    gaGateFadeNodes faderNodes{fader};
    bool shown = false;
    bool passed = false;
    float showTimeMin, showTimeMax, hideTimeMin, hideTimeMax;
    float phaseTimer = 0.0f;
    float targetFade = 0.0f;
    std::string activeModel, inactiveModel;
};
EL_BLOCK_POOL_BIND(gaTriggerSlalomRand)

class gaTriggerSlalomSkidPan : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerSlalomSkidPan, elPoolId::gaTriggerSlalomSkidPan)
public:
    gaTriggerSlalomSkidPan(const char* name, const elMatrix43& transform);
    ~gaTriggerSlalomSkidPan() override { look.releaseVisual(); }
    void update() override;
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override {
        look.shown = live;
        look.sync();
    }
    void onEnter(int32_t car, const elVec3& point) override;

    gaGateLook look;
    float fader = 0.0f;
    gaGateFadeNodes faderNodes{fader};
    bool passed = false;
    float targetFade = 1.0f;
    std::string activeModel, inactiveModel;
};
EL_BLOCK_POOL_BIND(gaTriggerSlalomSkidPan)

class gaTriggerSlalomSpeed : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerSlalomSpeed, elPoolId::gaTriggerSlalomSpeed)
public:
    gaTriggerSlalomSpeed(const char* name, const elMatrix43& transform);
    ~gaTriggerSlalomSpeed() override { look.releaseVisual(); }
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override {
        look.shown = live;
        look.sync();
    }
    void onEnter(int32_t car, const elVec3& point) override;

    gaGateLook look;
    gaSlalomNodes nodes;
    gaGateNodeCallback<gaSlalomNodes> nodeCallback{nodes};
    bool passed = false;
    std::string activeModel, inactiveModel;
};
EL_BLOCK_POOL_BIND(gaTriggerSlalomSpeed)

// The fader's opacity byte for every node of the model (value x 255).
uint8_t faderByte(float value);
