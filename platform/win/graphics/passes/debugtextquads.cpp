/*
 * Turns queued debug text and panel records into textured screen quads written into
 * caller-provided vertex and index memory. A text record is either a box command, parsed into one
 * solid rectangle, or a string laid out cell by cell with an optional background quad.
 * countDebugTextQuads applies the same rules as buildDebugTextQuads so a caller can size a lock
 * before building. QuadWriter carries the running quad count that places each quad and refuses
 * quads past the limit.
 */
#include "platform/win/graphics/passes/debugtextquads.h"

#include <algorithm>

namespace {

constexpr uint32_t kColourTable[8] = {0xFFFFFFFFu, 0xFFFF1111u, 0xFFFF7711u, 0xFF00FF00u,
                                      0xFFFFFF00u, 0xFFA0A0A0u, 0xFF00FFFFu, 0xFF000000u};
constexpr uint32_t kBackgroundAlpha = 0xE0000000u;
constexpr float kCellWidth = 8.0f;
constexpr float kCellHeight = 10.0f;
constexpr char kBoxPrefix[] = "$box(";

uint32_t withBackgroundAlpha(uint32_t colour) { return (colour & 0x00FFFFFFu) | kBackgroundAlpha; }

bool visibleCharacter(unsigned char c) { return c > 32 && c < 160; }

// A signed decimal; the value saturates instead of overflowing.
const char* parseInteger(const char* p, int32_t& value) {
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return nullptr;
    int64_t v = 0;
    // Clamping at 1000000000 keeps the result inside int32 for either sign, so "99999999999" reads
    // as 1000000000.
    for (; *p >= '0' && *p <= '9'; ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), 1000000000);
    value = int32_t(negative ? -v : v);
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Lines and widest line (in characters) of a text.
void measure(const char* text, uint32_t& lines, uint32_t& widest) {
    // An empty text is one line of width 0; a newline ends a line without counting in its width,
    // so "ab\ncde" gives 2 lines, widest 3.
    lines = 1;
    widest = 0;
    uint32_t width = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            ++lines;
            width = 0;
        } else {
            widest = std::max(widest, ++width);
        }
    }
}

struct QuadWriter {
    wsScreenVertex* vertices;
    uint32_t* indices;
    uint32_t firstVertex;
    uint32_t maxQuads;
    uint32_t written = 0;
    // Quad k takes vertices 4k..4k+3 and indices 6k..6k+5, and its indices refer to vertex number
    // firstVertex + 4k.
    bool put(const wsScreenRect& rect, const wsScreenRect& texture, uint32_t colour) {
        if (written >= maxQuads) return false;
        writeScreenQuad(vertices + 4 * written, indices + 6 * written, firstVertex + 4 * written, rect, texture, colour);
        ++written;
        return true;
    }
};

}  // namespace

uint32_t debugColour(int32_t index) { return kColourTable[uint32_t(index) % 8u]; }

wsDebugTextColours debugTextColours(int32_t code) {
    wsDebugTextColours c{};
    if (code < 0) {
        c.glyph = debugColour(code);
        return c;
    }
    // Code 37 gives glyph entry 7 and background entry 3; code 123 gives glyph 3 and background 2,
    // since only the tens digit is kept.
    c.glyph = debugColour(code % 10);
    if (code >= 10) {
        c.hasBackground = true;
        c.background = withBackgroundAlpha(debugColour((code / 10) % 10));
    }
    return c;
}

bool isBoxCommand(const char* text) {
    if (!text) return false;
    for (size_t i = 0; i + 1 < sizeof kBoxPrefix; ++i)
        if (text[i] != kBoxPrefix[i]) return false;  // stops at the terminator too
    return true;
}

bool parseBoxCommand(const char* text, int32_t values[4]) {
    if (!isBoxCommand(text)) return false;
    // Parsing starts after the five prefix characters; anything after the fourth value, a closing
    // bracket included, is ignored.
    const char* p = text + sizeof kBoxPrefix - 1;
    for (int i = 0; i < 4; ++i) {
        p = parseInteger(p, values[i]);
        if (!p) return false;
        if (i < 3) {
            if (*p != ',') return false;
            ++p;
        }
    }
    return true;
}

wsScreenRect glyphCell(uint32_t n) {
    constexpr float kHalfTexel = 1.0f / 2064.0f;
    // Cell n spans v from n/129 to (n+1)/129, shifted by the constant offset; u is the same for
    // every cell.
    return {1.0f / 16.0f, float(n) / 129.0f + kHalfTexel, 17.0f / 16.0f, float(n + 1) / 129.0f + kHalfTexel};
}

wsScreenRect panelCell(uint32_t i, uint32_t j) {
    constexpr float kHalfTexel = 1.0f / 48.0f;
    return {float(i) / 3.0f + kHalfTexel, float(j) / 3.0f + kHalfTexel, float(i + 1) / 3.0f + kHalfTexel,
            float(j + 1) / 3.0f + kHalfTexel};
}

