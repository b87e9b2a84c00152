/*
 * Answers an animation's frame count and its track-0 pose at a frame. Each query tries the
 * installed hook first, then falls back to the graphics device for the count or to the identity
 * for the pose.
 */
#include "game/level/obstacles/levelanimations.h"

#include "engine/graphics/graphicsdevice.h"

int32_t gaLevelAnimations::frameCount(const elAnimationResource& animation) {
    if (frameCountHook) return frameCountHook(animation);
    elGraphicsDevice* device = elGraphicsDevice::instance();
    int32_t frames = 0;
    float seconds = 0.0f;
    // A missing device, a failed query and a non-positive count all give 0, so callers never see a
    // negative frame count.
    if (!device || !device->getAnimationInfo(animation, frames, seconds, nullptr, true)) return 0;
    return frames > 0 ? frames : 0;
}

elMatrix43 gaLevelAnimations::sampleTrack(const elAnimationResource& animation, float frame, bool loop) {
    elMatrix43 pose;
    // The hook's pose is used only when it returns true; otherwise pose is overwritten with the
    // identity.
    if (sampleTrackHook && sampleTrackHook(animation, frame, loop, pose)) return pose;
    pose.setIdentity();
    return pose;
}
