// System-memory textures filled from BMP files: the BMP reader, the triangle
// resampler and the DXT1 levels of a full mip chain.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/gpu/image.h"
#include "platform/host/gpu/memorytexture.h"

using namespace hostgpu;

namespace {

// Writes v little-endian, lowest byte first, into the four bytes from at; d must already hold at +
// 4 bytes.
void putMemory32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A BMP of w x h pixels of one colour (B, G, R, A), 32 or 24 bits, either row order.
std::vector<uint8_t> bmp(uint32_t w, uint32_t h, uint32_t bgra, int bits = 32, bool topDown = true) {
    // Each row is padded to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes, rounded up
    // to 12.
    const uint32_t row = (w * uint32_t(bits / 8) + 3) & ~3u;
    // A 54-byte header (a 14-byte file header and a 40-byte info header) is followed by h padded
    // rows.
    std::vector<uint8_t> d(54 + size_t(row) * h, 0);
    d[0] = 'B';
    d[1] = 'M';
    putMemory32(d, 2, uint32_t(d.size()));
    putMemory32(d, 10, 54);
    putMemory32(d, 14, 40);
    putMemory32(d, 18, w);
    // A negative height marks top-down rows; a positive one marks rows stored bottom row first.
    putMemory32(d, 22, topDown ? uint32_t(-int32_t(h)) : h);
    d[26] = 1;
    d[28] = uint8_t(bits);
    // Channel byte c is byte c of bgra, counted from the low end, so 0x00102030 writes 0x30, 0x20,
    // 0x10 and drops the top byte at 24 bits.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < bits / 8; ++c) d[54 + size_t(y) * row + size_t(x) * (bits / 8) + size_t(c)] = uint8_t(bgra >> (8 * c));
    return d;
}

}  // namespace

TEST(BmpReader, ReadsBothRowOrdersAndRefusesTheRest) {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> pixels;
    std::string error;
    std::vector<uint8_t> up = bmp(3, 2, 0x00102030u, 24, false);
    // Offset 56 is byte 2 of the file's first stored row, which in bottom-up order is image row 1.
    up[54 + 2] = 0x99;  // bottom row's first red
    ASSERT_TRUE(readBmp(up.data(), up.size(), w, h, pixels, error)) << error;
    EXPECT_EQ(3u, w);
    EXPECT_EQ(2u, h);
    // Row 1, column 0 of a 3-pixel-wide, 4-byte output starts at 12, so byte 14 holds the 0x99 put
    // into the file's first row.
    EXPECT_EQ(0x99, pixels[3 * 4 + 2]) << "the file's first row is the bottom one";
    EXPECT_EQ(255, pixels[3]) << "24-bit pixels are opaque";
    const std::vector<uint8_t> good = bmp(4, 4, 0x80402010u);
    ASSERT_TRUE(readBmp(good.data(), good.size(), w, h, pixels, error));
    EXPECT_EQ(0x80, pixels[3]);
    // Each case sets one byte of a good file and, when size is nonzero, cuts the file to that many
    // bytes.
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        size_t size;
    } cases[] = {{"signature", 1, 'X', 0}, {"bits", 28, 16, 0}, {"compression", 30, 1, 0}, {"planes", 26, 0, 0},
                 {"offset", 10, 10, 0},    {"short", 0, 'B', 60},  {"header only", 0, 'B', 20}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        if (c.size) bad.resize(c.size);
        EXPECT_FALSE(readBmp(bad.data(), bad.size(), w, h, pixels, error)) << c.what;
    }
    // A width of 0x7FFFFFFF asks for far more pixel bytes than the 118-byte file holds.
    std::vector<uint8_t> huge = good;
    putMemory32(huge, 18, 0x7FFFFFFF);
    EXPECT_FALSE(readBmp(huge.data(), huge.size(), w, h, pixels, error));
    EXPECT_FALSE(readBmp(nullptr, 0, w, h, pixels, error));
}

TEST(TriangleResampler, KeepsFlatImagesAndAveragesNeighbours) {
    const std::vector<uint8_t> flat(16 * 8 * 4, 77);
    for (const std::vector<uint8_t>& out : {resampleTriangle(flat.data(), 16, 8, 4, 2), resampleTriangle(flat.data(), 16, 8, 1, 1)})
        for (uint8_t v : out) EXPECT_EQ(77, v);
    // Two columns, black and white, to one pixel: their mean.
    const std::vector<uint8_t> pair = {0, 0, 0, 255, 255, 255, 255, 255};
    const std::vector<uint8_t> one = resampleTriangle(pair.data(), 2, 1, 1, 1);
    // The mean 127.5 may round either way, hence the tolerance of 1.
    EXPECT_NEAR(128, one[0], 1);
    EXPECT_EQ(255, one[3]);
}

TEST(MemoryTexture, FullChainsOfDxt1LoadFromBmpFiles) {
    std::unique_ptr<MemoryTexture> t(MemoryTexture::create(512, 512, 0, FMT_DXT1));
    ASSERT_TRUE(t);
    EXPECT_EQ(10u, t->levelCount()) << "512 down to 1";
    // Level 0 is 128 blocks of 4x4 across, at 8 bytes per DXT1 block: 1024 bytes.
    EXPECT_EQ(128u * 8u, t->pitch(0));
    EXPECT_EQ(128u, t->pitchRows(0));
    // A 1x1 level still fills one whole block of 8 bytes.
    EXPECT_EQ(8u, t->pitch(9));
    EXPECT_EQ(1u, t->pitchRows(9));
    std::unique_ptr<MemoryTexture> wide(MemoryTexture::create(64, 16, 0, FMT_DXT1));
    // 64, 32, 16, 8, 4, 2, 1 makes seven levels; the height stops at 1 from level 4 on.
    EXPECT_EQ(7u, wide->levelCount());
    EXPECT_EQ(1u, wide->levelHeight(6));
    EXPECT_FALSE(MemoryTexture::create(0, 4, 0, FMT_DXT1));
    EXPECT_FALSE(MemoryTexture::create(4, 4, 0, FMT_DXT5));
    // Only the next create fails; the one after it succeeds.
    MemoryTexture::failNextCreate();
    EXPECT_FALSE(MemoryTexture::create(4, 4, 0, FMT_DXT1));
    EXPECT_TRUE(std::unique_ptr<MemoryTexture>(MemoryTexture::create(4, 4, 0, FMT_DXT1)));

    const std::vector<uint8_t> file = bmp(64, 16, 0xFF2080E0u);  // B 0xE0, G 0x80, R 0x20
    std::string error;
    for (uint32_t level = 0; level < wide->levelCount(); ++level) {
        // The same 64x16 file loads into every level, down to 1x1.
        ASSERT_TRUE(wide->loadLevelFromBmp(level, file.data(), file.size(), error)) << error;
        std::vector<uint8_t> rgba(size_t(wide->levelWidth(level)) * wide->levelHeight(level) * 4);
        decodeBlocks(FMT_DXT1, wide->level(level).data(), wide->levelWidth(level), wide->levelHeight(level), rgba.data());
        // DXT1 keeps its endpoint colours at 5:6:5 bits, so each channel is checked to within 8.
        EXPECT_NEAR(0x20, rgba[0], 8) << level;
        EXPECT_NEAR(0x80, rgba[1], 8) << level;
        EXPECT_NEAR(0xE0, rgba[2], 8) << level;
    }
    // Levels run from 0 to 6, so 7 is past the end.
    EXPECT_FALSE(wide->loadLevelFromBmp(7, file.data(), file.size(), error));
}