uint32_t countDebugTextQuads(const wsDebugTextRecord* records, size_t count, int32_t rows) {
    uint64_t quads = 0;
    for (size_t r = 0; r < count; ++r) {
        const wsDebugTextRecord& record = records[r];
        if (!record.text) continue;
        int32_t box[4];
        // Box commands are counted whatever their row, as the builder draws them before its row
        // check.
        if (isBoxCommand(record.text)) {
            quads += parseBoxCommand(record.text, box) ? 1 : 0;
            continue;
        }
        if (record.row > rows) continue;
        // Every character, newlines and spaces included, takes one quad, as in the builder.
        for (const char* p = record.text; *p; ++p) ++quads;
        if (debugTextColours(record.colourCode).hasBackground) ++quads;
    }
    return uint32_t(std::min<uint64_t>(quads, UINT32_MAX));
}

uint32_t buildDebugTextQuads(const wsDebugTextRecord* records, size_t count, int32_t rows, wsScreenVertex* vertices,
                             uint32_t* indices, uint32_t firstVertex, uint32_t maxQuads) {
    QuadWriter out{vertices, indices, firstVertex, maxQuads};
    const wsScreenRect solid = glyphCell(0);
    for (size_t r = 0; r < count; ++r) {
        const wsDebugTextRecord& record = records[r];
        if (!record.text) continue;
        if (isBoxCommand(record.text)) {
            int32_t b[4];
            // A box uses the record's colour code directly as a table index, not the tens and
            // units rule of text, with the background alpha; a box that does not parse is skipped,
            // a full buffer ends the build.
            if (parseBoxCommand(record.text, b) &&
                !out.put({float(b[0]), float(b[1]), float(b[2]), float(b[3])}, solid,
                         withBackgroundAlpha(debugColour(record.colourCode))))
                break;
            continue;
        }
        if (record.row > rows) continue;
        // Positioned records give pixels, the others cells: column 2, row 3 starts at (16, 30).
        const float startX = record.positioned ? record.x : float(record.column) * kCellWidth;
        float x = startX;
        float y = record.positioned ? record.y : float(record.row) * kCellHeight;
        const wsDebugTextColours colours = debugTextColours(record.colourCode);
        if (colours.hasBackground) {
            uint32_t lines, widest;
            measure(record.text, lines, widest);
            // The background covers the measured block with 2 pixels added left and right and 1
            // above and below.
            const wsScreenRect back{x - 2.0f, y - 1.0f, x + float(widest) * kCellWidth + 2.0f,
                                    y + float(lines) * kCellHeight + 1.0f};
            if (!out.put(back, solid, colours.background)) break;
        }
        for (const char* p = record.text; *p; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            const bool visible = visibleCharacter(c);
            // Invisible characters still take a quad, with the solid cell in colour 0, whose zero
            // alpha adds nothing under the source-alpha blending the text pass sets; this keeps
            // count and build equal.
            if (!out.put({x, y, x + 8.0f, y + 8.0f}, glyphCell(visible ? c - 32u : 0u), visible ? colours.glyph : 0u))
                return out.written;
            // For "A\nB" at (16, 30): A at x 16, the newline's quad at x 24, then B back at x 16,
            // y 40.
            if (c == '\n') {
                x = startX;
                y += kCellHeight;
            } else {
                x += kCellWidth;
            }
        }
    }
    return out.written;
}

void buildPanelQuads(const wsDebugPrimitiveRecord& panel, wsScreenVertex* vertices, uint32_t* indices,
                     uint32_t firstVertex) {
    auto channel = [](float v) {
        const float c = std::clamp(v, 0.0f, 1.0f);
        return uint32_t(c * 255.0f + 0.5f);
    };
    const uint32_t colour = channel(panel.alpha) << 24 | channel(panel.red) << 16 | channel(panel.green) << 8 |
                            channel(panel.blue);
    const float x0 = float(panel.column) * kCellWidth, y0 = float(panel.row) * kCellHeight;
    const float x1 = x0 + float(panel.width) * kCellWidth, y1 = y0 + float(panel.height) * kCellHeight;
    // Panel at column 1, row 2, width 3, height 1: xs = 0, 8, 32, 40 and ys = 12, 20, 30, 38, so
    // the centre is (8, 20)-(32, 30) with the frame 8 pixels outside.
    const float xs[4] = {x0 - 8.0f, x0, x1, x1 + 8.0f};
    const float ys[4] = {y0 - 8.0f, y0, y1, y1 + 8.0f};
    uint32_t q = 0;
    // The centre first, then the edges and corners around it.
    const uint32_t order[kPanelQuads][2] = {{1, 1}, {1, 0}, {0, 1}, {2, 1}, {1, 2}, {0, 0}, {2, 0}, {0, 2}, {2, 2}};
    for (const auto& cell : order) {
        const uint32_t i = cell[0], j = cell[1];
        writeScreenQuad(vertices + 4 * q, indices + 6 * q, firstVertex + 4 * q, {xs[i], ys[j], xs[i + 1], ys[j + 1]},
                        panelCell(i, j), colour);
        ++q;
    }
}
