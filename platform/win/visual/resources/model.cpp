/*
 * Loads the model resource and builds the lookup tables that drawing needs. A load decodes a
 * ".bdae" file, or a ".x" mesh of the same name, through `bind` or `bindX`. It then acquires the
 * texture set and the model's own animation. Only after that does `finishLoad` build the
 * per-material textures, shader materials and channels and the per-mesh declarations and shaders,
 * because those lookups need both dependencies present. Asynchronous loads register with the file
 * manager: `startAsyncLoad` queues the file read, and `pollAsyncLoad` waits for it, then starts
 * and awaits the two dependencies before binding. `failAsync` ends a failed attempt.
 */
#include "platform/win/visual/resources/model.h"

#include <cmath>
#include <cstring>

#include "platform/host/gpu/xmeshreader.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/visual/files/visualfile.h"

namespace {

// The largest read buffer a thread keeps between model loads.
constexpr size_t kKeptReadBufferBytes = 1u << 20;

// A null name counts as empty, so "tree" with ".bdae" gives "graphics/tree.bdae".
std::string modelPath(const char* name, const char* extension) {
    return std::string("graphics/") + (name ? name : "") + extension;
}

// "graphics/<name>" with one extension after it at a time: a load asks for
// three forms of the same path, and this builds them in one buffer instead of
// a string (and its temporaries) each.
class modelPaths {
public:
    explicit modelPaths(const char* name) {
        const char* n = name ? name : "";
        // 9 is the length of "graphics/" and 10 the length of ".anim.bdae", the longest extension
        // used, so the buffer never reallocates.
        m_path.reserve(9 + std::strlen(n) + 10);
        m_path.append("graphics/").append(n);
        m_base = m_path.size();
    }
    // The returned reference is overwritten by the next call, so a caller must finish with one
    // path before asking for another.
    const std::string& with(const char* extension) {
        m_path.resize(m_base);
        m_path.append(extension);
        return m_path;
    }

private:
    std::string m_path;
    size_t m_base = 0;
};

// The part of a name before "_FB".
std::string cutAtFB(const std::string& s) {
    // Only the first "_FB" counts, so "hair_FB2" gives "hair". A name without it is returned
    // whole.
    const size_t at = s.find("_FB");
    return at == std::string::npos ? s : s.substr(0, at);
}

std::string cutAtLastDot(const std::string& s) {
    // Only the last dot is cut, so "a.b.png" gives "a.b".
    const size_t at = s.find_last_of('.');
    return at == std::string::npos ? s : s.substr(0, at);
}

}  // namespace

std::string wsModel::textureSetPath(const char* modelName) {
    const char* n = modelName ? modelName : "";
    const char* slash = std::strrchr(n, '/');
    // "chars/hero" gives "graphics/chars/textures/batchTextures.brres". A name without "/" keeps
    // no directory, which gives "graphics//textures/batchTextures.brres".
    const size_t dir = slash ? size_t(slash - n) : 0;
    static constexpr char kTail[] = "/textures/batchTextures.brres";
    std::string path;
    path.reserve(9 + dir + sizeof kTail);
    path.append("graphics/").append(n, dir).append(kTail);
    return path;
}

elSSP<wsModel> wsModel::create(const elModelResource& token, bool async) {
    elSSP<wsModel> m(new wsModel());
    m->setInstanceToken(token);
    // The asynchronous path is taken only when a file manager exists; otherwise the model loads at
    // once and is finished before it is returned.
    if (async) {
        if (wsFileManager* fm = wsFileManager::instance()) {
            m->m_loadRequested = true;
            fm->addLoadClient(m.get());
            return m;
        }
    }
    const bool ok = m->load(token.c_str());
    m->m_busy = false;
    m->elResourceFileInstance<elModelResource>::finishLoad(ok);
    return m;
}

wsModel::~wsModel() {
    releaseDeviceBuffers();
    // A model destroyed while its load is still queued or reading is removed from the file
    // manager, and its read is cancelled before the buffer the read targets goes away.
    if (m_loadRequested || m_readId >= 0 || m_busy) {
        if (wsFileManager* fm = wsFileManager::instance()) {
            fm->removeLoadClient(this);
            if (m_readId >= 0) fm->cancelRead(m_readId, 1);
        }
    }
    if (m_asyncFile) m_asyncFile->close();
}

