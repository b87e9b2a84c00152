#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/scene/scenefile.h"

// Decodes a scene file and reads every text and value the reader hands out:
// a file the reader accepts must be safe to walk completely.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    elSceneFileContents contents;
    std::string error;
    if (!parseSceneFile(data, size, contents, &error)) {
        if (!contents.entities.empty() || error.empty()) __builtin_trap();
        return 0;
    }
    size_t sum = 0;
    elScenePropertyList list;
    for (size_t i = 0; i < contents.entities.size(); ++i) {
        const elSceneFileEntity& e = contents.entities[i];
        sum += std::strlen(e.typeName) + std::strlen(e.name);
        contents.propertiesOf(i, list);
        for (int32_t p = 0; p < list.size(); ++p) {
            sum += std::strlen(list[p].key);
            switch (list[p].kind) {
                case 2: sum += std::strlen(list.textAt(p)); break;
                case 3: sum += size_t(list.vec4At(p).w != 0.0f); break;
                default: sum += list.wordAt(p) & 1u; break;
            }
        }
        list.findProperty("Speed");
        list.getFloat("Pos");
    }
    return sum == size_t(-1) ? 1 : 0;
}
