#include "game/events/eventshadow.h"

#include "game/level/levelenvironment.h"

namespace {

// The level's shadow colour (which also becomes the current global one) and
// its ambient shadow colour, as the level pushes them into every shadow.
const gaLevelEnvironment* takeLevelColours(elVisualShadow& shadow) {
    const gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env) return nullptr;
    shadow.setColour(env->shadowColour);
    shadow.colours[1] = env->shadowAmbientColour;
    return env;
}

}  // namespace

elSSP<elVisualShadow> gaMakeJetShadow(const char* shadowModel) {
    elSSP<elVisualShadow> shadow(new elVisualShadow());
    shadow->shadowModel = elModelResource(shadowModel ? shadowModel : "");
    // Four flags, as a car's body shadow has them: the draw flag ahead of the
    // model, receive-all (the jet flies over the whole scene, so every
    // surface takes its shadow), the shadow flag (a shadow map of its own) and
    // the fourth of the closing flags.
    shadow->flags1[0] = 1;
    shadow->flags2[1] = 1;
    shadow->flags2[2] = 1;
    shadow->flags3[3] = 1;
    shadow->shadowTag = -1;
    takeLevelColours(*shadow);
    return shadow;
}

elSSP<elVisualShadow> gaMakeSnowballShadow(const elModelResource& ballModel) {
    elSSP<elVisualShadow> shadow(new elVisualShadow());
    shadow->shadowModel = ballModel;
    if (const gaLevelEnvironment* env = takeLevelColours(*shadow)) shadow->thirdModel = env->shadowMapModel;
    shadow->casterRange = kSnowballShadowRange;
    return shadow;
}
