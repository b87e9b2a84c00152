// The number lists of effect scripts ("1 2 3", "1, 2, 3"): one float at a
// time from a text position. A comma alone separates nothing: each value's
// text runs to the next space.
#pragma once

#include <cstdint>

// Skips tabs, line feeds, carriage returns, spaces and commas; returns the
// first other character and writes how many were skipped.
const char* skipNumberSeparators(const char* text, int32_t& skipped);

// Reads one number into `out` and returns the characters consumed (the
// separators skipped plus the value's text up to the next space). Text that
// holds no finite number leaves `out` as it was.
int32_t readNumberToken(const char* text, float& out);
