#include "engine/core/memory/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

// A heap over its own small region, so tests are quick and independent.
struct TestHeap {
    explicit TestHeap(size_t size = 1 << 22) : size(size)
    {
        region = std::aligned_alloc(4096, size);
        EXPECT_TRUE(heap.attach(region, size));
    }
    ~TestHeap() { std::free(region); }

    char* at(void* p) const { return static_cast<char*>(p); }
    void expectConsistent() const { EXPECT_EQ(heap.check(), ""); }

    size_t size;
    void* region = nullptr;
    elHeap heap;
};

TEST(Heap, AttachRejectsBadRegions)
{
    elHeap h;
    alignas(16) static char small[1024];
    EXPECT_FALSE(h.attach(small, sizeof small));            // too small
    void* r = std::aligned_alloc(4096, 1 << 16);
    EXPECT_FALSE(h.attach(static_cast<char*>(r) + 8, 8192)); // not 16-byte aligned
    EXPECT_FALSE(h.alloc(16));                               // no arena yet: null
    EXPECT_TRUE(h.attach(r, 1 << 16));
    EXPECT_FALSE(h.attach(r, 1 << 16));                      // only once
    std::free(r);
}

TEST(Heap, FreshArenaStatistics)
{
    TestHeap t;
    const heapStatsRecord s = t.heap.stats();
    EXPECT_EQ(s.totalBytes, t.size);
    EXPECT_EQ(s.freeChunks, 1u);
    EXPECT_EQ(s.footprintMinusTotal, 0u);
    EXPECT_EQ(s.largestFootprint, t.size);
    EXPECT_EQ(s.bytesInUse, 0u);
    EXPECT_EQ(s.freeBytes, t.size);
    t.expectConsistent();
}

TEST(Heap, ChunkSizesAndAlignment)
{
    struct Case {
        size_t request;
        size_t usable;
    };
    const Case cases[] = {
        {0, 12}, {1, 12}, {12, 12}, {13, 28}, {100, 108}, {236, 236}, {237, 252}, {244, 252}, {245, 252}, {1000, 1004},
    };
    TestHeap t;
    for (const Case& c : cases) {
        void* p = t.heap.alloc(c.request);
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << c.request;
        EXPECT_EQ(t.heap.usableSize(p), c.usable) << c.request;
        std::memset(p, 0xAB, t.heap.usableSize(p));  // the whole usable size is writable
    }
    t.expectConsistent();
}

