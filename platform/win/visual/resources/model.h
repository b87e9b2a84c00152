// The model resource: a decoded ".bdae" file (or a text ".x" mesh standing in
// for it), its texture set and, when one exists, its own animation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/files/file.h"
#include "engine/core/files/resourceinstance.h"
#include "engine/core/files/resourceregistry.h"
#include "engine/core/memory/bitarray.h"
#include "engine/core/names/token.h"
#include "engine/visual/animation/modelnode.h"
#include "platform/host/gpu/device.h"
#include "platform/win/visual/files/modelfile.h"
#include "platform/win/visual/resources/animation.h"
#include "platform/win/visual/resources/textureset.h"

class wsModel : public elResourceFileInstance<elModelResource> {
public:
    // Chooses a mesh's shader word from its vertex format and material, and
    // sets the material's draw class; the graphics side installs it. Without
    // one the shader word and the draw class stay 0.
    using shaderChooser = uint32_t (*)(uint32_t vertexFormat, wsModelMaterial& material);
    static inline shaderChooser chooseMaterialShader = nullptr;

    static elSSP<wsModel> create(const elModelResource& token, bool async);

    wsModel() = default;
    ~wsModel() override;

    bool load(const char* name) override;
    // Decodes a file image (no texture set or animation); false leaves the
    // model without nodes.
    bool bind(const uint8_t* data, size_t size, std::string* error = nullptr);
    // Binds textures and channels and sets declarations; true when vertex
    // stream 0 and the index count are not 0.
    bool finishLoad();

    void startAsyncLoad() override;
    void pollAsyncLoad() override;
    bool isBusy() const { return m_busy; }
    bool isX() const { return m_isX; }

    uint32_t nodeCount() const { return static_cast<uint32_t>(m_file.nodes.size()); }
    uint32_t meshCount() const { return static_cast<uint32_t>(m_file.meshes.size()); }
    const wsModelFileData& file() const { return m_file; }
    const wsModelNode& node(uint32_t i) const { return m_file.nodes[i]; }
    // Whether node i is drawn (every node is, until game code switches it off).
    bool nodeBit(uint32_t i) const { return i < m_nodeBits.bitCount() && m_nodeBits.test(i); }
    // Sets or clears bit i of the node-flag bits (shared by every visual of
    // the model); false, nothing changed, for a bit past the array.
    bool setNodeBit(uint32_t i, bool on) {
        if (i >= m_nodeBits.bitCount()) return false;
        on ? m_nodeBits.set(i) : m_nodeBits.clear(i);
        return true;
    }
    const elModelNodeRecord* nodeRecords() const { return m_nodeRecords.data(); }
    const int32_t* parentIndices() const { return m_parents.data(); }
    int32_t findNode(const char* name) const;
    // The node's translation and its bound corners through its local transform.
    bool findNodeBounds(const char* name, elVec3& translation, elVec3& cornerA, elVec3& cornerB) const;
    int32_t nodeChannel(uint32_t node) const { return node < m_nodeChannels.size() ? m_nodeChannels[node] : -1; }
    int32_t materialChannel(uint32_t m) const { return m < m_materialChannels.size() ? m_materialChannels[m] : -1; }
    uint32_t meshDeclaration(uint32_t mesh) const { return mesh < m_meshDecls.size() ? m_meshDecls[mesh] : 0; }
    uint32_t meshShader(uint32_t mesh) const { return mesh < m_meshShaders.size() ? m_meshShaders[mesh] : 0; }
    uint32_t materialMarker(uint32_t m) const { return m < m_materialMarkers.size() ? m_materialMarkers[m] : 0; }
    wsTexture* materialTexture(uint32_t m, uint32_t slot) const;
    // Material m as the shaders see it (name, type, texture slots, its range
    // of the parameter records); null past the list.
    wsShaderMaterial* shaderMaterial(uint32_t m) {
        return m < m_shaderMaterials.size() ? &m_shaderMaterials[m] : nullptr;
    }
    const float* samplerValues(uint32_t m) const { return m_file.materials[m].samplerValues; }

    // Materials whose name (cut at "_FB") equals the name (":" turned into
    // "_", cut at "_FB") get their first four sampler values set to -value.
    void setMaterialValue(const char* name, float value);

    uint32_t getSkinBoneCount(uint32_t skin) const;
    int32_t getSkinBoneNode(uint32_t skin, uint32_t bone) const;
    const elMatrix43* getSkinInverseBindMatrices(uint32_t skin) const;

    // Render thread: the index buffer and one vertex buffer per stream, made
    // once on the first draw; false while they cannot be made.
    bool createDeviceBuffers();
    void releaseDeviceBuffers();
    hostgpu::IndexBuffer* indexBuffer() const { return m_indexBuffer; }
    hostgpu::VertexBuffer* vertexBuffer(uint32_t stream) const { return stream < 8 ? m_vertexBuffers[stream] : nullptr; }

    float boundingHalfExtent() const { return m_halfExtent; }
    float boundingRadius() const { return m_radius; }
    wsAnimation* animation() const { return m_animation.get(); }
    wsTextureSet* textureSet() const { return m_textureSet.get(); }

    // "graphics/" + the name's directory (up to its last "/", empty without
    // one) + "/textures/batchTextures.brres".
    static std::string textureSetPath(const char* modelName);

private:
    bool bindX(const char* name, const uint8_t* data, size_t size, std::string* error);
    void acquireDependencies(const char* name);
    // The same, with the animation's path already made.
    void acquireDependencies(const char* name, const std::string& animPath);
    void failAsync();

    wsModelFileData m_file;
    std::vector<elModelNodeRecord> m_nodeRecords;
    std::vector<int32_t> m_parents;
    std::vector<int32_t> m_nodeChannels;
    std::vector<int32_t> m_materialChannels;
    std::vector<uint32_t> m_meshDecls;
    std::vector<uint32_t> m_meshShaders;
    std::vector<uint32_t> m_materialMarkers;
    std::vector<std::array<wsTexture*, 8>> m_materialTextures;
    // One per file material, made once by finishLoad (the file's materials
    // point at them, so the vector never grows afterwards).
    std::vector<wsShaderMaterial> m_shaderMaterials;
    elBitArray m_nodeBits;
    hostgpu::IndexBuffer* m_indexBuffer = nullptr;
    hostgpu::VertexBuffer* m_vertexBuffers[8] = {};
    bool m_buffersMade = false;
    float m_halfExtent = 0;
    float m_radius = 0;
    bool m_busy = true;
    bool m_isX = false;
    bool m_loadRequested = false;
    wsTextureSetHandle m_textureSet;
    wsAnimationHandle m_animation;
    // Asynchronous load: the model's file, then its texture set and animation.
    elSSP<elFile> m_asyncFile;
    int32_t m_readId = -1;
    std::vector<uint8_t> m_readBuffer;
    bool m_readDone = false;
    wsTextureSetHandle m_pendingSet;
    wsAnimationHandle m_pendingAnimation;
};

using wsModelHandle = elResourceHandle<wsModel>;
