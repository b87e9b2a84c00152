// The engine heap's per-thread caches of released blocks.
#include "engine/core/memory/heap.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// One thread's cache of one heap: a list of released chunks per chunk size,
// and a list of released large blocks held back, each linked through the
// blocks (the next chunk's offset in the block's first word, the cache mark
// in its second). The owner takes the cache's own lock, which nobody else
// normally holds, for every use; another thread takes it only to hand the
// blocks back to the heap, always with the heap's lock held first, so that
// the two locks are never taken in the other order.
struct alignas(64) heapThreadCache {
    heapLock lock;
    std::atomic<elHeap*> heap{nullptr};  // null once the heap is gone
    heapThreadCache* next = nullptr;     // the heap's list, under the heap's lock
    uint32_t first[elHeap::kCachedClasses] = {};
    uint8_t count[elHeap::kCachedClasses] = {};
    // Released large blocks, held back to go to the heap together.
    uint32_t held = 0;
    uint32_t heldCount = 0;
    uint32_t heldBytes = 0;
};

namespace {

constexpr uint32_t kHeapSlots = 4;  // heaps one thread caches for at a time
constexpr uint32_t kHeldBlocks = 16;
constexpr uint32_t kHeldBytes = 256u << 10;

// Blocks kept per chunk size: 32 of the small ones, fewer of the larger, so
// that one thread holds at most about 800 KB.
uint32_t cacheLimit(uint32_t cls)
{
    const uint32_t size = (cls + 1) * elHeap::kAlign;
    return std::min<uint32_t>(32, 16384 / size);
}

}  // namespace

// The caches of the calling thread, handed back to their heaps when the
// thread ends.
struct heapThreadSlots {
    heapThreadCache* slot[kHeapSlots] = {};
    ~heapThreadSlots();
};

namespace {

thread_local heapThreadSlots t_heapSlots;
// Set once the thread's caches are gone: blocks released later in the
// thread's end go straight to the heap.
thread_local bool t_heapSlotsGone = false;

}  // namespace

heapThreadSlots::~heapThreadSlots()
{
    t_heapSlotsGone = true;
    for (heapThreadCache*& cache : slot) {
        if (!cache)
            continue;
        if (elHeap* heap = cache->heap.load(std::memory_order_acquire))
            heap->retireCache(cache);
        cache->~heapThreadCache();
        std::free(cache);
        cache = nullptr;
    }
}

elHeap::~elHeap()
{
    // The owners free their caches; they only learn that the heap is gone.
    std::lock_guard<heapLock> guard(m_lock);
    for (heapThreadCache* cache = m_caches; cache; cache = cache->next)
        cache->heap.store(nullptr, std::memory_order_release);
    m_caches = nullptr;
}

void elHeap::startThreadCaches()
{
    // Turned on under the lock only: see setFreeWithPinuse.
    std::lock_guard<heapLock> guard(m_lock);
    m_cachesOn.store(true, std::memory_order_relaxed);
}

void elHeap::takeLock()
{
    if (m_lock.lockNotingWait() && !m_cachesOn.load(std::memory_order_relaxed) &&
        m_waits.fetch_add(1, std::memory_order_relaxed) + 1 >= kWaitsBeforeCaches)
        m_cachesOn.store(true, std::memory_order_relaxed);
}

heapThreadCache* elHeap::threadCache()
{
    if (t_heapSlotsGone)
        return nullptr;
    heapThreadSlots& slots = t_heapSlots;
    for (heapThreadCache* cache : slots.slot)
        if (cache && cache->heap.load(std::memory_order_relaxed) == this)
            return cache;
    // The first use of this heap on this thread: an empty slot, or one
    // whose heap is gone.
    for (heapThreadCache*& cache : slots.slot) {
        if (cache && cache->heap.load(std::memory_order_acquire) != nullptr)
            continue;
        if (cache) {
            cache->~heapThreadCache();
            std::free(cache);
            cache = nullptr;
        }
        void* mem = std::aligned_alloc(alignof(heapThreadCache), sizeof(heapThreadCache));
        if (!mem)
            return nullptr;
        auto* fresh = new (mem) heapThreadCache();
        fresh->heap.store(this, std::memory_order_relaxed);
        m_lock.lock();
        fresh->next = m_caches;
        m_caches = fresh;
        m_lock.unlock();
        cache = fresh;
        return fresh;
    }
    return nullptr;  // every slot serves another heap: this one goes through its lock
}

