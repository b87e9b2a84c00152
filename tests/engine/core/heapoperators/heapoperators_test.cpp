// The global operators over the engine heap, in a binary of their own.
#include "engine/core/memory/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Made by a static initialiser, before any arena exists.
std::vector<int>* g_early = new std::vector<int>{1, 2, 3};

struct alignas(64) Wide {
    char bytes[64];
};

void attachArena()
{
    static bool attached = [] {
        constexpr size_t kSize = 64u << 20;
        void* region = std::aligned_alloc(4096, kSize);
        return heapAttachArena(region, kSize);
    }();
    ASSERT_TRUE(attached);
}

TEST(HeapOperators, EarlyBlocksComeFromTheLibraryAndGoBackThere)
{
    attachArena();
    ASSERT_NE(g_early, nullptr);
    EXPECT_FALSE(heapOwns(g_early));
    EXPECT_FALSE(heapOwns(g_early->data()));
    // Growing it now moves its elements into the heap; the old storage goes
    // back to the library.
    g_early->resize(1000, 7);
    EXPECT_TRUE(heapOwns(g_early->data()));
    delete g_early;
    g_early = nullptr;
}

TEST(HeapOperators, NewAndDeleteUseTheHeap)
{
    attachArena();
    const uint32_t before = heapStats().bytesInUse;
    {
        auto text = std::make_unique<std::string>(200, 'x');
        std::map<int, std::string> m;
        for (int i = 0; i < 100; ++i)
            m[i] = std::string(50, static_cast<char>('a' + i % 26));
        EXPECT_TRUE(heapOwns(text.get()));
        EXPECT_GT(heapStats().bytesInUse, before);
        int* array = new int[100];
        EXPECT_TRUE(heapOwns(array));
        delete[] array;
    }
    EXPECT_EQ(heapStats().bytesInUse, before);
}

TEST(HeapOperators, AlignedNew)
{
    attachArena();
    auto* w = new Wide[3];
    EXPECT_TRUE(heapOwns(w));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 64, 0u);
    delete[] w;
}

TEST(HeapOperators, ExhaustionThrowsOrGivesNullButNeverReturnsNull)
{
    attachArena();
    void* p = ::operator new(size_t(1) << 30, std::nothrow);
    EXPECT_EQ(p, nullptr);
    EXPECT_THROW((void)::operator new(size_t(1) << 30), std::bad_alloc);
    EXPECT_THROW((void)::operator new(size_t(1) << 30, std::align_val_t(64)), std::bad_alloc);
    EXPECT_EQ(heapInstance().check(), "");
}

}  // namespace
