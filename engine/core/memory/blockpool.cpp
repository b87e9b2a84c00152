/*
 * Carries out the pool record's operations: pooled requests pop the free list, making the one
 * chunk when the list is empty and nothing is live, and releases push blocks lying in the chunk
 * back. All other blocks come from the heap and are counted in overflow.
 */
#include "engine/core/memory/blockpool.h"

#include <new>

namespace {

void* heapBlock(size_t size) { return ::operator new(size, std::nothrow); }
void heapRelease(void* block) { ::operator delete(block); }

// One block of the class from the heap, counted as overflow.
void* overflowBlock(elBlockPool* pool, size_t size)
{
    void* p = heapBlock(size);
    if (p)
        ++pool->overflow;
    return p;
}

// Makes the pool's chunk and fills the free list so that the chunk's first
// block is on top. False (nothing changed) when the heap cannot supply it.
bool makeChunk(elBlockPool* pool, size_t blockSize)
{
    const size_t bytes = size_t(pool->blockCount) * blockSize;
    char* chunk = static_cast<char*>(heapBlock(bytes));
    if (!chunk)
        return false;
    try {
        pool->chunkList.push_back(chunk);
        // Storage for all the pushes below is reserved here, where a bad_alloc can still be
        // undone.
        pool->freeList.reserve(pool->freeList.size() + pool->blockCount);
    } catch (const std::bad_alloc&) {
        if (!pool->chunkList.empty() && pool->chunkList.back() == chunk)
            pool->chunkList.pop_back();
        heapRelease(chunk);
        return false;
    }
    // Pushed from the last block down, so block 0 ends on top and is handed out first.
    for (uint32_t i = pool->blockCount; i-- > 0;)
        pool->freeList.push_back(chunk + size_t(i) * blockSize);
    return true;
}

}  // namespace

void* elBlockPool::alloc(size_t size, elBlockPool* pool, size_t blockSize)
{
    if (size != blockSize)
        return overflowBlock(pool, size);
    // live is raised first, so live > 1 with an empty list means other chunk blocks are out and
    // the chunk is used up.
    ++pool->live;
    pool->blockSize = static_cast<uint32_t>(blockSize);
    if (pool->freeList.empty()) {
        // A chunk of no blocks would hand out nothing: such a pool is spent.
        if (pool->live > 1 || pool->blockCount == 0 || !makeChunk(pool, blockSize)) {
            --pool->live;
            return overflowBlock(pool, size);
        }
    }
    void* block = pool->freeList.back();
    pool->freeList.pop_back();
    return block;
}

void elBlockPool::free(void* block, size_t size, size_t blockSize, elBlockPool* pool)
{
    if (!block)
        return;
    bool belongs = false;
    // Only a request of the class's own size is tested against the chunk; any other block goes
    // back to the heap.
    if (size == blockSize && !pool->chunkList.empty()) {
        const char* first = static_cast<const char*>(pool->chunkList[0]);
        const char* p = static_cast<const char*>(block);
        belongs = p >= first && p < first + blockSize * pool->freeList.capacity();
    }
    if (belongs) {
        pool->freeList.push_back(block);
        --pool->live;
    } else {
        heapRelease(block);
        --pool->overflow;
    }
}

void elBlockPool::reserve(elBlockPool* pool, uint32_t count, size_t blockSize)
{
    if (pool->live != 0 || pool->overflow != 0 || !pool->chunkList.empty() || count == 0)
        return;
    pool->blockCount = count;
    warm(pool, blockSize);
}

void elBlockPool::destroy(elBlockPool* pool)
{
    if (pool->live != 0)
        return;
    for (void* chunk : pool->chunkList)
        heapRelease(chunk);
    clearAndFreeVector(pool->chunkList);
    clearAndFreeVector(pool->freeList);
}

void elBlockPool::warm(elBlockPool* pool, size_t blockSize)
{
    // On an untouched pool with blocks to hand out, this allocation makes the chunk and takes its
    // first block, and the release puts it back, leaving live at 0.
    void* block = alloc(blockSize, pool, blockSize);
    free(block, blockSize, blockSize, pool);
}
