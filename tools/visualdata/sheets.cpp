#include "tools/visualdata/sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/host/gpu/image.h"
#include "tools/brreswriter.h"
#include "tools/fontwriter.h"
#include "tools/visualdata/slides.h"
#include "tools/visualdata/stage.h"

namespace visualdata {

// Cell (c, r) of the sheet is coloured by its number: red rises along the
// columns, green down the rows, blue marks odd cells.
bool sheet(const std::string& set, const std::string& texture, int columns, int rows) {
    if (columns < 1 || rows < 1 || columns > 64 || rows > 64) return false;
    const uint32_t w = uint32_t(columns) * 16, h = uint32_t(rows) * 16;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = x / 16, r = y / 16;
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(255 * (c + 1) / uint32_t(columns));
            p[1] = uint8_t(255 * (r + 1) / uint32_t(rows));
            p[2] = ((c + r * uint32_t(columns)) & 1) ? 255 : 0;
            p[3] = 255;
        }
    g_sheets[set].textures.push_back({texture, w, h, 0, ddsFromRgba(w, h, rgba)});
    return true;
}

// Smoke and dust sheets: a puff per cell whose alpha falls off smoothly from
// its middle, so that overlapping puffs thin out towards their edges instead
// of stacking into solid squares. Flames are drawn added to the scene, which
// reads the colour alone: their glows take the fall-off in the colour too.
bool puffs(const std::string& set, const std::string& texture, int columns, int rows, uint32_t colour, bool glow) {
    if (columns < 1 || rows < 1 || columns > 32 || rows > 32) return false;
    constexpr uint32_t kCell = 32;
    const uint32_t w = uint32_t(columns) * kCell, h = uint32_t(rows) * kCell;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    const float cells = float(columns * rows);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t k = (y / kCell) * uint32_t(columns) + x / kCell;
            const float dx = (float(x % kCell) + 0.5f) / float(kCell) * 2.0f - 1.0f;
            const float dy = (float(y % kCell) + 0.5f) / float(kCell) * 2.0f - 1.0f;
            const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            const float fall = (1.0f - d) * (1.0f - d);
            const float shade = 1.0f - 0.25f * float(k) / cells;
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            for (int i = 0; i < 3; ++i)
                p[i] = uint8_t(std::lround(float((colour >> (24 - 8 * i)) & 0xFF) * shade * (glow ? fall : 1.0f)));
            p[3] = uint8_t(std::lround(float(colour & 0xFF) * fall));
        }
    g_sheets[set].textures.push_back({texture, w, h, 2u, ddsFromRgba(w, h, rgba)});
    return true;
}

