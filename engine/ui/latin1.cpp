#include "engine/ui/latin1.h"

void toLowerLatin1(char* text) {
    if (!text) return;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) *p = static_cast<unsigned char>(c + 0x20);
    }
}
