/*
 * Tests for the checksum, bounded string formatting, pointer removal from a vector and the clock.
 * The clock test swaps in `fakeCounter`, so every reading is whatever `g_counter` holds at that
 * moment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/utilities.h"

namespace {
// Feeds the string's bytes as a begin/end pointer pair, so an empty string checks the zero-length
// range.
uint32_t checksumOf(const std::string& s) {
    auto* p = reinterpret_cast<const uint8_t*>(s.data());
    return checksum32(p, p + s.size());
}

// Tick value returned by `fakeCounter`; the clock test writes it before each reading.
int64_t g_counter = 0;
int64_t fakeCounter() { return g_counter; }
}  // namespace

TEST(Checksum32, KnownValues) {
    // An empty range gives 1, not 0, so the checksum does not start from zero.
    EXPECT_EQ(checksumOf(""), 1u);
    EXPECT_EQ(checksumOf("abc"), 0x018646C6u);
    EXPECT_NE(checksumOf("abd"), checksumOf("abc"));
}

TEST(FormatString, TruncatesTerminatesAndReturnsFullLength) {
    struct Case {
        size_t size;
        int value;
        const char* written;
        int result;
    };
    const Case cases[] = {
        {8, 123456789, "1234567", 9},
        {10, 123456789, "123456789", 9},
        {1, 42, "", 2},
        {63, -5, "-5", 2},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        // The return is the full formatted length, as if the buffer were unbounded. With size 8,
        // "123456789" keeps 7 digits plus the NUL and still returns 9.
        EXPECT_EQ(formatString(c.size, buffer, "%d", c.value), c.result) << c.size;
        EXPECT_STREQ(buffer, c.written);
        // The byte just past the stated size must still hold the 'x' fill.
        if (c.size < sizeof buffer) EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
    }
}

TEST(FormatString, SizeZeroOnlyMeasures) {
    char buffer[4] = {'a', 'b', 'c', 'd'};
    // A size of 0 writes nothing, not even a NUL, so even a null buffer is accepted.
    EXPECT_EQ(formatString(0, buffer, "%s-%d", "name", 12), 7);
    EXPECT_EQ(std::memcmp(buffer, "abcd", 4), 0);
    EXPECT_EQ(formatString(0, nullptr, "%s", "hello"), 5);
}

TEST(FormatString, OutsideTextAsArgumentIsNotInterpreted) {
    char buffer[32];
    const char* outside = "%s%n%x";
    // The outside text is passed as an argument, so its percent signs are copied as plain
    // characters.
    EXPECT_EQ(formatString(sizeof buffer, buffer, "%s", outside), 6);
    EXPECT_STREQ(buffer, "%s%n%x");
}

TEST(ErasePointer, RemovesOnlyTheFirstAndKeepsOrder) {
    int a = 0, b = 0, c = 0, d = 0;
    std::vector<int*> v{&a, &b, &c, &b};
    erasePointer(&b, v);
    EXPECT_EQ(v, (std::vector<int*>{&a, &c, &b}));
    erasePointer(&d, v);
    EXPECT_EQ(v.size(), 3u);
    erasePointer(&a, v);
    erasePointer(&b, v);
    erasePointer(&c, v);
    EXPECT_TRUE(v.empty());
    // Erasing from an empty vector is a no-op.
    erasePointer(&c, v);
}

TEST(Clock, MicrosecondsAndElapsedUseTheLow32Bits) {
    elSetCounterSource(&fakeCounter, 10.0);
    g_counter = 10 * 1'000'000;
    // At 10 ticks per microsecond, 10,000,000 ticks is 1,000,000 microseconds.
    EXPECT_EQ(nowMicroseconds(), 1'000'000u);
    g_counter = (int64_t{1} << 32) * 10 + 20;  // wraps in the low 32 bits of the result
    // (2^32 * 10 + 20) / 10 = 2^32 + 2 microseconds, whose low 32 bits are 2.
    EXPECT_EQ(nowMicroseconds(), 2u);
    // A start just below a 32-bit wrap of the counter still gives a short positive time.
    int64_t start = 0xFFFFFF00LL;
    g_counter = 0x1'0000'0000LL + 0x1000;  // 0x1100 ticks later
    // 0x1100 = 4352 ticks; integer division by 10 gives 435 microseconds, which is 0.435 ms.
    EXPECT_FLOAT_EQ(elapsedMilliseconds(start), static_cast<float>(0x1100 / 10) / 1000.0f);
    // Resets the source so the fake counter is not left installed after this test.
    elSetCounterSource(nullptr, 1.0);
}