bool wsModel::bind(const uint8_t* data, size_t size, std::string* error) {
    m_isX = false;
    // On failure the file data is reset, so the model is left without nodes.
    if (!wsReadModelFile(data, size, m_file, error)) {
        m_file = wsModelFileData();
        return false;
    }
    const uint32_t n = nodeCount();
    m_nodeRecords.resize(n);
    m_parents.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        // The records point into the node name strings in `m_file`, so they stay valid only while
        // `m_file` is unchanged.
        m_nodeRecords[i].name = m_file.nodes[i].name.c_str();
        m_nodeRecords[i].parent = m_file.nodes[i].parent;
        m_parents[i] = m_file.nodes[i].parent;
    }
    // Rounded up to the next multiple of 8 with at least one spare bit: 5 nodes give 8 bits and 8
    // nodes give 16.
    m_nodeBits.init(n / 8 * 8 + 8);
    // Every bit starts set, so every node is drawn.
    for (uint32_t w = 0; w < m_nodeBits.wordCount(); ++w) m_nodeBits.words()[w] = 0xFFFFFFFFu;
    m_halfExtent = m_file.halfExtent;
    // The radius is the length of half the bounds size: a size of (2, 2, 1) gives 1.5.
    m_radius = (m_file.boundsSize * 0.5f).length();
    return true;
}

void wsModel::acquireDependencies(const char* name) {
    modelPaths paths(name);
    acquireDependencies(name, paths.with(".anim.bdae"));
}

void wsModel::acquireDependencies(const char* name, const std::string& animPath) {
    // The animation is acquired only when its file exists. Both dependencies are acquired
    // synchronously, and each handle is kept only if it loaded.
    if (wsVisualFileExists(animPath)) {
        wsAnimationHandle a = elResourceRegistry<wsAnimation>::instance().acquire(elAnimationResource(name), false);
        if (a.isLoaded()) m_animation = a;
    }
    wsTextureSetHandle set =
        elResourceRegistry<wsTextureSet>::instance().acquire(elTextureResource(textureSetPath(name).c_str()), false);
    if (set.isLoaded()) {
        m_textureSet = set;
        m_textureSet->usedByModel = 1;
    }
}

bool wsModel::load(const char* name) {
    // A rejected name is reported before any file path is used.
    if (!wsIsSafeResourceName(name)) {
        wsReportVisualError(modelPath(name, ".bdae"), "unsafe name");
        return false;
    }
    // The file's bytes are only read while binding (the model keeps copies of
    // what it needs): one buffer per thread serves every load, so a load of a
    // file no larger than an earlier one neither allocates nor clears it.
    thread_local std::vector<uint8_t> bytes;
    struct trim {
        // Runs on every return, freeing the thread's buffer once it has grown past 1 MiB.
        ~trim() {
            if (bytes.capacity() > kKeptReadBufferBytes) std::vector<uint8_t>().swap(bytes);
        }
    } trimAfter;
    std::string error;
    modelPaths paths(name);
    if (wsVisualFileExists(paths.with(".x"))) {
        // Kept as is: a ".x" file of the same name wins over the ".bdae".
        if (!wsReadVisualFile(paths.with(".x"), bytes, &error) || !bindX(name, bytes.data(), bytes.size(), &error)) {
            wsReportVisualError(paths.with(".x"), error);
            return false;
        }
        acquireDependencies(name, paths.with(".anim.bdae"));
        // An ".x" load returns the result of `finishLoad` without reporting it.
        return finishLoad();
    }
    if (!wsReadVisualFile(paths.with(".bdae"), bytes, &error) || !bind(bytes.data(), bytes.size(), &error)) {
        wsReportVisualError(paths.with(".bdae"), error);
        return false;
    }
    acquireDependencies(name, paths.with(".anim.bdae"));
    if (!finishLoad()) {
        wsReportVisualError(paths.with(".bdae"), "no vertices or indices");
        return false;
    }
    return true;
}

