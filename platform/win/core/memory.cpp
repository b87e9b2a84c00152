/*
 * Routes the engine's memory interface to the engine heap. A static initialiser installs the
 * single wsMemory object as the elMemory instance, and heapInit reserves and attaches the heap's
 * arena once.
 */
#include "platform/win/core/memory.h"

#include "engine/core/memory/heap.h"
#include "platform/host/os/virtualmemory.h"

#include <mutex>

namespace {

wsMemory g_memory;

struct InstallMemory {
    InstallMemory() { elMemory::setInstance(&g_memory); }
} g_installMemory;

}  // namespace

wsMemory& wsMemory::get() { return g_memory; }

uint32_t wsMemory::getArenaSize() { return static_cast<uint32_t>(heapInstance().arenaSize()); }

uint32_t wsMemory::getFreeBytes()
{
    const heapStatsRecord s = heapStats();
    // Free bytes are the arena size minus the heap's bytes in use, e.g. a 512 MB arena with 100 MB
    // in use reports 412 MB.
    return static_cast<uint32_t>(heapInstance().arenaSize()) - s.bytesInUse;
}

void* wsMemory::allocAligned(size_t size, size_t alignment)
{
    // An alignment of 0 means a plain allocation.
    return alignment != 0 ? heapAllocAligned(alignment, size) : heapAlloc(size);
}

void wsMemory::free(void* block) { heapFree(block); }

bool heapInit(size_t arenaSize)
{
    // The function-local mutex serialises concurrent first calls; a later caller sees that the
    // arena exists and returns true.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (heapArenaExists())
        return true;
    void* region = host::reserveAndCommit(arenaSize);
    if (!region)
        return false;
    if (!heapAttachArena(region, arenaSize)) {
        // A region the heap refuses is released so the reservation is not kept.
        host::releaseRegion(region, arenaSize);
        return false;
    }
    return true;
}
