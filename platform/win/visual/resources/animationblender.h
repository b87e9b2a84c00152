// Turns the animation state of one model instance into node matrices: the
// enabled blend layers of the visual's skeleton sampled, blended per node by
// weight, adjusted by the skeletal callbacks and chained to world matrices;
// without a skeleton, the model's own animation on the nodes that have
// channels. Also builds the skinning palette of each skin.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"
#include "platform/win/visual/resources/animation.h"
#include "platform/win/visual/resources/model.h"

// What self-advancing layers advance by: step count x (30 / frame rate) x
// frame seconds, nothing while paused.
struct wsBlendClock {
    bool paused = true;
    uint32_t steps = 1;
    float frameRate = 60;
    float frameSeconds = 0;
};

struct wsBlendLayerSlot {
    wsAnimationHandle handle;
    wsAnimation* animation = nullptr;  // null when the animation did not load
    std::vector<int32_t> channels;     // per node, -1 without a channel
    std::vector<elMatrix43> matrices;
    std::vector<uint8_t> done;
    std::vector<float> weights;
    std::vector<wsBonePose> poses;
};

class wsAnimationBlender : public virtual elSSPBase {
public:
    explicit wsAnimationBlender(wsModel* model);
    ~wsAnimationBlender() override;

    // Blends `visual`'s skeleton (or plays `modelAnimation` without one) at
    // `seconds`; the world matrices hold the result.
    void blend(elVisual3d* visual, wsAnimation* modelAnimation, float seconds, const wsBlendClock& clock = {});
    // Sixteen floats per joint: the 4x4 transpose of inverse bind then world.
    void buildSkinPalette(uint32_t skin, float* out) const;

    uint32_t nodeCount() const { return static_cast<uint32_t>(m_world.size()); }
    const elMatrix43* worldMatrices() const { return m_world.data(); }
    const elMatrix43* localMatrices() const { return m_local.data(); }
    const std::vector<wsBlendLayerSlot>& slots() const { return m_slots; }

private:
    void prepareSlot(wsBlendLayerSlot& slot, elSkeletalBlendLayer& layer);
    void chainWorld();

    elSSP<wsModel> m_model;
    std::vector<wsBlendLayerSlot> m_slots;
    std::vector<uint8_t> m_active;
    std::vector<elMatrix43> m_world;
    std::vector<elMatrix43> m_local;
    std::vector<float> m_totalWeight;
    std::vector<std::vector<int32_t>> m_skinJoints;
    std::vector<elMatrix43> m_chain;
    std::vector<int32_t> m_parents;
    std::vector<uint8_t> m_worldDone;
};
