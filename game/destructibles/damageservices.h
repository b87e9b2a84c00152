// What destructible scenery needs of the rest of the game, installed by the game's
// wiring (gaInstallDestructiblesWiring). Unset hooks do nothing.
#pragma once

#include <cstdint>

#include "engine/core/math/vec.h"

class elMatrix43;
class elRandomMT;
class gaPhys;

struct gaDamageServices {
    // Seconds of the current sub-step.
    static inline float (*frameSeconds)() = nullptr;
    // Seconds since the race reset.
    static inline float (*raceClock)() = nullptr;
    // The game's generators.
    static inline elRandomMT* (*randomMT)() = nullptr;
    static inline uint32_t* (*randomWord)() = nullptr;
    // The first player's vehicle body (impacts and sparks are measured from it).
    static inline gaPhys* (*firstVehicleBody)() = nullptr;
    // The local pose of a bone at a frame of an animation; false when the animation
    // has no track for it (the pose then stays identity).
    static inline bool (*sampleBonePose)(const char* animation, const char* bone, float frame, elMatrix43& out) = nullptr;
    // One of the driving sounds (entry 0..6 of the driving sound table) at a position
    // with a pitch offset: with the profile's sound volume, or at volume 1.
    static inline void (*playDrivingSound)(int32_t entry, const elVec3& position, float pitch,
                                           bool profileVolume) = nullptr;
    // Smash points as a fixed message (id 67) for player 0.
    static inline void (*scoreSmash)(uint32_t points) = nullptr;
};
