/*
 * Formats printf-style text into a caller-sized buffer, or only measures it, and folds a byte
 * range into the engine's own 32-bit checksum; the two functions share no state.
 */
#include "engine/core/utilities.h"

#include <cstdarg>

int formatString(size_t size, char* buffer, const char* format, ...) {
    if (!format) {
        if (size > 0 && buffer) buffer[0] = '\0';
        return 0;
    }
    va_list args;
    va_start(args, format);
    int needed;
    if (size == 0 || !buffer) {
        needed = std::vsnprintf(nullptr, 0, format, args);
    } else {
        needed = std::vsnprintf(buffer, size, format, args);
        if (needed < 0) buffer[0] = '\0';
    }
    va_end(args);
    return needed < 0 ? 0 : needed;
}

uint32_t checksum32(const uint8_t* first, const uint8_t* end) {
    uint32_t state = 1;
    // A null first pointer or an empty range leaves the start value, so the result is 1.
    for (const uint8_t* p = first; p && p < end; ++p) {
        for (int bit = 0; bit < 8; ++bit) {
            state = (state << 1) | ((*p >> bit) & 1u);
            if (state & 0x80000000u) state ^= 0x04C11DB7u;
        }
    }
    return state;
}