TEST(Heap, ZeroByteRequestsAreDistinctSixteenByteChunks)
{
    TestHeap t;
    void* a = t.heap.alloc(0);
    void* b = t.heap.alloc(0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(t.at(b) - t.at(a), 16);
    EXPECT_EQ(t.heap.stats().bytesInUse, 32u);
}

TEST(Heap, SmallAndLargeBoundaryBinsStayConsistent)
{
    // Free chunks on both sides of the boundary land in their own kind of bin;
    // the checker verifies each bin only holds chunks of its size class.
    TestHeap t;
    std::vector<void*> keep, drop;
    for (size_t n : {size_t(236), size_t(237), size_t(236), size_t(237), size_t(500), size_t(4000)}) {
        drop.push_back(t.heap.alloc(n));
        keep.push_back(t.heap.alloc(16));  // spacer so nothing merges
    }
    for (void* p : drop)
        t.heap.free(p);
    t.expectConsistent();
    // The same sizes come back out of the bins, not from the top.
    for (size_t n : {size_t(236), size_t(237), size_t(500), size_t(4000)}) {
        void* p = t.heap.alloc(n);
        EXPECT_NE(std::find(drop.begin(), drop.end(), p), drop.end()) << n;
    }
    t.expectConsistent();
}

TEST(Heap, OversizedRequestsFailAndChangeNothing)
{
    TestHeap t;
    void* p = t.heap.alloc(64);
    const heapStatsRecord before = t.heap.stats();
    for (size_t n : {size_t(0xFFFFFFC0u), size_t(0xFFFFFFFFu), SIZE_MAX, t.size}) {
        EXPECT_EQ(t.heap.alloc(n), nullptr) << n;
        EXPECT_EQ(t.heap.realloc(p, n), nullptr) << n;
        EXPECT_EQ(t.heap.allocAligned(64, n), nullptr) << n;
    }
    const heapStatsRecord after = t.heap.stats();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    t.expectConsistent();
}

TEST(Heap, ExhaustionThenEverythingMergesBackIntoTheTop)
{
    TestHeap t(1 << 20);
    std::mt19937 rng(7);
    std::vector<void*> blocks;
    for (;;) {
        const size_t n = std::uniform_int_distribution<size_t>(0, 3000)(rng);
        void* p = t.heap.alloc(n);
        if (!p) {
            // Smaller requests may still fit; fill up with them too.
            void* q = t.heap.alloc(0);
            if (!q)
                break;
            blocks.push_back(q);
            continue;
        }
        blocks.push_back(p);
    }
    EXPECT_EQ(t.heap.alloc(0), nullptr);
    t.expectConsistent();
    std::shuffle(blocks.begin(), blocks.end(), rng);
    for (size_t i = 0; i < blocks.size(); ++i) {
        t.heap.free(blocks[i]);
        if (i % 97 == 0)
            ASSERT_EQ(t.heap.check(), "") << i;
    }
    const heapStatsRecord s = t.heap.stats();
    EXPECT_EQ(s.freeChunks, 1u);
    EXPECT_EQ(s.bytesInUse, 0u);
    // The largest block: the whole top less the 16 bytes it must keep.
    const size_t biggest = t.size - 16 - elHeap::kFenceSize - 16 - 4;
    void* all = t.heap.alloc(biggest);
    EXPECT_NE(all, nullptr);
    EXPECT_EQ(t.heap.alloc(0), nullptr);
    t.heap.free(all);
    EXPECT_EQ(t.heap.stats().bytesInUse, 0u);
}

TEST(Heap, NeighboursMergeInAnyOrder)
{
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        TestHeap t(1 << 16);
        void* guardFront = t.heap.alloc(32);
        void* b[3] = {t.heap.alloc(40), t.heap.alloc(300), t.heap.alloc(100)};
        void* guardBack = t.heap.alloc(32);
        const size_t combined = (t.heap.usableSize(b[0]) + 4) + (t.heap.usableSize(b[1]) + 4) + (t.heap.usableSize(b[2]) + 4);
        for (int i : order)
            t.heap.free(b[i]);
        t.expectConsistent();
        const heapStatsRecord s = t.heap.stats();
        EXPECT_EQ(s.freeChunks, 2u);  // the merged chunk and the top
        // The merged chunk serves one request of exactly its size, in place.
        void* merged = t.heap.alloc(combined - 4);
        EXPECT_EQ(merged, b[0]);
        (void)guardFront;
        (void)guardBack;
    }
}

TEST(Heap, SmallBinsHandOutTheLastFreedFirst)
{
    TestHeap t;
    void* a = t.heap.alloc(40);
    t.heap.alloc(16);
    void* b = t.heap.alloc(40);
    t.heap.alloc(16);
    t.heap.free(a);
    t.heap.free(b);
    EXPECT_EQ(t.heap.alloc(40), b);
    EXPECT_EQ(t.heap.alloc(40), a);
}

