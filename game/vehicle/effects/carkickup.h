#pragma once
// gaCarEmitter: a particle emitter of the car's surface effects as the car
// sees it (kick-up per surface and wheel, rooster tails, wheel sparks). The
// effects side installs the maker; a car built without one throws nothing.

#include <cstdint>
#include <memory>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

class gaCarEmitter {
public:
    virtual ~gaCarEmitter() = default;
    virtual void setEmitting(bool on) = 0;
    virtual bool emitting() const = 0;
    virtual void setTransform(const elMatrix43& m) = 0;
    // It still has particles or emits: the per-frame work runs only then.
    virtual bool alive() const = 0;
    virtual void update(const elVec3& referenceVelocity) = 0;
    virtual void killAllParticles() = 0;
    // The three scales of the emission (first, second, third).
    float scale[3] = {1.0f, 1.0f, 1.0f};

    // An emitter of the particle script, not emitting, in every player view
    // and registered with the snapshots; null when the script does not exist.
    static inline std::unique_ptr<gaCarEmitter> (*make)(const char* script) = nullptr;
};
