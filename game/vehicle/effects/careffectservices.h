#pragma once
// The level-effect services the car's own effects call: the shared model
// pools, the smoke and puff systems, the flame treads and the surface build-up
// table. The effects and level sides install them; a car without them lays no
// smoke or treads and borrows no models, which is what tests and tools want.

#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"

struct gaCarEffectServices {
    // A model of a level effects pool (0: exhaust models), null when the pool is empty.
    static inline elSSP<elVisual3d> (*acquirePooledModel)(int32_t pool) = nullptr;
    static inline void (*releasePooledModel)(int32_t pool, const elSSP<elVisual3d>& model) = nullptr;
    // count puffs of smoke at a point, each displaced by up to 1.5 m.
    static inline void (*spawnPuffs)(const elVec3& at, int32_t count, const float colour[4], float size) = nullptr;
    // One puff of the level's side-skid smoke for a player; false when the
    // level has no side-skid system.
    static inline bool (*emitSkidPuff)(int32_t player, const elVec3& at, const elVec3& velocity,
                                       const elColour& colour, float size, int32_t surface) = nullptr;
    // A point of flame tread `tread` (player x 2 + side).
    static inline void (*addTreadPoint)(int32_t tread, bool fire, const elVec3& at, const elVec3& normal,
                                        float width) = nullptr;
    // The level's build-up speed (m/s) and rate (per second) of a surface kind 0..15.
    static inline bool (*buildUpOf)(int32_t surface, float& speed, float& rate) = nullptr;
    // The OR of the surface flags of the level's surfaces (0x2 dirt, 0x10 snow
    // and ice, 0x200 sand, 0x800 gravel).
    static inline uint32_t (*surfaceMask)() = nullptr;
    // A puff of the level's engine smoke at a point, standing still, with the two
    // values the smoke takes (the second window's minimum and the window's range).
    static inline void (*emitEngineSmoke)(const elVec3& at, float first, float second) = nullptr;
    // The race's effects switch: the cars' side-skid and engine smoke go out only
    // while it answers true (unset: always).
    static inline bool (*raceEffectsOn)() = nullptr;
    // The level's kick-up speed window and second window, in mph.
    static inline void (*kickupWindows)(float& min, float& max, float& min2, float& max2) = nullptr;
};
