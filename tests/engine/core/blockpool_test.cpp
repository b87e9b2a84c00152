/*
 * Tests elBlockPool, which hands out blocks of one size from a chunk of blockCount blocks made at
 * the first matching allocation, and sends every other request to the heap. freeList holds the
 * chunk's free blocks and hands back the last one freed first, live counts chunk blocks in use and
 * overflow counts heap blocks not yet freed. reserve and destroy only act while the pool is
 * untouched or has nothing live. The later tests bind classes to elPoolTable entries with
 * EL_BLOCK_POOLED and EL_BLOCK_POOL_BIND, so new and delete of those classes go through their
 * pools, and warmUpPools builds the bound engine pools.
 */
#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/warmup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Allocations of exactly this size, passed as the pool's block size, are served from the chunk.
constexpr size_t kBlock = 48;

// A byte pointer for address differences and range checks.
char* at(void* p) { return static_cast<char*>(p); }

// The first alloc makes the chunk: a is its start and b lies one block after it. Two of the four
// blocks stay on freeList, whose capacity matches blockCount.
TEST(BlockPool, FirstAllocationsComeFromTheChunkInOrder)
{
    elBlockPool pool(4);
    void* a = elBlockPool::alloc(kBlock, &pool, kBlock);
    ASSERT_EQ(pool.chunkList.size(), 1u);
    EXPECT_EQ(a, pool.chunkList[0]);
    void* b = elBlockPool::alloc(kBlock, &pool, kBlock);
    EXPECT_EQ(at(b) - at(a), static_cast<ptrdiff_t>(kBlock));
    EXPECT_EQ(pool.live, 2u);
    EXPECT_EQ(pool.blockSize, kBlock);
    EXPECT_EQ(pool.freeList.size(), 2u);
    EXPECT_EQ(pool.freeList.capacity(), 4u);
    // Last freed, first handed out again.
    elBlockPool::free(a, kBlock, kBlock, &pool);
    elBlockPool::free(b, kBlock, kBlock, &pool);
    EXPECT_EQ(elBlockPool::alloc(kBlock, &pool, kBlock), b);
    EXPECT_EQ(elBlockPool::alloc(kBlock, &pool, kBlock), a);
    EXPECT_EQ(pool.overflow, 0u);
    elBlockPool::free(a, kBlock, kBlock, &pool);
    elBlockPool::free(b, kBlock, kBlock, &pool);
    elBlockPool::destroy(&pool);
}

// With both chunk blocks live, the third request goes to the heap: overflow rises, live stays 2,
// and c lies outside the chunk's two blocks.
TEST(BlockPool, SpentPoolOverflowsToTheHeap)
{
    elBlockPool pool(2);
    void* a = elBlockPool::alloc(kBlock, &pool, kBlock);
    void* b = elBlockPool::alloc(kBlock, &pool, kBlock);
    void* c = elBlockPool::alloc(kBlock, &pool, kBlock);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pool.overflow, 1u);
    EXPECT_EQ(pool.live, 2u);
    EXPECT_EQ(pool.chunkList.size(), 1u);
    const char* chunk = at(pool.chunkList[0]);
    EXPECT_FALSE(at(c) >= chunk && at(c) < chunk + 2 * kBlock);
    // Freeing a heap block lowers overflow and never puts it on freeList.
    elBlockPool::free(c, kBlock, kBlock, &pool);
    EXPECT_EQ(pool.overflow, 0u);
    EXPECT_TRUE(pool.freeList.empty());
    elBlockPool::free(a, kBlock, kBlock, &pool);
    elBlockPool::free(b, kBlock, kBlock, &pool);
    EXPECT_EQ(pool.live, 0u);
    EXPECT_EQ(pool.freeList.size(), 2u);
    elBlockPool::destroy(&pool);
}

// A size other than the block size is always a heap allocation and makes no chunk.
TEST(BlockPool, OtherSizesAlwaysComeFromTheHeap)
{
    elBlockPool pool(4);
    void* bigger = elBlockPool::alloc(kBlock + 16, &pool, kBlock);
    EXPECT_EQ(pool.overflow, 1u);
    EXPECT_EQ(pool.live, 0u);
    EXPECT_TRUE(pool.chunkList.empty());
    elBlockPool::free(bigger, kBlock + 16, kBlock, &pool);
    EXPECT_EQ(pool.overflow, 0u);
}

