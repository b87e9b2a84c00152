/*
 * Tests the comparison functions that order draw items, each item being eight 32-bit words. 3D
 * items compare a 64-bit key made from words 1 (high) and 0 (low), unsigned. Blended items sort by
 * a group taken from part of that key and then by the depth float in word 2, farther first. 2D
 * items sort by the layer in word 6 and then by words 4 and 5, and shadow casters sort by a group
 * flag and a pair of signed keys. Word 7 carries a tag so a test can read the sorted order back.
 */
#include "platform/win/graphics/geometry/drawitemorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

using Item = std::array<uint32_t, 8>;

// Packs a 3D item: the key's low word into word 0, its high word into word 1, the depth's float
// bits into word 2 and a tag into word 7.
Item item3d(uint32_t high, uint32_t low, float depth = 0.0f, uint32_t tag = 0) {
    Item it{};
    it[0] = low;
    it[1] = high;
    std::memcpy(&it[2], &depth, 4);
    it[7] = tag;
    return it;
}

TEST(DrawItemOrder, KeysCompareHighHalfFirstUnsigned) {
    struct Case {
        Item a, b;
        bool less;
    } cases[] = {
        {item3d(0, 0xFFFFFFFF), item3d(1, 0), true},
        {item3d(1, 0), item3d(0, 0xFFFFFFFF), false},
        {item3d(0x80000000u, 0), item3d(0x7FFFFFFFu, 0), false},  // unsigned
        {item3d(2, 5), item3d(2, 5), false},
    };
    for (const auto& c : cases) EXPECT_EQ(drawitemorder::less3d(c.a.data(), c.b.data()), c.less);
}

TEST(DrawItemOrder, BlendedItemsOfOneGroupDrawFartherFirst) {
    // Bits 24-45 of the key: the high word's low 14 bits and the low word's top byte.
    std::vector<Item> items = {
        item3d(0x10000001u, 0x00000000u, 5.0f, 1),
        item3d(0x10000000u, 0x01000000u, 1.0f, 2),
        item3d(0x10000000u, 0x01FFFFFFu, 9.0f, 3),  // same group as 2: bits below 24 do not count
        item3d(0x20000000u, 0x00000000u, 7.0f, 4),  // bit 61: outside the compared bits, group 0
    };
    // stable_sort keeps input order for ties, so the expected order fails if the comparator ties
    // wrongly. The result 4, 3, 2, 1 shows groups ascending (group 0 first, item 1's group last)
    // and, within the group of items 2 and 3, depth 9 before depth 1.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return drawitemorder::lessBlended(a.data(), b.data()); });
    std::vector<uint32_t> order;
    for (const Item& it : items) order.push_back(it[7]);
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 3, 2, 1}));
}

TEST(DrawItemOrder, TwoDimensionalItemsByLayerThenSortWords) {
    auto item2d = [](uint32_t layer, uint32_t first, uint32_t second, uint32_t tag) {
        Item it{};
        it[6] = layer;
        it[4] = first;
        it[5] = second;
        it[7] = tag;
        return it;
    };
    // Expected order 5, 2, 4, 3, 1: layers descend as unsigned values, so 0x80000000 comes before
    // 4 and 4 before 1; among layer 1, word 4 ascends (2 before 5), then word 5 ascends (3 before
    // 7).
    std::vector<Item> items = {item2d(1, 5, 0, 1), item2d(4, 9, 9, 2), item2d(1, 2, 7, 3), item2d(1, 2, 3, 4),
                               item2d(0x80000000u, 0, 0, 5)};
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return drawitemorder::less2d(a.data(), b.data()); });
    std::vector<uint32_t> order;
    for (const Item& it : items) order.push_back(it[7]);
    EXPECT_EQ(order, (std::vector<uint32_t>{5, 2, 4, 3, 1}));
}

TEST(DrawItemOrder, ShadowCastersByGroupThenTheirKey) {
    using drawitemorder::lessCaster;
    // The arguments are group, first key and second key of each caster. A caster with group false
    // always sorts before one with group true, whatever the keys.
    EXPECT_TRUE(lessCaster(false, 100, 0, true, -100, -100));
    EXPECT_FALSE(lessCaster(true, -100, -100, false, 100, 0));
    // Within group false only the first key counts, signed: -5 sorts before 3 even though 99 is
    // above -99.
    EXPECT_TRUE(lessCaster(false, -5, 99, false, 3, -99));  // first keys, signed
    // Within group true only the second key counts: -5 sorts before 3 even though the first keys
    // run the other way.
    EXPECT_TRUE(lessCaster(true, 99, -5, true, -99, 3));    // second keys
    EXPECT_FALSE(lessCaster(true, 0, 7, true, 0, 7));
}

}  // namespace
