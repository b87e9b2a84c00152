/*
 * Tests `vectorfast`, a vector-like container with 32-bit sizes, checking its contents against the
 * standard vector. Some cases probe its growth and capacity rules across reserve, copy,
 * assignment, erase and freeing. Others cover inserts at every position, inserts of its own
 * elements, errors and limits, swap, and reference-counted or copy-failing elements.
 * `elBitArray`'s init, growth and freeing are tested at the end.
 */
#include "engine/core/memory/vectorfast.h"

#include "engine/core/memory/bitarray.h"
#include "engine/core/memory/ssp.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

template <class T>
std::vector<T> contents(const vectorfast<T>& v)
{
    // Copies into a standard vector so `EXPECT_EQ` can compare whole contents and print them on
    // failure.
    return std::vector<T>(v.begin(), v.end());
}

TEST(vectorfast, GrowthRuleCapacities)
{
    vectorfast<int> v;
    std::vector<uint32_t> caps;
    for (int i = 0; i < 11; ++i) {
        v.push_back(i);
        if (caps.empty() || caps.back() != v.capacity())
            caps.push_back(v.capacity());
    }
    EXPECT_EQ(caps, (std::vector<uint32_t>{1, 2, 3, 4, 6, 9, 13}));
    for (int i = 11; i < 63; ++i)
        v.push_back(i);
    EXPECT_EQ(v.capacity(), 63u);
    for (int i = 0; i < 63; ++i)
        ASSERT_EQ(v[i], i);
}

