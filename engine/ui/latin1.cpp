/*
 * Lower-cases a zero-terminated Latin-1 text in place, byte by byte.
 */
#include "engine/ui/latin1.h"

char* toLowerLatin1(char* text) {
    if (!text) return text;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        const unsigned char c = *p;
        // Bytes are read unsigned so values from 0x80 up compare as the ranges expect; each listed
        // capital gains 0x20.
        if (c >= 'A' && c <= 'Z') {
            *p = static_cast<unsigned char>(c + 0x20);
        } else if (c == 0x8C) {
            *p = 0x9C;
        } else if ((c >= 0xC0 && c <= 0xC2) || (c >= 0xC4 && c <= 0xCF) || (c >= 0xD1 && c <= 0xD4) || c == 0xD6 ||
                   (c >= 0xD8 && c <= 0xDC)) {
            *p = static_cast<unsigned char>(c + 0x20);
        }
    }
    return text;
}
