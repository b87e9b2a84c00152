// Reader of ".bdae" model files: header, materials with their parameters,
// nodes, meshes, mesh lists, skins, vertex streams and indices, decoded into
// our own records with every section, index and name checked.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "platform/win/graphics/shaders/shadermaterial.h"

inline constexpr uint32_t kModelMagic = 0x42444145u;  // "EADB"
inline constexpr uint32_t kModelVersion = 36;
inline constexpr uint32_t kModelHeaderBytes = 128;
inline constexpr uint32_t kModelNodeBytes = 156;
inline constexpr uint32_t kModelMeshBytes = 48;
inline constexpr uint32_t kModelMaterialBytes = 424;
inline constexpr uint32_t kModelParameterBytes = 96;
inline constexpr uint16_t kMeshListEnd = 0xFFFF;

struct wsModelMaterial {
    std::string name;
    std::array<std::string, 8> textures;
    float samplerValues[8] = {};
    // The material type from the file (1-89; 0 for none): it chooses the
    // shader. The draw pass comes from `drawClass`, never from the type.
    uint32_t kind = 0;
    // The draw bucket the chosen shader gives the material (0, or 1, 3 or 4
    // from its classification): it chooses the pass the 3D context draws in.
    uint32_t drawClass = 0;
    uint8_t priority = 0;
    uint32_t cullMode = 0;
    uint32_t addressing = 0;
    uint32_t parameterCount = 0;
    uint32_t firstParameter = 0;
    // The material as the shaders see it, owned by the model that loaded the
    // file (null for file data alone).
    wsShaderMaterial* shaderMaterial = nullptr;
};

// A node's mesh list. Nearly every node draws a handful of meshes, so up to
// kInline indices are held in place and a model of many nodes decodes without
// an allocation per node; a longer list moves whole to the heap.
class wsMeshList {
public:
    static constexpr uint32_t kInline = 8;
    using value_type = uint16_t;
    using iterator = const uint16_t*;
    using const_iterator = const uint16_t*;

    wsMeshList() = default;
    wsMeshList(std::initializer_list<uint16_t> list) { *this = list; }
    wsMeshList& operator=(std::initializer_list<uint16_t> list) {
        clear();
        for (uint16_t m : list) push_back(m);
        return *this;
    }

    const uint16_t* data() const { return m_size <= kInline ? m_inline : m_heap.data(); }
    const uint16_t* begin() const { return data(); }
    const uint16_t* end() const { return data() + m_size; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    uint16_t operator[](size_t i) const { return data()[i]; }

    void clear() {
        m_size = 0;
        m_heap.clear();
    }
    void push_back(uint16_t mesh) {
        if (m_size < kInline) {
            m_inline[m_size++] = mesh;
            return;
        }
        pushToHeap(mesh);
    }

    bool operator==(const wsMeshList& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }
    bool operator==(const std::vector<uint16_t>& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    // The rare long list, kept out of line so the common push stays small.
    [[gnu::noinline]] void pushToHeap(uint16_t mesh) {
        if (m_size == kInline) m_heap.assign(m_inline, m_inline + kInline);
        m_heap.push_back(mesh);
        ++m_size;
    }

    uint16_t m_inline[kInline] = {};
    uint32_t m_size = 0;
    std::vector<uint16_t> m_heap;
};

struct wsModelNode {
    std::string name;
    elMatrix43 local;
    elVec3 boundsMin, boundsMax;
    elVec3 sphereCentre;
    float sphereRadius = 0;
    uint32_t meshListStart = 0;
    int32_t parent = -1;
    int32_t skin = -1;
    uint8_t flags = 0;
    wsMeshList meshes;  // the node's mesh list, without its terminator
};

struct wsModelMesh {
    uint32_t word = 0;  // bits 0-11 material, 12-25 vertex format, 28-29 skinned, 31 force-blended
    uint16_t stride = 0;
    uint16_t stream = 0;
    uint32_t minVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;

    uint32_t material() const { return word & 0xFFF; }
    uint32_t vertexFormat() const { return word & 0x3FFF000; }
    bool skinned() const { return (word & 0x30000000u) != 0; }
};

struct wsModelSkin {
    std::vector<int32_t> boneNodes;
    std::vector<elMatrix43> inverseBind;
};

struct wsModelFileData {
    bool index16 = false;
    uint32_t streamWords[8] = {};
    uint32_t indexCount = 0;
    elVec3 boundsSize, boundsCentre;
    float halfExtent = 0;
    std::vector<wsModelMaterial> materials;
    // The material parameter records (name, type, value) in file order, and
    // their names; a material's parameters are a range of them.
    std::vector<wsMaterialParameter> parameterRecords;
    std::vector<std::string> parameters;
    std::vector<wsModelNode> nodes;
    std::vector<wsModelMesh> meshes;
    std::vector<wsModelSkin> skins;
    std::array<std::vector<uint8_t>, 8> streams;
    std::vector<uint8_t> indices;
};

bool wsReadModelFile(const uint8_t* data, size_t size, wsModelFileData& out, std::string* error);

// The vertex declaration number of a vertex format; 0 when it has none.
uint32_t wsVertexDeclaration(uint32_t vertexFormat, bool skinned);
