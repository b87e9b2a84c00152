/*
 * Runs a boundary-tag allocator over one arena, attached once, whose chunks are named by 32-bit
 * offsets from its base. A chunk's head holds its size with an in-use and a previous-in-use bit; a
 * free chunk repeats its size as the foot read at its successor's offset. Free space lies in
 * exact-size small bins, in size-ordered trie bins, in one victim chunk left by splits for small
 * requests, or in the top at the arena's end. allocLocked and freeLocked run under the lock, the
 * latter merging free neighbours; while caches are on, threads with a cache go to it first,
 * outside the lock.
 */
#include "engine/core/memory/heap.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

uint32_t lowestBit(uint32_t x) { return x & (0u - x); }
uint32_t leftBits(uint32_t x) { return (x << 1) | (0u - (x << 1)); }
uint32_t bitIndex(uint32_t x) { return static_cast<uint32_t>(__builtin_ctz(x)); }

}  // namespace

// Sizes under 256 use bin 0 and those from 2^24 the last bin; between them each power-of-two range
// splits into two bins by the bit below the leading one. 384 gives k = 0 with bit 7 set, bin 1;
// 768 gives k = 1 with bit 8 set, bin 3.
uint32_t elHeap::computeTreeIndex(uint32_t size)
{
    const uint32_t x = size >> 8;
    if (x == 0)
        return 0;
    if (x > 0xFFFF)
        return kTreeBins - 1;
    const uint32_t k = 31 - static_cast<uint32_t>(__builtin_clz(x));
    return (k << 1) + ((size >> (k + 7)) & 1);
}

bool elHeap::attach(void* region, size_t size)
{
    std::lock_guard<heapLock> guard(m_lock);
    // A heap takes one arena only; a null or misaligned region is refused before anything is set.
    if (m_base || !region)
        return false;
    if (reinterpret_cast<uintptr_t>(region) % kAlign != 0)
        return false;
    size &= ~size_t(kAlign - 1);
    if (size < kMinRegion || size > kMaxRegion)
        return false;
    m_base = static_cast<char*>(region);
    m_size = static_cast<uint32_t>(size);
    m_markKey = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(region) >> 4) * 0x85EBCA6Bu ^ 0xC2B2AE35u;
    m_smallMap = 0;
    m_treeMap = 0;
    std::memset(m_smallBins, 0, sizeof(m_smallBins));
    std::memset(m_treeBins, 0, sizeof(m_treeBins));
    m_victim = 0;
    m_victimSize = 0;
    // The first chunk starts 8 bytes in so that blocks are 16-byte aligned;
    // the closing chunk ends 8 bytes before the end. Those 16 bytes count
    // with the closing chunk in the statistics.
    m_top = 8;
    m_topSize = m_size - 16 - kFenceSize;
    // The first chunk's previous-in-use bit means it never merges backwards, and the closing
    // chunk, marked in use, stops merges forwards at the end.
    foot(m_top) = 0;
    head(m_top) = m_topSize | kPinuse;
    const uint32_t fence = m_top + m_topSize;
    foot(fence) = 0;
    head(fence) = kFenceSize | kCinuse;
    m_footprint = m_size;
    m_largestFootprint = m_size;
    return true;
}

// ---- chunk marking ---------------------------------------------------------

// The neighbour's head may belong to a block a thread holds and is cutting
// without the lock: once caches are on, its bit changes in one atomic step.
// The switch only turns on under the lock, so a holder that reads it off
// knows no thread holds a block yet.
void elHeap::setFreeWithPinuse(uint32_t c, uint32_t size, uint32_t next)
{
    head(next).clearBits(kPinuse, m_cachesOn.load(std::memory_order_relaxed));
    head(c) = size | kPinuse;
    foot(c + size) = size;
}

void elHeap::setSizeAndPinuseOfFree(uint32_t c, uint32_t size)
{
    head(c) = size | kPinuse;
    foot(c + size) = size;
}

void elHeap::setInUseAndPinuse(uint32_t c, uint32_t size)
{
    head(c) = size | kPinuse | kCinuse;
    // The successor's previous-in-use bit is set atomically while caches are on, for the reason
    // given above setFreeWithPinuse.
    head(c + size).setBits(kPinuse, m_cachesOn.load(std::memory_order_relaxed));
}

