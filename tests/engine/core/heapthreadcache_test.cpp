#include "engine/core/memory/heap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

struct CachedHeap {
    explicit CachedHeap(size_t size = 1 << 22, bool caches = true) : size(size)
    {
        region = std::aligned_alloc(4096, size);
        EXPECT_TRUE(heap.attach(region, size));
        if (caches)
            heap.startThreadCaches();
    }
    ~CachedHeap() { std::free(region); }

    size_t size;
    void* region = nullptr;
    elHeap heap;
};

// A block with its contents tagged, to find a block handed out twice.
struct Tagged {
    unsigned char* p;
    size_t n;
    unsigned char tag;
};

Tagged tagged(elHeap& heap, size_t n, unsigned char tag)
{
    auto* p = static_cast<unsigned char*>(heap.alloc(n));
    if (p)
        std::memset(p, tag, n);
    return {p, n, tag};
}

bool intact(const Tagged& b)
{
    for (size_t i = 0; i < b.n; ++i)
        if (b.p[i] != b.tag)
            return false;
    return true;
}

// Small, boundary and large sizes: every kind of cached and held block.
const size_t kSizes[] = {0, 12, 13, 40, 100, 236, 237, 500, 1020, 1036, 1037, 2000, 5000, 40000};

size_t chunkOf(const elHeap& heap, void* p) { return heap.usableSize(p) + 4; }

TEST(HeapThreadCaches, StayOffWhileOneThreadWorksAlone)
{
    CachedHeap t(1 << 22, false);
    std::vector<void*> blocks;
    for (int round = 0; round < 2000; ++round) {
        blocks.push_back(t.heap.alloc(kSizes[round % std::size(kSizes)]));
        if (round % 3 == 0) {
            t.heap.free(blocks.front());
            blocks.erase(blocks.begin());
        }
    }
    EXPECT_FALSE(t.heap.threadCachesOn());
    for (void* p : blocks)
        t.heap.free(p);
    EXPECT_FALSE(t.heap.threadCachesOn());
    EXPECT_EQ(t.heap.stats().freeChunks, 1u);
}

TEST(HeapThreadCaches, ThreadsMeetingAtTheLockTurnThemOn)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: threads rarely meet at the lock";
    CachedHeap t(1 << 23, false);
    for (int round = 0; round < 100 && !t.heap.threadCachesOn(); ++round) {
        std::vector<std::thread> threads;
        for (int id = 0; id < 4; ++id) {
            threads.emplace_back([&t] {
                for (int i = 0; i < 20000; ++i)
                    t.heap.free(t.heap.alloc(static_cast<size_t>(i % 300)));
            });
        }
        for (std::thread& th : threads)
            th.join();
    }
    EXPECT_TRUE(t.heap.threadCachesOn());
    EXPECT_EQ(t.heap.check(), "");
    EXPECT_EQ(t.heap.stats().bytesInUse, 0u);
}

TEST(HeapThreadCaches, CachedBlocksKeepTheirChunkSizes)
{
    // The usable size of a block taken from a cache is the one the heap
    // gives a fresh request of that size.
    CachedHeap t;
    CachedHeap plain(1 << 22, false);
    for (int round = 0; round < 3; ++round) {
        std::vector<void*> blocks;
        for (size_t n : kSizes) {
            void* p = t.heap.alloc(n);
            void* q = plain.heap.alloc(n);
            ASSERT_TRUE(p && q);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            EXPECT_EQ(t.heap.usableSize(p), plain.heap.usableSize(q)) << n << " round " << round;
            std::memset(p, 0xC3, n);
            blocks.push_back(p);
            plain.heap.free(q);
        }
        for (void* p : blocks)
            t.heap.free(p);
    }
    EXPECT_EQ(t.heap.check(), "");
    EXPECT_EQ(t.heap.stats().bytesInUse, 0u);
}

