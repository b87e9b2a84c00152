// The engine's memory interface over the engine heap.
//
// The checkpoints and queries have no effect on this platform; the game calls
// the first (with a small number), second, sixth and seventh checkpoints
// around level loading and the save-data screen.
#pragma once

#include <cstddef>
#include <cstdint>

class elMemory {
public:
    virtual void checkpoint1(uint32_t value) = 0;
    virtual void checkpoint2() = 0;
    virtual void checkpoint3() = 0;
    virtual void checkpoint4(uint32_t value) = 0;
    virtual bool query1() = 0;
    virtual void checkpoint5() = 0;
    virtual void checkpoint6() = 0;
    virtual void checkpoint7() = 0;
    virtual uint32_t getArenaSize() = 0;
    virtual uint32_t getFreeBytes() = 0;
    virtual uint32_t query2() = 0;
    virtual uint32_t query3() = 0;
    virtual uint32_t query4() = 0;
    virtual uint32_t query5() = 0;
    virtual void* allocAligned(size_t size, size_t alignment) = 0;
    virtual void free(void* block) = 0;
    virtual bool query6(const void*) { return false; }
    virtual ~elMemory() = default;

    // The one memory interface object, set before the process entry runs.
    static elMemory* instance() { return s_instance; }
    static void setInstance(elMemory* memory) { s_instance = memory; }

private:
    static inline elMemory* s_instance = nullptr;
};