// Leaves the successor's head alone: every caller writes that head itself.
void elHeap::setSizeAndPinuseOfInUse(uint32_t c, uint32_t size) { head(c) = size | kPinuse | kCinuse; }

// ---- bins --------------------------------------------------------------------

// Small bins are circular lists; a chunk goes in at the front and the front
// is taken first.
void elHeap::insertSmall(uint32_t c, uint32_t size)
{
    // Bin i holds chunks of exactly i * 8 bytes, so a 48-byte chunk goes to bin 6.
    const uint32_t i = size >> 3;
    const uint32_t first = m_smallBins[i];
    if (first == kNone) {
        fd(c) = c;
        bk(c) = c;
        // A lone chunk forms its own ring and sets the map bit.
        m_smallMap |= 1u << i;
    } else {
        const uint32_t last = bk(first);
        fd(c) = first;
        bk(c) = last;
        fd(last) = c;
        bk(first) = c;
    }
    m_smallBins[i] = c;
}

void elHeap::unlinkSmall(uint32_t c, uint32_t size)
{
    const uint32_t i = size >> 3;
    const uint32_t f = fd(c);
    const uint32_t b = bk(c);
    // A chunk linked to itself is the only one: the bin empties and its map bit clears.
    if (f == c) {
        m_smallBins[i] = kNone;
        m_smallMap &= ~(1u << i);
        return;
    }
    bk(f) = b;
    fd(b) = f;
    if (m_smallBins[i] == c)
        m_smallBins[i] = f;
}

void elHeap::insertLarge(uint32_t c, uint32_t size)
{
    const uint32_t i = computeTreeIndex(size);
    treeIndex(c) = i;
    child(c, 0) = kNone;
    child(c, 1) = kNone;
    if (!(m_treeMap & (1u << i))) {
        m_treeMap |= 1u << i;
        m_treeBins[i] = c;
        parent(c) = kRootTag;
        fd(c) = c;
        bk(c) = c;
        return;
    }
    uint32_t t = m_treeBins[i];
    // Bit 31 of k picks the child at each level, and k moves on one bit per level, so deeper nodes
    // branch on lower size bits.
    uint32_t k = size << leftShiftForTreeIndex(i);
    for (;;) {
        if (sizeOf(t) != size) {
            uint32_t& slot = child(t, (k >> 31) & 1);
            k <<= 1;
            if (slot != kNone) {
                t = slot;
            } else {
                slot = c;
                parent(c) = t;
                fd(c) = c;
                bk(c) = c;
                return;
            }
        } else {
            // Same size: joins the node's ring, outside the trie.
            const uint32_t f = fd(t);
            fd(t) = c;
            bk(f) = c;
            fd(c) = f;
            bk(c) = t;
            parent(c) = kNone;
            return;
        }
    }
}

void elHeap::unlinkLarge(uint32_t x)
{
    const uint32_t xp = parent(x);
    uint32_t r;
    // With ring mates, the one behind x takes its place and no trie surgery is needed.
    if (bk(x) != x) {
        const uint32_t f = fd(x);
        r = bk(x);
        bk(f) = r;
        fd(r) = f;
    } else {
        // A lone node is replaced by a leaf of its subtree, reached by descending right where
        // possible, else left.
        uint32_t* rp = nullptr;
        if ((r = child(x, 1)) != kNone)
            rp = &child(x, 1);
        else if ((r = child(x, 0)) != kNone)
            rp = &child(x, 0);
        // The leaf's slot is cleared before x's children are copied to it below, so a leaf that
        // was x's own child does not become its own child.
        if (rp) {
            for (;;) {
                uint32_t* cp = nullptr;
                if (child(r, 1) != kNone)
                    cp = &child(r, 1);
                else if (child(r, 0) != kNone)
                    cp = &child(r, 0);
                if (!cp)
                    break;
                rp = cp;
                r = *cp;
            }
            *rp = kNone;
        }
    }
    if (xp == kNone)
        return;  // a ring member outside the trie
    const uint32_t i = treeIndex(x);
    if (xp == kRootTag) {
        m_treeBins[i] = r;
        if (r == kNone)
            m_treeMap &= ~(1u << i);
    } else if (child(xp, 0) == x) {
        child(xp, 0) = r;
    } else {
        child(xp, 1) = r;
    }
    if (r != kNone) {
        parent(r) = xp;
        treeIndex(r) = i;
        const uint32_t c0 = child(x, 0);
        const uint32_t c1 = child(x, 1);
        child(r, 0) = c0;
        child(r, 1) = c1;
        if (c0 != kNone)
            parent(c0) = r;
        if (c1 != kNone)
            parent(c1) = r;
    }
}

