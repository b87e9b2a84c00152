/*
 * Keeps one table entry and one block pool per elPoolId, and looks both up by using the id's enum
 * value as an array index. The pool records and the bound class sizes live in a single state
 * object that is built on first use and never freed, so the records outlive static destruction.
 * Each pool is constructed with its entry's static count. The bind step, run from the
 * EL_BLOCK_POOL_BIND macro, stores a class size. Warm and reserve act only on pools whose bound
 * size is nonzero, so they do nothing for a pool no class has bound yet.
 */
#include "engine/core/memory/pooltable.h"

#include <new>

namespace {

using G = elPoolGroup;

// Rows must follow the exact order of elPoolId, because entry() and the pool constructor pick row
// i for the id whose value is i; the static_assert below checks only the row count, not the order.
constexpr elPoolTableEntry kEntries[] = {
    {"elVisual2d", 1280, G::engineWarmUp},
    {"elVisual2d::child", 6144, G::engineWarmUp},
    {"elVisual2d::group", 16, G::engineWarmUp},
    {"elVisual3d", 2048, G::engineWarmUp},
    {"elVisualDecal", 64, G::engineWarmUp},
    {"elVisualLight", 128, G::engineWarmUp},
    {"elVisualShader", 256, G::engineWarmUp},
    {"elVisualParticle", 224, G::engineWarmUp},
    {"elVisualShadow", 2048, G::engineWarmUp},
    {"elVisualGlow", 384, G::engineWarmUp},
    {"elVisualGroup", 128, G::engineWarmUp},
    {"elSkeletal", 64, G::engineWarmUp},
    {"elSkeletalBlendLayer", 512, G::engineWarmUp},
    {"elVisualCustom", 8, G::engineWarmUp},
    {"wsParticleContext", 300, G::engineWarmUp},
    {"wsCustomContext", 300, G::engineWarmUp},
    {"wsDecalContext", 64, G::engineWarmUp},
    {"wsLightContext", 64, G::engineWarmUp},
    {"wsVisual2dContext", 1280, G::engineWarmUp},
    {"wsVisual3dContext", 8192, G::engineWarmUp},
    {"wsVisual3dContextCombined", 16, G::engineWarmUp},
    {"wsPostFxFlareContext", 512, G::engineWarmUp},
    {"wsPostFxRecord", 512, G::engineWarmUp},

    {"elScriptContext", 8, G::owner},
    {"wsAudio", 1024, G::owner},
    {"wsMusic", 2, G::owner},
    {"wsAudioVoice", 384, G::owner},
    {"wsPlane3dPrimitive", 2, G::owner},
    {"wsTrimeshPrimitive", 32, G::owner},
    {"gaOnline::WiiUTransaction", 4, G::owner},
    {"onlineSpare1", 4, G::owner},
    {"onlineSpare2", 4, G::owner},

    {"gaEntityAnimObjFactory", 32, G::level},
    {"gaEntityGauntletFactory", 32, G::level},
    {"gaTriggerAirCircle", 16, G::level},
    {"gaTriggerBloom", 24, G::level},
    {"gaTriggerBulletObjectUpdater", 8, G::level},
    {"gaTriggerCameraTrigger", 64, G::level},
    {"gaTriggerCullingVolume", 64, G::level},
    {"gaTriggerDeathPlane", 64, G::level},
    {"gaTriggerDragRaceEnd", 16, G::level},
    {"gaTriggerDragRaceParachuteZone", 16, G::level},
    {"gaTriggerDriftDpad", 16, G::level},
    {"gaTriggerDriftGate", 64, G::level},
    {"gaTriggerDriftHpad", 16, G::level},
    {"gaTriggerDriftPoints", 8, G::level},
    {"gaTriggerDriftRslide", 16, G::level},
    {"gaTriggerExitTrigger", 64, G::level},
    {"gaTriggerFlameGate", 64, G::level},
    {"gaTriggerForgetMagic", 3, G::level},
    {"gaTriggerGate", 128, G::level},
    {"gaTriggerGateElimination", 16, G::level},
    {"gaTriggerGateSpeedCheck", 16, G::level},
    {"gaTriggerInteractZone", 64, G::level},
    {"gaTriggerPhys", 48, G::level},
    {"gaTriggerPickup", 64, G::level},
    {"gaTriggerProp", 230, G::level},
    {"gaTriggerRampJump", 64, G::level},
    {"gaTriggerReverb", 16, G::level},
    {"gaTriggerRoamingDrone", 64, G::level},
    {"gaTriggerScene", 16, G::level},
    {"gaTriggerSlalom", 96, G::level},
    {"gaTriggerSlalomRand", 32, G::level},
    {"gaTriggerSlalomSkidPan", 96, G::level},
    {"gaTriggerSlalomSpeed", 64, G::level},
    {"gaTriggerSnapshot", 10, G::level},
    {"gaTriggerTimeTrialCheckpointFactory", 128, G::level},
    {"gaTriggerTripwire", 8, G::level},
    {"gaTriggerUniversal", 32, G::level},
};
// A row added or removed without the matching enum change stops the build here instead of shifting
// every later lookup.
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == elPoolTable::kCount, "one entry per pool id");

// Pools are placement-constructed into raw bytes, so no destructor ever runs for them.
struct PoolState {
    // Pool records live in raw storage that is never destroyed.
    alignas(elBlockPool) unsigned char storage[elPoolTable::kCount][sizeof(elBlockPool)];
    // Zero-initialised; a size of 0 is the unbound state that warm and reserve test for.
    size_t boundSize[elPoolTable::kCount] = {};

    PoolState()
    {
        // Each pool gets its row's static count; for example, slot 3 (elVisual3d) is built with
        // 2048.
        for (size_t i = 0; i < elPoolTable::kCount; ++i)
            new (storage[i]) elBlockPool(kEntries[i].staticCount);
    }
    elBlockPool& pool(size_t i) { return *reinterpret_cast<elBlockPool*>(storage[i]); }
};

PoolState& state()
{
    // The function-local static is initialised on the first call, so a bind run during another
    // file's static initialisation still finds the state built. Allocating with new and never
    // deleting keeps the pools alive through process exit.
    static PoolState* s = new PoolState();
    return *s;
}

// There is no range check; passing elPoolId::count would index one past both arrays.
size_t indexOf(elPoolId id) { return static_cast<size_t>(id); }

}  // namespace

const elPoolTableEntry& elPoolTable::entry(elPoolId id) { return kEntries[indexOf(id)]; }

elBlockPool& elPoolTable::pool(elPoolId id) { return state().pool(indexOf(id)); }

bool elPoolTable::bind(elPoolId id, size_t blockSize)
{
    // A later bind of the same id overwrites the earlier size. The constant true lets the bind
    // macro use the call to initialise an inline bool.
    state().boundSize[indexOf(id)] = blockSize;
    return true;
}

size_t elPoolTable::boundSize(elPoolId id) { return state().boundSize[indexOf(id)]; }

void elPoolTable::warm(elPoolId id)
{
    const size_t size = boundSize(id);
    // Unbound pools are skipped, so warming before the owning class binds has no effect.
    if (size != 0)
        elBlockPool::warm(&pool(id), size);
}

void elPoolTable::reserve(elPoolId id, uint32_t count)
{
    const size_t size = boundSize(id);
    // As with warm, a reserve is dropped while no class has bound the pool.
    if (size != 0)
        elBlockPool::reserve(&pool(id), count, size);
}

// Unlike warm and reserve, this does not check the bound size.
void elPoolTable::destroy(elPoolId id) { elBlockPool::destroy(&pool(id)); }
