/*
 * Fills a trigger's cues from its scene properties, turning absent text keys into empty strings
 * and absent numbers into zero. The universal reader sets every cue and flag. The wall-piece
 * reader sets only the name and the effect cue, leaving the other cues as they were.
 */
#include "game/level/factories/triggereffectlist.h"

#include "game/level/factories/sceneprops.h"

namespace {

// A null text, from an absent or non-text key, becomes an empty string so the cue can hold it.
std::string effectText(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

gaTriggerEffectList::gaTriggerEffectList(const elMatrix43* entityTransform) : transform(entityTransform) {}

void gaTriggerEffectList::readUniversal(const char* entityName, const elScenePropertyList& p) {
    using namespace gaSceneProps;
    triggerName = effectText(entityName);
    animation.name = effectText(text(p, "ANMName"));
    animation.startOffset = number(p, "ANMStartOffset");
    animation.duration = number(p, "ANMDuration");
    gAnimation.name = effectText(text(p, "GANMName"));
    gAnimation.startOffset = number(p, "GANMStartOffset");
    gAnimation.duration = number(p, "GANMDuration");
    sound.name = effectText(text(p, "SFXName"));
    sound.startOffset = number(p, "SFXStartOffset");
    effect.instanceName = effectText(text(p, "VFXName"));
    effect.scriptName = effectText(text(p, "VFXFilePath"));
    effect.startOffset = number(p, "VFXStartOffset");
    effect.duration = number(p, "VFXDuration");
    // Without a transform the effect keeps whatever transform it already had.
    if (transform) effect.transform = *transform;
    // Kept as it is spelled: the scene files carry the key with "Mm".
    animationToSeveral = flagOf(p, "ANMMmultipleTargets") ? 1 : 0;
    soundToSeveral = flagOf(p, "SFXMultipleTargets") ? 1 : 0;
    effectToSeveral = flagOf(p, "VFXMultipleTargets") ? 1 : 0;
    callBackTrigger = flagOf(p, "IsCallBackTrigger") ? 1 : 0;
    singleActivation = flagOf(p, "IsSingleActivation") ? 1 : 0;
}

bool gaTriggerEffectList::readWallPiece(const char* entityName, const elScenePropertyList& p) {
    using namespace gaSceneProps;
    triggerName = effectText(entityName);
    // The trigger name is set even when the piece is refused, and in that case the effect is left
    // untouched.
    if (!has(p, "VFXName")) return false;
    effect.instanceName = effectText(entityName);
    // Here "VFXName" is the script, whereas readUniversal uses it as the instance name.
    effect.scriptName = effectText(text(p, "VFXName"));
    if (transform) effect.transform = *transform;
    effect.startOffset = number(p, "VFXStartOffset");
    effect.duration = number(p, "VFXDuration");
    return true;
}
