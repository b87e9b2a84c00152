/*
 * Turns the pixel-font source into the UI's bitmap fonts. parsePixelFont reads the text into
 * glyphs made of 5-character rows. buildFontAtlas scales those glyphs into one RGBA atlas per size
 * and records where each glyph lies. fontTextureSet keeps the atlases' pixels as textures, and
 * fontTablesLua keeps the glyph boxes as Lua. Both rebuild the ten atlases from the same scale
 * tables, so their outputs agree when made from the same source. drawPixelGlyphCell instead draws
 * one glyph into a cell of a caller's image.
 */
#include "tools/fontwriter.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

// Indexed like kFontNames: entry i belongs to the font written as kFontNames[i], whose texture is
// "font_i".
const int32_t kPixelFontScales[kPixelFontSizes] = {6, 5, 4, 3, 2, 4, 3, 2, 4, 3};
// font_c_medium is condensed: its titles (the event goal's, at 0.8) fit the
// panels they head, with room for the bar after them.
const int32_t kPixelFontScalesAcross[kPixelFontSizes] = {6, 5, 4, 3, 2, 4, 3, 2, 2, 3};

namespace {

// A glyph's index i in parsed order gives its atlas cell column i % 16 and cell row i / 16.
constexpr int32_t kColumns = 16;
constexpr int32_t kAccentRows = 2;
// Every cell has room for two accent rows and nine glyph rows, whether or not its glyph uses them,
// so the cells form a regular grid.
constexpr int32_t kCellRows = kAccentRows + 9;  // accents, cap height, descender
// Advances are in source pixels and are multiplied by the across scale. A space moves 4, and every
// other glyph moves 6: its 5 columns plus one blank column.
constexpr int32_t kSpaceAdvance = 4;
constexpr int32_t kAdvance = kPixelFontWidth + 1;

const char* const kFontNames[kPixelFontSizes] = {
    "font_a_verylarge", "font_a_large", "font_a_medium", "font_a_small", "font_a_verysmall",
    "font_b_medium",    "font_b_small", "font_b_verysmall", "font_c_medium", "font_c_small",
};

// Gives the smallest power of two not below v: 100 gives 128, 128 stays 128, and 0 gives 1.
uint32_t powerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

bool validRow(const std::string& r) {
    if (r.size() != size_t(kPixelFontWidth)) return false;
    for (char c : r)
        if (c != '#' && c != '.') return false;
    return true;
}

}  // namespace

// A "glyph <hex> [narrow]" line opens a glyph. The lines after it, up to the next such line, are
// its "+" accent rows and then its pixel rows. Each row is checked as it is read, and the row
// counts are checked after the whole text.
bool parsePixelFont(const std::string& text, std::vector<pixelFontGlyph>& out, std::string* error) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    // Counts every line, blank and comment lines included, so that errors name the line in the
    // file.
    int32_t number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // Drops a trailing carriage return so that CRLF text parses like LF text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comments start with "# "; pixel rows may start with '#' themselves.
        if (line.empty() || (line[0] == '#' && (line.size() == 1 || line[1] == ' '))) continue;
        if (line.rfind("glyph ", 0) == 0) {
            pixelFontGlyph g;
            unsigned code = 0;
            char flag[16] = {};
            // The code is hexadecimal, so "glyph 41" gives code 65. Only the first word after the
            // code is read, and only "narrow" sets the flag.
            const int n = std::sscanf(line.c_str() + 6, "%x %15s", &code, flag);
            if (n < 1 || code > 255) return fail("bad glyph code");
            for (const pixelFontGlyph& other : out)
                if (other.code == code) return fail("repeated glyph code");
            g.code = uint8_t(code);
            g.narrow = n == 2 && std::string(flag) == "narrow";
            out.push_back(g);
            continue;
        }
        if (out.empty()) return fail("pixels before the first glyph");
        pixelFontGlyph& g = out.back();
        // Accent rows must come before any pixel row of the glyph, at most two of them, and the
        // '+' is removed before the row is checked.
        if (line[0] == '+') {
            if (!validRow(line.substr(1)) || g.accent.size() >= size_t(kAccentRows) || !g.rows.empty())
                return fail("bad accent row");
            g.accent.push_back(line.substr(1));
        } else {
            // The exact count, 7 or 9, can only be checked after the whole text, because a glyph's
            // rows end wherever the next glyph or the text ends.
            if (!validRow(line) || g.rows.size() >= 9) return fail("bad pixel row");
            g.rows.push_back(line);
        }
    }
    for (const pixelFontGlyph& g : out)
        if ((g.rows.size() != 7 && g.rows.size() != 9) || (g.accent.size() != 0 && g.accent.size() != 2)) {
            if (error) *error = "glyph " + std::to_string(g.code) + ": 7 or 9 rows and 0 or 2 accent rows";
            return false;
        }
    // Empty output fails too. With an error pointer, the comma expression stores "no glyphs" and
    // yields false; without one, the && yields false at once.
    return !out.empty() || (error && (*error = "no glyphs", false));
}

