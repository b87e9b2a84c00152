// The services the level factories hand their objects to: the respawn points, the
// level environment, the trigger manager, sounds, effects, the hub and the props.
// Each owner installs its entry point; a factory skips a step whose service is
// absent, as it does when the service object does not exist.
#pragma once
#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/names/token.h"

struct gaVfxCue;

// A drift trigger of a "DriftObject" entity: kind 0 donut pad, 1 rail slide, 2 hot
// spots, 3 drift gate.
struct gaDriftTriggerDesc {
    int32_t kind = 0;
    const char* name = "";
    elMatrix43 transform;
    elModelResource model;
    int32_t points = 0;
    bool scaleVisual = true;
};

// A physics trigger of a wall piece.
struct gaPhysTriggerDesc {
    elVec3 collisionOffset;
    elMatrix43 transform;
    const char* name = "";
    int32_t index = 0;
    const char* collisionResource = "";
    const char* visualResource = "";
    // Null when the piece has no effect cue; the trigger keeps its own copy.
    const gaVfxCue* effectCue = nullptr;
    const char* nodeName = nullptr;
};

// A "VFX" entity: an effect instance running a script, kept by name.
struct gaVfxDesc {
    float cullDistance = 0.0f;
    elLinkName name;
    const char* scriptPath = "";
    elMatrix43 transform;
    bool active = false;
};

struct gaLevelFactoryServices {
    static inline void (*addRespawnPoint)(const elVec3& position, const elVec3& direction) = nullptr;
    static inline void (*setStartTransform)(const elMatrix43& transform, const elName& grid) = nullptr;
    static inline void (*setFinishLine)(const elVec3& position) = nullptr;
    static inline void (*addSnowCuboid)(const elMatrix43& transform) = nullptr;
    static inline void (*addLightingZone)(const elMatrix43& transform) = nullptr;
    static inline void (*addFinishLineTrigger)(const char* name, const elMatrix43& transform, int32_t style,
                                               bool delayUntilOnGround) = nullptr;
    static inline void (*addDriftTrigger)(const gaDriftTriggerDesc& desc) = nullptr;
    static inline void (*addPhysTrigger)(const gaPhysTriggerDesc& desc) = nullptr;
    static inline void (*addPASystem)(const elMatrix43& transform) = nullptr;
    static inline void (*addSoundEmitter)(const elAudioName& sample, float minDistance, float maxDistance,
                                          const elVec3& position) = nullptr;
    static inline void (*addVfx)(const gaVfxDesc& desc) = nullptr;
    // Only while the hub state exists: menu type 0 event select, 2 archives, 3 career.
    static inline void (*setHubAnchor)(int32_t menuType, const elVec3& position) = nullptr;
    static inline void (*addPushPlane)(const elVec3& normal, float d) = nullptr;
    // The current event's id name.
    static inline const char* (*eventIdName)() = nullptr;
    // The points-table value of a message at a value.
    static inline float (*messagePoints)(int32_t message, float value) = nullptr;

    // Forgets every entry (tests).
    static void clear();
};