void* elHeap::allocWithCache(heapThreadCache& cache, size_t n)
{
    const bool cacheable = n <= kMaxCachedRequest;
    const uint32_t nb = chunkSizeFor(cacheable ? n : 0);
    const uint32_t cls = nb / kAlign - 1;
    if (cacheable) {
        cache.lock.lock();
        const uint32_t c = cache.first[cls];
        if (c != kNone) {
            cache.first[cls] = word(c + 8);
            --cache.count[cls];
            cache.lock.unlock();
            word(c + 12) = 0;  // no longer cached
            return blockOf(c);
        }
        cache.lock.unlock();
    } else if (n < kMaxRequest && n <= m_size) {
        if (void* p = allocFromHeld(cache, chunkSizeFor(n)))
            return p;
    }
    // Through the heap's lock: for a small request the thread's held-back
    // large blocks go back first and a few more blocks of its size are
    // fetched for the cache; a large request that none of them fits leaves
    // them held for later ones. Both happen under the heap's lock, so that no block is ever
    // out of the heap and out of every cache at once.
    takeLock();
    cache.lock.lock();
    if (cacheable) {
        const uint32_t held = cache.held;
        cache.held = kNone;
        cache.heldCount = 0;
        cache.heldBytes = 0;
        releaseListLocked(held);
    }
    void* p = allocLocked(n);
    if (!p && n < kMaxRequest && n <= m_size) {
        // What does not fit now may fit once every cached block is back.
        cache.lock.unlock();
        if (flushCachesLocked())
            p = allocLocked(n);
        cache.lock.lock();
    }
    if (p && cacheable) {
        const uint32_t limit = cacheLimit(cls);
        for (uint32_t i = 0; i < limit / 2 && cache.count[cls] < limit; ++i) {
            void* extra = allocLocked(n);
            if (!extra)
                break;
            const uint32_t c = chunkOf(extra);
            if (sizeOf(c) != nb) {
                freeLocked(c);
                break;
            }
            word(c + 8) = cache.first[cls];
            word(c + 12) = cacheMark(c);
            cache.first[cls] = c;
            ++cache.count[cls];
        }
    }
    cache.lock.unlock();
    m_lock.unlock();
    return p;
}

// The smallest held block of at least nb bytes, cut to nb as the heap cuts a
// chunk it takes from its bins (a rest under kMinChunk stays with the block).
// The block and its rest stay marked in use in the arena, so only their own
// heads change: the rest's first, then the block's size, in one atomic step
// that keeps the previous-in-use bit the holder of the lock may be changing.
// The rest joins the thread's blocks of its size, or the held ones.
void* elHeap::allocFromHeld(heapThreadCache& cache, uint32_t nb)
{
    cache.lock.lock();
    uint32_t best = kNone, bestSize = 0;
    uint32_t* bestLink = nullptr;
    for (uint32_t* link = &cache.held; *link != kNone; link = &word(*link + 8)) {
        const uint32_t size = atomicHead(*link) & ~kFlags;
        if (size >= nb && (best == kNone || size < bestSize)) {
            best = *link;
            bestSize = size;
            bestLink = link;
            if (size == nb)
                break;
        }
    }
    const uint32_t rsize = bestSize - nb;
    const bool split = best != kNone && rsize >= kMinChunk;
    // A rest for a full list of its size is left to the lock's path.
    if (best == kNone || (split && rsize <= kCachedClasses * kAlign && cache.count[rsize / kAlign - 1] == 0xFF)) {
        cache.lock.unlock();
        return nullptr;
    }
    *bestLink = word(best + 8);
    --cache.heldCount;
    cache.heldBytes -= bestSize;
    if (split) {
        const uint32_t r = best + nb;
        head(r) = rsize | kPinuse | kCinuse;
        uint32_t* w = &word(best + 4);
        uint32_t old = __atomic_load_n(w, __ATOMIC_RELAXED);
        while (!__atomic_compare_exchange_n(w, &old, nb | (old & kPinuse) | kCinuse, true, __ATOMIC_RELEASE,
                                            __ATOMIC_RELAXED)) {
        }
        word(r + 12) = cacheMark(r);
        if (rsize <= kCachedClasses * kAlign) {
            const uint32_t cls = rsize / kAlign - 1;
            word(r + 8) = cache.first[cls];
            cache.first[cls] = r;
            ++cache.count[cls];
        } else {
            word(r + 8) = cache.held;
            cache.held = r;
            ++cache.heldCount;
            cache.heldBytes += rsize;
        }
    }
    cache.lock.unlock();
    word(best + 12) = 0;  // no longer cached
    return blockOf(best);
}