void elHeap::insertChunk(uint32_t c, uint32_t size)
{
    if (isSmall(size))
        insertSmall(c, size);
    else
        insertLarge(c, size);
}

void elHeap::unlinkChunk(uint32_t c, uint32_t size)
{
    if (isSmall(size))
        unlinkSmall(c, size);
    else
        unlinkLarge(c);
}

void elHeap::replaceVictim(uint32_t c, uint32_t size)
{
    // A victim size of 0 means there is none; an existing victim goes back to its bin.
    if (m_victimSize != 0)
        insertChunk(m_victim, m_victimSize);
    m_victim = c;
    m_victimSize = size;
}

// ---- allocation ----------------------------------------------------------------

void* elHeap::takeFromTreesForSmall(uint32_t nb)
{
    // Serves a small request that no small bin or the victim can: the lowest non-empty tree bin
    // holds the smallest tree chunks, and the walk keeps the tightest chunk on the path that
    // prefers left children.
    const uint32_t i = bitIndex(m_treeMap);
    uint32_t v = m_treeBins[i];
    uint32_t t = v;
    uint32_t rsize = sizeOf(t) - nb;
    for (;;) {
        t = child(t, 0) != kNone ? child(t, 0) : child(t, 1);
        if (t == kNone)
            break;
        const uint32_t trem = sizeOf(t) - nb;
        if (trem < rsize) {
            rsize = trem;
            v = t;
        }
    }
    unlinkLarge(v);
    // A remainder too small to be a chunk stays with the block; a larger one becomes the new
    // victim.
    if (rsize < kMinChunk) {
        setInUseAndPinuse(v, rsize + nb);
    } else {
        setSizeAndPinuseOfInUse(v, nb);
        const uint32_t r = v + nb;
        setSizeAndPinuseOfFree(r, rsize);
        replaceVictim(r, rsize);
    }
    return blockOf(v);
}

void* elHeap::takeFromTreesForLarge(uint32_t nb)
{
    uint32_t v = kNone;
    // rsize starts at 2^32 - nb, and a chunk smaller than nb wraps its remainder to 2^32 less the
    // shortfall, so it never wins: for nb = 1024, a 1000-byte chunk gives 2^32 - 24, above 2^32 -
    // 1024.
    uint32_t rsize = 0u - nb;
    uint32_t t;
    const uint32_t idx = computeTreeIndex(nb);
    if ((t = m_treeBins[idx]) != kNone) {
        // Walk down the trie along nb's bits, remembering the best fit and
        // the deepest untaken right subtree.
        uint32_t sizeBits = nb << leftShiftForTreeIndex(idx);
        // rst holds the last right subtree passed by on the way down, searched when the path runs
        // out.
        uint32_t rst = kNone;
        for (;;) {
            const uint32_t trem = sizeOf(t) - nb;
            if (trem < rsize) {
                v = t;
                if ((rsize = trem) == 0)
                    break;
            }
            const uint32_t rt = child(t, 1);
            t = child(t, (sizeBits >> 31) & 1);
            if (rt != kNone && rt != t)
                rst = rt;
            if (t == kNone) {
                t = rst;
                break;
            }
            sizeBits <<= 1;
        }
    }
    if (t == kNone && v == kNone) {
        // Nothing fit in nb's own bin: the root of the next non-empty larger bin is searched, all
        // of whose chunks are large enough.
        const uint32_t larger = leftBits(1u << idx) & m_treeMap;
        if (larger != 0)
            t = m_treeBins[bitIndex(lowestBit(larger))];
    }
    while (t != kNone) {
        const uint32_t trem = sizeOf(t) - nb;
        if (trem < rsize) {
            rsize = trem;
            v = t;
        }
        t = child(t, 0) != kNone ? child(t, 0) : child(t, 1);
    }
    // Use the fit only when the victim cannot serve the request as tightly.
    if (v == kNone || rsize >= static_cast<uint32_t>(m_victimSize - nb))
        return nullptr;
    // Reached only when the tree fit beats the victim; a victim smaller than nb wraps m_victimSize
    // - nb to a huge value, so any fit beats it.
    unlinkLarge(v);
    if (rsize < kMinChunk) {
        setInUseAndPinuse(v, rsize + nb);
    } else {
        setSizeAndPinuseOfInUse(v, nb);
        const uint32_t r = v + nb;
        setSizeAndPinuseOfFree(r, rsize);
        // Unlike small splits, a large split's remainder is binned and the victim stays as it is.
        insertChunk(r, rsize);
    }
    return blockOf(v);
}

