// Formatting of localised format texts. A localised text comes from the data files, so
// it is never handed to printf as it stands: only the conversions %d %i %s %f %.Nf
// (N one digit) and %% are accepted, and only when they match the arguments in number
// and kind; otherwise the arguments are written in a fixed format instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// One argument of a localised format.
struct elFormatArg {
    enum Kind : uint8_t { kInteger, kReal, kText };
    Kind kind;
    int64_t integer = 0;
    double real = 0.0;
    const char* text = nullptr;

    elFormatArg(int v) : kind(kInteger), integer(v) {}
    elFormatArg(unsigned v) : kind(kInteger), integer(v) {}
    elFormatArg(long v) : kind(kInteger), integer(v) {}
    elFormatArg(unsigned long v) : kind(kInteger), integer(static_cast<int64_t>(v)) {}
    elFormatArg(long long v) : kind(kInteger), integer(v) {}
    elFormatArg(unsigned long long v) : kind(kInteger), integer(static_cast<int64_t>(v)) {}
    elFormatArg(float v) : kind(kReal), real(v) {}
    elFormatArg(double v) : kind(kReal), real(v) {}
    elFormatArg(const char* v) : kind(kText), text(v ? v : "") {}
    elFormatArg(const std::string& v) : kind(kText), text(v.c_str()) {}
};

// True when `format` holds exactly the conversions the arguments ask for (%d or %i for
// an integer, %f or %.Nf for a real, %s for a text, in order) and nothing else but %%.
bool isLocalisedFormatValid(const char* format, std::initializer_list<elFormatArg> args);

// Formats into out (size above 0; always terminated, cut when too long) and returns
// out. An invalid or null format gives the fixed format: the arguments in order, one
// space apart, integers "%d", reals "%.2f", texts as they stand.
char* formatLocalised(char* out, size_t size, const char* format, std::initializer_list<elFormatArg> args);
// The same into a string.
std::string formatLocalised(const char* format, std::initializer_list<elFormatArg> args);
