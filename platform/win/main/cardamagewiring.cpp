// The car damage skeleton samples its damage animation through the visual
// resources' animations, and exploding props read their animation's length there.
#include "platform/win/main/engineservices.h"

#include "engine/core/resourceregistry.h"
#include "game/props/propservices.h"
#include "game/vehicle/cardamageservices.h"
#include "platform/win/visual/animation.h"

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
    gaPropServices::animationLength = [](const char* name) -> float {
        if (!name || !name[0]) return 0.0f;
        wsAnimationHandle animation = elResourceRegistry<wsAnimation>::instance().acquire(elAnimationResource(name), false);
        return animation.isLoaded() ? float(animation->lengthFrames()) : 0.0f;
    };
}
