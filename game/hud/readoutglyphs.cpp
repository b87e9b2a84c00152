/*
 * Builds the glyph rows of the HUD readouts by filling gaReadoutRow cells with digit values 0..9
 * or the mark constants, leaving the rest at -1 so their sprites stay hidden. putNumber and put
 * share a write cursor that each call advances, so fraction, position, laps and counter compose
 * numbers and marks left to right. clock, signedTime and speed instead write fixed cell positions.
 * Inputs are clamped first, so every cell index stays inside the ten-sprite row.
 */
#include "game/hud/readoutglyphs.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const elColour kGreen{0, 1, 0, 1};
const elColour kRed{1, 0, 0, 1};
const elColour kWhite{1, 1, 1, 1};

// Appends the decimal digits of a value of 0 or more; false when the row is full.
bool putNumber(gaReadoutRow& row, int32_t& at, int32_t value) {
    if (value < 0) value = 0;
    char text[12];
    int32_t n = 0;
    // Digits are collected least significant first, so 305 is stored as 5, 0, 3 and then written
    // back reversed as 3, 0, 5. They are digit values, not characters, matching the strip's cells
    // 0..9.
    do {
        text[n++] = char(value % 10);
        value /= 10;
    } while (value > 0 && n < 11);
    while (n > 0) {
        // When the row fills, the digits already written stay and the rest are dropped. fraction
        // ignores this false.
        if (at >= gaReadoutRow::kLength) return false;
        row.glyphs[size_t(at++)] = text[--n];
    }
    return true;
}

void put(gaReadoutRow& row, int32_t& at, int32_t glyph) {
    if (at < gaReadoutRow::kLength) row.glyphs[size_t(at++)] = glyph;
}

}  // namespace

namespace gaReadoutGlyphs {

gaReadoutRow clock(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    // The cap keeps the single minutes-tens cell at one digit: 5999 s gives 5999/600 = 9 and
    // (5999/60)%10 = 9, so the readout is 99:59.
    if (seconds > 5999.99f) seconds = 5999.99f;
    gaReadoutRow row;
    const int32_t s = int32_t(seconds);
    const float fraction = seconds - float(s);
    const int32_t tenths = int32_t(fraction * 10.0f);
    const int32_t hundredths = int32_t(fraction * 100.0f) % 10;
    // For example, 754.5 s gives s = 754, which reads 1, 2, :, 3, 4, ., 5, 0, i.e. 12:34.50.
    const int32_t cells[8] = {s / 600, (s / 60) % 10, gaReadoutRow::kMinutes, (s % 60) / 10, s % 10,
                              gaReadoutRow::kFraction, tenths, hundredths};
    for (size_t i = 0; i < 8; ++i) row.glyphs[i] = cells[i];
    return row;
}

gaReadoutRow signedTime(float x, int32_t mode) {
    if (!std::isfinite(x)) x = 0.0f;
    // Only one minutes cell exists, so the limit is 9 minutes and 59.9 seconds.
    if (x > 599.9f) x = 599.9f;
    if (x < -599.9f) x = -599.9f;
    gaReadoutRow row;
    const float magnitude = std::fabs(x);
    const int32_t s = int32_t(magnitude);
    const int32_t tenths = int32_t((magnitude - float(s)) * 10.0f);
    // Only a strictly positive value gets the plus mark.
    const int32_t cells[7] = {x > 0.0f ? gaReadoutRow::kPlus : gaReadoutRow::kMinus,
                              (s / 60) % 10,
                              gaReadoutRow::kMinutes,
                              (s % 60) / 10,
                              s % 10,
                              gaReadoutRow::kFraction,
                              tenths};
    for (size_t i = 0; i < 7; ++i) row.glyphs[i] = cells[i];
    if (mode > 0) row.colour = kGreen;
    else if (mode < 0) row.colour = kRed;
    else row.colour = x >= 0.0f ? kGreen : kWhite;
    return row;
}

gaReadoutRow speed(int32_t value) {
    // Keep: a standing car reads 999 like an off-scale one.
    if (value <= 0 || value > 999) value = 999;
    gaReadoutRow row;
    row.glyphs[0] = value / 100;
    row.glyphs[1] = (value / 10) % 10;
    // Leading zeros are kept, so 87 shows as 0, 8, 7.
    row.glyphs[2] = value % 10;
    return row;
}

gaReadoutRow fraction(int32_t a, int32_t b) {
    gaReadoutRow row;
    int32_t at = 0;
    putNumber(row, at, a);
    put(row, at, gaReadoutRow::kOf);
    putNumber(row, at, b);
    return row;
}

gaReadoutRow position(int32_t index, int32_t visible) {
    // Widening to 64 bits lets an index of INT32_MAX add 1 without overflow before the clamp.
    const int64_t place = int64_t(index) + 1;
    gaReadoutRow row = fraction(int32_t(std::clamp<int64_t>(place, 0, INT32_MAX)), visible);
    // Keep: the last player, and a lone one, reads red.
    row.colour = place < visible ? kGreen : kRed;
    return row;
}

bool laps(int32_t lapIndex, int32_t lapCount, gaReadoutRow& row) {
    if (lapCount < 1 || lapCount > 50) {
        row = gaReadoutRow();
        return false;
    }
    // A negative lap index reads as the first lap.
    const int32_t lap = lapIndex < 0 || lapIndex >= lapCount ? (lapIndex < 0 ? 1 : lapCount) : lapIndex + 1;
    row = fraction(lap, lapCount);
    row.colour = kGreen;
    return true;
}

gaReadoutRow counter(int32_t value) {
    if (value < 0) value = 0;
    if (value > 99) value = 99;
    gaReadoutRow row;
    int32_t at = 0;
    put(row, at, gaReadoutRow::kCounterPrefix);
    // For example, 7 shows as the prefix then 7, while 42 shows as the prefix, 4, 2.
    if (value / 10 > 0) put(row, at, value / 10);
    put(row, at, value % 10);
    row.colour = kWhite;
    return row;
}

}  // namespace gaReadoutGlyphs
