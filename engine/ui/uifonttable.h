// Reader of the font tables of the UI configuration: for each of the ten font
// names a global table with "resource", "texture", "glyphs" (rows of 8 or 9
// numbers) and an optional "colour".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/uifont.h"

class elScriptRef;

enum elUIFontIndex : int32_t {
    kFontAVeryLarge = 0,
    kFontALarge = 1,
    kFontAMedium = 2,
    kFontASmall = 3,
    kFontAVerySmall = 4,
    kFontBMedium = 5,
    kFontBSmall = 6,
    kFontBVerySmall = 7,
    kFontCMedium = 8,
    kFontCSmall = 9,
    kFontCount = 10,
};

// The global names of the fonts, by index.
extern const char* const kUIFontNames[kFontCount];

struct elUIFontConfig {
    std::string resource;
    std::string texture;
    std::vector<elUIGlyphRow> rows;
    bool colour = false;
    // What is wrong with the table, empty when nothing is: the font then draws
    // what it has (or nothing).
    std::string problem;
};

// Reads one font table. Rows of fewer than 8 numbers, rows holding a value
// that is not finite and rows whose code is no 32-bit integer are left out;
// at most kMaxGlyphRows rows are read. A missing field reads as empty.
constexpr int32_t kMaxGlyphRows = 4096;
elUIFontConfig readUIFontTable(const elScriptRef& table);
