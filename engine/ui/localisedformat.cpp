#include "engine/ui/localisedformat.h"

bool isLocalisedFormatValid(const char*, std::initializer_list<elFormatArg>) { return false; }
char* formatLocalised(char* out, size_t size, const char*, std::initializer_list<elFormatArg>) {
    if (size) out[0] = 0;
    return out;
}
std::string formatLocalised(const char*, std::initializer_list<elFormatArg>) { return {}; }
