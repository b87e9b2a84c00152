// The car damage skeleton samples its damage animation through the visual
// resources' animations; exploding props read their animation's length there, and
// animated level objects sample their first track.
#include "platform/win/main/engineservices.h"

#include <algorithm>

#include "engine/core/files/resourceregistry.h"
#include "game/level/obstacles/levelanimations.h"
#include "game/props/propservices.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "platform/win/visual/resources/animation.h"

void wsInstallCarDamageWiring() {
    gaCarDamageServices::sampleBonePose = [](const char* name, const char* channel, float frame, elMatrix43& out) {
        if (!name || !channel) return false;
        wsAnimationHandle animation = elResourceRegistry<wsAnimation>::instance().acquire(elAnimationResource(name), false);
        if (!animation.isLoaded()) return false;
        const int32_t c = animation->findChannel(channel);
        if (c < 0) return false;
        // Not looped: a time at the length answers the last key.
        return animation->sampleNode(c, frame / 30.0f, false, nullptr, out);
    };
    gaLevelAnimations::frameCountHook = [](const elAnimationResource& name) -> int32_t {
        wsAnimationHandle animation = elResourceRegistry<wsAnimation>::instance().acquire(name, false);
        return animation.isLoaded() ? int32_t(std::min<uint32_t>(animation->lengthFrames(), 0x7FFFFFFFu)) : 0;
    };
    gaLevelAnimations::sampleTrackHook = [](const elAnimationResource& name, float frame, bool loop, elMatrix43& pose) {
        wsAnimationHandle animation = elResourceRegistry<wsAnimation>::instance().acquire(name, false);
        if (!animation.isLoaded() || animation->channelCount() == 0) return false;
        return animation->sampleNode(0, frame / 30.0f, loop, nullptr, pose);
    };
    gaPropServices::animationLength = [](const char* name) -> float {
        if (!name || !name[0]) return 0.0f;
        wsAnimationHandle animation = elResourceRegistry<wsAnimation>::instance().acquire(elAnimationResource(name), false);
        return animation.isLoaded() ? float(animation->lengthFrames()) : 0.0f;
    };
}
