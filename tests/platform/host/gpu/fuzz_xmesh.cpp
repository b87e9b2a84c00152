// Text mesh files are outside data: any bytes must read or fail cleanly, and
// a read mesh must only index its own vertices and materials.
#include <cstdint>
#include <cstdlib>

#include "platform/host/gpu/xmeshreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hostgpu::XMesh mesh;
    std::string error;
    if (!hostgpu::readXMesh(data, size, mesh, &error)) return 0;
    const uint32_t n = mesh.vertexCount();
    if (mesh.normals.size() != size_t(n) * 3 || mesh.uvs.size() != size_t(n) * 2) std::abort();
    if (mesh.indices.size() % 3 || mesh.triangleMaterials.size() * 3 != mesh.indices.size()) std::abort();
    for (uint32_t i : mesh.indices)
        if (i >= n) std::abort();
    return 0;
}