void* elHeap::allocLocked(size_t n)
{
    if (!m_base || n >= kMaxRequest || n > m_size)
        return nullptr;
    const uint32_t nb = chunkSizeFor(n);
    if (isSmall(nb)) {
        // nb = 48 gives idx 6; with bin 6 empty and bin 7 set, idx moves to 7 and the 56-byte
        // chunk goes out whole.
        uint32_t idx = nb >> 3;
        const uint32_t smallBits = m_smallMap >> idx;
        if (smallBits & 3u) {
            // An exact fit, or one that leaves too little to split.
            idx += ~smallBits & 1u;
            const uint32_t p = m_smallBins[idx];
            const uint32_t size = idx << 3;
            unlinkSmall(p, size);
            setInUseAndPinuse(p, size);
            return blockOf(p);
        }
        // Failing a near-exact bin, the victim serves whenever it is large enough; otherwise the
        // next larger non-empty small bin is split, its remainder replacing the victim.
        if (nb > m_victimSize) {
            if (smallBits != 0) {
                // smallBits << idx is the map with bins below idx dropped, and the mask keeps bins
                // above idx; bins idx and idx + 1 are already known empty.
                const uint32_t larger = (smallBits << idx) & leftBits(1u << idx);
                const uint32_t i = bitIndex(lowestBit(larger));
                const uint32_t p = m_smallBins[i];
                const uint32_t size = i << 3;
                unlinkSmall(p, size);
                const uint32_t rsize = size - nb;
                if (rsize < kMinChunk) {
                    setInUseAndPinuse(p, size);
                } else {
                    setSizeAndPinuseOfInUse(p, nb);
                    const uint32_t r = p + nb;
                    setSizeAndPinuseOfFree(r, rsize);
                    replaceVictim(r, rsize);
                }
                return blockOf(p);
            }
            if (m_treeMap != 0)
                return takeFromTreesForSmall(nb);
        }
    } else if (m_treeMap != 0) {
        // Null means the victim gives at least as tight a fit, or no tree chunk fits; the victim
        // or the top is tried next.
        if (void* mem = takeFromTreesForLarge(nb))
            return mem;
    }

    // The block is cut from the victim's front, so the rest stays the victim right after it.
    if (nb <= m_victimSize) {
        const uint32_t p = m_victim;
        const uint32_t rsize = m_victimSize - nb;
        if (rsize >= kMinChunk) {
            const uint32_t r = p + nb;
            m_victim = r;
            m_victimSize = rsize;
            setSizeAndPinuseOfFree(r, rsize);
            setSizeAndPinuseOfInUse(p, nb);
        } else {
            // A remainder under kMinChunk goes with the block, and there is no victim until the
            // next split.
            const uint32_t whole = m_victimSize;
            m_victim = kNone;
            m_victimSize = 0;
            setInUseAndPinuse(p, whole);
        }
        return blockOf(p);
    }
    // The strict test leaves the top non-empty so it keeps a head. The chunk before the top is
    // never free, so the block carved from it gets the previous-in-use bit without a look.
    if (nb < m_topSize) {
        const uint32_t p = m_top;
        m_topSize -= nb;
        m_top = p + nb;
        head(m_top) = m_topSize | kPinuse;
        setSizeAndPinuseOfInUse(p, nb);
        return blockOf(p);
    }
    return nullptr;
}

