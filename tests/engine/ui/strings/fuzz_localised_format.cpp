// Localised format texts from the data files: any bytes as the format, with a fixed
// set of arguments of every kind; the result must stay inside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/ui/localisedformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the argument list and the buffer size.
    const uint8_t pick = data[0];
    const std::string format(reinterpret_cast<const char*>(data + 1), size - 1);
    char out[64];
    const size_t room = 1 + pick % sizeof(out);
    switch (pick % 4) {
    case 0: formatLocalised(out, room, format.c_str(), {}); break;
    case 1: formatLocalised(out, room, format.c_str(), {42}); break;
    case 2: formatLocalised(out, room, format.c_str(), {"name", 7, 2.5}); break;
    default: formatLocalised(out, room, format.c_str(), {-1e300, "%s%n", int64_t(INT64_MIN)}); break;
    }
    if (std::strlen(out) >= room) __builtin_trap();
    const std::string whole = formatLocalised(format.c_str(), {"x", 1, 1.0});
    (void)whole;
    return 0;
}
