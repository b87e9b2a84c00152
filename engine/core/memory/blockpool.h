// Fixed-size block pools for classes made and destroyed in large numbers.
//
// Each pooled class has one static pool record. On first use the pool takes
// one chunk of block count x block size bytes from the heap and hands out
// blocks of exactly the class's size from a LIFO free list. A request of
// another size (a derived class) or beyond the chunk goes to the heap and is
// counted as overflow. Pools have no lock: each pooled class is made and
// destroyed on one thread.
#pragma once

#include "engine/core/memory/vectorfast.h"

#include <cstddef>
#include <cstdint>

struct elBlockPool {
    uint32_t blockCount;           // blocks in the chunk; changeable until the chunk exists
    vectorfast<void*> freeList;    // a stack: the last entry is handed out next
    vectorfast<void*> chunkList;   // at most one chunk at a time
    uint32_t live = 0;             // blocks of the chunk now in use
    uint32_t overflow = 0;         // blocks of this class now held from the heap
    uint32_t blockSize = 0;        // stored at each pooled allocation

    constexpr explicit elBlockPool(uint32_t count) : blockCount(count) {}
    elBlockPool(const elBlockPool&) = delete;
    elBlockPool& operator=(const elBlockPool&) = delete;

    // A block for an object of `size` bytes of a class whose own size is
    // `blockSize`; heap memory when the sizes differ or the pool is spent.
    // Null only when the heap is exhausted.
    static void* alloc(size_t size, elBlockPool* pool, size_t blockSize);

    // Gives a block back to the pool when it came from the chunk, otherwise
    // to the heap. Null does nothing.
    static void free(void* block, size_t size, size_t blockSize, elBlockPool* pool);

    // Sets the block count and makes the chunk, only while the pool is
    // untouched (nothing live or overflowing, no chunk) and count > 0.
    static void reserve(elBlockPool* pool, uint32_t count, size_t blockSize);

    // Gives the chunk back to the heap and releases both lists' storage when
    // no block is live; otherwise nothing.
    static void destroy(elBlockPool* pool);

    // Takes one block and gives it back, which makes the chunk.
    static void warm(elBlockPool* pool, size_t blockSize);

    bool hasChunk() const { return !chunkList.empty(); }
};
