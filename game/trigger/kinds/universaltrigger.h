// gaTriggerUniversal: the level designer's scripted trigger. A car entering
// starts a set of timed cues, each after its own delay and for its own time:
// scripted effects, sounds, animated objects and animated colliding
// obstacles; it may also call one function other game code hooked onto it.
// A cue targets one object named in the entity, or many listed for the
// trigger in "config/universal_trigger".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerbase.h"

// The universal trigger's cues (the level factories' cue records carry what the
// scene entity says; these carry the resolved targets and the running phase).
// Phases of every cue: 0 not started, 1 waiting for its offset, 2 running, 3 done.
struct gaUniversalVfxCue {
    elMatrix43 transform;
    std::string name;
    std::string filePath;
    void* instance = nullptr;
    float startOffset = 0.0f;
    float duration = 0.0f;
    float timer = 0.0f;
    int32_t phase = 0;
};

struct gaUniversalSfxCue {
    std::string name;
    void* sound = nullptr;  // released by the trigger
    float startOffset = 0.0f;
    float timer = 0.0f;
    int32_t phase = 0;
};

struct gaUniversalAnimCue {
    std::string name;
    float startOffset = 0.0f;
    float duration = 0.0f;
    void* target = nullptr;
    float timer = 0.0f;
    int32_t phase = 0;
};

// The entity's properties as the universal trigger keeps them.
struct gaUniversalSetup {
    bool isCallbackTrigger = false;
    bool isSingleActivation = false;
    bool multipleVfxTargets = false;
    bool multipleSoundTargets = false;
    bool multipleAnimTargets = false;
    gaUniversalVfxCue vfx;
    gaUniversalSfxCue sound;
    gaUniversalAnimCue anim;
    gaUniversalAnimCue obstacle;
};

class gaTriggerUniversal : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerUniversal, elPoolId::gaTriggerUniversal)
public:
    enum State : int32_t { kIdle = 0, kInside = 2, kLeft = 3, kFinished = 4, kSpent = 5 };

    gaTriggerUniversal(const char* name, const elMatrix43& transform, const gaUniversalSetup& setup);
    ~gaTriggerUniversal() override;
    void onLoaded() override;
    void update() override;
    void reset() override;
    void onEnter(int32_t car, const elVec3& point) override;
    void onExit(int32_t car) override;

    void activate();
    void stopAll();

    // One step of a cue over t seconds: whether it still runs.
    static bool stepVfx(gaUniversalVfxCue& cue, float t);
    static bool stepAnim(gaUniversalAnimCue& cue, float t);
    static bool stepObstacle(gaUniversalAnimCue& cue, float t);
    static bool stepSound(gaUniversalSfxCue& cue, float t);

    struct Action {
        void* cue;
        bool (*step)(void* cue, float t);
    };

    int32_t state = kIdle;
    bool multipleAnimTargets = false;
    bool multipleSoundTargets = false;
    bool multipleVfxTargets = false;
    bool isCallbackTrigger = false;
    bool isSingleActivation = false;
    std::vector<Action> actions;
    gaUniversalAnimCue animCue;
    gaUniversalSfxCue soundCue;
    gaUniversalVfxCue vfxCue;
    gaUniversalAnimCue obstacleCue;
    std::vector<gaUniversalAnimCue> animCues;
    std::vector<gaUniversalSfxCue> soundCues;
    std::vector<gaUniversalVfxCue> vfxCues;

private:
    void resolveEffects();
    void resolveAnimObjects();
    void resolveSounds();
};
EL_BLOCK_POOL_BIND(gaTriggerUniversal)