namespace {

// The drawn cell kinds of a sized sheet besides flat rectangles, number
// glyphs, frames and words: a ring (the band a ring meter shows), a badge (a
// round emblem: a circle round a diamond), a window plate (the colour with a
// clear pane low on its left), a skull (a round head with two hollow eyes over
// a toothed jaw), a mark (a small diamond on a short upright, kept to the left
// fifth of its cell, so a figure or caption beside it stays clear), a disc (a
// round backing), a half ring (the right half of a band round a point left of
// the middle, where a ring that turns through its right half is centred), an
// emblem (a badge drawn smaller, clear of its cell's edges, so a figure ending
// at the cell's edge stays apart from it), the four corner brackets (an L
// along the two edges of the corner they name, clear elsewhere), two
// padlocks (a body with a keyhole under a shackle that is shut, or raised
// and open on its right), two arrow heads (a triangle whose tip points left
// or right) and a trophy (a cup with two handles on a stem and a base),
// solid or as the outline of an empty one.
enum class Shape {
    flat,
    ring,
    badge,
    window,
    skull,
    mark,
    disc,
    halfRing,
    emblem,
    cornerTopLeft,
    cornerTopRight,
    cornerBottomLeft,
    cornerBottomRight,
    padlock,
    openPadlock,
    arrowLeft,
    arrowRight,
    arrowUp,
    arrowDown,
    trophy,
    emptyTrophy
};

bool shapeNamed(const std::string& name, Shape& out) {
    if (name == "ring") out = Shape::ring;
    else if (name == "badge") out = Shape::badge;
    else if (name == "window") out = Shape::window;
    else if (name == "skull") out = Shape::skull;
    else if (name == "mark") out = Shape::mark;
    else if (name == "disc") out = Shape::disc;
    else if (name == "halfring") out = Shape::halfRing;
    else if (name == "emblem") out = Shape::emblem;
    else if (name == "cornertl") out = Shape::cornerTopLeft;
    else if (name == "cornertr") out = Shape::cornerTopRight;
    else if (name == "cornerbl") out = Shape::cornerBottomLeft;
    else if (name == "cornerbr") out = Shape::cornerBottomRight;
    else if (name == "padlock") out = Shape::padlock;
    else if (name == "openpadlock") out = Shape::openPadlock;
    else if (name == "arrowleft") out = Shape::arrowLeft;
    else if (name == "arrowright") out = Shape::arrowRight;
    else if (name == "arrowup") out = Shape::arrowUp;
    else if (name == "arrowdown") out = Shape::arrowDown;
    else if (name == "trophy") out = Shape::trophy;
    else if (name == "emptytrophy") out = Shape::emptyTrophy;
    else return false;
    return true;
}

// Whether (fx, fy), fractions of a cell, lie on the bracket of the corner
// (left or right, top or bottom): a band of 12 % along each of its two edges,
// reaching 70 % of the way across.
bool onBracket(float fx, float fy, bool right, bool bottom) {
    const float x = right ? 1.0f - fx : fx, y = bottom ? 1.0f - fy : fy;
    return (x <= 0.12f && y <= 0.7f) || (y <= 0.12f && x <= 0.7f);
}

// Whether (u, v) lies on a padlock: its body (with a round keyhole) below the
// middle and the band of its shackle above, shut or lifted with its right leg
// out of the body.
bool onPadlock(float u, float v, bool open) {
    if (std::fabs(u) <= 0.62f && v >= 0.0f && v <= 0.8f) return u * u + (v - 0.35f) * (v - 0.35f) > 0.12f * 0.12f;
    const float lift = open ? 0.25f : 0.0f;
    const float y = v + lift, r = std::sqrt(u * u + y * y);
    const bool arch = y <= 0.0f && r >= 0.3f && r <= 0.46f;
    const bool leftLeg = u >= -0.46f && u <= -0.3f && y >= 0.0f && v <= 0.0f;
    const bool rightLeg = !open && u >= 0.3f && u <= 0.46f && y >= 0.0f && v <= 0.0f;
    return arch || leftLeg || rightLeg;
}

// A trophy's silhouette at (u, v) in halves of the cell's side from its
// middle: a cup, straight-sided from its rim at the top (0.55 either side)
// and rounded below, a handle ring on each side, a stem under the cup and a
// wide base at the bottom.
bool inTrophy(float u, float v) {
    const float bv = (v + 0.3f) / 0.48f, bu = u / 0.55f;
    if (v >= -0.8f && std::fabs(u) <= 0.55f && (v <= -0.3f || bu * bu + bv * bv <= 1.0f)) return true;
    const float hu = std::fabs(u) - 0.55f, hv = v + 0.45f;
    const float h = std::sqrt(hu * hu + hv * hv);
    if (std::fabs(u) > 0.45f && h >= 0.17f && h <= 0.37f) return true;
    if (std::fabs(u) <= 0.13f && v >= 0.1f && v <= 0.55f) return true;
    return std::fabs(u) <= 0.45f && v >= 0.55f && v <= 0.82f;
}

// How much of a cell's pixel the shape covers, at (u, v) from the cell's middle
// in halves of its shorter side, or at fractions (fx, fy) of its width and height.
bool shapeCovers(Shape shape, float u, float v, float fx, float fy) {
    const float r = std::sqrt(u * u + v * v);
    switch (shape) {
        case Shape::ring: return r >= 0.55f && r <= 0.92f;
        case Shape::badge: return (r >= 0.78f && r <= 0.94f) || std::fabs(u) + std::fabs(v) <= 0.5f;
        case Shape::window: return !(fx >= 0.10f && fx <= 0.46f && fy >= 0.58f && fy <= 0.86f);
        case Shape::skull: {
            const auto inside = [&](float cx, float cy, float radius) {
                return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= radius * radius;
            };
            if (inside(-0.3f, -0.1f, 0.2f) || inside(0.3f, -0.1f, 0.2f)) return false;  // the eyes
            if (inside(0.0f, -0.15f, 0.75f)) return true;                                 // the head
            // The jaw below it, cut by two gaps between the teeth.
            const bool jaw = std::fabs(u) <= 0.45f && v >= 0.3f && v <= 0.85f;
            const bool gap = v >= 0.6f && (std::fabs(u - 0.15f) <= 0.05f || std::fabs(u + 0.15f) <= 0.05f);
            return jaw && !gap;
        }
        case Shape::mark:
            // Centred 0.76 of the half side left of the middle: on a square cell
            // its right edge lies under a quarter of the way across.
            return std::fabs(u + 0.76f) + std::fabs(v) <= 0.2f || (std::fabs(u + 0.76f) <= 0.04f && std::fabs(v) <= 0.7f);
        case Shape::disc: return r <= 0.92f;
        case Shape::halfRing: {
            const float d = std::sqrt((u + 0.6f) * (u + 0.6f) + v * v);
            return u >= -0.6f && d >= 0.5f && d <= 1.0f;
        }
        case Shape::emblem: return (r >= 0.6f && r <= 0.74f) || std::fabs(u) + std::fabs(v) <= 0.38f;
        case Shape::cornerTopLeft: return onBracket(fx, fy, false, false);
        case Shape::cornerTopRight: return onBracket(fx, fy, true, false);
        case Shape::cornerBottomLeft: return onBracket(fx, fy, false, true);
        case Shape::cornerBottomRight: return onBracket(fx, fy, true, true);
        case Shape::padlock: return onPadlock(u, v, false);
        case Shape::openPadlock: return onPadlock(u, v, true);
        case Shape::arrowLeft:
        case Shape::arrowRight: {
            // The tip 0.75 to one side of the middle, the base 0.55 to the other,
            // 0.8 either way high.
            const float x = shape == Shape::arrowLeft ? u : -u;
            return x >= -0.75f && x <= 0.55f && std::fabs(v) <= 0.8f * (x + 0.75f) / 1.3f;
        }
        case Shape::arrowUp:
        case Shape::arrowDown: {
            // The same triangle, its tip above or below the middle.
            const float y = shape == Shape::arrowUp ? v : -v;
            return y >= -0.75f && y <= 0.55f && std::fabs(u) <= 0.8f * (y + 0.75f) / 1.3f;
        }
        case Shape::trophy: return inTrophy(u, v);
        case Shape::emptyTrophy: {
            // The silhouette's edge, about a fifth of the half side wide.
            constexpr float d = 0.22f;
            return inTrophy(u, v) && !(inTrophy(u + d, v) && inTrophy(u - d, v) && inTrophy(u, v + d) &&
                                       inTrophy(u, v - d) && inTrophy(u + d, v + d) && inTrophy(u - d, v - d) &&
                                       inTrophy(u + d, v - d) && inTrophy(u - d, v + d));
        }
        case Shape::flat: break;
    }
    return true;
}

// Paints the shape into the cell (px0, py0)-(px1, py1) of a w-wide RGBA
// picture, its edges smoothed over 4 x 4 samples a pixel. Every shape but the
// window lies on a clear ground and scales its colour with its cover, so
// additive sprites add no light outside it; a window's pane is clear.
void paintShape(Shape shape, std::vector<uint8_t>& rgba, int w, int px0, int py0, int px1, int py1, uint32_t c) {
    const float cw = float(px1 - px0), ch = float(py1 - py0);
    if (cw <= 0 || ch <= 0) return;
    const float half = 0.5f * std::min(cw, ch);
    for (int y = py0; y < py1; ++y)
        for (int x = px0; x < px1; ++x) {
            int covered = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float ox = float(x - px0) + (float(sx) + 0.5f) / 4.0f;
                    const float oy = float(y - py0) + (float(sy) + 0.5f) / 4.0f;
                    covered += shapeCovers(shape, (ox - 0.5f * cw) / half, (oy - 0.5f * ch) / half, ox / cw, oy / ch) ? 1 : 0;
                }
            const float cover = float(covered) / 16.0f;
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            if (shape == Shape::window) {
                p[0] = uint8_t(c >> 24);
                p[1] = uint8_t(c >> 16);
                p[2] = uint8_t(c >> 8);
                p[3] = uint8_t(std::lround(float(c & 0xFF) * cover));
                continue;
            }
            for (int i = 0; i < 4; ++i) p[i] = uint8_t(std::lround(float((c >> (24 - 8 * i)) & 0xFF) * cover));
        }
}

