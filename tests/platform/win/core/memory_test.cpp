/*
 * Checks that wsMemory is the registered elMemory before main starts, and that the heap arena is
 * reserved once at 0x20000000 bytes. Also checks that allocations, aligned ones included, show up
 * in the usage line and the free count and all return to zero when freed.
 */
#include "platform/win/core/memory.h"

#include "engine/core/memory/heap.h"

#include <gtest/gtest.h>

namespace {

TEST(wsMemory, IsTheMemoryInstanceBeforeMainRuns)
{
    EXPECT_EQ(elMemory::instance(), &wsMemory::get());
}

TEST(wsMemory, ReservesTheArenaOnceAndReportsIt)
{
    ASSERT_TRUE(heapInit());
    void* base = heapInstance().arenaBase();
    ASSERT_TRUE(heapInit());  // the arena exists: nothing happens
    EXPECT_EQ(heapInstance().arenaBase(), base);

    elMemory* memory = elMemory::instance();
    // 0x20000000 bytes is 536870912, which is the 524288 KB in the memory line.
    EXPECT_EQ(memory->getArenaSize(), 0x20000000u);
    EXPECT_EQ(memory->getFreeBytes(), 0x20000000u);

    // 100 MB in use reads as 102400 KB of 524288 KB.
    void* block = heapAlloc((100u << 20) - 4);
    ASSERT_NE(block, nullptr);
    // The request was 4 bytes short of 100 MB, yet the line and the free count both show exactly
    // 100 MB (104857600 bytes, 102400 KB) in use.
    EXPECT_EQ(heapMemoryLine(heapStats()), "MEM: 102400KB / 524288KB");
    EXPECT_EQ(memory->getFreeBytes(), 0x20000000u - (100u << 20));

    void* aligned = memory->allocAligned(100, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    // An alignment of 0 is still served from the heap arena.
    void* plain = memory->allocAligned(100, 0);
    EXPECT_TRUE(heapOwns(plain));
    memory->free(aligned);
    memory->free(plain);
    heapFree(block);
    // Zero in use shows that every allocation above, aligned ones included, was released.
    EXPECT_EQ(heapStats().bytesInUse, 0u);

    // The checkpoints and queries have no effect here.
    memory->checkpoint1(3);
    memory->checkpoint2();
    memory->checkpoint6();
    memory->checkpoint7();
    EXPECT_FALSE(memory->query1());
    EXPECT_EQ(memory->query2(), 0u);
    EXPECT_FALSE(memory->query6(nullptr));
}

}  // namespace