void* elHeap::alloc(size_t n)
{
    if (m_cachesOn.load(std::memory_order_relaxed)) {
        if (heapThreadCache* cache = threadCache())
            return allocWithCache(*cache, n);
    }
    takeLock();
    // The retry repeats allocLocked's size checks, so a request that can never fit does not cause
    // a flush.
    void* p = allocLocked(n);
    // What does not fit now may fit once the threads' cached blocks are back.
    if (!p && m_caches && n < kMaxRequest && n <= m_size && flushCachesLocked())
        p = allocLocked(n);
    m_lock.unlock();
    return p;
}

// ---- release -----------------------------------------------------------------------

void elHeap::freeLocked(uint32_t p)
{
    // Merges the released chunk with a free neighbour on either side, keeping free chunks from
    // ever touching, then bins it unless it became part of the victim or the top.
    uint32_t psize = sizeOf(p);
    const uint32_t next = p + psize;
    if (!prevInUse(p)) {
        const uint32_t prevSize = foot(p);
        p -= prevSize;
        psize += prevSize;
        if (p != m_victim) {
            unlinkChunk(p, prevSize);
        } else if ((head(next) & (kPinuse | kCinuse)) == (kPinuse | kCinuse)) {
            // Previous is the victim and next in use: the victim grows over p, the next chunk
            // loses its previous-in-use bit, and nothing is binned.
            m_victimSize = psize;
            setFreeWithPinuse(p, psize, next);
            return;
        }
    }
    if (!inUse(next)) {
        // Merged into the top; if p had just taken in the victim, the victim goes with it.
        if (next == m_top) {
            m_topSize += psize;
            m_top = p;
            head(p) = m_topSize | kPinuse;
            if (p == m_victim) {
                m_victim = kNone;
                m_victimSize = 0;
            }
            return;
        }
        if (next == m_victim) {
            m_victimSize += psize;
            m_victim = p;
            setSizeAndPinuseOfFree(p, m_victimSize);
            return;
        }
        // A free next chunk that is neither top nor victim leaves its bin and is merged.
        const uint32_t nsize = sizeOf(next);
        psize += nsize;
        unlinkChunk(next, nsize);
        setSizeAndPinuseOfFree(p, psize);
        // p is still the victim when it merged with the victim behind it; only the victim's size
        // changes.
        if (p == m_victim) {
            m_victimSize = psize;
            return;
        }
    } else {
        setFreeWithPinuse(p, psize, next);
    }
    insertChunk(p, psize);
}

void elHeap::free(void* block)
{
    if (!block || !owns(block))
        return;
    const uint32_t p = chunkOf(block);
    // When freeToCache takes the chunk, the heap's bins are not touched.
    if (m_cachesOn.load(std::memory_order_relaxed) && freeToCache(p))
        return;
    takeLock();
    // A block that is not in use (released twice) would corrupt the bins;
    // one that carries the cache mark may already sit in a thread's cache.
    const bool repeated = !inUse(p) || (m_caches && word(p + 12) == cacheMark(p) && cachedLocked(p));
    if (!repeated)
        freeLocked(p);
    m_lock.unlock();
}