TEST(Heap, VictimKeepsConsecutiveSmallRequestsTogether)
{
    TestHeap t;
    void* big = t.heap.alloc(1000);
    t.heap.alloc(16);  // keeps the freed chunk off the top
    t.heap.free(big);
    // The first small request splits the free chunk; the rest becomes the
    // victim and serves the following ones right behind it.
    char* a = static_cast<char*>(t.heap.alloc(20));
    char* b = static_cast<char*>(t.heap.alloc(60));
    char* c = static_cast<char*>(t.heap.alloc(20));
    EXPECT_EQ(a, big);
    EXPECT_EQ(b - a, 32);
    EXPECT_EQ(c - b, 64);
    t.expectConsistent();
    // Released again in turn, each block merges into the victim behind it,
    // which grows back to the whole chunk and serves one request of that size.
    const uint32_t freeChunks = t.heap.stats().freeChunks;
    for (char* p : {c, a, b}) {
        t.heap.free(p);
        ASSERT_EQ(t.heap.check(), "");
    }
    EXPECT_EQ(t.heap.stats().freeChunks, freeChunks);
    EXPECT_EQ(t.heap.alloc(1000), big);
    t.expectConsistent();
}

TEST(Heap, LargeRequestsTakeTheBestFit)
{
    TestHeap t;
    void* chunks[3] = {t.heap.alloc(1020), nullptr, nullptr};
    t.heap.alloc(16);
    chunks[1] = t.heap.alloc(2044);
    t.heap.alloc(16);
    chunks[2] = t.heap.alloc(1532);
    t.heap.alloc(16);
    for (void* p : chunks)
        t.heap.free(p);
    EXPECT_EQ(t.heap.alloc(1400), chunks[2]);
    EXPECT_EQ(t.heap.alloc(1010), chunks[0]);
    EXPECT_EQ(t.heap.alloc(1800), chunks[1]);
    t.expectConsistent();
}

TEST(Heap, ManyEqualSizesInTreeBins)
{
    // Rings of equal-sized chunks inside the tries, released and taken in
    // mixed order.
    TestHeap t;
    std::vector<void*> blocks;
    for (int i = 0; i < 60; ++i) {
        blocks.push_back(t.heap.alloc(300 + (i % 4) * 512));
        t.heap.alloc(16);
    }
    for (size_t i = 0; i < blocks.size(); i += 2)
        t.heap.free(blocks[i]);
    t.expectConsistent();
    for (size_t i = 1; i < blocks.size(); i += 2)
        t.heap.free(blocks[i]);
    t.expectConsistent();
    for (int i = 0; i < 60; ++i)
        ASSERT_NE(t.heap.alloc(300 + (i % 3) * 700), nullptr);
    t.expectConsistent();
}

TEST(Heap, ReallocRules)
{
    TestHeap t;
    // Shrinking by less than a chunk keeps the block and splits nothing.
    void* a = t.heap.alloc(104);
    t.heap.alloc(16);
    const uint32_t freeBefore = t.heap.stats().freeChunks;
    EXPECT_EQ(t.heap.realloc(a, 96), a);
    EXPECT_EQ(t.heap.usableSize(a), 108u);
    EXPECT_EQ(t.heap.stats().freeChunks, freeBefore);

    // Shrinking further splits the surplus off as a free chunk.
    EXPECT_EQ(t.heap.realloc(a, 20), a);
    EXPECT_EQ(t.heap.usableSize(a), 28u);
    EXPECT_EQ(t.heap.stats().freeChunks, freeBefore + 1);
    t.expectConsistent();

    // A block bordering the top grows in place.
    void* last = t.heap.alloc(300);  // large: from the top, not from the bins
    EXPECT_EQ(t.heap.realloc(last, 5000), last);
    EXPECT_EQ(t.heap.usableSize(last), 5004u);

    // A hemmed-in block moves and keeps its contents.
    void* b = t.heap.alloc(64);
    t.heap.alloc(16);
    for (int i = 0; i < 64; ++i)
        static_cast<unsigned char*>(b)[i] = static_cast<unsigned char>(i);
    void* moved = t.heap.realloc(b, 2000);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, b);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(moved)[i], i);

    // Null is a plain allocation; a failed growth keeps the old block.
    void* fresh = t.heap.realloc(nullptr, 10);
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(t.heap.realloc(moved, t.size * 2), nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(moved)[63], 63);
    t.expectConsistent();
}

