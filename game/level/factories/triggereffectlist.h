// Timed effects that level triggers and wall pieces start when they fire: an animation
// of an animated object, a second animation, a sound and a visual effect, each with a
// start offset and a duration. Factories fill the list from the scene entity; the
// owners copy what they keep and play the cues.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"

class elScenePropertyList;

struct gaAnimCue {
    // The name of an animated object.
    std::string name;
    float startOffset = 0.0f;
    float duration = 0.0f;
    uint32_t state[3] = {};
};

struct gaSfxCue {
    std::string name;
    elSSP<elSSPBase> emitter;
    float startOffset = 0.0f;
    uint32_t state[2] = {};
};

struct gaVfxCue {
    elMatrix43 transform;
    // A key of the level's named effect map.
    std::string instanceName;
    // A file under "scripts/vfx/".
    std::string scriptName;
    uint32_t word = 0;
    float startOffset = 0.0f;
    float duration = 0.0f;
    uint32_t state[2] = {};
};

class gaTriggerEffectList {
public:
    // The transform is the entity's, valid while the factory's create runs.
    explicit gaTriggerEffectList(const elMatrix43* entityTransform);

    // Every cue of a universal trigger, from the entity's keys.
    void readUniversal(const char* entityName, const elScenePropertyList& properties);
    // The visual-effect cue of a wall piece: the entity's name as instance, "VFXName"
    // as script. False when the entity has no "VFXName" (the piece has no cue).
    bool readWallPiece(const char* entityName, const elScenePropertyList& properties);

    const elMatrix43* transform = nullptr;
    int32_t reserved = 0;
    gaAnimCue animation;
    gaAnimCue gAnimation;
    gaSfxCue sound;
    gaVfxCue effect;
    std::string triggerName;
    uint8_t animationToSeveral = 0;
    uint8_t soundToSeveral = 0;
    uint8_t effectToSeveral = 0;
    uint8_t callBackTrigger = 0;
    uint8_t singleActivation = 0;
};