void* elHeap::realloc(void* block, size_t n)
{
    if (!block)
        return alloc(n);
    if (n >= kMaxRequest)
        return nullptr;
    uint32_t oldUsable;
    {
        std::lock_guard<heapLock> guard(m_lock);
        if (!owns(block) || n > m_size)
            return nullptr;
        const uint32_t p = chunkOf(block);
        const uint32_t oldSize = sizeOf(p);
        const uint32_t nb = chunkSizeFor(n);
        // Shrinking stays in place; a remainder of at least kMinChunk is cut off and released.
        if (oldSize >= nb) {
            const uint32_t rsize = oldSize - nb;
            if (rsize >= kMinChunk) {
                head(p) = nb | (head(p) & kPinuse) | kCinuse;
                const uint32_t r = p + nb;
                // The remainder is marked in use, with the previous-in-use bit since p stays in
                // use, so freeLocked handles it as an ordinary release, merging it with a free
                // successor.
                head(r) = rsize | kPinuse | kCinuse;
                freeLocked(r);
            }
            return block;
        }
        const uint32_t next = p + oldSize;
        // Growing against the top takes the extra bytes from it in place; the strict test keeps
        // the top non-empty.
        if (next == m_top && m_topSize > nb - oldSize) {
            const uint32_t newTopSize = m_topSize - (nb - oldSize);
            head(p) = nb | (head(p) & kPinuse) | kCinuse;
            m_top = p + nb;
            m_topSize = newTopSize;
            head(m_top) = newTopSize | kPinuse;
            return block;
        }
        oldUsable = oldSize - 4;
    }
    // The lock is dropped before this because alloc and free take it themselves; the copy moves at
    // most the old usable bytes.
    void* fresh = alloc(n);
    if (!fresh)
        return nullptr;
    std::memcpy(fresh, block, oldUsable < n ? oldUsable : n);
    free(block);
    return fresh;
}

void* elHeap::allocAligned(size_t alignment, size_t n)
{
    if (alignment <= kAlign)
        return alloc(n);
    if ((alignment & (alignment - 1)) != 0)
        return nullptr;  // not a power of two
    if (alignment >= kMaxRequest || n >= kMaxRequest - alignment)
        return nullptr;
    const uint32_t nb = chunkSizeFor(n);
    // The padding lets the block move forward to an aligned address, leaving a front of at least
    // kMinChunk, and still hold nb bytes.
    const size_t request = size_t(nb) + alignment + kMinChunk - 4;
    void* mem = alloc(request);
    if (!mem)
        return nullptr;
    std::lock_guard<heapLock> guard(m_lock);
    uint32_t p = chunkOf(mem);
    if (reinterpret_cast<uintptr_t>(mem) % alignment != 0) {
        const uintptr_t aligned = (reinterpret_cast<uintptr_t>(mem) + alignment - 1) & ~uintptr_t(alignment - 1);
        // br is the chunk whose block starts at the aligned address, 8 bytes earlier. With a
        // 64-aligned base, a block at base + 16 (chunk 8) and alignment 64 give br = 56, a 48-byte
        // front; were that under kMinChunk, br would move on to 120.
        uint32_t br = static_cast<uint32_t>(aligned - reinterpret_cast<uintptr_t>(m_base)) - 8;
        if (br - p < kMinChunk)
            br += static_cast<uint32_t>(alignment);
        const uint32_t lead = br - p;
        const uint32_t newSize = sizeOf(p) - lead;
        // The front is in use until it is released just below, so the
        // aligned chunk carries the previous-in-use bit: releasing the front
        // reads it when the chunk before the front is the designated victim.
        head(br) = newSize | kPinuse | kCinuse;
        head(p) = lead | (head(p) & kPinuse) | kCinuse;
        freeLocked(p);
        p = br;
    }
    const uint32_t size = sizeOf(p);
    // Only a tail longer than kMinChunk beyond nb is cut off and released; one of exactly
    // kMinChunk stays with the block.
    if (size > nb + kMinChunk) {
        const uint32_t r = p + nb;
        head(p) = nb | (head(p) & kPinuse) | kCinuse;
        head(r) = (size - nb) | kPinuse | kCinuse;
        freeLocked(r);
    }
    return blockOf(p);
}

size_t elHeap::usableSize(const void* block) const
{
    if (!block)
        return 0;
    std::lock_guard<heapLock> guard(m_lock);
    if (!owns(block))
        return 0;
    return sizeOf(chunkOf(block)) - 4;
}

// ---- statistics and checks ---------------------------------------------------------

