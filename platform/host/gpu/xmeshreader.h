// Reader of text ".x" mesh files: the first Mesh with its normals, texture
// coordinates and material list (materials with colour and texture file).
// Faces with more than three corners are fanned into triangles. Binary and
// compressed files are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostgpu {

struct XMaterial {
    std::string name;
    float colour[4] = {1, 1, 1, 1};
    float power = 0;
    std::string textureFile;
};

struct XMesh {
    std::vector<float> positions;  // three per vertex
    std::vector<float> normals;    // three per vertex (0 when the file has none)
    std::vector<float> uvs;        // two per vertex (0 when the file has none)
    std::vector<uint32_t> indices;  // three per triangle
    std::vector<uint32_t> triangleMaterials;  // one per triangle
    std::vector<XMaterial> materials;

    uint32_t vertexCount() const { return static_cast<uint32_t>(positions.size() / 3); }
};

// Largest vertex, face or index count accepted from a file.
constexpr uint32_t kMaxXMeshCount = 1u << 20;

bool readXMesh(const uint8_t* data, size_t size, XMesh& out, std::string* error);

}  // namespace hostgpu
