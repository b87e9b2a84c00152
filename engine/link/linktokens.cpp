/*
 * Implements the shared token reader. next() skips separators, cuts one token and advances the
 * cursor, and the number readers parse that token with the C library, giving 0 when no number
 * leads it.
 */
#include "engine/link/linktokens.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }
}  // namespace

bool elLinkTokenReader::next(std::string& out, size_t limit)
{
    out.clear();
    const char* start = cursor;
    while (isSeparator(*cursor))
        ++cursor;
    const char* begin = cursor;
    while (*cursor && *cursor != ' ')
        ++cursor;
    const size_t length = size_t(cursor - begin);
    out.assign(begin, length < limit ? length : limit);
    // Present means the cursor moved. At the end of the text nothing moves, so this returns false
    // with out empty.
    return cursor != start;
}

bool elLinkTokenReader::nextInt(int32_t& out)
{
    std::string token;
    if (!next(token))
        return false;
    out = elLinkTokenInt(token);
    return true;
}

bool elLinkTokenReader::nextFloat(float& out)
{
    std::string token;
    if (!next(token))
        return false;
    out = elLinkTokenFloat(token);
    return true;
}

int32_t elLinkTokenInt(const std::string& token)
{
    // "%d": optional white space and sign, then decimal digits.
    const char* s = token.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    // No digits were consumed, so the token holds no number.
    if (end == s)
        return 0;
    // The long long result is clamped to 32 bits: "3000000000" gives INT32_MAX.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

float elLinkTokenFloat(const std::string& token)
{
    const char* s = token.c_str();
    char* end = nullptr;
    const float v = std::strtof(s, &end);
    // strtof leaves end at the start when nothing parsed, which gives 0.
    return end == s ? 0.0f : v;
}
