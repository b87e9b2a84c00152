#pragma once
// What the car's damage needs of areas the vehicle code cannot see: the
// level's destructible scenery and its smash points, the screen effect of a
// hit, the level's particle bursts and the break sound. The game's wiring
// installs them; an unset hook does nothing (no destructibles, no points, no
// effect), which is what tests and tools get.

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

class elPhysBody;

struct gaCarDamageServices {
    // True when the level's destructible-object manager holds objects.
    static inline bool (*destructiblesPresent)() = nullptr;
    // Smash points of an impact (with the manager's own cool-down), 0 for none.
    static inline uint32_t (*smashPoints)(float strength) = nullptr;
    // Scores points as the fixed smash message for a player.
    static inline void (*scoreSmash)(uint32_t points, int32_t player) = nullptr;
    // The collision screen effect of a local view (0..11), strength 0..1.
    static inline void (*collisionScreenEffect)(int32_t view, float strength) = nullptr;
    // False while the race holds pad rumble back.
    static inline bool (*rumbleAllowed)() = nullptr;
    // A one-shot of the driving-sound table at a position with a pitch offset
    // (entry 6 is breaking glass), at the profile's sound-effect volume.
    static constexpr int32_t kGlassSound = 6;
    static inline void (*playDrivingSound)(int32_t entry, const elVec3& position, float pitch) = nullptr;
    // The level environment's bursts.
    static inline void (*glassParticles)(const elVec3& position, const elVec3& direction, const elVec3& velocity,
                                         float sizeMin, float sizeMax, int32_t count, float groundHeight,
                                         const float colour[4]) = nullptr;
    static inline void (*partsParticles)(const elVec3& position, const elVec3& velocity, const elVec3& normal,
                                         float strength) = nullptr;
    static inline void (*damageParticles)(const elVec3& position, const elVec3& velocity, float strength) = nullptr;
    // Debris spread along a line (a lost wing): two amounts (count, speed) and an RGBA colour.
    static inline void (*debris)(const elVec3& from, const elVec3& to, float count, float speed,
                                 const float colour[4]) = nullptr;
    // A hit of the vehicle on a level body (destructible scenery of kind 8, or one of
    // its collision parts of kind 12) at a world point with the hit's contact impulse.
    static inline void (*recordLevelImpact)(elPhysBody* body, const elVec3& point, float magnitude) = nullptr;
    // The local pose of an animation channel at a frame, clamped to the last
    // key; false when the animation has no such channel.
    static inline bool (*sampleBonePose)(const char* animation, const char* channel, float frame,
                                         elMatrix43& out) = nullptr;
};
