#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/physics/btinfofile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    elTriangleInfoData info;
    std::string error;
    if (parseTriangleInfo(data, size, info, &error) && info.values.size() != info.keys.size()) __builtin_trap();
    return 0;
}
