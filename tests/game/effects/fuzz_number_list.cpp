// The number-list reader over any text: it never reads past the end, always
// moves forward while text remains, and writes only finite values.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/effects/numberlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* at = text.c_str();
    const char* end = at + std::strlen(at);
    for (int i = 0; i < 4096 && at < end; ++i) {
        float v = 0.0f;
        const int32_t used = readNumberToken(at, v);
        if (used <= 0 || at + used > end || !std::isfinite(v))
            std::abort();
        at += used;
    }
    return 0;
}
