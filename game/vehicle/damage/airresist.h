#pragma once
// gaAirResistNode: the node callback of a car's air-resistance visual. The
// visual fades in and out as a whole: one value 0..1 moves toward a target at
// a set rate, hides every node while it is 0 and is every node's alpha.

#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcallbacks.h"

class gaAirResistNode : public elVisual3dNodeCallback {
public:
    explicit gaAirResistNode(elVisual3d* visual);
    ~gaAirResistNode() override;
    gaAirResistNode(const gaAirResistNode&) = delete;
    gaAirResistNode& operator=(const gaAirResistNode&) = delete;

    void setNodeMask(uint8_t* maskBytes, uint32_t count) override;
    void updateNodes(int32_t pass, elMatrix43* matrices, uint8_t* alphaBytes, uint32_t count) override;
    void updateAltNodes(int32_t pass, elMatrix43* matrices, uint8_t* alphaBytes, uint32_t count) override;
    void bindNodes(const elModelNodeRecord*, const int32_t*, const elMatrix43*, uint32_t, void*) override {}
    void bindAltNodes(const elModelNodeRecord*, const int32_t*, const elMatrix43*, uint32_t, void*) override {}
    bool isActive() override { return true; }

    // A new target with its duration; the same target keeps the rate it has.
    void fadeTo(float target, float seconds);
    // Moves the value toward the target by the rate times the frame time.
    void update(float dt);
    void reset();

    elSSP<elVisual3d> visual;
    float rate = 0.0f, target = 0.0f, value = 0.0f;
    uint8_t maskDirty = 1;
};
