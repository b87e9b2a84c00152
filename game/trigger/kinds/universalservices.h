// What the universal trigger reaches outside the trigger area: the level's
// scripted effects (VFX map), animated objects, animated colliding obstacles
// and positioned sounds. Each side installs its hooks when it exists; an
// unset hook finds nothing and does nothing, so a trigger whose targets
// cannot be reached only runs its activation callback.
//
// The scripted effects and the level effects manager are not built yet:
// until they are, no effect is found or created and effect cues never start.
#pragma once

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

struct gaUniversalServices {
    // Effects of the level VFX map, by name; create makes one from
    // "scripts/vfx/<file>" at a transform and enters it in the map.
    static inline void* (*findEffect)(const char* name) = nullptr;
    static inline void* (*createEffect)(const char* name, const char* scriptPath, const elMatrix43& transform) = nullptr;
    // Cull distance 300 and switched off, after finding or creating.
    static inline void (*prepareEffect)(void* effect) = nullptr;
    static inline void (*setEffectActive)(void* effect, bool on) = nullptr;
    static inline bool (*effectPosition)(void* effect, elVec3& out) = nullptr;

    // Animated objects: by name; play; stop (playing cleared, stopped set,
    // sound stopped); rewind to frame 0 and stop.
    static inline void* (*findAnimObject)(const char* name) = nullptr;
    static inline void (*playAnimObject)(void* object) = nullptr;
    static inline void (*stopAnimObject)(void* object) = nullptr;
    static inline void (*rewindAnimObject)(void* object) = nullptr;

    // Animated colliding obstacles (the gauntlet's).
    static inline void* (*findObstacle)(const char* name) = nullptr;
    static inline void (*playObstacle)(void* obstacle) = nullptr;
    static inline void (*stopObstacle)(void* obstacle) = nullptr;
    static inline void (*rewindObstacle)(void* obstacle) = nullptr;

    // Sounds made from "config/audio" entries; placed, played, polled,
    // stopped and released.
    static inline void* (*createSound)(const char* name) = nullptr;
    static inline void (*placeSound)(void* sound, const elVec3& position) = nullptr;
    static inline void (*playSound)(void* sound) = nullptr;
    static inline bool (*soundPlaying)(void* sound) = nullptr;
    static inline void (*stopSound)(void* sound) = nullptr;
    static inline void (*releaseSound)(void* sound) = nullptr;

    // Unhooks everything (tests).
    static void clear();
};