// Writes `word` in the font's glyphs into the cell (px0, py0)-(px1, py1) of a
// w-wide RGBA picture, centred, at the largest whole scale that leaves a
// margin round it, in colour c over what the cell already holds ("\s" in
// the word is a space). False when the font lacks a letter of it.
bool paintWord(const std::string& word, std::vector<uint8_t>& rgba, int w, int px0, int py0, int px1, int py1, uint32_t c) {
    std::vector<const pixelFontGlyph*> glyphs;
    for (size_t at = 0; at < word.size(); ++at) {
        const char ch = word[at];
        if (ch == '\\' && at + 1 < word.size() && word[at + 1] == 's') {
            glyphs.push_back(nullptr);
            ++at;
            continue;
        }
        const pixelFontGlyph* found = nullptr;
        for (const pixelFontGlyph& g : g_font)
            if (g.code == uint8_t(ch)) found = &g;
        if (!found) return false;
        glyphs.push_back(found);
    }
    // A glyph is 5 source pixels wide with one between glyphs and 9 rows
    // from the cap height to the deepest descender.
    const int across = int(glyphs.size()) * (kPixelFontWidth + 1) - 1, down = 9;
    const int cw = px1 - px0, ch = py1 - py0;
    const int scale = std::max(1, std::min(cw * 9 / 10 / across, ch * 8 / 10 / down));
    const int left = px0 + (cw - across * scale) / 2, top = py0 + (ch - 7 * scale) / 2;
    for (size_t k = 0; k < glyphs.size(); ++k)
        for (size_t r = 0; glyphs[k] && r < glyphs[k]->rows.size(); ++r)
            for (int col = 0; col < kPixelFontWidth && col < int(glyphs[k]->rows[r].size()); ++col) {
                if (glyphs[k]->rows[r][size_t(col)] != '#') continue;
                const int x0 = left + (int(k) * (kPixelFontWidth + 1) + col) * scale, y0 = top + int(r) * scale;
                for (int y = std::max(y0, py0); y < std::min(y0 + scale, py1); ++y)
                    for (int x = std::max(x0, px0); x < std::min(x0 + scale, px1); ++x) {
                        uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                        for (int i = 0; i < 4; ++i) p[i] = uint8_t(c >> (24 - 8 * i));
                    }
            }
    return true;
}