// Each glyph gets a cell of 5·across+2 by 11·scale+2 pixels, and the 16-cell-wide grid is rounded
// up to powers of two. At scale 6 a cell is 32 by 68, and 16 of them make 512 pixels. At scale 4,
// across 2, a cell is 12 by 46, and the 192 pixels round up to 256.
fontAtlas buildFontAtlas(const std::vector<pixelFontGlyph>& glyphs, int32_t scale, int32_t across) {
    fontAtlas a;
    if (across <= 0) across = scale;
    const int32_t cellW = kPixelFontWidth * across + 2, cellH = kCellRows * scale + 2;
    const int32_t rows = (int32_t(glyphs.size()) + kColumns - 1) / kColumns;
    a.width = powerOfTwo(uint32_t(kColumns * cellW));
    a.height = powerOfTwo(uint32_t(rows * cellH));
    // Clear and black but for the glyphs' pixels and those next to them: a
    // text drawn additively (its colour added whatever the alpha) then lights
    // its glyphs, not their boxes, and a filtered text's edges stay white.
    a.rgba.assign(size_t(a.width) * a.height * 4, 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const pixelFontGlyph& g = glyphs[i];
        // The one-pixel border around each cell leaves two clear pixels between neighbouring
        // glyphs, so each glyph's halo pixel never lands on the other glyph.
        const int32_t x0 = int32_t(i % kColumns) * cellW + 1, y0 = int32_t(i / kColumns) * cellH + 1;
        // Accent rows come first, so a glyph without accents sits at the top of its cell, and
        // offsetY moves it down into place.
        std::vector<std::string> pixels = g.accent;
        pixels.insert(pixels.end(), g.rows.begin(), g.rows.end());
        const auto source = [&](int64_t r, int64_t c) {
            return r >= 0 && c >= 0 && r < int64_t(pixels.size()) && c < kPixelFontWidth &&
                   pixels[size_t(r)][size_t(c)] == '#';
        };
        // A dot (nothing lit around it, nor two columns away on its row) keeps
        // its full height's width in a condensed font, centred on its column
        // within the glyph's box, so that a stop or a colon stays a dot
        // instead of a thin upright sliver.
        const auto isDot = [&](int64_t r, int64_t c) {
            // Checks the eight neighbours plus the pixels two columns left and right on the same
            // row. A lit one means the pixel belongs to a stroke.
            for (int64_t dr = -1; dr <= 1; ++dr)
                for (int64_t dc = -2; dc <= 2; ++dc)
                    if ((dr || dc) && (dr == 0 || (dc >= -1 && dc <= 1)) && source(r + dr, c + dc)) return false;
            return true;
        };
        for (size_t r = 0; r < pixels.size(); ++r)
            for (int32_t c = 0; c < kPixelFontWidth; ++c) {
                if (pixels[r][size_t(c)] != '#') continue;
                int32_t left = x0 + c * across, right = left + across;
                // At scale 4, across 2, column 2 spans x0+4 to x0+6. The dot's left edge moves by
                // (4-2)/2 = 1 to x0+3 and its right edge is x0+7, so it is four pixels wide, like
                // its height. The clamps keep it inside the glyph's box.
                if (across < scale && isDot(int64_t(r), c)) {
                    left = std::max(x0, left - (scale - across) / 2);
                    right = std::min(x0 + kPixelFontWidth * across, left + scale);
                }
                for (int32_t dy = 0; dy < scale; ++dy)
                    for (int32_t x = left; x < right; ++x) {
                        const size_t at = (size_t(y0 + int32_t(r) * scale + dy) * a.width + size_t(x)) * 4;
                        a.rgba[at] = a.rgba[at + 1] = a.rgba[at + 2] = a.rgba[at + 3] = 255;
                    }
            }
        fontAtlasGlyph out;
        out.code = g.code;
        out.x = x0;
        out.y = y0;
        out.width = kPixelFontWidth * across;
        out.height = int32_t(pixels.size()) * scale;
        out.offsetX = 0;
        // A glyph without accents gets two rows' worth of scale, and one with accents gets zero,
        // so cap heights line up. At scale 3, a plain glyph has offsetY 6.
        out.offsetY = (kAccentRows - int32_t(g.accent.size())) * scale;
        out.advance = (g.code == ' ' ? kSpaceAdvance : kAdvance) * across;
        out.narrow = g.narrow;
        a.glyphs.push_back(out);
    }
    // Only glyph pixels have alpha 255. The halo pass below sets colour but never alpha, so it
    // cannot find its own pixels, and the scan order does not matter.
    const auto glyphAt = [&](int64_t x, int64_t y) {
        return x >= 0 && y >= 0 && x < int64_t(a.width) && y < int64_t(a.height) &&
               a.rgba[(size_t(y) * a.width + size_t(x)) * 4 + 3] == 255;
    };
    for (int64_t y = 0; y < int64_t(a.height); ++y)
        for (int64_t x = 0; x < int64_t(a.width); ++x) {
            uint8_t* p = &a.rgba[(size_t(y) * a.width + size_t(x)) * 4];
            if (p[3] != 0) continue;
            bool beside = false;
            for (int64_t dy = -1; dy <= 1 && !beside; ++dy)
                for (int64_t dx = -1; dx <= 1 && !beside; ++dx) beside = glyphAt(x + dx, y + dy);
            if (beside) p[0] = p[1] = p[2] = 255;
        }
    return a;
}

