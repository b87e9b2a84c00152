#include <cstddef>
#include <cstdint>
#include <string>

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include "engine/physics/files/btinfofile.h"

// Decodes a triangle-info file, checks it against a small mesh and builds the
// library's map from it the way triangle-mesh bodies do.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    elTriangleInfoData info;
    std::string error;
    if (!parseTriangleInfo(data, size, info, &error)) return 0;
    if (info.values.size() != info.keys.size()) __builtin_trap();
    // A file that fits a mesh of n triangles names only triangles below n.
    const uint32_t triangles = uint32_t(size % 64);
    if (triangleInfoFitsMesh(info, info.meshKey, triangles))
        for (int32_t key : info.keys)
            if (key < 0 || uint32_t(key) >= triangles) __builtin_trap();
    btTriangleInfoMap map;
    for (size_t i = 0; i < info.keys.size(); ++i) {
        btTriangleInfo value;
        value.m_flags = info.values[i].flags;
        map.insert(btHashInt(info.keys[i]), value);
    }
    for (int32_t key : info.keys)
        if (!map.find(btHashInt(key))) __builtin_trap();
    return 0;
}
