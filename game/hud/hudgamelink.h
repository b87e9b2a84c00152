#pragma once
// What some HUD items read of the race that the HUD cannot reach itself (the
// players, the race manager, the profile and the input manager sit above it):
// service hooks the game's composition installs at start-up. An uninstalled
// hook reads as an empty race: no vehicle, state 0, touch scheme 0, no
// restart.
#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

// One local player's vehicle as the HUD reads it.
struct gaHUDVehicleState {
    // The vehicle body's world transform (rows right, up, forward, position).
    elMatrix43 transform;
    elVec3 velocity{0, 0, 0};
    // No ground contact and the air value not negative.
    bool airborne = false;
    // The player's own transform (its vehicle's, the position in the translation).
    elMatrix43 playerTransform;
};

struct gaHUDGameLink {
    // The vehicle of a local player; false when the player or vehicle is missing.
    static inline bool (*vehicleState)(int32_t localIndex, gaHUDVehicleState& out) = nullptr;
    // The state of a local player (0 without one).
    static inline int32_t (*playerState)(int32_t localIndex) = nullptr;
    // The profile's touch-control byte, whole (the readers take its low bits).
    static inline int32_t (*profileTouchByte)() = nullptr;
    // The input manager's restart: at once, or only as a request; either does
    // nothing in hot-seat play or while restarts are not allowed.
    static inline void (*restartEvent)(bool now) = nullptr;
    // The race manager's flag the car-control pad's visibility follows.
    static inline bool (*carControlPadFollows)() = nullptr;

    static bool vehicle(int32_t localIndex, gaHUDVehicleState& out) {
        return vehicleState && vehicleState(localIndex, out);
    }
    static int32_t stateOf(int32_t localIndex) { return playerState ? playerState(localIndex) : 0; }
    static int32_t touchByte() { return profileTouchByte ? profileTouchByte() : 0; }
    static void restart(bool now) {
        if (restartEvent) restartEvent(now);
    }
    static bool padFollows() { return carControlPadFollows && carControlPadFollows(); }
};
