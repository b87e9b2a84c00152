#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/physics/files/physfile.h"
#include "engine/physics/files/physfilecheck.h"

// Checks a ".bullet" file and, when the check accepts it, hands it to the
// physics library's importer through the physics-file resource: whatever the
// check lets through must parse and convert without reading outside memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const bool accepted = checkBulletFile(data, size, &error);
    if (!accepted && error.empty()) __builtin_trap();
    elPhysFile file;
    const bool loaded = file.decode(data, size);
    if (loaded && !accepted) __builtin_trap();
    if (loaded) {
        for (int32_t i = 0; i < file.shapeCount(); ++i)
            if (!file.shape(i)) __builtin_trap();
    }
    return 0;
}
