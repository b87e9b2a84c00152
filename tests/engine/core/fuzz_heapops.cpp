// Any sequence of allocations, releases, resizes and aligned requests keeps
// the heap consistent, and blocks keep their contents.
#include "engine/core/memory/heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One block the fuzzer holds: its start, its requested length and the byte value it was filled
// with.
struct Held {
    unsigned char* p;
    size_t n;
    unsigned char tag;
};

// True when every byte of the block still equals its tag, so any overlap with another block or any
// overwrite by the heap is caught. A zero-length block is always intact.
bool intact(const Held& h)
{
    for (size_t i = 0; i < h.n; ++i)
        if (h.p[i] != h.tag)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kArena = 1 << 18;
    // The region is allocated once per process and reused by every input; each run attaches a new
    // elHeap to it.
    static void* region = std::aligned_alloc(4096, kArena);
    elHeap heap;
    if (!heap.attach(region, kArena))
        std::abort();
    // Inputs whose first byte has its top bit set run with the thread's
    // cache of released blocks in front of the lock.
    if (size > 0 && (data[0] & 0x80))
        heap.startThreadCaches();
    std::vector<Held> held;
    size_t pos = 0;
    // Past the end this reads zero, so a trailing opcode still gets a size, which is 0.
    auto next = [&]() -> uint32_t { return pos < size ? data[pos++] : 0; };
    while (pos < size) {
        const uint32_t op = next();
        // The size is two bytes, high byte first, shifted right by the low three bits of op; bytes
        // 0x12 0x34 with op&7 == 4 give 0x1234 >> 4 = 291.
        const size_t n = (size_t(next()) << 8 | next()) >> (op & 7);
        const unsigned char tag = static_cast<unsigned char>(op);
        // Bits 3 and 4 of op pick the action: 0 and 1 allocate, 2 releases, 3 resizes.
        switch ((op >> 3) % 4) {
        case 0:
        case 1: {
            // Bit 5 picks an aligned request with alignment 32 << (op >> 6), which is 32, 64, 128
            // or 256.
            void* p = ((op >> 5) & 1) ? heap.allocAligned(size_t(32) << (op >> 6), n) : heap.alloc(n);
            if (p) {
                std::memset(p, tag, n);
                held.push_back({static_cast<unsigned char*>(p), n, tag});
            }
            break;
        }
        case 2:
            if (!held.empty()) {
                // The victim is picked by n modulo the count; it is replaced by the last entry so
                // the vector stays dense.
                const size_t i = n % held.size();
                if (!intact(held[i]))
                    std::abort();
                heap.free(held[i].p);
                held[i] = held.back();
                held.pop_back();
            }
            break;
        case 3:
            if (!held.empty()) {
                Held& h = held[n % held.size()];
                if (!intact(h))
                    std::abort();
                // On failure h is left as it was, and the old block stays held and checked.
                auto* q = static_cast<unsigned char*>(heap.realloc(h.p, n));
                if (q) {
                    // The whole new length is refilled, because bytes beyond the old length hold
                    // no known value.
                    std::memset(q, h.tag, n);
                    h.p = q;
                    h.n = n;
                }
            }
            break;
        }
    }
    if (!heap.check().empty())
        std::abort();
    for (const Held& h : held) {
        if (!intact(h))
            std::abort();
        heap.free(h.p);
    }
    // Releasing every held block must bring the bytes in use back to zero.
    if (heap.stats().bytesInUse != 0 || !heap.check().empty())
        std::abort();
    return 0;
}
