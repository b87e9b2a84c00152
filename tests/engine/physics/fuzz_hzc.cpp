#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/physics/hzcfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    elHzcData model;
    std::string error;
    if (parseHzc(data, size, model, &error)) {
        // A model the reader accepts must keep every reference inside its arrays.
        const uint32_t v = model.vertexCount();
        for (uint16_t i : model.triangles)
            if (i >= v) __builtin_trap();
        for (uint32_t o : model.cellOffsets)
            if (o >= model.cellLists.size()) __builtin_trap();
    }
    return 0;
}