bool wsModel::bindX(const char* name, const uint8_t* data, size_t size, std::string* error) {
    hostgpu::XMesh mesh;
    if (!hostgpu::readXMesh(data, size, mesh, error)) return false;
    m_file = wsModelFileData();
    m_isX = true;
    const uint32_t nv = mesh.vertexCount();
    // One stream of position, normal and one texture coordinate pair; x negated.
    std::vector<float> verts(size_t(nv) * 8);
    // The bounds start at ±1e30, so the first vertex sets both corners.
    elVec3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (uint32_t v = 0; v < nv; ++v) {
        float* o = &verts[size_t(v) * 8];
        o[0] = -mesh.positions[v * 3];
        o[1] = mesh.positions[v * 3 + 1];
        o[2] = mesh.positions[v * 3 + 2];
        o[3] = mesh.normals[v * 3];
        o[4] = mesh.normals[v * 3 + 1];
        o[5] = mesh.normals[v * 3 + 2];
        o[6] = mesh.uvs[v * 2];
        o[7] = mesh.uvs[v * 2 + 1];
        lo = elVec3(std::fmin(lo.x, o[0]), std::fmin(lo.y, o[1]), std::fmin(lo.z, o[2]));
        hi = elVec3(std::fmax(hi.x, o[0]), std::fmax(hi.y, o[1]), std::fmax(hi.z, o[2]));
    }
    // `streamWords` counts floats, while the stream itself is sized in bytes.
    m_file.streamWords[0] = nv * 8;
    m_file.streams[0].resize(verts.size() * 4);
    std::memcpy(m_file.streams[0].data(), verts.data(), verts.size() * 4);
    m_file.indexCount = uint32_t(mesh.indices.size());
    m_file.indices.resize(mesh.indices.size() * 4);
    std::memcpy(m_file.indices.data(), mesh.indices.data(), mesh.indices.size() * 4);
    m_file.boundsSize = hi - lo;
    m_file.boundsCentre = (hi + lo) * 0.5f;
    const float largest = std::fmax(m_file.boundsSize.x, std::fmax(m_file.boundsSize.y, m_file.boundsSize.z));
    // Half the largest side: a size of (4, 2, 1) gives 2.
    m_file.halfExtent = largest * 0.5f;

    // The whole mesh becomes one root node, named after the model, that draws mesh 0.
    wsModelNode node;
    node.name = name ? name : "";
    node.meshes = {0};
    m_file.nodes.push_back(node);
    wsModelMesh m;
    m.word = 0x3000;
    m.stride = 32;
    m.vertexCount = nv;
    m.indexCount = m_file.indexCount;
    m_file.meshes.push_back(m);
    // At most sixteen of the file's materials, culled counter-clockwise.
    for (size_t i = 0; i < mesh.materials.size() && i < 16; ++i) {
        wsModelMaterial mat;
        mat.name = mesh.materials[i].name;
        std::string tex = mesh.materials[i].textureFile;
        const size_t slash = tex.find_last_of("/\\");
        // Both "/" and "\\" separators are stripped, so "maps\\wood.png" becomes "wood" once the
        // extension is cut.
        if (slash != std::string::npos) tex = tex.substr(slash + 1);
        mat.textures[0] = cutAtLastDot(tex);
        mat.cullMode = 1;
        m_file.materials.push_back(mat);
    }
    // A file without materials still gets one, so mesh 0's material index has an entry.
    if (m_file.materials.empty()) {
        wsModelMaterial mat;
        mat.cullMode = 1;
        m_file.materials.push_back(mat);
    }
    m_nodeRecords.assign(1, elModelNodeRecord{m_file.nodes[0].name.c_str(), -1});
    m_parents.assign(1, -1);
    m_nodeBits.init(8);
    // Only bit 0 is set: the single node is drawn.
    m_nodeBits.words()[0] = 1;
    m_halfExtent = m_file.halfExtent;
    m_radius = (m_file.boundsSize * 0.5f).length();
    return true;
}

bool wsModel::finishLoad() {
    const uint32_t materials = static_cast<uint32_t>(m_file.materials.size());
    // Every per-material table is rebuilt from scratch, so calling this again after a rebind
    // leaves no stale entries.
    m_materialTextures.assign(materials, {});
    m_materialChannels.assign(materials, -1);
    m_materialMarkers.assign(materials, 0);
    m_shaderMaterials.assign(materials, wsShaderMaterial());
    const uint32_t parameters = static_cast<uint32_t>(m_file.parameterRecords.size());
    for (uint32_t i = 0; i < materials; ++i) {
        wsModelMaterial& mat = m_file.materials[i];
        wsShaderMaterial& shaderMaterial = m_shaderMaterials[i];
        shaderMaterial.setName(mat.name.c_str(), mat.name.size());
        shaderMaterial.type = mat.kind;
        for (size_t t = 0; t < 8; ++t) shaderMaterial.hasTexture[t] = !mat.textures[t].empty();
        // The reader checked the range; a material outside it gets none.
        shaderMaterial.setParameters(m_file.parameterRecords.data(), parameters, mat.firstParameter,
                                     mat.parameterCount);
        // The file material points into `m_shaderMaterials`, which is why that vector must not be
        // resized after this loop.
        mat.shaderMaterial = &shaderMaterial;
        if (m_textureSet) {
            for (size_t t = 0; t < 8; ++t)
                if (!mat.textures[t].empty())
                    m_materialTextures[i][t] = m_textureSet->findTexture(cutAtLastDot(mat.textures[t]).c_str());
        }
        // Material channels are matched by the material name cut at "_FB".
        if (m_animation) m_materialChannels[i] = m_animation->findChannel(cutAtFB(mat.name).c_str());
    }
    m_nodeChannels.assign(nodeCount(), -1);
    m_meshDecls.assign(meshCount(), 0);
    m_meshShaders.assign(meshCount(), 0);
    // Many nodes draw the same mesh: its declaration is looked up once.
    std::vector<uint8_t> declared(meshCount(), 0);
    for (uint32_t n = 0; n < nodeCount(); ++n) {
        if (m_animation) m_nodeChannels[n] = m_animation->findChannel(m_file.nodes[n].name.c_str());
        for (uint16_t meshIndex : m_file.nodes[n].meshes) {
            const wsModelMesh& mesh = m_file.meshes[meshIndex];
            if (!declared[meshIndex]) {
                declared[meshIndex] = 1;
                const uint32_t decl = wsVertexDeclaration(mesh.vertexFormat(), mesh.skinned());
                m_meshDecls[meshIndex] = decl;
                // A mesh whose declaration lookup gives 0 marks its material with 255.
                if (decl == 0) m_materialMarkers[mesh.material()] = 255;
            }
            wsModelMaterial& mat = m_file.materials[mesh.material()];
            // The shader word is chosen again on each node that draws the mesh.
            m_meshShaders[meshIndex] = chooseMaterialShader ? chooseMaterialShader(mesh.vertexFormat(), mat) : 0;
        }
    }
    // The materials belong to this model once their shaders are chosen.
    for (wsShaderMaterial& shaderMaterial : m_shaderMaterials) shaderMaterial.model = this;
    return m_file.streamWords[0] != 0 && m_file.indexCount != 0;
}

