// Writer of the UI's bitmap fonts from the game's own pixel-font source: the
// source's glyphs drawn at ten sizes into atlas textures of one texture set
// ("ui/fonts", textures "font_0".."font_9"), and the font tables of the UI
// configuration that say where each glyph lies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/brreswriter.h"

struct pixelFontGlyph {
    uint8_t code = 0;
    bool narrow = false;
    std::vector<std::string> accent;  // 0 or 2 rows above the cap height
    std::vector<std::string> rows;    // 7 on the baseline, 9 with a descender
};

struct fontAtlasGlyph {
    int32_t code, x, y, width, height, offsetX, offsetY, advance;
    bool narrow;
};

struct fontAtlas {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // the glyphs opaque white, clear white beside them, clear black elsewhere
    std::vector<fontAtlasGlyph> glyphs;
};

constexpr int32_t kPixelFontWidth = 5;
constexpr int32_t kPixelFontSizes = 10;
// Pixels per source pixel of the ten fonts, by font index: down, and across
// (the same but for the condensed medium "c" font, half as wide as tall).
extern const int32_t kPixelFontScales[kPixelFontSizes];
extern const int32_t kPixelFontScalesAcross[kPixelFontSizes];
constexpr const char* kFontTextureSet = "ui/fonts";

// False with "line N: reason" on a malformed source.
bool parsePixelFont(const std::string& text, std::vector<pixelFontGlyph>& out, std::string* error);
// The glyphs at `scale` pixels per source pixel (`across` of them across, the
// same when 0), 16 to an atlas row.
fontAtlas buildFontAtlas(const std::vector<pixelFontGlyph>& glyphs, int32_t scale, int32_t across = 0);
// Draws the glyph of `code` into the cell [x0, x1) x [y0, y1) of a `width`-pixel
// wide RGBA image: at the largest whole scale at which the glyph and a pixel of
// space on each side fit the cell (at least 1), centred, its lit pixels in
// `colour` (0xRRGGBBAA); the rest of the cell is cleared to no alpha. False,
// the cell untouched, when the font has no such glyph or the cell lies outside.
bool drawPixelGlyphCell(const std::vector<pixelFontGlyph>& glyphs, uint8_t code, std::vector<uint8_t>& rgba,
                        uint32_t width, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// The glyphs of the HUD's number strips, one a cell from the left: the ten digits,
// then the counter prefix, plus, minutes and fraction marks, the thousands
// separator, minus and the slash between two numbers.
constexpr const char* kHudStripGlyphs = "0123456789x+:.,-/";
// The texture set of the ten sizes.
brresWriterFile fontTextureSet(const std::vector<pixelFontGlyph>& glyphs);
// The ten font tables as a Lua source.
std::string fontTablesLua(const std::vector<pixelFontGlyph>& glyphs);
