// The particle systems and emitters the level environment shares between cars
// and level objects, seen through the few operations the environment needs.
//
// The systems themselves (storage, simulation, drawing) belong to the effects
// side. It puts them in place by installing makers with
// gaLevelEnvironment::setParticleMakers; a level loaded while no maker is
// installed simply has no such system, and every spawn into it does nothing.
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"

// The shared systems of a level, in the order they are made.
enum class gaLevelParticleKind : int32_t {
    glass,       // windshield glass (window system, value 1)
    damage,      // vehicle damage (generic system)
    parts,       // flying parts (generic system)
    aerial,      // aerial shards (window system, value 1)
    wingTrail,   // jet wing trails (window system, value 4)
    skidSmoke,   // side-skid smoke
    foamBall,    // foam balls (debris system)
    ball,        // small balls (generic system)
    flameSpout,  // draws itself
    smokeSpout,  // draws itself
    hotSpot,     // draws itself
    snow,        // the snow field
    destructFoam,   // destruction smoke, draws itself
    destructCrate,  // destruction smoke, draws itself
    count
};

// One emission into a system. Fields a system does not use are ignored.
struct gaParticleEmit {
    elVec3 position;
    elVec3 velocity;
    elVec4 colour{1, 1, 1, 1};
    float sizeFactor = 1.0f;
    float drag = 0.0f;
    float floorHeight = -10000.0f;
    elVec3 planeDirection{0, 1, 0};  // window systems
    int32_t count = 1;            // window systems: shards in one emission
    float values[5] = {0, 0, 0, 0, 0};  // pass-through values of the caller
};

class gaLevelParticleSystem : public virtual elSSPBase {
public:
    ~gaLevelParticleSystem() override = default;
    // The per-frame step by the frame time.
    virtual void update(float seconds) = 0;
    // Back to the state of a new race.
    virtual void reset() = 0;
    // Every live particle removed.
    virtual void empty() = 0;
    virtual bool isEmpty() const = 0;
    virtual void emit(const gaParticleEmit& emit) = 0;
    // Lets go of what the system holds that holds it in turn (its own
    // visual), before the level drops it.
    virtual void release() {}
};

// A scripted particle emitter (the smash effects).
class gaLevelEmitter : public virtual elSSPBase {
public:
    ~gaLevelEmitter() override = default;
    virtual void setEmitting(bool on) = 0;
    virtual bool isEmitting() const = 0;
    virtual void update(float seconds) = 0;
    // Removes the live particles and resets the emitter's state.
    virtual void killAllParticles() = 0;
    virtual elMatrix43 getTransform() const = 0;
    virtual void setTransform(const elMatrix43& transform) = 0;
};

// A scripted visual effect placed in the level (the launcher's exhausts and
// steam leaks).
class gaLevelEffect : public virtual elSSPBase {
public:
    ~gaLevelEffect() override = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual void resetEmitters() = 0;
    virtual void update(float seconds) = 0;
};

struct gaLevelParticleMakers {
    gaLevelParticleSystem* (*system)(gaLevelParticleKind kind) = nullptr;
    // From a particle script name such as "vfx/smashMetal".
    gaLevelEmitter* (*emitter)(const char* script) = nullptr;
    // From an effect script name, with cull distance and placement.
    gaLevelEffect* (*effect)(const char* script, float cullDistance, const elMatrix43& transform) = nullptr;
};

// Switches of a particle visual (elVisualCustomBase::flags) the level sets:
// the global particle colour leaves a visual with the own-colour switch
// alone.
constexpr int kOwnColourSwitch = 2;
constexpr int kAlternateShaderSwitch = 3;
constexpr int kThirdDrawSwitch = 4;
