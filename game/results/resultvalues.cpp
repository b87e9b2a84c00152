/*
 * Turns result values into the texts of the results screen. formatResultValue picks a layout per
 * value kind (from resultValueKind), decodes leaderboard encodings, converts units and cuts every
 * text to 31 characters through printf1. valueDigitsText builds the big-digit text, capping it to
 * the row and rounding once before grouping. showValueDigits then maps that text right-aligned
 * onto the twelve glyph cells. Localised words come through resultsText, which falls back to the
 * key itself.
 */
#include "game/results/resultvalues.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/ui/stringutilities.h"
#include "game/results/resultsshared.h"

namespace {

constexpr float kInvalidDistance = -777.0f;
constexpr float kLeaderboardBase = 10000.0f;

// snprintf truncates into the 64-byte buffer, then at most 31 characters are kept.
std::string printf1(const char* format, auto... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return std::string(buffer).substr(0, 31);
}

// Truncates toward zero; NaN and infinities give 0, and values beyond the int32 range saturate at
// its ends.
int32_t wholePart(float v) {
    if (!std::isfinite(v)) return 0;
    const double t = std::trunc(double(v));
    if (t > 2147483647.0) return 2147483647;
    if (t < -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(t);
}

int32_t glyphFrame(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    switch (c) {
    case '*': return 10;
    case '+': return 11;
    case ':': return 12;
    case '.': return 13;
    case ',': return 14;
    case '-': return 15;
    // Anything else, a space included, maps to frame 0; blank cells are hidden through the visible
    // flag instead.
    default: return 0;
    }
}

}  // namespace

const char* resultsText(const char* key) {
    if (resultsTextLookup)
        if (const char* text = resultsTextLookup(key)) return text;
    return key;
}

int32_t resultValueKind(int32_t type) {
    switch (type) {
    case 0: return 6;
    case 1: case 2: case 4: case 5: case 7: case 19: case 21: case 22: case 27: case 28: return 0;
    case 3: case 6: case 25: return 5;
    case 16: case 17: case 29: case 30: case 31: return 4;
    case 10: return 1;
    case 14: return 2;
    default: return 7;
    }
}

std::string formatResultValue(int32_t kind, float value, bool imperial, bool leaderboardValue) {
    switch (kind) {
    case 0: {
        // Rounded half up; a non-finite or out-of-range result shows 0. Example: leaderboard 12.34
        // becomes 1234, shown as "1,234" with the points word. Negatives always use the first
        // form.
        const double scaled = leaderboardValue ? double(value) * 100.0 : double(value);
        const double rounded = std::floor(scaled + 0.5);
        const int32_t n = std::isfinite(rounded) && std::fabs(rounded) < 2e9 ? int32_t(rounded) : 0;
        const char* unit = resultsText("PTSUpper");
        if (n < 1000) return printf1("%d %s", n, unit);
        if (n < 1000000) return printf1("%d,%03d %s", n / 1000, n % 1000, unit);
        return printf1("%d,%03d,%03d %s", n / 1000000, (n / 1000) % 1000, n % 1000, unit);
    }
    case 1:
        return printf1("%d %s", wholePart(value), resultsText("WINUpper"));
    case 2:
    case 3: {
        float v = kind == 2 && leaderboardValue ? kLeaderboardBase - value : value;
        if (!imperial) v *= kMetresPerFoot;
        // Adds 0.05 after conversion and before %.1f rounds, so 12.34 shows as 12.4.
        if (kind == 3) v += 0.05f;
        return printf1("%.1f %s", double(v), resultsText(imperial ? "FeetUpper" : "MeterUpper"));
    }
    case 4:
    case 5: {
        float v = value;
        // Kind 4 decodes first (10000 - 9950 = 50) and then adds 0.005.
        if (kind == 4) v = (leaderboardValue ? kLeaderboardBase - value : value) + 0.005f;
        const char* seconds = resultsText("TruncatedSeconds");
        // A time settled to tenths shows the tenths it was settled to.
        const elTimeSplit t = splitTime(v, 10);
        // Exactly 60 s stays in the seconds form.
        if (v > 60.0f)
            return printf1("%lld %s %lld.%lld %s", t.minutes, resultsText("TruncatedMinutes"), t.seconds, t.fraction,
                           seconds);
        return printf1("%lld.%lld %s", t.wholeSeconds, t.fraction, seconds);
    }
    case 6:
        // The value is used as is for MPH and multiplied by kKphPerMph for KPH, truncated rather
        // than rounded either way.
        if (imperial) return printf1("%d %s", wholePart(value), resultsText("MPHUpper"));
        return printf1("%d %s", wholePart(value * kKphPerMph), resultsText("KPHUpper"));
    default:
        return printf1("%d", wholePart(value));
    }
}

int32_t countDigitsBeyondFirst(float x) {
    if (!std::isfinite(x)) return 0;
    double v = std::fabs(double(x));
    int32_t n = 0;
    // Example: 12345 divides four times (down to 1.2345), giving 4; magnitudes below 10, 0.5
    // included, give 0.
    while (v / 10.0 >= 1.0) {
        v /= 10.0;
        ++n;
    }
    return n;
}

int32_t countGroupedCharacters(float x) {
    const int32_t d = countDigitsBeyondFirst(x) + 1;
    // Example: 12345 has 5 digits and (5 - 1) / 3 = 1 separator, 6 characters as "12,345"; 999
    // gives 3.
    return d + (d - 1) / 3;
}

const char* rankSuffixKey(int32_t position) {
    // Matches exact positions only, so 11, 21 and 22 all take "th".
    switch (position) {
    case 1: return "RankSuffix_st";
    case 2: return "RankSuffix_nd";
    case 3: return "RankSuffix_rd";
    default: return "RankSuffix_th";
    }
}

std::string valueDigitsText(float value, bool isTime, bool grouped, int32_t decimals, bool lowerIsBetter) {
    if (!isTime) {
        if (value == kInvalidDistance) return resultsText("InvalidFeetValue");
        double v = std::isfinite(value) ? double(value) : 0.0;
        int32_t d = 0;
        // d counts the whole digits of the magnitude, 0 below 1.
        for (double m = std::fabs(v); m >= 1.0; m /= 10.0) ++d;
        // Nine grouped digits with their two separators fill eleven of the twelve cells; ungrouped
        // values may use all twelve.
        const int32_t cells = grouped ? 9 : 12;
        const double cap = std::pow(10.0, cells) - 1.0;
        if (v > cap) v = cap;
        if (v < -cap) v = -cap;
        // Example: ten whole digits with three decimals would need 13 digits, so the decimals are
        // dropped.
        if (d < 13 && d + decimals > 12) decimals = 0;
        if (decimals < 0) decimals = 0;
        if (!grouped) return printf1("%.*f", decimals, v);
        // Rounded once to the decimals shown, then split into the whole part and
        // the fraction: 24.999 with two decimals is 25.00 (not the whole part 24
        // followed by a fraction that rounds up to 1.00), and -0.5 keeps its sign.
        const double scale = std::pow(10.0, decimals);
        const double units = std::round(std::fabs(v) * scale);
        const double whole = std::floor(units / scale);
        // Within the nine cells the whole part fits an int32.
        char groupedWhole[16];
        formatGroupedInteger(groupedWhole, sizeof groupedWhole, int32_t(whole));
        // The sign is kept only when the rounded units are non-zero: -0.004 with two decimals
        // shows 0.00.
        std::string text = std::string(v < 0.0 && units > 0.0 ? "-" : "") + groupedWhole;
        // Example: 3.07 with two decimals is 307 units, whole 3, remainder 7 printed as "07".
        if (decimals > 0) text += printf1(".%0*.0f", decimals, units - whole * scale);
        return text;
    }
    float v = value;
    if (!lowerIsBetter) v += 0.05f;
    const double magnitude = std::isfinite(v) ? std::fabs(double(v)) : 0.0;
    // Tenths for one decimal, hundredths for two, in the current language's decimal sign.
    char time[48];
    formatTime(time, sizeof time, float(magnitude), decimals == 1, decimals >= 2);
    const std::string text = time;
    // The time is formatted from the magnitude alone, and the sign comes from v after any 0.05 was
    // added.
    return v < 0.0f ? "-" + text : text;
}

int32_t showValueDigits(gaGlyphRow& row, float value, bool isTime, bool grouped, int32_t decimals,
                        bool lowerIsBetter) {
    const std::string text = valueDigitsText(value, isTime, grouped, decimals, lowerIsBetter);
    row.text = text;
    const int32_t n = static_cast<int32_t>(text.size());
    // A text longer than the row (an unknown unit word) leaves the cells alone.
    if (n > gaGlyphRow::kCells) return n;
    // Walks cells and characters from the right together; cells left of the text get a space,
    // frame 0 and are hidden. Example: "1,234" fills cells 7 to 11 and hides cells 0 to 6.
    for (int32_t cell = gaGlyphRow::kCells - 1, i = n - 1; cell >= 0; --cell, --i) {
        const char c = i >= 0 ? text[size_t(i)] : ' ';
        row.frame[cell] = glyphFrame(c);
        row.visible[cell] = c != ' ';
    }
    return n;
}
