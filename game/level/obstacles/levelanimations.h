// What animated level objects ask of their animations: the frame count and the pose
// of track 0 at a frame. The visual side installs a sampler; without one the frame
// count comes from the graphics device and the pose is the identity.
#pragma once
#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/names/token.h"

struct gaLevelAnimations {
    static inline int32_t (*frameCountHook)(const elAnimationResource& animation) = nullptr;
    static inline bool (*sampleTrackHook)(const elAnimationResource& animation, float frame, bool loop,
                                          elMatrix43& pose) = nullptr;

    // The animation's frame count, 0 when it does not load.
    static int32_t frameCount(const elAnimationResource& animation);
    // Track 0 at a frame; the identity when it cannot be sampled.
    static elMatrix43 sampleTrack(const elAnimationResource& animation, float frame, bool loop);
};
