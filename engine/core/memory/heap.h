// The engine heap.
//
// One fixed region, handed to the heap once, serves the program's dynamic
// memory: a binned boundary-tag allocator reduced to a single segment. It
// never asks for more memory and never gives any back; a request that does
// not fit returns null. One lock guards the whole heap.
//
// Layout. Chunk positions are 32-bit offsets from the region base. A chunk at
// offset c has a 32-bit head at c+4 (size, bit 0 previous-in-use, bit 1
// in-use); the user's block starts at c+8, so that blocks are 16-byte aligned
// (chunks start 8 bytes into a 16-byte line and have sizes that are multiples
// of 16). A free chunk repeats its size at c+size (the next chunk's first
// word) and keeps its links in its body. A request of n bytes needs a chunk of
// n + 4 rounded up to 16, at least 16; chunks under 256 bytes live in exact
// small bins (requests up to 236 bytes), larger ones in bitwise tries, two per
// power of two. The remainder of the last split for a small request is kept
// as the designated victim and used first. The free space at the end of the
// region is the top; the region closes with a permanent 32-byte chunk.
//
// Threads. Once threads have been seen waiting for the lock again and again,
// each thread keeps a small cache of the blocks it releases, chunks of up to
// 1040 bytes, a few dozen per size, and serves requests of exactly those
// chunk sizes from it without the heap's lock; a miss fetches a few blocks of
// its size at once. Larger blocks it releases are held back (a few, at most
// 256 KB): they go to the heap together at its next visit to the lock for a
// small request, and the older half once they pass that bound. A cached
// or held block stays marked in use in the arena. A thread serves a large
// request from its own held blocks when one is large enough, cutting it as the
// heap would (the rest stays with the thread), so that large requests meet the
// lock only when the thread holds nothing that fits. Every figure that looks at
// the arena (statistics, the check) first hands all of them back to the
// heap, as do a thread when it ends and a request that would otherwise fail
// for lack of room, so the figures and what fits are the same as without
// caches. Until threads meet at the lock, no cache exists and the heap
// behaves block for block as the single-locked allocator.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// The heap's one critical section. Held for a few dozen instructions at a
// time, so a waiter spins a little before it yields its time slice, as a
// critical section with a spin count does; unowned, taking it is one atomic
// exchange and leaving it one store. The spin is short: with more threads
// than cores the holder is often the one waiting for a core, and every
// pause spent spinning then only delays it (a spin of 2000 pauses doubled
// the four-thread time on two cores).
class heapLock {
public:
    void lock() { lockNotingWait(); }
    // Takes the lock; true when another thread held it first.
    bool lockNotingWait()
    {
        if (!m_taken.exchange(true, std::memory_order_acquire))
            return false;
        do {
            for (int spins = 0; m_taken.load(std::memory_order_relaxed); ++spins) {
                if (spins < kSpins)
                    pause();
                else
                    std::this_thread::yield();
            }
        } while (m_taken.exchange(true, std::memory_order_acquire));
        return true;
    }
    void unlock() { m_taken.store(false, std::memory_order_release); }

private:
    static constexpr int kSpins = 100;
    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    std::atomic<bool> m_taken{false};
};

// Six 32-bit statistics, in this order.
struct heapStatsRecord {
    uint32_t totalBytes;          // all chunks, the top and the closing chunk included
    uint32_t freeChunks;          // free chunks, the top included
    uint32_t footprintMinusTotal; // footprint minus totalBytes
    uint32_t largestFootprint;
    uint32_t bytesInUse;          // footprint minus free bytes
    uint32_t freeBytes;
};

struct heapThreadCache;

class elHeap {
public:
    static constexpr uint32_t kMinChunk = 16;
    static constexpr uint32_t kAlign = 16;
    static constexpr size_t kMaxRequest = 0xFFFFFFC0u;  // requests this large always fail
    static constexpr size_t kMaxSmallRequest = 236;
    static constexpr size_t kMinRegion = 4096;
    static constexpr size_t kMaxRegion = 0x80000000u;
    static constexpr uint32_t kFenceSize = 32;

    elHeap() = default;
    ~elHeap();
    elHeap(const elHeap&) = delete;
    elHeap& operator=(const elHeap&) = delete;