bool elHeap::freeToCache(uint32_t c)
{
    const uint32_t h = atomicHead(c);
    const uint32_t size = h & ~kFlags;
    // Blocks not in use and ones that may be cached already take the lock's
    // path, which sorts them out.
    if (!(h & kCinuse) || word(c + 12) == cacheMark(c))
        return false;
    heapThreadCache* cache = threadCache();
    if (!cache)
        return false;
    if (size <= kCachedClasses * kAlign) {
        const uint32_t cls = size / kAlign - 1;
        const uint32_t limit = cacheLimit(cls);
        cache->lock.lock();
        if (cache->count[cls] < limit) {
            word(c + 8) = cache->first[cls];
            word(c + 12) = cacheMark(c);
            cache->first[cls] = c;
            ++cache->count[cls];
            cache->lock.unlock();
            return true;
        }
        cache->lock.unlock();
        // Full: the older half goes back to the heap in one pass under its lock.
        takeLock();
        cache->lock.lock();
        uint32_t spill = kNone;
        if (cache->count[cls] >= limit) {
            uint32_t keep = cache->first[cls];
            for (uint32_t i = 1; i < limit / 2; ++i)
                keep = word(keep + 8);
            spill = word(keep + 8);
            word(keep + 8) = kNone;
            cache->count[cls] = static_cast<uint8_t>(limit / 2);
        }
        word(c + 8) = cache->first[cls];
        word(c + 12) = cacheMark(c);
        cache->first[cls] = c;
        ++cache->count[cls];
        cache->lock.unlock();
        releaseListLocked(spill);
        m_lock.unlock();
        return true;
    }
    // A large block is held back, not reused by the thread; the held blocks
    // go back to the heap together, at the thread's next visit to the lock.
    cache->lock.lock();
    word(c + 8) = cache->held;
    word(c + 12) = cacheMark(c);
    cache->held = c;
    ++cache->heldCount;
    cache->heldBytes += size;
    const bool full = cache->heldCount >= kHeldBlocks || cache->heldBytes >= kHeldBytes;
    cache->lock.unlock();
    if (full) {
        takeLock();
        cache->lock.lock();
        if (cache->held == kNone) {  // handed back meanwhile, to a figure's count
            cache->lock.unlock();
            m_lock.unlock();
            return true;
        }
        // The newest half stays for the thread's next large requests; the
        // rest goes back (all of it when half the blocks still pass the bytes).
        uint32_t keep = cache->held, kept = 1, keptBytes = atomicHead(keep) & ~kFlags;
        while (kept < kHeldBlocks / 2 && word(keep + 8) != kNone) {
            const uint32_t next = word(keep + 8);
            const uint32_t size = atomicHead(next) & ~kFlags;
            if (keptBytes + size > kHeldBytes / 2)
                break;
            keep = next;
            ++kept;
            keptBytes += size;
        }
        uint32_t spill = word(keep + 8);
        word(keep + 8) = kNone;
        cache->heldCount = kept;
        cache->heldBytes = keptBytes;
        if (keptBytes > kHeldBytes / 2) {
            // One block alone passes half the bytes: it goes too.
            word(keep + 8) = spill;
            spill = cache->held;
            cache->held = kNone;
            cache->heldCount = 0;
            cache->heldBytes = 0;
        }
        cache->lock.unlock();
        releaseListLocked(spill);
        m_lock.unlock();
    }
    return true;
}

void elHeap::releaseListLocked(uint32_t c)
{
    while (c != kNone) {
        const uint32_t next = word(c + 8);
        word(c + 12) = 0;
        freeLocked(c);
        c = next;
    }
}

bool elHeap::flushCacheLocked(heapThreadCache& cache)
{
    cache.lock.lock();
    bool any = cache.held != kNone;
    for (uint32_t cls = 0; cls < kCachedClasses; ++cls) {
        any |= cache.first[cls] != kNone;
        releaseListLocked(cache.first[cls]);
        cache.first[cls] = kNone;
        cache.count[cls] = 0;
    }
    releaseListLocked(cache.held);
    cache.held = kNone;
    cache.heldCount = 0;
    cache.heldBytes = 0;
    cache.lock.unlock();
    return any;
}

bool elHeap::flushCachesLocked() const
{
    // Handing cached blocks back changes no figure the heap reports: they
    // are free to the caller already.
    auto* self = const_cast<elHeap*>(this);
    bool any = false;
    for (heapThreadCache* cache = m_caches; cache; cache = cache->next)
        any |= self->flushCacheLocked(*cache);
    return any;
}

bool elHeap::cachedLocked(uint32_t c) const
{
    const uint32_t size = sizeOf(c);
    for (heapThreadCache* cache = m_caches; cache; cache = cache->next) {
        cache->lock.lock();
        uint32_t u = size <= kCachedClasses * kAlign ? cache->first[size / kAlign - 1] : cache->held;
        while (u != kNone && u != c)
            u = word(u + 8);
        cache->lock.unlock();
        if (u == c)
            return true;
    }
    return false;
}

void elHeap::retireCache(heapThreadCache* cache)
{
    std::lock_guard<heapLock> guard(m_lock);
    flushCacheLocked(*cache);
    for (heapThreadCache** link = &m_caches; *link; link = &(*link)->next) {
        if (*link == cache) {
            *link = cache->next;
            break;
        }
    }
    cache->heap.store(nullptr, std::memory_order_relaxed);
}