void wsModel::failAsync() {
    // Releases the pending dependencies and the read buffer, clears busy, and reports failure to
    // the base class.
    if (wsFileManager* fm = wsFileManager::instance()) fm->removeLoadClient(this);
    m_pendingSet.reset();
    m_pendingAnimation.reset();
    m_readBuffer.clear();
    m_busy = false;
    elResourceFileInstance<elModelResource>::finishLoad(false);
}

void wsModel::startAsyncLoad() {
    // Runs once per request; `create` sets the flag.
    if (!m_loadRequested) return;
    m_loadRequested = false;
    wsFileManager* fm = wsFileManager::instance();
    const char* name = m_instanceToken.c_str();
    const std::string path = modelPath(name, ".bdae");
    if (!fm || !wsIsSafeResourceName(name)) {
        wsReportVisualError(path, "unsafe name");
        return failAsync();
    }
    // An ".x" mesh loads synchronously here and finishes the request at once.
    if (wsVisualFileExists(modelPath(name, ".x"))) {
        // The text mesh stand-in is small: it loads at once.
        const bool ok = load(name);
        fm->removeLoadClient(this);
        m_busy = false;
        elResourceFileInstance<elModelResource>::finishLoad(ok);
        return;
    }
    m_asyncFile = fm->open(path.c_str(), 0);
    if (!m_asyncFile || !m_asyncFile->isOpen()) {
        m_asyncFile.reset();
        wsReportVisualError(path, "file not found");
        return failAsync();
    }
    const uint32_t size = m_asyncFile->size();
    // An empty file, or one larger than `kMaxVisualFileBytes`, is refused before any buffer is
    // sized.
    if (size == 0 || size > kMaxVisualFileBytes) {
        m_asyncFile.reset();
        wsReportVisualError(path, "bad file size");
        return failAsync();
    }
    m_readBuffer.resize(size);
    // The read fills `m_readBuffer`, so the buffer must not be resized or freed until
    // `pollAsyncLoad` sees the read finish.
    m_readId = fm->queueRead(m_asyncFile.get(), m_readBuffer.data(), size, 1);
    if (m_readId < 0) {
        m_asyncFile.reset();
        return failAsync();
    }
}