heapStatsRecord elHeap::stats() const
{
    std::lock_guard<heapLock> guard(m_lock);
    flushCachesLocked();
    heapStatsRecord s{};
    if (!m_base)
        return s;
    uint64_t total = 0;
    uint64_t freeBytes = 0;
    uint32_t freeChunks = 0;
    // Each head read once: a thread may cut one of its held blocks meanwhile
    // (both parts stay in use, so either reading adds up the same).
    for (uint32_t c = 8; c != m_top;) {
        const uint32_t h = atomicHead(c);
        const uint32_t size = h & ~kFlags;
        if (size == 0)
            break;
        total += size;
        c += size;
        if (!(h & kCinuse)) {
            ++freeChunks;
            freeBytes += size;
        }
    }
    // The top, the closing chunk and the alignment padding count as free.
    const uint32_t tail = m_topSize + kFenceSize + 16;
    // Just after attach nothing is walked and the tail is the whole region: total is m_size,
    // footprint less total 0, bytes in use 0, one free chunk.
    total += tail;
    freeBytes += tail;
    ++freeChunks;
    s.totalBytes = static_cast<uint32_t>(total);
    s.freeChunks = freeChunks;
    s.footprintMinusTotal = static_cast<uint32_t>(m_footprint - total);
    s.largestFootprint = m_largestFootprint;
    s.bytesInUse = static_cast<uint32_t>(m_footprint - freeBytes);
    s.freeBytes = static_cast<uint32_t>(freeBytes);
    return s;
}

// Checks one trie node, its ring of same-sized chunks and, recursively, its children, adding each
// chunk seen to count; an empty string means every test passed.
std::string elHeap::checkTree(uint32_t t, uint32_t index, uint32_t& count) const
{
    char msg[160];
    if (inUse(t)) {
        std::snprintf(msg, sizeof msg, "tree chunk %u is in use", t);
        return msg;
    }
    if (treeIndex(t) != index || computeTreeIndex(sizeOf(t)) != index) {
        std::snprintf(msg, sizeof msg, "tree chunk %u of size %u in bin %u", t, sizeOf(t), index);
        return msg;
    }
    // The ring of same-sized chunks.
    uint32_t u = t;
    do {
        if (sizeOf(u) != sizeOf(t) || bk(fd(u)) != u || inUse(u)) {
            std::snprintf(msg, sizeof msg, "bad ring at tree chunk %u", u);
            return msg;
        }
        if (u != t && parent(u) != kNone) {
            std::snprintf(msg, sizeof msg, "ring member %u has a parent", u);
            return msg;
        }
        ++count;
        u = fd(u);
    } while (u != t);
    for (int i = 0; i < 2; ++i) {
        const uint32_t c = child(t, i);
        if (c == kNone)
            continue;
        if (parent(c) != t) {
            std::snprintf(msg, sizeof msg, "child %u of %u has parent %u", c, t, parent(c));
            return msg;
        }
        std::string err = checkTree(c, index, count);
        if (!err.empty())
            return err;
    }
    return {};
}