    // Makes the region the heap's arena: one top chunk and the closing chunk.
    // The region must be 16-byte aligned; its size is cut to a multiple of 16
    // and must lie in [kMinRegion, kMaxRegion]. Fails when already attached.
    bool attach(void* region, size_t size);
    bool attached() const { return m_base != nullptr; }

    void* alloc(size_t n);
    void free(void* block);
    void* realloc(void* block, size_t n);
    void* allocAligned(size_t alignment, size_t n);
    heapStatsRecord stats() const;

    // True when the address lies inside the arena.
    bool owns(const void* p) const
    {
        const char* c = static_cast<const char*>(p);
        return m_base && c >= m_base && c < m_base + m_size;
    }

    size_t usableSize(const void* block) const;
    size_t arenaSize() const { return m_size; }
    void* arenaBase() const { return m_base; }

    // Walks the arena and the bins and reports the first inconsistency found
    // (empty string: consistent). For tests and diagnostics.
    std::string check() const;

    // Per-thread caches: on once threads have waited for the lock often
    // enough (kWaitsBeforeCaches); startThreadCaches turns them on at once.
    void startThreadCaches();
    bool threadCachesOn() const { return m_cachesOn.load(std::memory_order_relaxed); }
    static constexpr uint32_t kWaitsBeforeCaches = 64;
    static constexpr uint32_t kCachedClasses = 65;  // chunk sizes 16 .. 1040
    static constexpr size_t kMaxCachedRequest = kCachedClasses * kAlign - 4;  // needs a chunk of 1040

    // Chunk size a request of n bytes needs.
    static uint32_t chunkSizeFor(size_t n)
    {
        return n + 4 < kMinChunk ? kMinChunk : static_cast<uint32_t>((n + 4 + kAlign - 1) & ~size_t(kAlign - 1));
    }

private:
    static constexpr uint32_t kPinuse = 1;
    static constexpr uint32_t kCinuse = 2;
    static constexpr uint32_t kFlags = 7;
    static constexpr uint32_t kNone = 0;
    static constexpr uint32_t kRootTag = 1;  // parent of a tree bin's root
    static constexpr uint32_t kSmallBins = 32;
    static constexpr uint32_t kTreeBins = 32;
    static constexpr uint32_t kMinLarge = 256;

    // A chunk's head word, written as a relaxed atomic (a plain store on
    // this machine): a thread releasing a block into its cache reads the
    // block's head without the lock (atomicHead) while the holder may be
    // setting the previous-in-use bit of the same word, and a thread cutting
    // one of its held blocks rewrites the block's size without the lock (in
    // one atomic exchange that keeps the previous-in-use bit). Once caches
    // are on, the holder changes that bit of a neighbour's head in one atomic
    // step too (setBits, clearBits), so neither change is lost. Reads under
    // the lock are plain: a cut keeps both in-use bits, which is all the
    // holder reads of a held block, and the walks over the whole arena
    // (stats, check) read each head once with atomicHead.
    class headWord {
    public:
        explicit headWord(uint32_t* w) : m_w(w) {}
        operator uint32_t() const { return *m_w; }
        headWord& operator=(uint32_t v)
        {
            __atomic_store_n(m_w, v, __ATOMIC_RELAXED);
            return *this;
        }
        void setBits(uint32_t v, bool shared)
        {
            if (shared)
                __atomic_fetch_or(m_w, v, __ATOMIC_RELAXED);
            else
                *this = uint32_t(*this) | v;
        }
        void clearBits(uint32_t v, bool shared)
        {
            if (shared)
                __atomic_fetch_and(m_w, ~v, __ATOMIC_RELAXED);
            else
                *this = uint32_t(*this) & ~v;
        }

    private:
        uint32_t* m_w;
    };

    uint32_t& word(uint32_t off) const { return *reinterpret_cast<uint32_t*>(m_base + off); }
    uint32_t& foot(uint32_t c) const { return word(c); }       // size of the chunk before c, when free
    headWord head(uint32_t c) const { return headWord(&word(c + 4)); }
    uint32_t atomicHead(uint32_t c) const { return __atomic_load_n(&word(c + 4), __ATOMIC_RELAXED); }
    uint32_t& fd(uint32_t c) const { return word(c + 8); }
    uint32_t& bk(uint32_t c) const { return word(c + 12); }
    uint32_t& child(uint32_t c, int i) const { return word(c + 16 + 4 * i); }
    uint32_t& parent(uint32_t c) const { return word(c + 24); }
    uint32_t& treeIndex(uint32_t c) const { return word(c + 28); }
    uint32_t sizeOf(uint32_t c) const { return head(c) & ~kFlags; }
    bool inUse(uint32_t c) const { return (head(c) & kCinuse) != 0; }
    bool prevInUse(uint32_t c) const { return (head(c) & kPinuse) != 0; }
    uint32_t chunkOf(const void* block) const { return static_cast<uint32_t>(static_cast<const char*>(block) - m_base) - 8; }
    void* blockOf(uint32_t c) const { return m_base + c + 8; }