void wsModel::pollAsyncLoad() {
    wsFileManager* fm = wsFileManager::instance();
    // Polling before `startAsyncLoad` has run does nothing.
    if (!fm || m_loadRequested) return;
    const char* name = m_instanceToken.c_str();
    if (m_readId >= 0) {
        const int32_t state = fm->readStatus(m_readId);
        // Any state other than done, short or cancelled means the read is still running.
        if (state != kReadDone && state != kReadShort && state != kReadCancelled) return;
        m_readId = -1;
        if (m_asyncFile) m_asyncFile->close();
        m_asyncFile.reset();
        // A short or cancelled read fails the whole load.
        if (state != kReadDone) {
            wsReportVisualError(modelPath(name, ".bdae"), "short read");
            return failAsync();
        }
        // The model's file is read, but binding waits until the dependencies started below have
        // finished.
        m_readDone = true;
        // The texture set, then the animation, load as their own clients.
        // Each is started at once rather than waiting its turn behind this
        // model, which stays the active client while it waits for them.
        m_pendingSet = elResourceRegistry<wsTextureSet>::instance().acquire(
            elTextureResource(textureSetPath(name).c_str()), true);
        if (m_pendingSet) m_pendingSet->startAsyncLoad();
        if (wsVisualFileExists(modelPath(name, ".anim.bdae"))) {
            m_pendingAnimation = elResourceRegistry<wsAnimation>::instance().acquire(elAnimationResource(name), true);
            if (m_pendingAnimation) m_pendingAnimation->startAsyncLoad();
        }
        return;
    }
    // Phase two waits until neither dependency is busy. A dependency that was never acquired does
    // not block it.
    if (!m_readDone) return;
    if (m_pendingSet && m_pendingSet->isBusy()) return;
    if (m_pendingAnimation && m_pendingAnimation->isBusy()) return;
    m_readDone = false;
    std::string error;
    if (!bind(m_readBuffer.data(), m_readBuffer.size(), &error)) {
        wsReportVisualError(modelPath(name, ".bdae"), error);
        return failAsync();
    }
    m_readBuffer.clear();
    // Shrinking releases the file image, since the model keeps copies of what it needs.
    m_readBuffer.shrink_to_fit();
    // Dependencies are adopted before `finishLoad`, because it looks up textures and channels
    // through them.
    if (m_pendingSet.isLoaded()) {
        m_textureSet = m_pendingSet;
        m_textureSet->usedByModel = 1;
    }
    if (m_pendingAnimation.isLoaded()) m_animation = m_pendingAnimation;
    m_pendingSet.reset();
    m_pendingAnimation.reset();
    const bool ok = finishLoad();
    fm->removeLoadClient(this);
    m_busy = false;
    elResourceFileInstance<elModelResource>::finishLoad(ok);
}

int32_t wsModel::findNode(const char* name) const {
    // A linear search that returns the first node whose name matches under `wsNameEquals`.
    for (uint32_t i = 0; i < nodeCount(); ++i)
        if (wsNameEquals(m_file.nodes[i].name.c_str(), name)) return int32_t(i);
    return -1;
}

bool wsModel::findNodeBounds(const char* name, elVec3& translation, elVec3& cornerA, elVec3& cornerB) const {
    const int32_t i = findNode(name);
    if (i < 0) return false;
    const wsModelNode& n = m_file.nodes[size_t(i)];
    translation = n.local.translation();
    // The corners go through the node's local transform only, not the world transform.
    cornerA = n.boundsMin.transformedBy(n.local);
    cornerB = n.boundsMax.transformedBy(n.local);
    return true;
}

wsTexture* wsModel::materialTexture(uint32_t m, uint32_t slot) const {
    // Null for an out-of-range material or slot, and also for a texture the set did not have.
    if (m >= m_materialTextures.size() || slot >= 8) return nullptr;
    return m_materialTextures[m][slot];
}

void wsModel::setMaterialValue(const char* name, float value) {
    // The name is data, never a format: ":" becomes "_", at most 64 characters.
    std::string key(name ? name : "");
    // Truncation happens before ":" is replaced and "_FB" is cut, so "hair:FB" becomes "hair_FB"
    // and then "hair".
    if (key.size() > 64) key.resize(64);
    for (char& c : key)
        if (c == ':') c = '_';
    key = cutAtFB(key);
    for (wsModelMaterial& mat : m_file.materials)
        if (wsNameEquals(cutAtFB(mat.name).c_str(), key.c_str()))
            for (int i = 0; i < 4; ++i) mat.samplerValues[i] = -value;
}

uint32_t wsModel::getSkinBoneCount(uint32_t skin) const {
    return skin < m_file.skins.size() ? uint32_t(m_file.skins[skin].boneNodes.size()) : 0;
}

int32_t wsModel::getSkinBoneNode(uint32_t skin, uint32_t bone) const {
    // -1 for an unknown skin or bone.
    if (skin >= m_file.skins.size() || bone >= m_file.skins[skin].boneNodes.size()) return -1;
    return m_file.skins[skin].boneNodes[bone];
}

const elMatrix43* wsModel::getSkinInverseBindMatrices(uint32_t skin) const {
    // Null for an unknown skin, or for a skin without inverse bind matrices.
    if (skin >= m_file.skins.size() || m_file.skins[skin].inverseBind.empty()) return nullptr;
    return m_file.skins[skin].inverseBind.data();
}
