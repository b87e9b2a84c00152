// gaEntityLauncher: the start rig of launcher tracks. It pulls the first
// player's car back during the countdown, fires with exhaust flames, lights
// and a sound, and leaks steam while it waits.
//
// Made by the level environment with the particle sets (start type 2), reset
// and updated by it, driven by the race intro (startExhaust, setSteamLeaks,
// playFire).
#pragma once

#include <cstdint>

#include "engine/audio/audio.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "game/level/levelparticles.h"

class elVisual3d;
class elVisualLight;

// What the launcher needs of the first player's car, installed by the
// players' owner. Unset hooks mean "no car".
struct gaLauncherCarHooks {
    float (*length)() = nullptr;  // the car's length value
    elMatrix43 (*transform)() = nullptr;
    void (*place)(const elMatrix43& transform) = nullptr;
    // Advances the car's launcher counter by the step.
    void (*advanceCounter)(float step) = nullptr;
};

class gaEntityLauncher : public virtual elSSPBase {
public:
    static constexpr int32_t kSlots = 12;
    static constexpr const char* kSlotNames[kSlots] = {
        "VFX_Right1", "VFX_Right2", "VFX_Right3", "VFX_Left1",  "VFX_Left2",  "VFX_Left3",
        "VFX_Steam1", "VFX_Steam2", "VFX_Steam3", "VFX_Steam4", "VFX_Steam5", "VFX_Steam6",
    };
    static constexpr const char* kNodesModel = "misc/launcher/launcher_nodes";
    static constexpr const char* kBarModel = "misc/launcher/launcher_bar";
    static constexpr const char* kPipesModel = "misc/launcher/launcher_pipes";

    using CarHooks = gaLauncherCarHooks;
    static inline CarHooks carHooks;
    static constexpr const char* kFireSound = "launcherFire";
    // Makes the fire sound from the game's sound table; installed by the audio side.
    // Unset, or a name the table lacks, leaves the launcher silent.
    static inline elSSP<elAudio> (*makeFireSound)(const char* name) = nullptr;

    gaEntityLauncher();
    ~gaEntityLauncher() override;
    gaEntityLauncher(const gaEntityLauncher&) = delete;
    gaEntityLauncher& operator=(const gaEntityLauncher&) = delete;

    void reset();
    void startExhaust(float seconds);
    void setSteamLeaks(bool on);
    // The intro's firing stage: the fire sound plays and the launcher counts
    // as fired.
    void playFire();
    void updateBar();
    void updateEffects();

    uint8_t active = 0;
    uint8_t barHeld = 0;
    uint8_t fired = 0;
    elSSP<gaLevelEffect> effects[kSlots];
    float startDelay[kSlots] = {};
    float burnTime[kSlots] = {};
    float burnLength[kSlots] = {};
    elSSP<elVisualLight> lights[kSlots];
    elSSP<elVisual3d> pipesModel;
    elSSP<elVisual3d> barModel;
    float barTime = 0.0f;
    elMatrix43 transform;
    elVec3 carPosition;
    elVec3 compressedCarPosition;
    elVec3 carOffset;
    elSSP<elAudio> fireSound;
};
