// Small text utilities that go with localised text: finding, truncating and safe
// formatting, decimal commas, race times and grouped integers. All texts are 8-bit.
#pragma once
#include <cstddef>
#include <cstdint>

// Index of the first occurrence of pattern in text; -1 when there is none or either
// is empty (or null).
int32_t indexOfText(const char* text, const char* pattern);
// Copies at most size - 1 bytes and always terminates (size above 0); returns the first
// byte not copied (0 when all fitted).
char copyStringTruncated(char* dst, const char* src, size_t size);
// printf-style formatting; the last byte of the buffer is always 0, so an over-long
// result is cut. Outside text goes in as an argument, never as the format.
char* formatStringTerminated(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Every '.' becomes ',' when the current language is fr, it, de, es or nl.
void applyDecimalComma(char* text);
// A time split for showing: whole minutes (stopping at the ends of the int range,
// as a cast of them would), the seconds past them, all the whole seconds, and the
// fraction in steps of 1 / stepsPerSecond. The fraction is truncated, but a time
// within float precision of a step (one settled to tenths) reads as that step
// (truncToSteps).
struct elTimeSplit {
    long long minutes = 0;
    long long seconds = 0;
    long long wholeSeconds = 0;
    long long fraction = 0;
};
elTimeSplit splitTime(float seconds, int32_t stepsPerSecond);
// "m:ss:hh" of seconds clamped to 0 .. 5999.99, into a 32-byte buffer; the hundredths
// as splitTime gives them.
void formatRaceTime(char* buffer, float seconds);
// "mm:ss.f": minutes, seconds and the hundredths ("%02d") when `hundredths` is set,
// else the tenths when `tenths` is set, else nothing; then applyDecimalComma. The
// fraction is truncated as formatRaceTime's is.
// Kept as is: without either flag the text ends in the point (the layouts allow for it).
void formatTime(char* out, size_t size, float seconds, bool tenths, bool hundredths);
// "%d" of the value, a ',' before every group of three digits from the right once the
// magnitude is 1000 or more. Kept as is: ',' in every language.
void formatGroupedInteger(char* out, size_t size, int32_t value);
