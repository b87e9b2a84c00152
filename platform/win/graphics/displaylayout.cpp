/*
 * Computes where the game area sits in the window and reads the window options from the command
 * line. computeGameArea either keeps the whole window or fits the largest 16:9 box and centres it.
 * parseWindowOptions sets only the fields whose options it finds and leaves the rest of `options`
 * as passed in.
 */
#include "platform/win/graphics/displaylayout.h"

#include <cmath>
#include <cstring>

wsGameArea computeGameArea(uint32_t windowWidth, uint32_t windowHeight, bool letterbox) {
    wsGameArea area;
    area.width = windowWidth;
    area.height = windowHeight;
    if (letterbox) {
        const float ratio = 1.7777778f;
        // The height is derived from the width and rounded to the nearest pixel. A 1920x1200
        // window gives 1920 / 1.7777778 = 1080, which fits, so the area is 1920x1080 at y = 60.
        uint32_t h = static_cast<uint32_t>(std::floor(float(windowWidth) / ratio + 0.5f));
        uint32_t w = windowWidth;
        // When the width-based height is too tall, the height decides instead. For 1280x600, h =
        // 720 > 600, so w = floor(600 * 1.7777778 + 0.5) = 1067 and x = (1280 - 1067) / 2 = 106.
        if (h > windowHeight) {
            w = static_cast<uint32_t>(std::floor(float(windowHeight) * ratio + 0.5f));
            h = windowHeight;
            // Rounding up could make w one pixel wider than the window; the clamp keeps x from
            // wrapping below 0.
            if (w > windowWidth) w = windowWidth;
        }
        area.x = (windowWidth - w) / 2;
        area.y = (windowHeight - h) / 2;
        area.width = w;
        area.height = h;
    }
    // The division is unsigned before the cast, so a 720-pixel area gives 70 rows, and an area
    // under 20 pixels high gives -1 or -2.
    area.debugTextRows = static_cast<int32_t>(area.height / 10) - 2;
    return area;
}

namespace {

// A decimal number with an optional sign, as far as digits go; saturates at
// the limits of 32 bits instead of overflowing.
int32_t parseDecimal(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        // Capping at INT32_MAX + 1 keeps the sum from overflowing on long digit runs and still
        // lets "-2147483648" reach INT32_MIN exactly; a positive value that large is cut to
        // INT32_MAX below.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

void parseWindowOptions(const char* commandLine, wsWindowOptions& options) {
    if (!commandLine) return;
    if (std::strstr(commandLine, "-fullscreen")) options.fullScreen = true;
    if (const char* pos = std::strstr(commandLine, "-windowpos=")) {
        const char* text = pos + std::strlen("-windowpos=");
        while (*text == ' ' || *text == '\t') ++text;
        // The comma must belong to this option's own word, not a later one.
        size_t word = std::strcspn(text, " \t");
        const char* comma = static_cast<const char*>(std::memchr(text, ',', word));
        if (comma) {
            // Each parse stops at the first non-digit. For "-windowpos=100,200", x reads 100 and
            // stops at the comma, and y reads 200. Without a comma in the word, neither coordinate
            // changes.
            options.windowPosX = parseDecimal(text);
            options.windowPosY = parseDecimal(comma + 1);
        }
    }
    // This is checked after "-fullscreen", so windowed mode wins when both options appear.
    if (std::strstr(commandLine, "-window")) options.fullScreen = false;
}
