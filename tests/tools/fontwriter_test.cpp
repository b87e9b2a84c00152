// The pixel font's glyphs drawn into the cells of a sheet (the HUD's number
// strips): the glyph at the largest whole scale that fits, centred, on a clear
// ground; a code the font lacks or a cell off the image leaves it untouched.
// The fonts' atlases: white glyphs on a clear black ground, condensed where a
// font is narrower across than tall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/fontwriter.h"

namespace {

const char* const kFont =
    "glyph 0x31 narrow\n"
    "..#..\n.##..\n..#..\n..#..\n..#..\n..#..\n.###.\n"
    "glyph 0x2D\n"
    ".....\n.....\n.....\n#####\n.....\n.....\n.....\n";

struct image {
    uint32_t width, height;
    std::vector<uint8_t> rgba;
    image(uint32_t w, uint32_t h, uint8_t fill) : width(w), height(h), rgba(size_t(w) * h * 4, fill) {}
    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    int lit(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const {
        int n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) n += at(x, y)[3] != 0;
        return n;
    }
};

TEST(PixelGlyphCell, AGlyphFillsItsCellAtTheLargestWholeScaleOnAClearGround) {
    std::vector<pixelFontGlyph> glyphs;
    std::string error;
    ASSERT_TRUE(parsePixelFont(kFont, glyphs, &error)) << error;
    // A strip of two cells, 22 x 30 each, on a white opaque sheet.
    image sheet(64, 40, 0xFF);
    ASSERT_TRUE(drawPixelGlyphCell(glyphs, '1', sheet.rgba, sheet.width, 0, 5, 22, 35, 0x10E0F0FFu));
    ASSERT_TRUE(drawPixelGlyphCell(glyphs, '-', sheet.rgba, sheet.width, 22, 5, 44, 35, 0xFFFFFFFFu));
    // Scale 3: (22 - 2) / 5 and (30 - 2) / 9 both give 3. The "1" has 10 lit source
    // pixels, the "-" 5, each 3 x 3.
    EXPECT_EQ(10 * 9, sheet.lit(0, 5, 22, 35));
    EXPECT_EQ(5 * 9, sheet.lit(22, 5, 44, 35));
    // Centred: 15 x 27 in 22 x 30 starts at (3, 1) of the cell; the "1"'s top
    // pixel is source column 2 of row 0.
    const uint8_t* top = sheet.at(3 + 6, 5 + 1);
    EXPECT_EQ(0x10, top[0]);
    EXPECT_EQ(0xE0, top[1]);
    EXPECT_EQ(0xF0, top[2]);
    EXPECT_EQ(0xFF, top[3]);
    // The rest of the cell is clear; outside the cells the sheet is untouched.
    EXPECT_EQ(0, sheet.at(0, 5)[3]);
    EXPECT_EQ(0, sheet.at(21, 34)[3]);
    EXPECT_EQ(0xFF, sheet.at(0, 4)[3]);
    EXPECT_EQ(0xFF, sheet.at(50, 20)[3]);
    // A cell too small for scale 1 still gets the glyph at scale 1.
    image tiny(4, 4, 0);
    EXPECT_TRUE(drawPixelGlyphCell(glyphs, '-', tiny.rgba, tiny.width, 0, 0, 4, 4, 0xFFFFFFFFu));
}

TEST(PixelGlyphCell, AMissingGlyphOrACellOffTheImageChangesNothing) {
    std::vector<pixelFontGlyph> glyphs;
    ASSERT_TRUE(parsePixelFont(kFont, glyphs, nullptr));
    image sheet(32, 32, 0x7F);
    const std::vector<uint8_t> before = sheet.rgba;
    EXPECT_FALSE(drawPixelGlyphCell(glyphs, '7', sheet.rgba, sheet.width, 0, 0, 16, 16, 0xFFFFFFFFu));
    EXPECT_FALSE(drawPixelGlyphCell(glyphs, '1', sheet.rgba, sheet.width, 20, 0, 40, 16, 0xFFFFFFFFu));
    EXPECT_FALSE(drawPixelGlyphCell(glyphs, '1', sheet.rgba, sheet.width, 0, 20, 16, 40, 0xFFFFFFFFu));
    EXPECT_FALSE(drawPixelGlyphCell(glyphs, '1', sheet.rgba, sheet.width, -1, 0, 16, 16, 0xFFFFFFFFu));
    EXPECT_FALSE(drawPixelGlyphCell(glyphs, '1', sheet.rgba, sheet.width, 8, 0, 8, 16, 0xFFFFFFFFu));
    EXPECT_EQ(before, sheet.rgba);
}

// Every atlas pixel is a glyph's (opaque white), clear white next to one (so
// filtered edges keep the text's colour) or clear black, so a text drawn
// additively lights its glyphs only; a condensed atlas keeps the height and
// narrows the glyphs and their advance.
TEST(FontAtlas, GlyphsAreWhiteOnClearBlackAndCondenseAcross) {
    std::vector<pixelFontGlyph> glyphs;
    std::string error;
    ASSERT_TRUE(parsePixelFont(kFont, glyphs, &error)) << error;
    const struct {
        int32_t scale, across;
    } cases[] = {{3, 0}, {4, 2}};
    for (const auto& c : cases) {
        const fontAtlas a = buildFontAtlas(glyphs, c.scale, c.across);
        const int32_t across = c.across ? c.across : c.scale;
        const auto glyph = [&](int64_t x, int64_t y) {
            return x >= 0 && y >= 0 && x < int64_t(a.width) && y < int64_t(a.height) &&
                   a.rgba[(size_t(y) * a.width + size_t(x)) * 4 + 3] != 0;
        };
        int lit = 0, black = 0;
        for (int64_t y = 0; y < int64_t(a.height); ++y)
            for (int64_t x = 0; x < int64_t(a.width); ++x) {
                const uint8_t* p = &a.rgba[(size_t(y) * a.width + size_t(x)) * 4];
                bool beside = false;
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dx = -1; dx <= 1; ++dx) beside = beside || glyph(x + dx, y + dy);
                const uint32_t expected = glyph(x, y) ? 0xFFFFFFFFu : beside ? 0xFFFFFF00u : 0u;
                EXPECT_EQ(expected, uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                    << "scale " << c.scale << " at " << x << "," << y;
                lit += glyph(x, y) ? 1 : 0;
                black += expected == 0 ? 1 : 0;
            }
        EXPECT_GT(black, 0);
        // "1" has 10 pixels and "-" 5, each a scale x across block.
        EXPECT_EQ(15 * c.scale * across, lit) << c.scale;
        ASSERT_EQ(2u, a.glyphs.size());
        EXPECT_EQ(5 * across, a.glyphs[0].width);
        EXPECT_EQ(6 * across, a.glyphs[0].advance);
        EXPECT_EQ(7 * c.scale, a.glyphs[0].height);
    }
}

// A condensed font draws its pixels half as wide as tall, which would turn a
// lone dot (a full stop, a colon's two) into a thin upright sliver: a pixel
// with nothing lit beside it keeps its full height's width, centred on its
// column, while the strokes of the other glyphs stay condensed.
TEST(FontAtlas, ACondensedFontKeepsItsDotsAsWideAsTall) {
    std::vector<pixelFontGlyph> glyphs;
    std::string error;
    ASSERT_TRUE(parsePixelFont(std::string(kFont) +
                                   "glyph 0x2E narrow\n.....\n.....\n.....\n.....\n.....\n.....\n..#..\n"
                                   "glyph 0x3A narrow\n.....\n.....\n..#..\n.....\n.....\n..#..\n.....\n",
                               glyphs, &error))
        << error;
    const int32_t scale = 4, across = 2;
    const fontAtlas a = buildFontAtlas(glyphs, scale, across);
    const auto lit = [&](int64_t x, int64_t y) { return a.rgba[(size_t(y) * a.width + size_t(x)) * 4 + 3] == 255; };
    // Each lit run of a glyph's box: its width and height in atlas pixels.
    const auto runs = [&](const fontAtlasGlyph& g) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t y = g.y; y < g.y + g.height; ++y) {
            int32_t run = 0;
            for (int32_t x = g.x - 1; x <= g.x + g.width; ++x) {
                if (lit(x, y)) {
                    ++run;
                } else if (run) {
                    out.emplace_back(run, y);
                    run = 0;
                }
            }
        }
        return out;
    };
    for (const fontAtlasGlyph& g : a.glyphs) {
        if (g.code != '.' && g.code != ':') continue;
        int32_t rows = 0;
        for (const auto& [width, y] : runs(g)) {
            EXPECT_EQ(scale, width) << char(g.code) << " at row " << y - g.y;
            ++rows;
        }
        // Each dot is `scale` rows high: one dot for the stop, two for the colon.
        EXPECT_EQ((g.code == '.' ? 1 : 2) * scale, rows) << char(g.code);
        // Centred on the middle column: one atlas pixel either side of it.
        const int32_t firstDotRow = g.code == '.' ? 6 : 2;
        EXPECT_TRUE(lit(g.x + 2 * across - 1, g.y + firstDotRow * scale)) << char(g.code);
        EXPECT_TRUE(lit(g.x + 3 * across, g.y + firstDotRow * scale)) << char(g.code);
        EXPECT_FALSE(lit(g.x + 3 * across + 1, g.y + firstDotRow * scale)) << char(g.code);
    }
    // The "1" and the "-" keep their condensed strokes: the minus 5 pixels of
    // `across` wide, the one's stem `across` wide.
    for (const fontAtlasGlyph& g : a.glyphs) {
        if (g.code == '-') EXPECT_EQ(5 * across, runs(g).front().first);
        if (g.code == '1') EXPECT_EQ(across, runs(g).front().first);
    }
}

}  // namespace
