#pragma once
// The glyph rows of the HUD's numeric readouts: which cell of the digit strip
// each of the ten sprites of a row shows (-1 hides a sprite) and the row's
// colour. Cells 0..9 are the digits; the others are the marks below.
#include <array>
#include <cstdint>

#include "engine/core/math/colour.h"

struct gaReadoutRow {
    static constexpr int32_t kLength = 10;
    static constexpr int32_t kCounterPrefix = 10;
    static constexpr int32_t kPlus = 11;
    static constexpr int32_t kMinutes = 12;
    static constexpr int32_t kFraction = 13;
    static constexpr int32_t kMinus = 15;
    static constexpr int32_t kOf = 16;

    std::array<int32_t, kLength> glyphs;
    elColour colour{1, 1, 1, 1};

    gaReadoutRow() { glyphs.fill(-1); }
};

namespace gaReadoutGlyphs {
// A clock: m m : s s . t h (two sprites left hidden). Non-finite and negative
// values show 0; the strip has one minutes-tens cell, so at most 5999.99 s.
gaReadoutRow clock(float seconds);
// A signed time: sign, m : s s . t, clamped to -599.9..599.9; mode > 0 green,
// < 0 red, 0 green from 0 up, else white.
gaReadoutRow signedTime(float seconds, int32_t mode);
// A speed in whole units: hundreds, tens, units; 0 and above 999 read 999.
gaReadoutRow speed(int32_t value);
// "a / b" with both numbers written digit by digit.
gaReadoutRow fraction(int32_t a, int32_t b);
// A race position (0 = first) among `visible` players: green while ahead of
// the last, red for the last (and a lone) player.
gaReadoutRow position(int32_t index, int32_t visible);
// A lap readout: the lap index + 1 (at least 1) limited to the event's laps,
// green; an event lap count outside 1..50 hides the row (false).
bool laps(int32_t lapIndex, int32_t lapCount, gaReadoutRow& row);
// A counter: the prefix mark, then the tens (left out when 0) and units.
gaReadoutRow counter(int32_t value);
}  // namespace gaReadoutGlyphs
