/*
 * Tests the texture set read from a batchTextures.brres file. It covers loading one written in
 * memory by brresWriter, lookup by name ignoring case, per-texture use counts, rejection of
 * damaged or truncated files, and the fractal sets built from "fractal:" names with their bounded
 * settings. Each damage case copies a good file, overwrites one 32-bit word and reloads, so only
 * that field is wrong.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/visual/resources/textureset.h"
#include "support/memoryfiles.h"
#include "tools/brreswriter.h"

namespace {

brresWriterFile twoTextures() {
    brresWriterFile f;
    f.textures.push_back({"body", 8, 4, 2, ddsSolid(8, 4, 0xFF0000FF)});
    f.textures.push_back({"glass", 4, 4, 1, ddsSolid(4, 4, 0x00FF0080)});
    return f;
}

TEST(TextureSet, FindsByNameIgnoringCaseAndCountsUses) {
    memoryFileManager files;
    files.add("graphics/car/textures/batchTextures.brres", writeBrresFile(twoTextures()));
    elSSP<wsTextureSet> set =
        wsTextureSet::create(elTextureResource("graphics/car/textures/batchTextures.brres"), false);
    ASSERT_TRUE(set->isLoaded());
    // The directory is the path without its file name: ".../textures/batchTextures.brres" gives
    // "graphics/car/textures".
    EXPECT_EQ(set->directory(), "graphics/car/textures");
    wsTexture* body = set->findTexture("Body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->width, 8);
    EXPECT_EQ(body->height, 4);
    EXPECT_EQ(body->blend, 1);
    EXPECT_EQ(body->alphaTest, 0);
    EXPECT_EQ(set->getTexture(1)->alphaTest, 1);
    // The findTexture call above counted one use of "body".
    EXPECT_EQ(set->useCount(0), 1u);
    EXPECT_EQ(set->getTexture(2), nullptr);
    // Body's 1 from findTexture plus glass's 1 from getTexture(1) make 2; the out-of-range
    // getTexture(2) adds nothing.
    EXPECT_EQ(set->useCount(0) + set->useCount(1), 2u) << "a failed lookup counts no use";
    EXPECT_EQ(set->findTexture("wheel"), nullptr);
    EXPECT_EQ(set->findTextureIndex("GLASS"), 1);
}

TEST(TextureSet, BadFilesLeaveItNotLoaded) {
    const std::vector<uint8_t> good = writeBrresFile(twoTextures());
    struct Damage {
        const char* name;
        size_t at;
        uint32_t value;
    } damages[] = {
        {"bad magic", 0, 0x54424155u},
        {"bad version", 8, 3},
        {"entry count past the end", 16, 100},
        {"entry count overflowing", 16, 0x0AAAAAABu},
        {"name block past the end", 20, 0xFFFFFF00u},
        {"data block past the end", 24, 0x10000000u},
        {"name offset outside its block", 28, 1000},
        {"DDS range outside the data block", 28 + 8, 0xFFFFFFF0u},
    };
    memoryFileManager files;
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = good;
        // Writes the value low byte first over the four bytes at d.at.
        for (int i = 0; i < 4; ++i) bytes[d.at + size_t(i)] = uint8_t(d.value >> (8 * i));
        // Each case re-adds the file under the same path and builds a fresh set from it.
        files.add("graphics/x/textures/batchTextures.brres", bytes);
        elSSP<wsTextureSet> set = wsTextureSet::create(elTextureResource("graphics/x/textures/batchTextures.brres"), false);
        EXPECT_FALSE(set->isLoaded()) << d.name;
        // A set that failed to load still answers lookups, with null.
        EXPECT_EQ(set->findTexture("body"), nullptr);
    }
    // Dropping the last byte must fail as a short read.
    files.add("graphics/x/textures/batchTextures.brres", std::vector<uint8_t>(good.begin(), good.end() - 1));
    EXPECT_FALSE(wsTextureSet::create(elTextureResource("graphics/x/textures/batchTextures.brres"), false)->isLoaded())
        << "short read";
    // An unterminated last name.
    brresWriterFile f = twoTextures();
    std::vector<uint8_t> bytes = writeBrresFile(f);
    // The names follow a 28-byte header and two 24-byte entries, so they start at 76.
    const size_t names = 28 + 24 * 2;
    bytes[names + 4] = 'x';      // "body" loses its terminator but "glass" follows
    bytes[names + 5 + 5] = 'x';  // "glass" loses the last one
    // Loads straight from memory, without the file manager.
    wsTextureSet set;
    EXPECT_FALSE(set.loadFromMemory("t", bytes.data(), bytes.size(), false, nullptr));
}

TEST(TextureSet, DefaultFractalIsAMandelbrotOf512) {
    elSSP<wsTextureSet> set = wsTextureSet::create(elTextureResource("fractal:mandelbrot:"), false);
    ASSERT_TRUE(set->isLoaded());
    ASSERT_EQ(set->textureCount(), 1u);
    EXPECT_EQ(set->getTexture(0)->width, 512);
    const std::vector<uint8_t>& dds = set->dataBlock();
    // 128 header bytes plus 512 x 512 pixels of 4 bytes each: 128 + 1048576.
    ASSERT_EQ(dds.size(), 1048704u);
    // memcpy reads a word at any offset, whatever its alignment.
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, dds.data() + at, 4); return v; };
    EXPECT_EQ(std::memcmp(dds.data(), "DDS ", 4), 0);
    const uint32_t header[][2] = {{4, 124},   {8, 0x100F}, {12, 512},  {16, 512},        {20, 2048},
                                  {76, 32},   {80, 0x40},  {84, 0},    {88, 32},         {92, 0xFF},
                                  {96, 0xFF00}, {100, 0xFF0000}, {104, 0xFF000000u}, {108, 0x1000}, {72, 0}};
    // Each pair is a byte offset and the word expected there.
    for (const auto& h : header) EXPECT_EQ(u32(h[0]), h[1]) << "offset " << h[0];
    // Pixel (256, 256) of a 512-wide image: 128 + (256 + 256 x 512) x 4.
    const size_t centre = 128 + (256 + 256 * 512) * 4;
    EXPECT_EQ(dds[centre], 0x02);
    EXPECT_EQ(dds[centre + 1], 0x06);
    EXPECT_EQ(dds[centre + 2], 0x04);
    EXPECT_EQ(dds[centre + 3], 0xFF);
}

TEST(TextureSet, FractalSettingsAreBounded) {
    struct Case {
        const char* text;
        uint32_t width, height;
        float scale;
    } cases[] = {
        {"mandelbrot: width:64 height:32", 64, 32, 28},
        {"julia: width:0 height:5000 juliax:0.3", 512, 512, 28},
        {"mandelbrot: width:-4 height:4294967360", 512, 512, 28},
        {"mandelbrot: scale:1e30 width:nan", 512, 512, 28},
        {"mandelbrot: scale:3", 512, 512, 3},
    };
    // Out-of-range or unparsable values fall back to 512 by 512 and scale 28: width 0, height
    // 5000, a negative width, NaN and scale 1e30 all do, while scale 3 is kept. 4294967360 is 2^32
    // + 64, so it must be refused rather than wrapped to 64.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const wsTextureSet::fractalSettings s = wsTextureSet::parseFractal(c.text);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.scale, c.scale);
    }
    elSSP<wsTextureSet> set = wsTextureSet::create(elTextureResource("fractal:julia:width:64 height:32"), false);
    // A 64 x 32 julia set takes 128 + 64 x 32 x 4 = 8320 bytes.
    EXPECT_EQ(set->dataBlock().size(), 8320u);
}

}  // namespace