TEST(HeapThreadCaches, ALargeRequestIsCutFromTheThreadsHeldBlocks)
{
    // A released large block is held by the thread; a later large request
    // that fits is cut from it as the heap would cut a chunk, and the rest
    // serves a request of its own size (small or large) on the same thread.
    CachedHeap t;
    CachedHeap plain(1 << 22, false);
    const struct {
        size_t first, second;
    } cases[] = {{5000, 2000}, {2000, 1500}, {3000, 3000}, {3000, 2990}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        void* guard = t.heap.alloc(100);  // keeps the block off the top
        void* big = t.heap.alloc(c.first);
        void* after = t.heap.alloc(100);
        ASSERT_TRUE(guard && big && after);
        std::memset(after, 0x5A, 100);
        const size_t bigChunk = chunkOf(t.heap, big);
        t.heap.free(big);
        void* cut = t.heap.alloc(c.second);
        EXPECT_EQ(cut, big);
        void* q = plain.heap.alloc(c.second);
        EXPECT_EQ(t.heap.usableSize(cut), plain.heap.usableSize(q));
        plain.heap.free(q);
        const size_t rest = bigChunk - chunkOf(t.heap, cut);
        void* restBlock = nullptr;
        if (rest >= 16) {
            restBlock = t.heap.alloc(rest - 4);
            EXPECT_EQ(restBlock, static_cast<char*>(big) + chunkOf(t.heap, cut));
            EXPECT_EQ(chunkOf(t.heap, restBlock), rest);
        }
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(static_cast<unsigned char*>(after)[i], 0x5A);
        EXPECT_EQ(t.heap.check(), "");
        t.heap.free(restBlock);
        t.heap.free(cut);
        t.heap.free(after);
        t.heap.free(guard);
        EXPECT_EQ(t.heap.check(), "");
        EXPECT_EQ(t.heap.stats().bytesInUse, 0u);
    }
}

TEST(HeapThreadCaches, BlocksReleasedOnOneThreadServeAnother)
{
    // Two threads hand their blocks to each other to release: every block
    // comes back to some cache or to the heap, none is handed out twice.
    CachedHeap t(1 << 23);
    std::mutex lock;
    std::vector<Tagged> toFirst, toSecond;
    std::atomic<int> done{0};
    auto work = [&](std::vector<Tagged>& mine, std::vector<Tagged>& theirs, unsigned seed) {
        struct Finished {
            std::atomic<int>& done;
            ~Finished() { ++done; }
        } finished{done};
        std::mt19937 rng(seed);
        std::vector<Tagged> live;
        for (int step = 0; step < 20000; ++step) {
            const size_t n = kSizes[rng() % std::size(kSizes)];
            Tagged b = tagged(t.heap, n, static_cast<unsigned char>(rng()));
            ASSERT_NE(b.p, nullptr);
            live.push_back(b);
            if (live.size() > 64) {
                const Tagged old = live.front();
                live.erase(live.begin());
                std::lock_guard<std::mutex> guard(lock);
                theirs.push_back(old);
            }
            // Release what the other thread handed over; wait for it while
            // it has much of this thread's to release.
            for (;;) {
                std::vector<Tagged> given;
                size_t backlog;
                {
                    std::lock_guard<std::mutex> guard(lock);
                    given.swap(mine);
                    backlog = theirs.size();
                }
                for (const Tagged& g : given) {
                    ASSERT_TRUE(intact(g)) << g.n;
                    t.heap.free(g.p);
                }
                if (backlog < 256)
                    break;
                std::this_thread::yield();
            }
        }
        for (const Tagged& b : live) {
            ASSERT_TRUE(intact(b));
            t.heap.free(b.p);
        }
    };
    // Each thread goes on releasing what the other hands over until both
    // are done.
    auto drain = [&](std::vector<Tagged>& mine) {
        while (done.load() < 2) {
            std::vector<Tagged> given;
            {
                std::lock_guard<std::mutex> guard(lock);
                given.swap(mine);
            }
            for (const Tagged& g : given)
                t.heap.free(g.p);
            std::this_thread::yield();
        }
    };
    std::thread first([&] {
        work(toFirst, toSecond, 1);
        drain(toFirst);
    });
    std::thread second([&] {
        work(toSecond, toFirst, 2);
        drain(toSecond);
    });
    first.join();
    second.join();
    for (const std::vector<Tagged>* rest : {&toFirst, &toSecond})
        for (const Tagged& g : *rest)
            t.heap.free(g.p);
    EXPECT_EQ(t.heap.check(), "");
    const heapStatsRecord s = t.heap.stats();
    EXPECT_EQ(s.bytesInUse, 0u);
    EXPECT_EQ(s.freeChunks, 1u);
}

