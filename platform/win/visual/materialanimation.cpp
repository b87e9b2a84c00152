/*
 * Adapts a loaded wsAnimation to the shaders' mesh animation interface; it holds only a reference,
 * so the animation must outlive it.
 */
#include "platform/win/visual/materialanimation.h"

#include "platform/win/visual/resources/animation.h"

namespace {

// Tracks 0 and 1 move the texture, track 2 turns it.
constexpr uint32_t kTextureTracks = 0x7;

}  // namespace

uint32_t wsMaterialAnimation::meshAnimationFlags(uint32_t channel) const {
    const wsAnimFileData& file = m_animation.file();
    if (channel >= file.channels.size()) return 0;
    // Bit t is set for each track t that holds keys; an out-of-range channel reports 0.
    uint32_t flags = 0;
    for (int t = 0; t < kAnimTrackCount; ++t)
        if (file.channels[channel].tracks[size_t(t)].keyCount > 0) flags |= 1u << t;
    return flags;
}

float wsMaterialAnimation::sampleMeshProperty(uint32_t channel, uint32_t property, float time) const {
    if (channel >= m_animation.channelCount() || property >= uint32_t(kAnimTrackCount)) return 0.0f;
    return m_animation.sampleTrack(int(property), int32_t(channel), time, true);
}

bool wsMaterialAnimation::sampleTextureAnimation(uint32_t channel, float time, float* transform4,
                                                 float* translation2) const {
    // When only the offset tracks have keys, sampleTexture leaves transform4 as the caller set it.
    if (!(meshAnimationFlags(channel) & kTextureTracks)) return false;
    // sampleTexture takes the offset before the rotation, hence the swapped argument order.
    m_animation.sampleTexture(int32_t(channel), time, translation2, transform4);
    return true;
}
