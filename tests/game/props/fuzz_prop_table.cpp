// The prop table and token-limit readers over script source from the bytes: any
// table they accept gives records whose values are safe to use.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/props/pickup.h"
#include "game/props/propconfig.h"
#include "game/props/propnodes.h"
#include "tests/support/memoryfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static memoryFileManager files;
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    files.add("config/props.luac", text);
    files.add("config/locked.luac", text);
    std::vector<gaPropConfig> configs;
    gaLoadPropTable("config/props", -25.0f, configs);
    for (const gaPropConfig& c : configs) {
        const gaPropShape s = gaComputePropShape(elVec3(-1, -1, -1), elVec3(1, 1, 1), c.name.c_str(), c.mass, c.density);
        if (!std::isfinite(s.mass) || s.mass < 0.0f) __builtin_trap();
        (void)c.model.c_str();
    }
    readTokenLimits("config/locked");
    return 0;
}
