// A visual's skeleton: the blend layers the animation blender mixes, each with
// its animation, weight, time and bone mask.
#pragma once

#include <cstdint>

#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/token.h"

class elSkeletalCallback;

class elSkeletalBlendLayer : public virtual elSSPBase {
    EL_BLOCK_POOLED(elSkeletalBlendLayer, elPoolId::elSkeletalBlendLayer)
public:
    elSkeletalBlendLayer() = default;
    ~elSkeletalBlendLayer() override;

    // Bit n set keeps node n out of this layer; nodes past 127 are never masked.
    bool masks(uint32_t node) const { return node < 128 && ((boneMask[node / 32] >> (node % 32)) & 1u); }
    void setMask(uint32_t node, bool masked);

    elSkeletalCallback* callback = nullptr;  // asked for adjustLayerBone
    elAnimationResource animation;
    float weight = 0.0f;
    float time = 0.0f;     // frames
    uint32_t length = 0;   // frames, filled by the blender when it loads the animation
    uint32_t boneMask[4] = {0, 0, 0, 0};
    uint8_t enabled = 0;
    uint8_t loop = 0;
    uint8_t selfAdvancing = 0;
};
EL_BLOCK_POOL_BIND(elSkeletalBlendLayer)

class elSkeletal : public virtual elSSPBase {
    EL_BLOCK_POOLED(elSkeletal, elPoolId::elSkeletal)
public:
    elSkeletal() = default;
    ~elSkeletal() override;

    // A new layer appended to the list; null only when memory is exhausted.
    elSSP<elSkeletalBlendLayer> createBlendLayer();
    // For every layer index present in both: enabled, self-advancing, weight,
    // bone-mask bits 0..3, time, loop and length; the target's callback is
    // cleared. Nothing when the target has fewer layers or the source none.
    static void copyLayerStates(const elSkeletal* from, elSkeletal* to);

    elSkeletalCallback* callback = nullptr;  // owned by the game
    vectorfast<elSSP<elSkeletalBlendLayer>> layers;
    uint8_t flag = 0;
};
EL_BLOCK_POOL_BIND(elSkeletal)