// Walks the arena chunk by chunk, then every bin, and returns the first inconsistency as text, or
// an empty string. The victim is left out of both counts, so the free chunks walked must equal
// those binned.
std::string elHeap::check() const
{
    std::lock_guard<heapLock> guard(m_lock);
    flushCachesLocked();
    char msg[160];
    if (!m_base)
        return {};
    // Walk the arena.
    uint32_t walkedFree = 0;
    bool prevFree = false;
    bool victimSeen = m_victimSize == 0;
    uint32_t c = 8;
    if (!prevInUse(c)) {
        return "first chunk lacks the previous-in-use bit";
    }
    while (c != m_top) {
        if (c > m_top) {
            std::snprintf(msg, sizeof msg, "walk passed the top at %u (top %u)", c, m_top);
            return msg;
        }
        // The head read once (see stats).
        const uint32_t h = atomicHead(c);
        const uint32_t size = h & ~kFlags;
        if (size < kMinChunk || size % kAlign != 0) {
            std::snprintf(msg, sizeof msg, "chunk %u has bad size %u", c, size);
            return msg;
        }
        // The previous-in-use bit must be set exactly when the chunk before is in use.
        if (((h & kPinuse) != 0) == prevFree) {
            std::snprintf(msg, sizeof msg, "chunk %u previous-in-use bit is wrong", c);
            return msg;
        }
        const bool isFree = !(h & kCinuse);
        if (isFree) {
            if (prevFree) {
                std::snprintf(msg, sizeof msg, "two free chunks next to each other at %u", c);
                return msg;
            }
            if (foot(c + size) != size) {
                std::snprintf(msg, sizeof msg, "free chunk %u has foot %u, size %u", c, foot(c + size), size);
                return msg;
            }
            if (c == m_victim) {
                if (size != m_victimSize)
                    return "victim size mismatch";
                victimSeen = true;
            } else {
                ++walkedFree;
            }
        }
        prevFree = isFree;
        c += size;
    }
    if (prevFree)
        return "a free chunk borders the top";
    if (!victimSeen)
        return "victim not found in the arena";
    // The top must end where attach placed the closing chunk.
    if (m_top + m_topSize != m_size - 8 - kFenceSize || !prevInUse(m_top) || inUse(m_top))
        return "top does not reach the closing chunk";
    if (sizeOf(m_top + m_topSize) != kFenceSize || !inUse(m_top + m_topSize))
        return "closing chunk damaged";
    // Walk the bins.
    uint32_t binned = 0;
    for (uint32_t i = 0; i < kSmallBins; ++i) {
        const uint32_t first = m_smallBins[i];
        const bool marked = (m_smallMap >> i) & 1u;
        if (marked != (first != kNone)) {
            std::snprintf(msg, sizeof msg, "small map bit %u wrong", i);
            return msg;
        }
        if (first == kNone)
            continue;
        uint32_t u = first;
        // The count bound ends a ring that never closes; the count then exceeds the free chunks
        // walked.
        do {
            if (sizeOf(u) != (i << 3) || inUse(u) || bk(fd(u)) != u || u == m_victim) {
                std::snprintf(msg, sizeof msg, "small bin %u holds bad chunk %u", i, u);
                return msg;
            }
            ++binned;
            u = fd(u);
        } while (u != first && binned <= walkedFree);
    }
    for (uint32_t i = 0; i < kTreeBins; ++i) {
        const uint32_t root = m_treeBins[i];
        const bool marked = (m_treeMap >> i) & 1u;
        if (marked != (root != kNone)) {
            std::snprintf(msg, sizeof msg, "tree map bit %u wrong", i);
            return msg;
        }
        if (root == kNone)
            continue;
        if (parent(root) != kRootTag)
            return "tree root without the root tag";
        std::string err = checkTree(root, i, binned);
        if (!err.empty())
            return err;
    }
    if (binned != walkedFree) {
        std::snprintf(msg, sizeof msg, "%u free chunks in the arena, %u in the bins", walkedFree, binned);
        return msg;
    }
    return {};
}

// ---- the process heap ------------------------------------------------------------

elHeap& heapInstance()
{
    // Never destroyed: blocks are released by static destructors at exit.
    alignas(elHeap) static unsigned char storage[sizeof(elHeap)];
    static elHeap* heap = new (storage) elHeap();
    return *heap;
}

bool heapAttachArena(void* region, size_t size) { return heapInstance().attach(region, size); }
bool heapArenaExists() { return heapInstance().attached(); }
bool heapOwns(const void* p) { return heapInstance().owns(p); }
void* heapAlloc(size_t size) { return heapInstance().alloc(size); }
void heapFree(void* block) { heapInstance().free(block); }
void* heapRealloc(void* block, size_t size) { return heapInstance().realloc(block, size); }
void* heapAllocAligned(size_t alignment, size_t size) { return heapInstance().allocAligned(alignment, size); }
heapStatsRecord heapStats() { return heapInstance().stats(); }

std::string heapMemoryLine(const heapStatsRecord& stats)
{
    // 3145728 bytes in use with a largest footprint of 8388608 give MEM: 3072KB / 8192KB.
    char line[64];
    std::snprintf(line, sizeof line, "MEM: %dKB / %dKB", static_cast<int>(stats.bytesInUse / 1024),
                  static_cast<int>(stats.largestFootprint / 1024));
    return line;
}
