/*
 * Reserves and commits an eight-page region, fills it, discards three pages in the middle, checks
 * which bytes survive and releases the region.
 */
#include "platform/host/os/virtualmemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Discarded pages read as zeros and stay writable; the pages around them keep
// what they hold.
TEST(VirtualMemory, DiscardedPagesReadAsZerosAndTheirNeighboursKeepTheirBytes) {
    const size_t page = host::pageSize();
    ASSERT_GE(page, 4096u);
    // Clearing the lowest set bit leaves zero only for a power of two.
    ASSERT_EQ(page & (page - 1), 0u);
    const size_t size = 8 * page;
    char* region = static_cast<char*>(host::reserveAndCommit(size));
    ASSERT_NE(region, nullptr);
    std::memset(region, 0x5A, size);
    host::discardPages(region + 2 * page, 3 * page);
    EXPECT_EQ(std::count(region, region + 2 * page, 0x5A), static_cast<std::ptrdiff_t>(2 * page));
    EXPECT_EQ(std::count(region + 2 * page, region + 5 * page, 0), static_cast<std::ptrdiff_t>(3 * page));
    EXPECT_EQ(std::count(region + 5 * page, region + size, 0x5A), static_cast<std::ptrdiff_t>(3 * page));
    std::memset(region + 3 * page, 0x11, page);
    EXPECT_EQ(region[3 * page + page / 2], 0x11);
    // A null address or a zero length changes nothing, so the first page still holds its fill.
    host::discardPages(nullptr, page);  // nothing
    host::discardPages(region, 0);      // nothing
    EXPECT_EQ(region[0], 0x5A);
    host::releaseRegion(region, size);
}

}  // namespace
