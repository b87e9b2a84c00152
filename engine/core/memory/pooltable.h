// The table of every block pool in the program, with its static block count.
//
// The table is data: an entry exists for each pooled class, whether or not
// that class has been written yet. A class takes its pool by declaring
// EL_BLOCK_POOLED(Class, id) inside its definition and EL_BLOCK_POOL_BIND(Class)
// after it; the bind records the class's size, so that the start-up warm-up
// can make the chunks of the engine pools before the first object exists.
#pragma once

#include "engine/core/memory/blockpool.h"

#include <cstddef>
#include <cstdint>

enum class elPoolId : uint16_t {
    // Engine pools, in the order of the start-up warm-up.
    elVisual2d,
    elVisual2d_child,
    elVisual2d_group,
    elVisual3d,
    elVisualDecal,
    elVisualLight,
    elVisualShader,
    elVisualParticle,
    elVisualShadow,
    elVisualGlow,
    elVisualGroup,
    elSkeletal,
    elSkeletalBlendLayer,
    elVisualCustom,
    wsParticleContext,
    wsCustomContext,
    wsDecalContext,
    wsLightContext,
    wsVisual2dContext,
    wsVisual3dContext,
    wsVisual3dContextCombined,
    wsPostFxFlareContext,
    wsPostFxRecord,  // the post-processing manager's records

    // Pools made by their owners.
    elScriptContext,
    wsAudio,
    wsMusic,
    wsAudioVoice,
    wsPlane3dPrimitive,
    wsTrimeshPrimitive,
    gaOnlineTransaction,
    onlineSpare1,
    onlineSpare2,

    // Level-entity pools, sized by their factories and purged at level teardown.
    gaEntityAnimObj,
    gaEntityGauntlet,
    gaTriggerAirCircle,
    gaTriggerBloom,
    gaTriggerBulletObjectUpdater,
    gaTriggerCameraTrigger,
    gaTriggerCullingVolume,
    gaTriggerDeathPlane,
    gaTriggerDragRaceEnd,
    gaTriggerDragRaceParachuteZone,
    gaTriggerDriftDpad,
    gaTriggerDriftGate,
    gaTriggerDriftHpad,
    gaTriggerDriftPoints,
    gaTriggerDriftRslide,
    gaTriggerExitTrigger,
    gaTriggerFlameGate,
    gaTriggerForgetMagic,
    gaTriggerGate,
    gaTriggerGateElimination,
    gaTriggerGateSpeedCheck,
    gaTriggerInteractZone,  // shared with gaTriggerDriverBay and gaTriggerDriverSelect
    gaTriggerPhys,
    gaTriggerPickup,
    gaTriggerProp,
    gaTriggerRampJump,
    gaTriggerReverb,
    gaTriggerRoamingDrone,
    gaTriggerScene,
    gaTriggerSlalom,
    gaTriggerSlalomRand,
    gaTriggerSlalomSkidPan,
    gaTriggerSlalomSpeed,
    gaTriggerSnapshot,
    gaTriggerTimeTrialCheckpoint,
    gaTriggerTripwire,
    gaTriggerUniversal,

    count
};

enum class elPoolGroup : uint8_t {
    engineWarmUp,  // made by warmUpPools, in table order
    owner,         // made by the owning subsystem
    level,         // reserved per level, purged at teardown
};

struct elPoolTableEntry {
    const char* name;
    uint32_t staticCount;
    elPoolGroup group;
};

class elPoolTable {
public:
    static constexpr size_t kCount = static_cast<size_t>(elPoolId::count);

    static const elPoolTableEntry& entry(elPoolId id);

    // The pool record of an entry; made on first use, never destroyed (blocks
    // may still be released while the process ends).
    static elBlockPool& pool(elPoolId id);

    // Records the size of the class that owns the pool; true.
    static bool bind(elPoolId id, size_t blockSize);

    // The bound class size, 0 while no class has bound the pool.
    static size_t boundSize(elPoolId id);

    // Makes the chunk of a bound pool (take one block and give it back);
    // nothing for an unbound pool.
    static void warm(elPoolId id);

    // Sets a bound pool's count and makes its chunk while it is untouched.
    static void reserve(elPoolId id, uint32_t count);

    static void destroy(elPoolId id);
};

// Inside a pooled class: allocation and release through the class's pool.
// Allocation failure yields a null new-expression, never an exception.
#define EL_BLOCK_POOLED(Class, Id)                                                    \
public:                                                                               \
    static constexpr elPoolId kPoolId = Id;                                           \
    static void* operator new(size_t size) noexcept                                   \
    {                                                                                 \
        return elBlockPool::alloc(size, &elPoolTable::pool(Id), sizeof(Class));       \
    }                                                                                 \
    static void operator delete(void* block, size_t size) noexcept                    \
    {                                                                                 \
        elBlockPool::free(block, size, sizeof(Class), &elPoolTable::pool(Id));        \
    }

// After the class: records its size for the warm-up.
#define EL_BLOCK_POOL_BIND(Class) \
    inline const bool Class##_poolBound = elPoolTable::bind(Class::kPoolId, sizeof(Class));