// Looks the glyph up by code, picks a scale that fits nine rows and five columns with a pixel of
// margin, and writes every pixel of the cell, lit or not.
bool drawPixelGlyphCell(const std::vector<pixelFontGlyph>& glyphs, uint8_t code, std::vector<uint8_t>& rgba,
                        uint32_t width, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    const pixelFontGlyph* glyph = nullptr;
    for (const pixelFontGlyph& g : glyphs)
        if (g.code == code) glyph = &g;
    const int64_t height = width ? int64_t(rgba.size() / 4 / width) : 0;
    if (!glyph || x0 < 0 || y0 < 0 || x1 <= x0 || y1 <= y0 || x1 > int64_t(width) || y1 > height) return false;
    // Rows from the cap height down to the deepest descender, so that every
    // glyph of a strip stands on the same baseline.
    const int32_t rows = 9, cellW = x1 - x0, cellH = y1 - y0;
    // A 32 by 40 cell gives min(30/5, 38/9) = 4. The 20 by 36 glyph is then placed 6 pixels from
    // the cell's left and 2 from its top.
    const int32_t scale = std::max(1, std::min((cellW - 2) / kPixelFontWidth, (cellH - 2) / rows));
    const int32_t left = x0 + (cellW - kPixelFontWidth * scale) / 2;
    const int32_t top = y0 + (cellH - rows * scale) / 2;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            // Integer division truncates toward zero, so pixels just above or left of the glyph
            // would map to row or column 0; the y >= top and x >= left tests exclude them. Accent
            // rows are never drawn, and the last two rows stay clear for a 7-row glyph, so all
            // glyphs share one baseline.
            const int32_t r = (y - top) / scale, c = (x - left) / scale;
            const bool lit = y >= top && x >= left && r < int32_t(glyph->rows.size()) && c < kPixelFontWidth &&
                             glyph->rows[size_t(r)][size_t(c)] == '#';
            uint8_t* p = &rgba[(size_t(y) * width + size_t(x)) * 4];
            // Byte i takes bits 24-8i of colour, so 0xRRGGBBAA is stored as R, G, B, A in memory
            // order.
            for (int i = 0; i < 4; ++i) p[i] = lit ? uint8_t(colour >> (24 - 8 * i)) : 0;
        }
    return true;
}

brresWriterFile fontTextureSet(const std::vector<pixelFontGlyph>& glyphs) {
    brresWriterFile set;
    for (int32_t i = 0; i < kPixelFontSizes; ++i) {
        const fontAtlas a = buildFontAtlas(glyphs, kPixelFontScales[i], kPixelFontScalesAcross[i]);
        set.textures.push_back({"font_" + std::to_string(i), a.width, a.height, 2, ddsFromRgba(a.width, a.height, a.rgba)});
    }
    return set;
}

std::string fontTablesLua(const std::vector<pixelFontGlyph>& glyphs) {
    std::ostringstream out;
    out << "-- The UI's ten bitmap fonts: the game's pixel font (data/ui/pixelfont.txt) drawn\n"
           "-- by pelmar_fontgen at ten sizes into the texture set \"ui/fonts\". Each glyph row is\n"
           "-- code, x, y, width, height, offsetX, offsetY, advance [, narrow], in texture pixels.\n"
           "-- Written by pelmar_fontgen --lua; a test checks it against the source.\n";
    for (int32_t i = 0; i < kPixelFontSizes; ++i) {
        // Uses the same inputs as fontTextureSet, so the coordinates written here match its
        // textures.
        const fontAtlas a = buildFontAtlas(glyphs, kPixelFontScales[i], kPixelFontScalesAcross[i]);
        out << "\n" << kFontNames[i] << " = {\n  resource = \"" << kFontTextureSet << "\",\n  texture = \"font_" << i
            << "\",\n  glyphs = {\n";
        for (const fontAtlasGlyph& g : a.glyphs) {
            out << "    {" << g.code << ", " << g.x << ", " << g.y << ", " << g.width << ", " << g.height << ", "
                << g.offsetX << ", " << g.offsetY << ", " << g.advance << (g.narrow ? ", 1" : "") << "},\n";
        }
        out << "  },\n}\n";
    }
    return out.str();
}