TEST(vectorfast, CapacityRules)
{
    // Each step records size and capacity under a label; the labels are compared with the expected
    // table in order.
    struct Case {
        const char* what;
        uint32_t size, capacity;
    };
    std::vector<Case> seen;

    vectorfast<int> r;
    r.reserve(10);
    seen.push_back({"reserve 10", r.size(), r.capacity()});
    for (int i = 0; i < 11; ++i)
        r.push_back(i);
    seen.push_back({"11th push", r.size(), r.capacity()});
    r.reserve(5);
    seen.push_back({"smaller reserve", r.size(), r.capacity()});

    vectorfast<int> nine;
    nine.reserve(9);
    nine.insert(nine.end(), 3, 1);
    vectorfast<int> copy(nine);
    seen.push_back({"copy of 3 in 9", copy.size(), copy.capacity()});

    vectorfast<int> five;
    five.reserve(8);
    five.insert(five.end(), 5, 2);
    vectorfast<int> two(2, 3);
    five = two;
    seen.push_back({"2 assigned over 5 in 8", five.size(), five.capacity()});

    vectorfast<int> small(1, 4);
    small = r;
    seen.push_back({"11 assigned over 1 in 1", small.size(), small.capacity()});

    vectorfast<int> roomy;
    roomy.reserve(20);
    roomy.push_back(9);
    roomy = r;
    seen.push_back({"11 assigned over 1 in 20", roomy.size(), roomy.capacity()});

    vectorfast<int> empty;
    roomy = empty;
    seen.push_back({"empty assigned", roomy.size(), roomy.capacity()});

    r.erase(r.begin(), r.end());
    seen.push_back({"erase all", r.size(), r.capacity()});
    clearAndFreeVector(copy);
    seen.push_back({"clearAndFree", copy.size(), copy.capacity()});

    // These expectations follow from the steps above. Growth from a reserved 10 gives 10 + 5 = 15,
    // and a smaller reserve never shrinks. A copy allocates exactly its size. Assignment reuses
    // the existing block when it is big enough, otherwise it allocates exactly the size needed.
    // Erasing everything keeps the block, and only `clearAndFreeVector` releases it.
    const Case expected[] = {
        {"reserve 10", 0, 10},
        {"11th push", 11, 15},
        {"smaller reserve", 11, 15},
        {"copy of 3 in 9", 3, 3},
        {"2 assigned over 5 in 8", 2, 8},
        {"11 assigned over 1 in 1", 11, 11},
        {"11 assigned over 1 in 20", 11, 20},
        {"empty assigned", 0, 20},
        {"erase all", 0, 15},
        {"clearAndFree", 0, 0},
    };
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_STREQ(seen[i].what, expected[i].what);
        EXPECT_EQ(seen[i].size, expected[i].size) << expected[i].what;
        EXPECT_EQ(seen[i].capacity, expected[i].capacity) << expected[i].what;
    }
    EXPECT_EQ(copy.data(), nullptr);
    EXPECT_EQ(contents(small), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(vectorfast, InsertZeroChangesNothing)
{
    vectorfast<std::string> v;
    // Inserting zero elements must not allocate.
    v.insert(v.end(), 0, std::string("x"));
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_EQ(v.capacity(), 0u);
}

TEST(vectorfast, InsertPositionsAndCounts)
{
    // (initial size, capacity, position, count) against the standard vector.
    struct Case {
        int size, reserve, pos, n;
    };
    // The cases cover the front, the end and the middle, with and without spare room. In {5, 10,
    // 2, 5}, five new elements pass the old end while three old ones move behind them.
    const Case cases[] = {
        {0, 0, 0, 1}, {3, 3, 0, 1}, {3, 3, 3, 2}, {5, 10, 1, 2}, {5, 10, 4, 3}, {5, 10, 2, 5}, {5, 6, 0, 1}, {4, 20, 4, 7},
    };
    for (const Case& c : cases) {
        vectorfast<std::string> v;
        std::vector<std::string> ref;
        v.reserve(c.reserve);
        for (int i = 0; i < c.size; ++i) {
            v.push_back("e" + std::to_string(i));
            ref.push_back("e" + std::to_string(i));
        }
        v.insert(v.begin() + c.pos, c.n, std::string("new"));
        ref.insert(ref.begin() + c.pos, c.n, std::string("new"));
        EXPECT_EQ(contents(v), ref) << c.size << " " << c.pos << " " << c.n;
    }
}

TEST(vectorfast, InsertingAnElementOfTheSameVector)
{
    // With room and without: the inserted value is the element's value
    // before the call.
    for (uint32_t extra : {0u, 4u}) {
        vectorfast<std::string> v;
        v.reserve(3 + extra);
        for (const char* s : {"a", "b", "c"})
            v.push_back(s);
        v.insert(v.begin(), v.back());
        EXPECT_EQ(contents(v), (std::vector<std::string>{"c", "a", "b", "c"})) << extra;
        // v[3] is "c" before the call; three copies go in at index 1.
        v.insert(v.begin() + 1, 3, v[3]);
        EXPECT_EQ(contents(v), (std::vector<std::string>{"c", "c", "c", "c", "a", "b", "c"})) << extra;
        v.push_back(v[4]);
        EXPECT_EQ(v.back(), "a");
    }
    // Constructed with a count then a value: three 5s.
    vectorfast<int> ints(3, 5);
    ints.push_back(ints[0]);
    ints.insert(ints.begin(), ints.back());
    EXPECT_EQ(contents(ints), (std::vector<int>{5, 5, 5, 5, 5}));
}

TEST(vectorfast, FailureMessages)
{
    vectorfast<int> v(2, 0);
    try {
        (void)v.at(2);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vectorfast<T> subscript");
    }
    // Both values fit the 32-bit maximum divided by the element size: 4294967295 / 4 = 1073741823
    // for int.
    EXPECT_EQ(vectorfast<int>::max_size(), 1073741823u);
    EXPECT_EQ(vectorfast<char>::max_size(), 4294967295u);
    try {
        v.reserve(vectorfast<int>::max_size() + 1u);
        FAIL() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "vectorfast<T> too long");
    }
    try {
        // Two existing elements plus max_size - 1 more exceeds max_size, so the insert throws.
        v.insert(v.end(), vectorfast<int>::max_size() - 1u, 1);
        FAIL() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "vectorfast<T> too long");
    }
    // The failed reserve and insert leave the size unchanged.
    EXPECT_EQ(v.size(), 2u);
}

// Counted elements: each copy holds one use, each removal drops one.
struct Counted : elSSPBase {
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};

TEST(vectorfast, CountedPointersAreReleasedExactlyOnce)
{
    int deaths = 0;
    elSSP<Counted> a(new Counted(&deaths));
    elSSP<Counted> b(new Counted(&deaths));
    {
        vectorfast<elSSP<Counted>> v;
        for (int i = 0; i < 10; ++i)
            v.push_back(i % 2 ? a : b);
        // v holds five of each handle, and the local handles a and b add one each.
        EXPECT_EQ(a->useCount(), 6);
        EXPECT_EQ(b->useCount(), 6);
        // Element 0 is b, because even indices push b.
        v[0] = a;  // overwriting drops the old element's use
        EXPECT_EQ(a->useCount(), 7);
        EXPECT_EQ(b->useCount(), 5);
        vectorfast<elSSP<Counted>> copy(v);
        EXPECT_EQ(a->useCount(), 13);
        // After the overwrite, the copy starts a, a, b, a, so removing the first four drops three
        // a uses and one b use.
        copy.erase(copy.begin(), copy.begin() + 4);  // a, a, b, a
        EXPECT_EQ(a->useCount(), 10);
        EXPECT_EQ(b->useCount(), 8);
        copy.clear();
        EXPECT_EQ(a->useCount(), 7);
        // The first two elements of v are both a, so a keeps 2 + 1 uses and b only its own handle.
        v.resize(2);
        EXPECT_EQ(a->useCount(), 3);
        EXPECT_EQ(b->useCount(), 1);
    }
    EXPECT_EQ(a->useCount(), 1);
    EXPECT_EQ(b->useCount(), 1);
    a.reset();
    b.reset();
    // Each object is destroyed once, after its last handle is reset.
    EXPECT_EQ(deaths, 2);
}

