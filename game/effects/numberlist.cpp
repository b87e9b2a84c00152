#include "game/effects/numberlist.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

const char* skipNumberSeparators(const char* text, int32_t& skipped)
{
    skipped = 0;
    if (!text)
        return text;
    while (text[skipped] == '\t' || text[skipped] == '\n' || text[skipped] == '\r' || text[skipped] == ' ' ||
           text[skipped] == ',')
        ++skipped;
    return text + skipped;
}

int32_t readNumberToken(const char* text, float& out)
{
    if (!text)
        return 0;
    int32_t skipped = 0;
    const char* start = skipNumberSeparators(text, skipped);
    const char* space = std::strchr(start, ' ');
    const size_t length = space ? size_t(space - start) : std::strlen(start);
    // strtof reads as far as the text fits a number; a copy bounds it to the
    // value's own text.
    char copy[64];
    const size_t n = length < sizeof copy - 1 ? length : sizeof copy - 1;
    std::memcpy(copy, start, n);
    copy[n] = '\0';
    char* end = nullptr;
    const float value = std::strtof(copy, &end);
    // Only decimal forms: "inf", "nan" and hexadecimal texts are not numbers here.
    bool decimal = end != copy;
    for (const char* p = copy; decimal && p < end; ++p)
        if (!(std::strchr("+-.eE", *p) || (*p >= '0' && *p <= '9')))
            decimal = false;
    if (decimal && std::isfinite(value))
        out = value;
    return skipped + int32_t(length);
}
