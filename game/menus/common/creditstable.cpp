/*
 * Reads the credits rows from a script table into checked gaCreditsRow values, and wraps long
 * texts into lines using a width measure the caller supplies. gaLoadCreditsTable runs the script
 * and hands its global "credits" to gaReadCreditsRows. That function walks the table by index,
 * capped at kCreditsMaxRows, filling each row's text, key flag, font, scale and highlight while
 * keeping the raw font and scale. gaWrapCreditsText stands apart from the table and works on any
 * string.
 */
#include "game/menus/common/creditstable.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/names/token.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"

namespace {

// The cast truncates toward zero, so 3.7 gives font 3 and -0.5 gives 0, while 10, -1 and NaN fail
// the range test.
int32_t creditsFontFrom(const elScriptRef& value) {
    if (value.type() != kScriptNumber) return kCreditsDefaultFont;
    const float f = value.toFloat();
    // The integer part; NaN and anything outside the font table use the default font.
    if (!(f > -1.0f && f < static_cast<float>(kCreditsFontCount))) return kCreditsDefaultFont;
    return static_cast<int32_t>(f);
}

bool isCreditsSplit(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<gaCreditsRow> gaReadCreditsRows(const elScriptRef& table) {
    std::vector<gaCreditsRow> rows;
    if (table.type() != kScriptTable) return rows;
    // A negative length reads as an empty table.
    int32_t count = table.getLength();
    if (count < 0) count = 0;
    if (static_cast<size_t>(count) > kCreditsMaxRows) {
        std::fprintf(stderr, "pelmar: credits: %d rows, the rows past %zu are dropped\n", int(count), kCreditsMaxRows);
        count = static_cast<int32_t>(kCreditsMaxRows);
    }
    rows.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        gaCreditsRow row;
        const elScriptRef r = table.getAt(i);
        // A row that is not a table is pushed with its defaults: blank text, font 5, scale 1.
        if (r.type() == kScriptTable) {
            const elScriptRef text = r.getAt(0);
            if (text.type() == kScriptString) {
                const char* s = text.toString();
                row.text = s ? s : "";
            }
            const elScriptRef key = r.getAt(1);
            // Any non-zero number marks a key; anything that is not a number does not.
            row.isKey = key.type() == kScriptNumber && key.toFloat() != 0.0f;
            const elScriptRef font = r.getAt(2);
            if (font.type() == kScriptNumber) row.rawFont = font.toFloat();
            row.font = creditsFontFrom(font);
            const int32_t length = r.getLength();
            row.elementCount = length;
            if (length >= 4) {
                const elScriptRef scale = r.getAt(3);
                // rawScale is NaN for a fourth element that is not a number; with fewer than four
                // elements both scales stay 1.
                row.rawScale = scale.type() == kScriptNumber ? scale.toFloat() : std::numeric_limits<float>::quiet_NaN();
                const float s = scale.type() == kScriptNumber ? scale.toFloat() : 1.0f;
                // Infinite or NaN scales fall back to 1.
                row.scale = std::isfinite(s) ? s : 1.0f;
            }
            if (length >= 5) row.highlight = r.getAt(4).toBool();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<gaCreditsRow> gaLoadCreditsTable(const char* scriptName) {
    // The script pool is set up before the context is made; a context that cannot be created gives
    // no rows.
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource(scriptName));
    if (!context) return {};
    return gaReadCreditsRows(context->getGlobal("credits"));
}

std::vector<std::string> gaWrapCreditsText(const std::string& text, float limit,
                                           const std::function<float(const char*)>& measure) {
    std::vector<std::string> lines;
    std::string rest = text;
    // A text of one character is never split, and splitting stops as soon as the rest fits.
    while (rest.size() > 1 && measure(rest.c_str()) > limit) {
        // The last whitespace whose preceding text fits; a split at the very start
        // would leave an empty line and split the same text again for ever.
        size_t split = std::string::npos;
        // Candidates are tried from the end backwards, measuring each prefix, so the first hit is
        // the longest prefix that fits; k stops above 0.
        for (size_t k = rest.size() - 1; k > 0; --k) {
            if (!isCreditsSplit(rest[k])) continue;
            if (measure(rest.substr(0, k).c_str()) <= limit) {
                split = k;
                break;
            }
        }
        if (split == std::string::npos) {
            // Nothing fits: the first word goes on a line of its own.
            size_t k = 1;
            while (k < rest.size() && !isCreditsSplit(rest[k])) ++k;
            if (k >= rest.size()) break;
            split = k;
        }
        // For "ab cd" with only "ab" fitting, the split is at 2, giving the line "ab" and the rest
        // " cd".
        lines.push_back(rest.substr(0, split));
        // Kept as is: the continuation keeps the whitespace it was split at.
        rest.erase(0, split);
    }
    lines.push_back(rest);
    return lines;
}