// reserve resizes and builds the chunk only while the pool has no chunk; a count of 0 or a pool
// that already has one leaves blockCount alone.
TEST(BlockPool, ReserveOnlyWhileUntouched)
{
    elBlockPool pool(4);
    elBlockPool::reserve(&pool, 0, kBlock);  // a count of 0 is ignored
    EXPECT_EQ(pool.blockCount, 4u);
    EXPECT_TRUE(pool.chunkList.empty());
    elBlockPool::reserve(&pool, 10, kBlock);
    EXPECT_EQ(pool.blockCount, 10u);
    EXPECT_EQ(pool.chunkList.size(), 1u);
    EXPECT_EQ(pool.freeList.size(), 10u);
    EXPECT_EQ(pool.live, 0u);
    elBlockPool::reserve(&pool, 20, kBlock);  // the chunk exists: nothing changes
    EXPECT_EQ(pool.blockCount, 10u);

    elBlockPool other(4);
    // A heap-only allocation is enough to make reserve refuse: blockCount stays 4 and no chunk is
    // built.
    void* odd = elBlockPool::alloc(kBlock * 2, &other, kBlock);  // only overflow
    elBlockPool::reserve(&other, 20, kBlock);
    EXPECT_EQ(other.blockCount, 4u);
    EXPECT_TRUE(other.chunkList.empty());
    elBlockPool::free(odd, kBlock * 2, kBlock, &other);
    elBlockPool::destroy(&pool);
}

// destroy does nothing while a block is live, and otherwise drops the chunk and releases both
// lists' storage.
TEST(BlockPool, DestroyOnlyWhenNothingIsLive)
{
    elBlockPool pool(3);
    void* a = elBlockPool::alloc(kBlock, &pool, kBlock);
    elBlockPool::destroy(&pool);
    EXPECT_EQ(pool.chunkList.size(), 1u);
    elBlockPool::free(a, kBlock, kBlock, &pool);
    elBlockPool::destroy(&pool);
    EXPECT_TRUE(pool.chunkList.empty());
    EXPECT_EQ(pool.freeList.capacity(), 0u);
    EXPECT_EQ(pool.chunkList.capacity(), 0u);
    // The next allocation makes a new chunk with the then current count.
    pool.blockCount = 5;
    void* b = elBlockPool::alloc(kBlock, &pool, kBlock);
    ASSERT_EQ(pool.chunkList.size(), 1u);
    EXPECT_EQ(b, pool.chunkList[0]);
    EXPECT_EQ(pool.freeList.capacity(), 5u);
    elBlockPool::free(b, kBlock, kBlock, &pool);
    elBlockPool::destroy(&pool);
}

// A count of 0 sends every request to the heap, each a distinct block.
TEST(BlockPool, PoolWithoutBlocksServesFromTheHeap)
{
    elBlockPool pool(0);
    void* a = elBlockPool::alloc(kBlock, &pool, kBlock);
    void* b = elBlockPool::alloc(kBlock, &pool, kBlock);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.overflow, 2u);
    EXPECT_EQ(pool.live, 0u);
    EXPECT_TRUE(pool.chunkList.empty());
    elBlockPool::free(a, kBlock, kBlock, &pool);
    elBlockPool::free(b, kBlock, kBlock, &pool);
    EXPECT_EQ(pool.overflow, 0u);
}

// Pooled classes, bound to table entries through the macros.
struct PooledCustom : virtual elSSPBase {
    EL_BLOCK_POOLED(PooledCustom, elPoolId::elVisualCustom)
public:
    // deaths, when given, counts how many destructors ran.
    explicit PooledCustom(int* deaths = nullptr) : deaths(deaths) {}
    ~PooledCustom() override
    {
        if (deaths)
            ++*deaths;
    }
    int* deaths;
    char payload[40] = {};
};
EL_BLOCK_POOL_BIND(PooledCustom)

struct BiggerCustom : PooledCustom {
    using PooledCustom::PooledCustom;
    // The extra bytes make BiggerCustom's size differ from the size bound to the pool, so its
    // instances go to the heap.
    char more[64] = {};
};

struct PooledShadow {
    EL_BLOCK_POOLED(PooledShadow, elPoolId::elVisualShadow)
public:
    double value = 0;
};
EL_BLOCK_POOL_BIND(PooledShadow)

struct PooledGate {
    EL_BLOCK_POOLED(PooledGate, elPoolId::gaTriggerGate)
public:
    int id = 0;
};
EL_BLOCK_POOL_BIND(PooledGate)

std::vector<std::string> g_steps;