TEST(Heap, AlignedRequests)
{
    TestHeap t;
    t.heap.alloc(24);  // start from an unaligned position
    for (size_t align : {size_t(1), size_t(8), size_t(16), size_t(32), size_t(64), size_t(128), size_t(4096)}) {
        for (size_t n : {size_t(0), size_t(1), size_t(100), size_t(3000)}) {
            void* p = t.heap.allocAligned(align, n);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % std::max<size_t>(align, 16), 0u) << align << " " << n;
            EXPECT_GE(t.heap.usableSize(p), n);
            std::memset(p, 0x5A, n);
            ASSERT_EQ(t.heap.check(), "") << align << " " << n;
            t.heap.alloc(8);  // shift the next position
        }
    }
    EXPECT_EQ(t.heap.allocAligned(48, 10), nullptr);  // not a power of two
    void* p = t.heap.allocAligned(64, 100);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    t.heap.free(p);
    t.expectConsistent();
}

TEST(Heap, ForeignAndRepeatedReleasesAreIgnored)
{
    TestHeap t;
    int local = 0;
    t.heap.free(nullptr);
    t.heap.free(&local);
    void* p = t.heap.alloc(40);
    t.heap.alloc(16);
    t.heap.free(p);
    t.heap.free(p);
    t.expectConsistent();
    EXPECT_EQ(t.heap.stats().freeChunks, 2u);
}

TEST(Heap, ThreadsShareTheHeapSafely)
{
    TestHeap t(1 << 23);
    constexpr int kThreads = 4;
    constexpr int kSteps = 20000;
    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id) {
        threads.emplace_back([&t, id] {
            std::mt19937 rng(static_cast<unsigned>(id) + 1);
            struct Held {
                unsigned char* p;
                size_t n;
                unsigned char tag;
            };
            std::vector<Held> held;
            for (int step = 0; step < kSteps; ++step) {
                const int op = std::uniform_int_distribution<int>(0, 9)(rng);
                if (op < 5 || held.empty()) {
                    const size_t n = std::uniform_int_distribution<int>(0, 5)(rng) == 0
                                         ? std::uniform_int_distribution<size_t>(256, 6000)(rng)
                                         : std::uniform_int_distribution<size_t>(0, 240)(rng);
                    auto* p = static_cast<unsigned char*>(op == 4 ? t.heap.allocAligned(64, n) : t.heap.alloc(n));
                    if (!p)
                        continue;
                    const unsigned char tag = static_cast<unsigned char>(rng());
                    std::memset(p, tag, n);
                    held.push_back({p, n, tag});
                } else {
                    const size_t i = std::uniform_int_distribution<size_t>(0, held.size() - 1)(rng);
                    Held h = held[i];
                    for (size_t k = 0; k < h.n; ++k)
                        ASSERT_EQ(h.p[k], h.tag);
                    if (op == 9) {
                        const size_t n = std::uniform_int_distribution<size_t>(0, 2000)(rng);
                        auto* q = static_cast<unsigned char*>(t.heap.realloc(h.p, n));
                        if (!q)
                            continue;
                        for (size_t k = 0; k < std::min(n, h.n); ++k)
                            ASSERT_EQ(q[k], h.tag);
                        std::memset(q, h.tag, n);
                        held[i] = {q, n, h.tag};
                    } else {
                        t.heap.free(h.p);
                        held[i] = held.back();
                        held.pop_back();
                    }
                }
            }
            for (const Held& h : held)
                t.heap.free(h.p);
        });
    }
    for (std::thread& th : threads)
        th.join();
    t.expectConsistent();
    EXPECT_EQ(t.heap.stats().bytesInUse, 0u);
    EXPECT_EQ(t.heap.stats().freeChunks, 1u);
}

TEST(Heap, MemoryLine)
{
    heapStatsRecord s{};
    s.bytesInUse = 100u << 20;
    s.largestFootprint = 512u << 20;
    EXPECT_EQ(heapMemoryLine(s), "MEM: 102400KB / 524288KB");
}

}  // namespace