// Rings the lit pixels of the glyph cell (px0, py0)-(px1, py1) with opaque
// black `reach` pixels wide, inside the cell: a glyph drawn with ordinary
// blending then reads on a pale ground as on a dark one, while drawn adding its
// light the black adds nothing.
void outlineGlyphCell(std::vector<uint8_t>& rgba, int w, int px0, int py0, int px1, int py1, int reach) {
    const auto lit = [&](int x, int y) { return rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] != 0; };
    std::vector<uint8_t> ring(size_t(px1 - px0) * size_t(py1 - py0), 0);
    for (int y = py0; y < py1; ++y)
        for (int x = px0; x < px1; ++x) {
            if (lit(x, y)) continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= px0 && nx < px1 && ny >= py0 && ny < py1 && lit(nx, ny);
                }
            ring[size_t(y - py0) * size_t(px1 - px0) + size_t(x - px0)] = near ? 1 : 0;
        }
    for (int y = py0; y < py1; ++y)
        for (int x = px0; x < px1; ++x)
            if (ring[size_t(y - py0) * size_t(px1 - px0) + size_t(x - px0)]) {
                uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = p[1] = p[2] = 0;
                p[3] = 0xFF;
            }
}
}  // namespace

// A flat texture with flat rectangles placed by design pixels (1024 a side).
bool sized(const std::string& set, const std::string& texture, const std::vector<std::string>& args) {
    if (args.size() < 3) return false;
    const int w = std::atoi(args[0].c_str()), h = std::atoi(args[1].c_str());
    if (w < 1 || h < 1 || w > 4096 || h > 4096) return false;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    const auto fill = [&](int x0, int y0, int x1, int y1, uint32_t c) {
        x0 = std::clamp(x0, 0, w);
        x1 = std::clamp(x1, 0, w);
        y0 = std::clamp(y0, 0, h);
        y1 = std::clamp(y1, 0, h);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = uint8_t(c >> 24);
                p[1] = uint8_t(c >> 16);
                p[2] = uint8_t(c >> 8);
                p[3] = uint8_t(c);
            }
    };
    fill(0, 0, w, h, uint32_t(std::strtoul(args[2].c_str(), nullptr, 16)));
    const float sx = float(w) / 1024.0f, sy = float(h) / 1024.0f;
    for (size_t i = 3; i < args.size(); ++i) {
        const size_t eq = args[i].find('=');
        if (eq == std::string::npos) return false;
        const uint32_t colour = uint32_t(std::strtoul(args[i].substr(eq + 1).c_str(), nullptr, 16));
        float r[4] = {0, 0, 0, 0};
        int columns = 1, rows = 1;
        bool digits = false, frame = false, outlined = false;
        std::string word;
        Shape shape = Shape::flat;
        std::istringstream fields(args[i].substr(0, eq));
        std::string field;
        int n = 0;
        for (; std::getline(fields, field, ','); ++n) {
            if (n < 4) r[n] = std::strtof(field.c_str(), nullptr);
            else if (n == 4 && std::sscanf(field.c_str(), "%dx%d", &columns, &rows) != 2) return false;
            else if (n == 5 && field == "digits") digits = true;
            else if (n == 5 && field == "outlined") digits = outlined = true;
            else if (n == 5 && field == "frame") frame = true;
            else if (n == 5 && field.rfind("text:", 0) == 0 && field.size() > 5) word = field.substr(5);
            else if (n == 5 && !shapeNamed(field, shape)) return false;
        }
        if (n != 4 && n != 5 && n != 6) return false;
        if (columns < 1 || rows < 1 || columns > 64 || rows > 64) return false;
        const int strip = int(std::strlen(kHudStripGlyphs));
        if (digits && (g_font.empty() || columns * rows > strip)) return false;
        if (!word.empty() && g_font.empty()) return false;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const uint32_t k = uint32_t(row * columns + column);
                const uint32_t red = ((colour >> 24) + 12 * k) & 0xFF;
                const uint32_t c = (colour & 0x00FFFFFFu) | red << 24;
                const float cw = r[2] / float(columns), ch = r[3] / float(rows);
                const float x0 = r[0] + cw * float(column), y0 = r[1] + ch * float(row);
                const int px0 = std::clamp(int(std::lround(x0 * sx)), 0, w), py0 = std::clamp(int(std::lround(y0 * sy)), 0, h);
                const int px1 = std::clamp(int(std::lround((x0 + cw) * sx)), 0, w),
                          py1 = std::clamp(int(std::lround((y0 + ch) * sy)), 0, h);
                if (frame) {
                    const int t = std::max(1, std::min(px1 - px0, py1 - py0) / 16);
                    fill(px0, py0, px1, py0 + t, c);
                    fill(px0, py1 - t, px1, py1, c);
                    fill(px0, py0, px0 + t, py1, c);
                    fill(px1 - t, py0, px1, py1, c);
                    const int qx = (px1 - px0) * 3 / 8, qy = (py1 - py0) * 3 / 8;
                    fill(px0 + qx, py0 + qy, px1 - qx, py1 - qy, c);
                } else if (!word.empty()) {
                    if (!paintWord(word, rgba, w, px0, py0, px1, py1, colour)) return false;
                } else if (shape != Shape::flat)
                    paintShape(shape, rgba, w, px0, py0, px1, py1, c);
                else if (!digits)
                    fill(px0, py0, px1, py1, c);
                else if (px1 > px0 && py1 > py0 &&
                         !drawPixelGlyphCell(g_font, uint8_t(kHudStripGlyphs[k]), rgba, uint32_t(w), px0, py0, px1, py1,
                                             colour))
                    return false;
                else if (outlined && px1 > px0 && py1 > py0)
                    outlineGlyphCell(rgba, w, px0, py0, px1, py1, 2);
            }
    }
    // Any pixel not fully opaque makes the texture draw blended.
    bool translucent = false;
    for (size_t i = 3; i < rgba.size() && !translucent; i += 4) translucent = rgba[i] != 0xFF;
    g_sheets[set].textures.push_back(
        {texture, uint32_t(w), uint32_t(h), translucent ? 2u : 0u, ddsFromRgba(uint32_t(w), uint32_t(h), rgba)});
    return true;
}

