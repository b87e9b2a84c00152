/*
 * Reads one font's script table into an elUIFontConfig: the resource and texture strings, the
 * colour flag and the glyph rows, each checked by readRow. A damaged row is counted and left out
 * instead of failing the whole read. problem holds one summary, chosen in order: no rows at all,
 * then dropped rows, then an empty resource, so only the first that applies is reported.
 */
#include "engine/ui/uifonttable.h"

#include <cmath>

#include "engine/core/scripts/scriptref.h"

const char* const kUIFontNames[kFontCount] = {
    "font_a_verylarge", "font_a_large", "font_a_medium", "font_a_small", "font_a_verysmall",
    "font_b_medium",    "font_b_small", "font_b_verysmall", "font_c_medium", "font_c_small",
};

namespace {

// Reads the first 8 numbers of a row, or 9 when the row is longer, so entries past the ninth are
// ignored. Any entry that is not a number, or is not finite, rejects the whole row, and `out` is
// written only on success.
bool readRow(const elScriptRef& row, elUIGlyphRow& out) {
    const int32_t length = row.getLength();
    if (length < 8) return false;
    float v[9] = {};
    const int32_t count = length > 8 ? 9 : 8;
    for (int32_t i = 0; i < count; ++i) {
        const elScriptRef value = row.getAt(i);
        if (value.type() != kScriptNumber) return false;
        v[i] = value.toFloat();
        if (!std::isfinite(v[i])) return false;
    }
    // The code becomes an integer: one outside the 32-bit range has none.
    if (!(v[0] > -2147483648.0f && v[0] < 2147483648.0f)) return false;
    out.code = v[0];
    out.x = v[1];
    out.y = v[2];
    out.width = v[3];
    out.height = v[4];
    out.offsetX = v[5];
    out.offsetY = v[6];
    out.advance = v[7];
    // An 8-number row reads narrow as 0.
    out.narrow = count > 8 ? v[8] : 0.0f;
    return true;
}

}  // namespace

elUIFontConfig readUIFontTable(const elScriptRef& table) {
    elUIFontConfig config;
    if (table.type() != kScriptTable) {
        config.problem = "no font table";
        return config;
    }
    if (const char* s = table.getString("resource")) config.resource = s;
    if (const char* s = table.getString("texture")) config.texture = s;
    config.colour = table.getBool("colour");
    const elScriptRef glyphs = table.get("glyphs");
    if (glyphs.type() != kScriptTable) {
        config.problem = "no glyph table";
        return config;
    }
    const int32_t count = glyphs.getLength();
    int32_t dropped = 0;
    // The limit counts rows looked at, not rows kept: with 5000 rows, rows past 4096 are neither
    // read nor counted as dropped.
    for (int32_t i = 0; i < count && i < kMaxGlyphRows; ++i) {
        elUIGlyphRow row;
        if (readRow(glyphs.getAt(i), row)) config.rows.push_back(row);
        else ++dropped;
    }
    if (config.rows.empty()) config.problem = "no glyphs";
    else if (dropped > 0) config.problem = std::to_string(dropped) + " damaged glyph rows left out";
    else if (config.resource.empty()) config.problem = "no texture set";
    return config;
}