// An element whose copy fails on demand.
struct Fragile {
    // `copiesLeft` counts down on every copy construction, and a copy throws once it is exhausted.
    // `live` counts objects constructed but not yet destroyed.
    static inline int copiesLeft = 1000;
    static inline int live = 0;
    int value;
    explicit Fragile(int v) : value(v) { ++live; }
    Fragile(const Fragile& o) : value(o.value)
    {
        if (copiesLeft-- <= 0)
            throw std::runtime_error("copy failed");
        ++live;
    }
    Fragile& operator=(const Fragile&) = default;
    ~Fragile() { --live; }
};

TEST(vectorfast, FailedCopyDuringGrowthLeavesTheVectorUnchanged)
{
    {
        vectorfast<Fragile> v;
        v.reserve(4);
        for (int i = 0; i < 4; ++i)
            v.push_back(Fragile(i));
        const Fragile* before = v.data();
        Fragile::copiesLeft = 2;
        // Pushing onto a full vector of 4 must grow it; only two copies succeed before one throws.
        EXPECT_THROW(v.push_back(Fragile(9)), std::runtime_error);
        Fragile::copiesLeft = 1000;
        EXPECT_EQ(v.size(), 4u);
        EXPECT_EQ(v.capacity(), 4u);
        // After the failure, size, capacity, storage and values are as before, and no extra
        // objects are left alive.
        EXPECT_EQ(v.data(), before);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[i].value, i);
        EXPECT_EQ(Fragile::live, 4);
    }
    EXPECT_EQ(Fragile::live, 0);
}

TEST(vectorfast, SwapAndAppendPointer)
{
    int x = 1, y = 2;
    vectorfast<int*> owner;
    appendPointer(&x, owner);
    appendPointer(&y, owner);
    vectorfast<int*> other;
    int* const* storage = owner.data();
    owner.swap(other);
    EXPECT_TRUE(owner.empty());
    // Swap hands over the storage block itself, so other's data pointer is the one owner had.
    EXPECT_EQ(other.data(), storage);
    EXPECT_EQ(*other[1], 2);
}

TEST(elBitArray, InitGrowAndFree)
{
    elBitArray bits;
    bits.init(33);
    // 33 bits need two 32-bit words, both zeroed.
    EXPECT_EQ(bits.wordCount(), 2u);
    EXPECT_EQ(bits.bitCount(), 33u);
    EXPECT_TRUE(bits.ownsWords());
    EXPECT_EQ(bits.words()[0], 0u);
    EXPECT_EQ(bits.words()[1], 0u);
    bits.set(0);
    bits.set(32);
    // Bit 32 is bit 0 of the second word.
    EXPECT_EQ(bits.words()[1], 1u);

    bits.resize(40);
    // 40 bits still fit in two words, so no new word is added and set bits stay.
    EXPECT_EQ(bits.wordCount(), 2u);
    EXPECT_EQ(bits.bitCount(), 40u);
    EXPECT_TRUE(bits.test(0) && bits.test(32));

    bits.resize(70);
    // Growing to 70 adds a third word; old bits stay set and bits from 40 up read as clear.
    EXPECT_EQ(bits.wordCount(), 3u);
    EXPECT_TRUE(bits.test(0) && bits.test(32));
    for (uint32_t i = 40; i < 70; ++i)
        EXPECT_FALSE(bits.test(i)) << i;

    bits.resize(10);  // never shrinks
    EXPECT_EQ(bits.bitCount(), 70u);
    bits.clear(32);
    EXPECT_FALSE(bits.test(32));

    bits.init(5);  // a second init gives back the old words
    EXPECT_EQ(bits.wordCount(), 1u);
    // The re-init gives back the old words and starts from zeroed bits, so bit 0 reads as clear.
    EXPECT_FALSE(bits.test(0));

    bits.resize(0);
    // Resizing to 0 frees the words and leaves the array empty and not owning storage.
    EXPECT_EQ(bits.words(), nullptr);
    EXPECT_EQ(bits.bitCount(), 0u);
    EXPECT_EQ(bits.wordCount(), 0u);
    EXPECT_FALSE(bits.ownsWords());

    bits.resize(64);  // from empty: a fresh block
    EXPECT_EQ(bits.wordCount(), 2u);
    EXPECT_FALSE(bits.test(63));
}

}  // namespace
