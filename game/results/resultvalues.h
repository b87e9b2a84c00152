// How a result becomes text on the results screen: the value kind of each race type,
// the short text form of leaderboard rows and the champion line, the big-digit glyph
// rows, rank suffixes and the dot leaders of the goal rows.
#pragma once
#include <cstdint>
#include <string>

// Value kinds: 0 points, 1 wins, 2 encoded distance, 3 distance, 4 encoded time,
// 5 time, 6 speed, 7 other.
int32_t resultValueKind(int32_t raceType);

// The localised text of a key (the start-up installs the string manager's lookup);
// without a lookup, or when it answers null, the key itself.
const char* resultsText(const char* key);
inline const char* (*resultsTextLookup)(const char* key) = nullptr;

// The short text form (at most 31 characters). Leaderboard values travel encoded:
// points divided by 100, times and distances as 10000 - v.
std::string formatResultValue(int32_t kind, float value, bool imperial, bool leaderboardValue);

// How often x divides by 10 with its magnitude staying at least 1 (0 for 7, 2 for 100).
int32_t countDigitsBeyondFirst(float x);
// Digits of x plus one separator per three digits after the first.
int32_t countGroupedCharacters(float x);

// The ordinal suffix key of a 1-based position: only 1, 2 and 3 take their own.
const char* rankSuffixKey(int32_t position);

// A row of twelve glyph cells: frame per cell (digits 0..9, '*' 10, '+' 11, ':' 12,
// '.' 13, ',' 14, '-' 15) and whether it is shown.
struct gaGlyphRow {
    static constexpr int32_t kCells = 12;
    int32_t frame[kCells] = {};
    bool visible[kCells] = {};
    std::string text;
};

// Writes a value into a glyph row, right-aligned; returns the text's characters (a
// text longer than the row is kept in `text` and leaves the cells as they were). -777.0 is the
// invalid drag distance. Times get 0.05 added unless lowerIsBetter.
int32_t showValueDigits(gaGlyphRow& row, float value, bool isTime, bool grouped, int32_t decimals,
                        bool lowerIsBetter);

// The value text before it goes into cells (see showValueDigits).
std::string valueDigitsText(float value, bool isTime, bool grouped, int32_t decimals, bool lowerIsBetter);
