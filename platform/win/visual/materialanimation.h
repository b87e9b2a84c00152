// A model's material animation as the shaders read it: the channel a
// material is bound to (by its name cut at "_FB") answers its animated
// alpha and its texture offset and rotation at a time in seconds.
#pragma once

#include <cstdint>

#include "platform/win/graphics/shaders/shadersources.h"

class wsAnimation;

class wsMaterialAnimation : public wsMeshAnimationSource {
public:
    explicit wsMaterialAnimation(const wsAnimation& animation) : m_animation(animation) {}

    // Bit n: track n of the channel has keys (bit 8: the alpha factor).
    uint32_t meshAnimationFlags(uint32_t channel) const override;
    // Track `property` of the channel at the time, looped; 0 without keys.
    float sampleMeshProperty(uint32_t channel, uint32_t property, float time) const override;
    // The texture rotation and offset at the time, looped; false when the
    // channel animates neither.
    bool sampleTextureAnimation(uint32_t channel, float time, float* transform4, float* translation2) const override;

private:
    const wsAnimation& m_animation;
};
