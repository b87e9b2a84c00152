// The drift zones: the donut pad (drift round the pad to light its ring), the
// rail slide (drift inside the box) and the drift gate (drift through the
// plate between flame-spouting gate models).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/drift/driftzone.h"

// The donut pad's node callback: the ring segments and the glow nodes.
class gaNodeDriftDpad : public gaNodeDrift {
public:
    void bindNodes(const std::vector<std::string>& nodeNames) override;
    void updateNodes(std::vector<uint8_t>& nodeBytes) const override;
    void step(float dt) override;
    void setGlowRates(float rate);
    std::vector<Segment> glows;
};

class gaTriggerDriftDpad : public gaTriggerDrift {
    EL_BLOCK_POOLED(gaTriggerDriftDpad, elPoolId::gaTriggerDriftDpad)
public:
    static constexpr int32_t kMessage = 3;
    gaTriggerDriftDpad(const char* name, const elMatrix43& transform, const char* model, int32_t points,
                       bool scaleVisual);
    void update() override;
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override;
    void whileInside(int32_t car, const elVec3& point) override;
    void setState(uint32_t oldState, uint32_t newState) override;
    void applyStateModel() override;
    void onCompletionDone() override { changeState(4); }
    gaNodeDrift* nodes() override { return node.get(); }

    // The car's angle round the pad (0 to 2 pi) and its segment; false within
    // one unit of the centre or facing straight away from it.
    bool segmentAt(const elMatrix43& car, float& angle, int32_t& segment) const;

    std::unique_ptr<gaNodeDriftDpad> node;
};
EL_BLOCK_POOL_BIND(gaTriggerDriftDpad)

class gaTriggerDriftRslide : public gaTriggerDrift {
    EL_BLOCK_POOLED(gaTriggerDriftRslide, elPoolId::gaTriggerDriftRslide)
public:
    static constexpr int32_t kMessage = 5;
    gaTriggerDriftRslide(const char* name, const elMatrix43& transform, const char* model, int32_t points,
                         bool scaleVisual);
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override;
    void onEnter(int32_t car, const elVec3& point) override;
    void whileInside(int32_t car, const elVec3& point) override;
    void setState(uint32_t oldState, uint32_t newState) override;
    void onCompletionDone() override;
    bool scalesVisual() const override { return false; }
    gaNodeDrift* nodes() override { return &node; }

    gaNodeDrift node;  // binds no nodes and writes nothing
    bool fitted = false;
};
EL_BLOCK_POOL_BIND(gaTriggerDriftRslide)

class gaTriggerDriftGate : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerDriftGate, elPoolId::gaTriggerDriftGate)
public:
    static constexpr int32_t kMessage = 2;
    static constexpr int32_t kMaxModels = 64;
    gaTriggerDriftGate(const char* name, const elMatrix43& transform, const char* model, int32_t points);
    void update() override;
    void reset() override;
    void onEnter(int32_t car, const elVec3& point) override;

    // Whether a car at a transform approaches the gate (the three distance and
    // facing bands).
    bool approachedBy(const elMatrix43& car) const;

    uint8_t scored = 0;
    uint8_t boosted = 0;
    float boostTime = 0.0f;
    float rearmTime = 0.0f;
    int32_t points = 0;
    int32_t modelCount = 0;
    std::string model;
    std::vector<elMatrix43> models;  // where each gate model stands
    uint32_t spouts = 0;             // updates that spouted flames
};
EL_BLOCK_POOL_BIND(gaTriggerDriftGate)
