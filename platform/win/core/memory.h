// The memory interface of this platform and the reservation of the heap's
// arena.
#pragma once

#include "engine/core/memory/memory.h"

#include <cstddef>

class wsMemory : public elMemory {
public:
    // The arena the process reserves for the engine heap.
    static constexpr size_t kArenaSize = 0x20000000;  // 512 MB

    void checkpoint1(uint32_t) override {}
    void checkpoint2() override {}
    void checkpoint3() override {}
    void checkpoint4(uint32_t) override {}
    bool query1() override { return false; }
    void checkpoint5() override {}
    void checkpoint6() override {}
    void checkpoint7() override {}
    uint32_t getArenaSize() override;
    uint32_t getFreeBytes() override;
    uint32_t query2() override { return 0; }
    uint32_t query3() override { return 0; }
    uint32_t query4() override { return 0; }
    uint32_t query5() override { return 0; }
    void* allocAligned(size_t size, size_t alignment) override;
    void free(void* block) override;

    // The one static object; a static initialiser makes it the elMemory
    // instance.
    static wsMemory& get();
};

// Reserves and commits the arena and hands it to the engine heap; nothing
// when the arena exists. False when the region cannot be reserved.
bool heapInit(size_t arenaSize = wsMemory::kArenaSize);
