// Hot-spot pads and their manager. At most one pad of a level is lit at a
// time: the manager draws pads at random without repeats until each has had
// its turn and gives the pad a lifetime. A lit pad shows a scrolling light
// beam and rising particles; a local car held on it fills its segments one
// after another and scores when all are full.
//
// States: 0 off, 6 appearing, 1 lit, 2 filling, 3 completed, 4 interrupted,
// 5 disappearing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/drift/driftzone.h"

class gaNodeDriftHpad : public gaNodeDrift {
public:
    void bindNodes(const std::vector<std::string>& nodeNames) override;
    void updateNodes(std::vector<uint8_t>& nodeBytes) const override;
    void step(float dt) override;
    bool bound = false;
    float fadeValue = 0.0f;
    float fadeRate = 0.0f;
};

class gaTriggerDriftHpad : public gaTriggerDrift {
    EL_BLOCK_POOLED(gaTriggerDriftHpad, elPoolId::gaTriggerDriftHpad)
public:
    static constexpr int32_t kMessage = 6;
    static constexpr int32_t kBeamRows = 11;

    gaTriggerDriftHpad(const char* name, const elMatrix43& transform, const char* model, int32_t points,
                       bool scaleVisual);
    void update() override;
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override;
    void setState(uint32_t oldState, uint32_t newState) override;
    void applyStateModel() override;
    void onCompletionDone() override { changeState(4); }
    gaNodeDrift* nodes() override { return node.get(); }

    // The beam mesh: 11 rows of two vertices; alpha per row (0.1 at the ends,
    // 0.6 in the middle).
    static float beamRowAlpha(int32_t row);
    void resetBeam();

    bool beamShown = false;
    elMatrix43 beamTransform;
    elVec3 beamBase[2 * kBeamRows];
    float beamV[2 * kBeamRows] = {};  // second texture coordinate per vertex
    std::unique_ptr<gaNodeDriftHpad> node;
    float activeTime = 0.0f;
    float holdTime = 1.0f;
    float holdLeft = 0.0f;
    float fillTime = 3.0f;
    float segmentTime = 0.0f;
    uint32_t nextSegment = 0;
    int32_t started = 0;

private:
    void makeNode();
};
EL_BLOCK_POOL_BIND(gaTriggerDriftHpad)

class gaHpadManager {
public:
    static gaHpadManager* instance() { return s_instance; }
    // Create-if-absent, as the level loader asks for it.
    static gaHpadManager* create();
    static void destroy();
    virtual ~gaHpadManager();

    void addPad(gaTriggerDriftHpad* pad);
    void update();
    void resetForRace();
    void pick();

    std::vector<gaTriggerDriftHpad*> pads;  // owned by the trigger manager
    std::vector<gaTriggerDriftHpad*> bag;
    gaTriggerDriftHpad* current = nullptr;
    float wait = 0.0f;

private:
    static inline gaHpadManager* s_instance = nullptr;
};
