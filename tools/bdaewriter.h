// Writer of ".bdae" model files, for tests and the sample data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct bdaeWriterMaterial {
    std::string name;
    std::array<std::string, 8> textures;
    float samplerValues[8] = {};
    uint32_t kind = 1;
    uint8_t priority = 0;
    uint32_t cullMode = 0;
    uint32_t addressing = 0;
    uint32_t parameterCount = 0;
    uint32_t firstParameter = 0;
};

// A material parameter record: name (44 bytes), eight handle words written
// 0, the value type (2 one float; 3, 4, 5 four floats) and four floats.
struct bdaeWriterParameter {
    bdaeWriterParameter() = default;
    bdaeWriterParameter(const char* n) : name(n) {}
    bdaeWriterParameter(std::string n, int32_t t = 0, std::array<float, 4> v = {}) : name(std::move(n)), type(t), value(v) {}
    std::string name;
    int32_t type = 0;
    std::array<float, 4> value{};
};

struct bdaeWriterNode {
    std::string name;
    float local[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    float boundsMin[3] = {-1, -1, -1};
    float boundsMax[3] = {1, 1, 1};
    float sphere[4] = {0, 0, 0, 1.7320508f};
    int32_t parent = -1;
    int32_t skin = -1;
    uint8_t flags = 0;
    std::vector<uint16_t> meshes;  // written with its 0xFFFF end
};

struct bdaeWriterMesh {
    uint32_t word = 0x3000;  // material in bits 0-11, format in 12-25, skinned 28-29
    uint16_t stride = 32;
    uint16_t stream = 0;
    uint32_t minVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct bdaeWriterSkin {
    std::vector<uint32_t> boneNodes;
    std::vector<std::array<float, 12>> inverseBind;
};

struct bdaeWriterFile {
    uint32_t magic = 0x42444145u;
    uint32_t version = 36;
    bool index16 = true;
    std::vector<bdaeWriterMaterial> materials;
    std::vector<bdaeWriterParameter> parameters;
    std::vector<bdaeWriterNode> nodes;
    std::vector<bdaeWriterMesh> meshes;
    std::vector<bdaeWriterSkin> skins;
    std::array<std::vector<float>, 8> streams;  // stream data as 32-bit words
    std::vector<uint32_t> indices;
    float boundsSize[3] = {2, 2, 2};
    float boundsCentre[3] = {0, 0, 0};
    float halfExtent = 1;
};

// Header, materials, parameters, nodes, skins, meshes, mesh lists, vertex
// data, index data. Offsets of each section are reported for damage tests.
struct bdaeWriterLayout {
    uint32_t materials = 0, parameters = 0, nodes = 0, skins = 0, meshes = 0, lists = 0, vertices = 0, indices = 0;
};
std::vector<uint8_t> writeBdaeFile(const bdaeWriterFile& file, bdaeWriterLayout* layout = nullptr);

// A unit cube: 24 vertices (position, normal, uv), 36 indices, one node
// named `nodeName`, one material with the given texture.
bdaeWriterFile bdaeCube(const std::string& nodeName, const std::string& texture);
