// The credits table: the global "credits" of the script "config/credits", one row per
// line of the roll. A row is {text, is-key, font, scale, highlight}; the last two may be
// left out. The table is outside data, so every element is checked: a row that is not
// a table or has no string text is a blank row, a font outside the UI fonts or not a
// number uses the default font, a scale that is not a finite number uses 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

class elScriptRef;

struct gaCreditsRow {
    // Empty: a blank row.
    std::string text;
    // The text is a localisation key.
    bool isKey = false;
    int32_t font = 5;
    float scale = 1.0f;
    bool highlight = false;
    // The row's values as the table holds them, for readers with their own
    // rules: the font and scale elements (NaN when not a number; the scale is
    // 1 when the row has fewer than four elements) and the element count.
    float rawFont = std::numeric_limits<float>::quiet_NaN();
    float rawScale = 1.0f;
    int32_t elementCount = 0;
};

// The font a row with a bad font index uses, and the number of UI fonts.
constexpr int32_t kCreditsDefaultFont = 5;
constexpr int32_t kCreditsFontCount = 10;
// Rows past this many are dropped (with a trace): far more than any roll needs.
constexpr size_t kCreditsMaxRows = 4096;

// The rows of a "credits" table in table order; empty for anything but a table.
std::vector<gaCreditsRow> gaReadCreditsRows(const elScriptRef& table);
// Runs "config/credits" and reads its table; empty when the script is missing.
std::vector<gaCreditsRow> gaLoadCreditsTable(const char* scriptName = "config/credits");

// Splits a text into lines no wider than the limit where it can: a line ends before
// the last space, tab, carriage return or newline whose preceding text fits, and the
// next line starts with that whitespace. A word wider than the limit goes on a line
// of its own; every line is non-empty, so splitting always ends.
std::vector<std::string> gaWrapCreditsText(const std::string& text, float limit,
                                           const std::function<float(const char*)>& measure);