// A cube-map set "<set>/batchTextures.brres" holding one cube texture with
// each face (+x, -x, +y, -y, +z, -z) in its own colour.
bool cubemap(const std::string& set, const uint32_t (&faces)[6]) {
    constexpr uint32_t kEdge = 8;
    hostgpu::Image image;
    image.format = hostgpu::FMT_A8R8G8B8;
    image.width = image.height = kEdge;
    image.levels = 1;
    image.cube = true;
    for (uint32_t face = 0; face < 6; ++face) {
        std::vector<uint8_t> bgra(size_t(kEdge) * kEdge * 4);
        for (size_t i = 0; i < bgra.size(); i += 4) {
            bgra[i] = uint8_t(faces[face] >> 8);
            bgra[i + 1] = uint8_t(faces[face] >> 16);
            bgra[i + 2] = uint8_t(faces[face] >> 24);
            bgra[i + 3] = uint8_t(faces[face]);
        }
        image.levelData.push_back(std::move(bgra));
    }
    g_sheets[set].textures.push_back({"cube", kEdge, kEdge, 0, hostgpu::writeDds(image)});
    return true;
}

bool slides(const std::string& folder, const std::vector<std::string>& args) {
    if (args.size() < 2 || (args[0] != "a" && args[0] != "b" && args[0] != "ab")) return false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name.empty() || name.find('/') != std::string::npos) return false;
        g_sheets[folder + "/" + name] = slideSet(name, args[0]);
    }
    return true;
}

}  // namespace visualdata