    static bool isSmall(uint32_t size) { return size < kMinLarge; }
    static uint32_t computeTreeIndex(uint32_t size);
    static uint32_t leftShiftForTreeIndex(uint32_t i) { return i == kTreeBins - 1 ? 0 : 31 - ((i >> 1) + 8 - 2); }

    void setFreeWithPinuse(uint32_t c, uint32_t size, uint32_t next);
    void setSizeAndPinuseOfFree(uint32_t c, uint32_t size);
    void setInUseAndPinuse(uint32_t c, uint32_t size);
    void setSizeAndPinuseOfInUse(uint32_t c, uint32_t size);

    void insertSmall(uint32_t c, uint32_t size);
    void unlinkSmall(uint32_t c, uint32_t size);
    void insertLarge(uint32_t c, uint32_t size);
    void unlinkLarge(uint32_t c);
    void insertChunk(uint32_t c, uint32_t size);
    void unlinkChunk(uint32_t c, uint32_t size);
    void replaceVictim(uint32_t c, uint32_t size);

    void* allocLocked(size_t n);
    void freeLocked(uint32_t c);
    void* takeFromTreesForSmall(uint32_t nb);
    void* takeFromTreesForLarge(uint32_t nb);

    std::string checkTree(uint32_t t, uint32_t index, uint32_t& count) const;

    // Per-thread caches (heapthreadcache.cpp).
    friend struct heapThreadSlots;
    void takeLock();
    heapThreadCache* threadCache();
    void* allocWithCache(heapThreadCache& cache, size_t n);
    void* allocFromHeld(heapThreadCache& cache, uint32_t nb);
    bool freeToCache(uint32_t c);
    void releaseListLocked(uint32_t c);
    bool flushCachesLocked() const;
    bool cachedLocked(uint32_t c) const;
    bool flushCacheLocked(heapThreadCache& cache);
    void retireCache(heapThreadCache* cache);
    uint32_t cacheMark(uint32_t c) const { return (c * 0x9E3779B1u) ^ m_markKey; }

    // The lock has a cache line of its own, so that waiters reading it do
    // not pull the line of the heap state away from the holder.
    alignas(64) mutable heapLock m_lock;
    std::atomic<uint32_t> m_waits{0};
    // Read on every call and written almost never.
    alignas(64) char* m_base = nullptr;
    uint32_t m_size = 0;
    uint32_t m_markKey = 0;
    std::atomic<bool> m_cachesOn{false};
    // The heap state, under the lock.
    alignas(64) heapThreadCache* m_caches = nullptr;  // every thread's cache of this heap
    uint32_t m_top = 0;
    uint32_t m_topSize = 0;
    uint32_t m_victim = 0;
    uint32_t m_victimSize = 0;
    uint32_t m_smallMap = 0;
    uint32_t m_treeMap = 0;
    uint32_t m_smallBins[kSmallBins] = {};
    uint32_t m_treeBins[kTreeBins] = {};
    uint32_t m_footprint = 0;
    uint32_t m_largestFootprint = 0;
};

// The one engine heap of the process.
elHeap& heapInstance();

// Makes a reserved region the engine heap's arena (once; later calls fail).
bool heapAttachArena(void* region, size_t size);
bool heapArenaExists();
bool heapOwns(const void* p);

void* heapAlloc(size_t size);
void heapFree(void* block);
void* heapRealloc(void* block, size_t size);
void* heapAllocAligned(size_t alignment, size_t size);
heapStatsRecord heapStats();

// The memory line of the statistics display: "MEM: %dKB / %dKB" with the
// bytes in use and the arena size, each in KB.
std::string heapMemoryLine(const heapStatsRecord& stats);
