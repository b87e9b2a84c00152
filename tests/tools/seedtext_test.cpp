/*
 * Tests parseSeedText, which turns a seed text into named byte files. A "seed <name>" line starts
 * a file, and each later line appends bytes in one form: hex, quoted text, sized integers, floats
 * or fill. Good inputs are checked byte for byte, two seeds are checked for their order and names,
 * and bad inputs must be refused with an error that starts with "line ".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/seedbytes/seedtext.h"

namespace {

// One accepted text and the bytes its single seed "a" must hold.
struct Good {
    const char* text;
    std::vector<uint8_t> bytes;
};

TEST(SeedText, EachFormWritesItsBytes) {
    // Integers without "be" come out little-endian: "u16 0x1234" gives 34 12, while "u32be 1"
    // gives 00 00 00 01, and "f32 1" gives 00 00 80 3F. "fill 3 7a" repeats byte 7A three times,
    // and "#" ends a line only outside quotes.
    const Good cases[] = {
        {"seed a\nhex 00 1f C0ffee", {0x00, 0x1F, 0xC0, 0xFF, 0xEE}},
        {"seed a\ntext \"a\\tb\\x00\\\\\\\"\" # note", {'a', '\t', 'b', 0, '\\', '"'}},
        {"seed a\ntext \"#\"", {'#'}},
        {"seed a\nu16 0x1234 7\nu32be 1", {0x34, 0x12, 7, 0, 0, 0, 0, 1}},
        {"seed a\ni8 -1 -128\ni16 -2", {0xFF, 0x80, 0xFE, 0xFF}},
        {"seed a\nu64 1", {1, 0, 0, 0, 0, 0, 0, 0}},
        {"seed a\nf32 1 -0 nan", {0, 0, 0x80, 0x3F, 0, 0, 0, 0x80, 0, 0, 0xC0, 0x7F}},
        {"seed a\nf32be -inf 0.5", {0xFF, 0x80, 0, 0, 0x3F, 0, 0, 0}},
        {"seed a\nfill 3 7a", {'z', 'z', 'z'}},
        {"# only comments first\n\nseed a", {}},
    };
    for (const Good& c : cases) {
        std::vector<SeedFile> seeds;
        std::string error;
        ASSERT_TRUE(parseSeedText(c.text, seeds, &error)) << c.text << ": " << error;
        // Every case names exactly one seed, so any other count means the parse went wrong.
        ASSERT_EQ(seeds.size(), 1u) << c.text;
        EXPECT_EQ(seeds[0].name, "a");
        EXPECT_EQ(seeds[0].bytes, c.bytes) << c.text;
    }
}

TEST(SeedText, SeedsKeepTheirOrderAndNames) {
    std::vector<SeedFile> seeds;
    ASSERT_TRUE(parseSeedText("seed one.bin\nhex 01\nseed two_2-x\nhex 02 03\n", seeds, nullptr));
    ASSERT_EQ(seeds.size(), 2u);
    EXPECT_EQ(seeds[0].name, "one.bin");
    EXPECT_EQ(seeds[1].name, "two_2-x");
    EXPECT_EQ(seeds[1].bytes, (std::vector<uint8_t>{2, 3}));
}

TEST(SeedText, MalformedLinesAreRefusedWithTheirLine) {
    const char* bad[] = {
        "hex 00",                       // bytes before a seed
        "seed ../up\nhex 00",           // a path, not a file name
        "seed .hidden",                 // hidden file
        "seed a/b",                     // folder
        "seed a\nseed a",               // named twice
        "seed a b",                     // text after the name
        "seed a\nhex 0",                // odd digits
        "seed a\nhex zz",               // not hex
        "seed a\ntext abc",             // unquoted
        "seed a\ntext \"abc",           // unterminated
        "seed a\ntext \"\\q\"",         // unknown escape
        "seed a\ntext \"\\x4\"",        // short \x
        "seed a\ntext \"a\" b",         // text after the quote
        "seed a\nu8 256",               // out of range
        "seed a\ni8 128",               // out of range
        "seed a\nu16 -1",               // negative unsigned
        "seed a\nu32 12x",              // trailing junk
        "seed a\nf32 one",              // not a number
        "seed a\nu32",                  // no value
        "seed a\nfill 3",               // no byte
        "seed a\nfill 99999999 00",     // too many
        "seed a\nbytes 00",             // unknown keyword
    };
    for (const char* text : bad) {
        std::vector<SeedFile> seeds;
        std::string error;
        EXPECT_FALSE(parseSeedText(text, seeds, &error)) << text;
        // rfind from position 0 can only match at the start, so this checks that the error begins
        // with "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << text << ": " << error;
    }
}

}  // namespace
