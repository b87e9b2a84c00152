// gaTriggerDrift: the base of the drift zones a local player completes by
// drifting (donut pad, hot-spot pad, rail slide). A numbered state, one model
// per state, a visual shown per view while the zone is live and a node
// callback that lights the model's numbered segments.
//
// States: 1 ready, 2 running (a car inside), 3 completed, 4 interrupted; 0, 5
// and 6 belong to the hot-spot pad.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/trigger/drift/driftnodes.h"
#include "game/trigger/triggerbase.h"

class gaTriggerDrift : public gaTriggerBase {
public:
    static constexpr int32_t kStates = 7;

    gaTriggerDrift(int32_t kind, const char* name, const elMatrix43& transform, const char* model, int32_t points,
                   bool scaleVisual);
    ~gaTriggerDrift() override;

    void update() override;
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override;
    void onEnter(int32_t car, const elVec3& point) override;
    void onExit(int32_t car) override;

    // Added operations, in slot order.
    virtual void onFrame() {}
    // The kind's reaction; the new state is stored already.
    virtual void setState(uint32_t oldState, uint32_t newState) = 0;
    virtual void applyStateModel();
    virtual bool scalesVisual() const { return scaleVisual != 0; }
    virtual void onCompletionDone() {}
    virtual void preloadModels();

    // Stores the new state and tells the kind.
    void changeState(uint32_t newState);
    // The node callback, made on first need by the kind.
    virtual gaNodeDrift* nodes() { return nullptr; }

    uint32_t state = 1;
    int32_t points = 0;
    std::string stateModels[kStates];
    std::string currentModel;
    std::string entityModel;
    // The zone's visual as the views see it: made on the first live link.
    struct Visual {
        bool made = false;
        bool shown = false;
        bool perClockAnimation = false;
        uint32_t viewMask = 0;
        std::string model;
        elMatrix43 transform;  // orthonormal
        elVec3 scale{1, 1, 1};  // the entity's axis lengths when the zone scales its visual
        std::vector<uint8_t> nodeBytes;
    } visual;
    elMatrix43 zoneTransform;
    int32_t lastCar = -1;
    float completionTime = 0.0f;
    uint8_t scaleVisual = 1;

protected:
    // Binds the node callback to the visual's model nodes.
    void bindVisualNodes();
};

// The shared model helpers over the race's model queries.
float driftModelAnimationLength(const std::string& model);
