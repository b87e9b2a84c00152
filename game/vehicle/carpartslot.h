#pragma once
// gaCarPartSlot: a timed effect of the car that plays a model borrowed from
// the level effects' exhaust-model pool (the backfire flames). Without the
// pool service a slot never starts.

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"
#include "game/vehicle/effects/careffectservices.h"


class gaCarPartSlot {
public:
    gaCarPartSlot() = default;
    ~gaCarPartSlot() { stop(); }
    gaCarPartSlot(const gaCarPartSlot&) = delete;
    gaCarPartSlot& operator=(const gaCarPartSlot&) = delete;

    // Takes a model from the exhaust pool when the slot holds none and plays it
    // from the start; false when the pool has none to give.
    bool start();
    // Hides the model and hands it back to its pool.
    void stop();
    // Advances a running slot and places its model; stops it at its length.
    void update(const elMatrix43& transform, float frameTime);
    bool running() const { return time >= 0.0f; }

    elSSP<elVisual3d> visual;
    float time = -1.0f;  // seconds since start, below 0 idle
    float length = 0.0f;  // seconds
    float framesPerSecond = 30.0f;
    int32_t pool = -1;  // -1 holds no pooled model
    uint8_t active = 0;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