// Each entry has a name, a static count that also seeds its pool's blockCount, and a group; 23
// entries belong to the engine warm-up group.
TEST(PoolTable, TableHoldsEveryPoolWithItsCount)
{
    struct Case {
        elPoolId id;
        const char* name;
        uint32_t count;
        elPoolGroup group;
    };
    const Case cases[] = {
        {elPoolId::elVisual2d, "elVisual2d", 1280, elPoolGroup::engineWarmUp},
        {elPoolId::wsVisual3dContext, "wsVisual3dContext", 8192, elPoolGroup::engineWarmUp},
        {elPoolId::wsPostFxRecord, "wsPostFxRecord", 512, elPoolGroup::engineWarmUp},
        {elPoolId::elScriptContext, "elScriptContext", 8, elPoolGroup::owner},
        {elPoolId::wsAudio, "wsAudio", 1024, elPoolGroup::owner},
        {elPoolId::gaTriggerForgetMagic, "gaTriggerForgetMagic", 3, elPoolGroup::level},
        {elPoolId::gaTriggerProp, "gaTriggerProp", 230, elPoolGroup::level},
        {elPoolId::gaTriggerUniversal, "gaTriggerUniversal", 32, elPoolGroup::level},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(elPoolTable::entry(c.id).name, c.name);
        EXPECT_EQ(elPoolTable::entry(c.id).staticCount, c.count) << c.name;
        EXPECT_EQ(elPoolTable::pool(c.id).blockCount, c.count) << c.name;
        EXPECT_EQ(elPoolTable::entry(c.id).group, c.group) << c.name;
    }
    size_t engine = 0;
    for (size_t i = 0; i < elPoolTable::kCount; ++i)
        engine += elPoolTable::entry(static_cast<elPoolId>(i)).group == elPoolGroup::engineWarmUp;
    EXPECT_EQ(engine, 23u);
}

TEST(PoolTable, WarmUpMakesTheBoundEnginePoolsAndRunsTheSteps)
{
    // warmUpPools runs the two registered steps in order; they are cleared afterwards so no later
    // warm-up runs them.
    setWarmUpSteps([] { g_steps.push_back("registries"); }, [] { g_steps.push_back("decals"); });
    // The bound size is sizeof the class named in EL_BLOCK_POOL_BIND.
    EXPECT_EQ(elPoolTable::boundSize(elPoolId::elVisualCustom), sizeof(PooledCustom));
    warmUpPools();
    EXPECT_EQ(g_steps, (std::vector<std::string>{"registries", "decals"}));
    setWarmUpSteps(nullptr, nullptr);

    // Both bound engine pools get a chunk with every block free.
    for (elPoolId id : {elPoolId::elVisualCustom, elPoolId::elVisualShadow}) {
        const elBlockPool& pool = elPoolTable::pool(id);
        EXPECT_EQ(pool.chunkList.size(), 1u);
        EXPECT_EQ(pool.live, 0u);
        EXPECT_EQ(pool.freeList.size(), elPoolTable::entry(id).staticCount);
    }
    // Unbound engine pools and pools of other groups are left alone.
    EXPECT_TRUE(elPoolTable::pool(elPoolId::elVisual3d).chunkList.empty());
    EXPECT_TRUE(elPoolTable::pool(elPoolId::gaTriggerGate).chunkList.empty());

    // The first object takes the chunk's first block; a derived class goes
    // to the heap; counted release gives the block back to the pool.
    int deaths = 0;
    const elBlockPool& pool = elPoolTable::pool(elPoolId::elVisualCustom);
    {
        // The first pooled object takes the chunk's first block; BiggerCustom goes to the heap,
        // and leaving the scope destroys both and returns their memory.
        elSSP<PooledCustom> a(new PooledCustom(&deaths));
        EXPECT_EQ(static_cast<void*>(a.get()), pool.chunkList[0]);
        elSSP<PooledCustom> b(new BiggerCustom(&deaths));
        EXPECT_EQ(pool.live, 1u);
        EXPECT_EQ(pool.overflow, 1u);
    }
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(pool.live, 0u);
    EXPECT_EQ(pool.overflow, 0u);
}

// Level pools are sized per level: reserve 5, six objects put five in the chunk and one on the
// heap, and destroy is ignored while any are live.
TEST(PoolTable, LevelPoolsAreReservedAndPurged)
{
    elPoolTable::reserve(elPoolId::gaTriggerGate, 5);
    const elBlockPool& pool = elPoolTable::pool(elPoolId::gaTriggerGate);
    EXPECT_EQ(pool.blockCount, 5u);
    EXPECT_EQ(pool.freeList.size(), 5u);
    std::vector<PooledGate*> gates;
    for (int i = 0; i < 6; ++i)
        gates.push_back(new PooledGate);
    EXPECT_EQ(pool.live, 5u);
    EXPECT_EQ(pool.overflow, 1u);
    elPoolTable::destroy(elPoolId::gaTriggerGate);  // blocks live: ignored
    EXPECT_EQ(pool.chunkList.size(), 1u);
    for (PooledGate* g : gates)
        delete g;
    elPoolTable::destroy(elPoolId::gaTriggerGate);
    EXPECT_TRUE(pool.chunkList.empty());
    // The next level may size it differently.
    elPoolTable::reserve(elPoolId::gaTriggerGate, 2);
    EXPECT_EQ(pool.blockCount, 2u);
    EXPECT_EQ(pool.freeList.size(), 2u);
}

}  // namespace