TEST(HeapThreadCaches, AThreadEndingWithCachedBlocksLosesNone)
{
    // The thread keeps every third block and releases the rest into its
    // cache; once it has ended, the figures are those of the same work on a
    // heap without caches, and everything merges back into one chunk.
    CachedHeap t(1 << 21);
    CachedHeap plain(1 << 21, false);
    auto work = [](elHeap& heap, std::vector<void*>& kept) {
        for (int i = 0; i < 300; ++i) {
            void* p = heap.alloc(kSizes[i % std::size(kSizes)] % 6000);
            ASSERT_NE(p, nullptr);
            if (i % 3 == 0)
                kept.push_back(p);
            else
                heap.free(p);
        }
    };
    std::vector<void*> kept, keptPlain;
    std::thread([&] { work(t.heap, kept); }).join();
    work(plain.heap, keptPlain);
    EXPECT_EQ(t.heap.check(), "");
    const heapStatsRecord s = t.heap.stats();
    const heapStatsRecord r = plain.heap.stats();
    size_t live = 0;
    for (void* p : kept)
        live += chunkOf(t.heap, p);
    EXPECT_EQ(s.bytesInUse, live);
    EXPECT_EQ(s.bytesInUse, r.bytesInUse);
    EXPECT_EQ(s.freeBytes, r.freeBytes);
    EXPECT_EQ(s.totalBytes, r.totalBytes);
    EXPECT_EQ(s.largestFootprint, r.largestFootprint);
    for (void* p : kept)
        t.heap.free(p);
    EXPECT_EQ(t.heap.stats().freeChunks, 1u);
    // The whole arena fits in one block again.
    void* all = t.heap.alloc(t.size - 16 - elHeap::kFenceSize - 16 - 4);
    EXPECT_NE(all, nullptr);
    t.heap.free(all);
}

TEST(HeapThreadCaches, AFullHeapStillServesWhatFitsWhileBlocksSitInCaches)
{
    CachedHeap t(1 << 16);
    std::latch filled(1), served(1);
    std::vector<void*> blocks;
    std::thread holder([&] {
        // Fill the arena with blocks of many sizes, then release them all:
        // they sit in this thread's cache while the thread waits.
        for (size_t i = 0;; ++i) {
            void* p = t.heap.alloc(16 + (i % 40) * 16);
            if (!p)
                break;
            blocks.push_back(p);
        }
        for (void* p : blocks)
            t.heap.free(p);
        filled.count_down();
        served.wait();
        // The cache was emptied meanwhile; the thread goes on as before.
        for (int i = 0; i < 100; ++i)
            t.heap.free(t.heap.alloc(static_cast<size_t>(i * 7)));
    });
    filled.wait();
    ASSERT_GT(blocks.size(), 50u);
    // Nothing is in use: one request for almost the whole arena fits.
    void* all = t.heap.alloc(t.size - 16 - elHeap::kFenceSize - 16 - 4);
    EXPECT_NE(all, nullptr);
    EXPECT_EQ(t.heap.alloc(0), nullptr);
    t.heap.free(all);
    served.count_down();
    holder.join();
    EXPECT_EQ(t.heap.check(), "");
    EXPECT_EQ(t.heap.stats().bytesInUse, 0u);
    EXPECT_EQ(t.heap.stats().freeChunks, 1u);
}

TEST(HeapThreadCaches, FiguresReadWhileOtherThreadsHoldCachedBlocksAreExact)
{
    CachedHeap t(1 << 22);
    constexpr int kThreads = 3;
    std::latch ready(kThreads), read(1);
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id) {
        threads.emplace_back([&, id] {
            for (int i = 0; i < 200; ++i) {
                void* p = t.heap.alloc(kSizes[(i + id) % std::size(kSizes)]);
                ASSERT_NE(p, nullptr);
                if (i % 2 == 0)
                    kept[id].push_back(p);
                else
                    t.heap.free(p);
            }
            ready.count_down();
            read.wait();
            for (void* p : kept[id])
                t.heap.free(p);
        });
    }
    ready.wait();
    size_t live = 0;
    for (const std::vector<void*>& k : kept)
        for (void* p : k)
            live += chunkOf(t.heap, p);
    const heapStatsRecord s = t.heap.stats();
    EXPECT_EQ(s.bytesInUse, live);
    EXPECT_EQ(s.freeBytes, t.size - live);
    EXPECT_EQ(s.totalBytes, t.size);
    EXPECT_EQ(t.heap.check(), "");
    read.count_down();
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(t.heap.stats().bytesInUse, 0u);
    EXPECT_EQ(t.heap.stats().freeChunks, 1u);
}

