#pragma once
// The ground of a level while the level environment is not part of the game:
// the level's landscape collision model "tracks/<track id>/<level>" as a
// static body, or, when the level has none, an endless flat ground at height 0 so
// that a race on an empty level still starts and ends. Either is also the
// collision device's ground.
#include <memory>

#include "engine/core/memory/ssp.h"
#include "engine/physics/gaphys.h"

class elCollisionPrimitive3d;

class gaTrackGround {
public:
    gaTrackGround() = default;
    ~gaTrackGround();
    gaTrackGround(const gaTrackGround&) = delete;
    gaTrackGround& operator=(const gaTrackGround&) = delete;

    // Builds the ground of the event set-up's level in the physics world.
    void load();
    void unload();

    bool fromModel = false;
    std::unique_ptr<gaPhys> body;
    elSSP<elCollisionPrimitive3d> primitive;

    static inline gaTrackGround* current = nullptr;
};
