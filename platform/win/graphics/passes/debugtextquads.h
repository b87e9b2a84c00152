// The quads of the debug text and panels: cells of 8 x 10 pixels from the
// top left of the game area, glyphs from the 129-cell font strip, panels
// from the 3 x 3 backing texture. Pure builders over the queued records, so
// outside text can be checked without a device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/passes/screenquads.h"

// Debug colour table entry of a colour index, taken modulo 8 (unsigned, so a
// negative index stays inside the table).
uint32_t debugColour(int32_t index);

// The colours a text record's code asks for: 0-9 the glyph colour; 10 or
// more the tens digit is the background colour (alpha 0xE0), the units digit
// the glyph colour. A negative code is a glyph colour taken modulo 8.
struct wsDebugTextColours {
    uint32_t glyph;
    uint32_t background;
    bool hasBackground;
};
wsDebugTextColours debugTextColours(int32_t code);

// "$box(x0,y0,x1,y1": true with the four pixel values when the text is a
// well-formed box command. Reads no further than the text's terminator.
bool isBoxCommand(const char* text);
bool parseBoxCommand(const char* text, int32_t values[4]);

// Quads the records give with `rows` debug rows: one per well-formed box
// command; for a text record on a row up to `rows`, one per character plus
// one for its background. Box commands that do not parse give none.
uint32_t countDebugTextQuads(const wsDebugTextRecord* records, size_t count, int32_t rows);

// Writes the quads of the records (at most `maxQuads`), vertices from
// `firstVertex` on; returns the number written.
uint32_t buildDebugTextQuads(const wsDebugTextRecord* records, size_t count, int32_t rows, wsScreenVertex* vertices,
                             uint32_t* indices, uint32_t firstVertex, uint32_t maxQuads);

// Nine quads per panel: the centre over its cell rectangle, four edges and
// four corners 8 pixels outside it, in the record's colour.
constexpr uint32_t kPanelQuads = 9;
void buildPanelQuads(const wsDebugPrimitiveRecord& panel, wsScreenVertex* vertices, uint32_t* indices,
                     uint32_t firstVertex);

// Texture rectangle of glyph cell n (0 solid, n the character 32 + n) and of
// panel cell (i, j).
wsScreenRect glyphCell(uint32_t n);
wsScreenRect panelCell(uint32_t i, uint32_t j);