TEST(HeapThreadCaches, FiguresStayConsistentWhileThreadsWork)
{
    CachedHeap t(1 << 23);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int id = 0; id < 3; ++id) {
        threads.emplace_back([&t, &stop, id] {
            std::mt19937 rng(static_cast<unsigned>(id) + 11);
            std::vector<Tagged> live;
            while (!stop.load()) {
                if (live.size() < 100 && rng() % 2) {
                    Tagged b = tagged(t.heap, kSizes[rng() % std::size(kSizes)], static_cast<unsigned char>(rng()));
                    if (b.p)
                        live.push_back(b);
                } else if (!live.empty()) {
                    const size_t i = rng() % live.size();
                    ASSERT_TRUE(intact(live[i]));
                    t.heap.free(live[i].p);
                    live[i] = live.back();
                    live.pop_back();
                }
            }
            for (const Tagged& b : live)
                t.heap.free(b.p);
        });
    }
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(t.heap.check(), "") << i;
        EXPECT_LE(t.heap.stats().bytesInUse, t.size / 2) << i;
    }
    stop = true;
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(t.heap.stats().bytesInUse, 0u);
}

TEST(HeapThreadCaches, RepeatedReleasesOfCachedBlocksAreIgnored)
{
    for (size_t n : {size_t(40), size_t(1000), size_t(3000)}) {
        CachedHeap t;
        void* p = t.heap.alloc(n);
        t.heap.alloc(16);
        t.heap.free(p);
        t.heap.free(p);  // p sits in the cache already
        void* a = t.heap.alloc(n);
        void* b = t.heap.alloc(n);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a, b) << n;
        EXPECT_EQ(t.heap.stats().bytesInUse, 2 * chunkOf(t.heap, a) + 32) << n;
        EXPECT_EQ(t.heap.check(), "");
    }
}

TEST(HeapThreadCaches, ABlockHoldingTheCacheMarkByChanceIsStillReleased)
{
    for (size_t n : {size_t(40), size_t(3000)}) {
        CachedHeap t;
        void* p = t.heap.alloc(n);
        t.heap.alloc(16);
        t.heap.free(p);
        // What the cache wrote into the released block, written back by the
        // block's next user as its own data.
        unsigned char words[8];
        std::memcpy(words, p, sizeof words);
        void* again = t.heap.alloc(n);
        ASSERT_EQ(again, p) << n;
        std::memcpy(again, words, sizeof words);
        t.heap.free(again);
        EXPECT_EQ(t.heap.stats().bytesInUse, 32u) << n;  // the 16-byte spacer
        EXPECT_EQ(t.heap.check(), "");
    }
}

}  // namespace

TEST(HeapThreadCaches, AnAlignedRequestRightBehindTheVictimKeepsTheHeapConsistent)
{
    // A cached block whose neighbour in front has become the designated
    // victim serves an aligned request: the front cut off for alignment
    // merges into the victim, which must not also land in a bin.
    CachedHeap t;
    void* front = t.heap.alloc(2000);                       // first chunk of the arena
    void* cached = t.heap.alloc(64 + 112 + 12);             // what allocAligned(64, 100) asks for
    ASSERT_NE(reinterpret_cast<uintptr_t>(cached) % 64, 0u);  // so that a front is cut off
    t.heap.free(cached);
    t.heap.free(front);
    void* small = t.heap.alloc(20);  // splits the freed front chunk: the rest is the victim
    EXPECT_EQ(small, front);
    void* aligned = t.heap.allocAligned(64, 100);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    EXPECT_EQ(t.heap.check(), "");
    t.heap.free(aligned);
    t.heap.free(small);
    EXPECT_EQ(t.heap.check(), "");
    EXPECT_EQ(t.heap.stats().bytesInUse, 0u);
}
