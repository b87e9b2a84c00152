// Drawable resources by name: models, visibility sets, texture sets and
// animations, kept in their registries by the visual side's access. Every
// release first drains the frame records, so no recorded frame still refers
// to what goes. None or empty names answer false, 0 or nothing.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/files/filemanager.h"
#include "engine/graphics/posetarget.h"
#include "platform/win/graphics/graphicsdevice.h"

namespace {

// Whether "<prefix><name><suffix>" exists for the file manager.
template <class Token>
bool fileExists(const char* prefix, const Token& token, const char* suffix) {
    // An invalid token answers false before the file manager is asked, so no path is built for it.
    if (!token.isValid()) return false;
    elFileManager* files = elSingleton<elFileManager>::instance();
    if (!files) return false;
    char path[512];
    const int n = std::snprintf(path, sizeof path, "%s%s%s", prefix, token.c_str(), suffix);
    // snprintf returns the length it needed, so a path of 512 characters or more answers false
    // instead of asking about a cut-off name: "graphics/" plus a 501-character name plus ".p"
    // needs 512 and fails, one character fewer fits.
    if (n < 0 || size_t(n) >= sizeof path) return false;
    return files->exists(path);
}

// "graphics/" + name + "/batchTextures.brres": the texture set of a name.
elTextureResource textureSetPath(const char* name) {
    // For example, "cars" gives "graphics/cars/batchTextures.brres". The callers here pass the
    // name only after the token's isValid check.
    std::string path = "graphics/";
    path += name;
    path += "/batchTextures.brres";
    return elTextureResource(path.c_str());
}

}  // namespace

bool wsGraphicsDevice::modelFileExists(const elModelResource& token) {
    // The ".p" file is tried first and ".bdae" second; either one existing answers true.
    return fileExists("graphics/", token, ".p") || fileExists("graphics/", token, ".bdae");
}

bool wsGraphicsDevice::animationFileExists(const elAnimationResource& token) {
    return fileExists("graphics/", token, ".anim.bdae");
}

bool wsGraphicsDevice::movieFileExists(const elToken& token) { return fileExists("raw:movies/", token, ".bik"); }

void wsGraphicsDevice::loadModel(const elModelResource& token, bool async) {
    if (!token.isValid() || !m_resources) return;
    // A name that is a loaded visibility set loads its member models instead, at once, and is not
    // acquired as a model itself, so async applies only to plain models.
    if (loadVisibilitySetModels(token)) return;
    m_resources->acquireModel(token, async);
}

bool wsGraphicsDevice::loadVisibilitySetModels(const elModelResource& token) {
    if (!token.isValid() || !m_resources) return false;
    vectorfast<elModelResource> models;
    // The set is only looked up, so a set that is not loaded answers false here and loadModel
    // treats the name as a plain model.
    if (!m_resources->visibilitySetModels(token, models)) return false;
    // Sorting by name with strcmp fixes the load order whatever order the set lists its models in.
    // Equal names keep their listed order, and each copy is acquired again.
    std::stable_sort(models.begin(), models.end(), [](const elModelResource& a, const elModelResource& b) {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    });
    for (const elModelResource& model : models) m_resources->acquireModel(model, false);
    return true;
}

bool wsGraphicsDevice::isModelLoaded(const elModelResource& token) {
    return token.isValid() && m_resources && m_resources->isModelLoaded(token);
}

void wsGraphicsDevice::unloadModel(const elModelResource& token, bool withTextures) {
    // Draining comes before the checks, so even an invalid token or absent access drains the
    // recorded frames.
    drainFrames();
    if (!token.isValid() || !m_resources) return;
    m_resources->releaseModel(token);
    if (!withTextures) return;
    // Kept as is: a name without "/" gives "graphics//textures/...", which
    // stored level data relies on finding nothing under.
    const char* text = token.c_str();
    const char* slash = std::strrchr(text, '/');
    std::string path = "graphics/";
    // The name is cut at its last "/": "cars/red/body" gives
    // "graphics/cars/red/textures/batchTextures.brres".
    if (slash) path.append(text, size_t(slash - text));
    path += "/textures/batchTextures.brres";
    m_resources->releaseTextureSet(elTextureResource(path.c_str()));
}

void wsGraphicsDevice::releaseModelsNotInUse(bool texturesToo) {
    // Frames are drained before any model is released, whatever texturesToo says.
    drainFrames();
    if (m_resources) m_resources->releaseUnusedModels(texturesToo);
}

bool wsGraphicsDevice::getModelBounds(const elModelResource& token, elVec3& first, elVec3& second, bool loadNow) {
    return token.isValid() && m_resources && m_resources->getModelBounds(token, first, second, loadNow);
}

bool wsGraphicsDevice::getModelNodeInfo(const elModelResource& token, const char* nodeName, elMatrix43& transform,
                                        elVec3& pointA, elVec3& pointB, bool loadNow) {
    // A null node name answers false before the access is called.
    if (!token.isValid() || !nodeName || !m_resources) return false;
    return m_resources->getModelNodeInfo(token, nodeName, transform, pointA, pointB, loadNow);
}

float wsGraphicsDevice::getModelAnimationLength(const elModelResource& token) {
    return token.isValid() && m_resources ? m_resources->getModelAnimationLength(token) : 0.0f;
}

void wsGraphicsDevice::getVisibilitySetNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) {
    if (!token.isValid() || !m_resources) return;
    vectorfast<elModelResource> models;
    if (!m_resources->visibilitySetModels(token, models)) return;
    // Each member's position in the set, in the order the access returns (unsorted, unlike
    // loadVisibilitySetModels), becomes its setIndex. getModelNodes passes -1 for a model outside
    // any set.
    for (uint32_t i = 0; i < models.size(); ++i) m_resources->appendModelNodes(models[i], int32_t(i), out);
}

void wsGraphicsDevice::getModelNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) {
    if (token.isValid() && m_resources) m_resources->appendModelNodes(token, -1, out);
}

void wsGraphicsDevice::setVisibilitySetNodeFlag(const elModelResource& token, int32_t modelIndex, int32_t bit,
                                                bool on) {
    // An index or bit outside the set's models and nodes is ignored.
    if (!token.isValid() || !m_resources || modelIndex < 0 || bit < 0) return;
    // Negative values are rejected before the cast, which would turn -1 into 4294967295. The
    // access's own answer is dropped.
    m_resources->setVisibilitySetNodeFlag(token, uint32_t(modelIndex), uint32_t(bit), on);
}

void wsGraphicsDevice::loadTextureSet(const elTextureResource& token, bool async) {
    // Texture tokens are set names; the access only ever sees the file path that textureSetPath
    // builds from them.
    if (token.isValid() && m_resources) m_resources->acquireTextureSet(textureSetPath(token.c_str()), async);
}

void wsGraphicsDevice::unloadTextureSet(const elTextureResource& token) {
    drainFrames();
    if (token.isValid() && m_resources) m_resources->releaseTextureSet(textureSetPath(token.c_str()));
}

void wsGraphicsDevice::keepTextureSet(const elTextureResource& token) {
    // No drain here, since keeping a set releases nothing.
    if (token.isValid() && m_resources) m_resources->keepTextureSet(textureSetPath(token.c_str()));
}

void wsGraphicsDevice::releaseKeptTextureSets() {
    if (m_resources) m_resources->releaseKeptTextureSets();
}

bool wsGraphicsDevice::findTexture(const elTextureResource& set, const char* name, float& first, float& second) {
    if (!set.isValid() || !m_resources) return false;
    // A null name is passed as an empty string, which the access takes to mean the set's first
    // texture.
    return m_resources->findTexture(textureSetPath(set.c_str()), name ? name : "", first, second);
}

void wsGraphicsDevice::loadAnimation(const elAnimationResource& token, bool async) {
    if (token.isValid() && m_resources) m_resources->acquireAnimation(token, async);
}

void wsGraphicsDevice::unloadAnimation(const elAnimationResource& token) {
    drainFrames();
    if (token.isValid() && m_resources) m_resources->releaseAnimation(token);
}

int32_t wsGraphicsDevice::releaseAnimationsNotInUse() {
    drainFrames();
    return m_resources ? m_resources->releaseUnusedAnimations() : 0;
}

bool wsGraphicsDevice::getAnimationInfo(const elAnimationResource& token, int32_t& frameCount, float& seconds,
                                        vectorfast<elName>* trackNames, bool loadNow) {
    if (!token.isValid() || !m_resources) return false;
    float length = 0.0f;
    if (!m_resources->animationInfo(token, length, trackNames, loadNow)) return false;
    seconds = length;
    // The frame count is taken at 30 frames per second, rounded half up: 1.25 s gives 37.5 + 0.5,
    // floored to 38. Neither output is written when the access answers false.
    frameCount = int32_t(std::floor(length * 30.0f + 0.5f));
    return true;
}

bool wsGraphicsDevice::sampleAnimation(const elAnimationResource& token, elPoseTarget* target, float frame, float a,
                                       float b) {
    if (!token.isValid() || !m_resources || !target) return false;
    // Frames become seconds at the same 30 per second as getAnimationInfo: frame 45 samples 1.5 s.
    return m_resources->sampleAnimation(token, target, frame / 30.0f, a, b);
}

bool wsGraphicsDevice::sampleAnimationNode(const elAnimationResource& token, int32_t node, float frame, bool loop,
                                           elMatrix43& out) {
    if (node < 0) return false;
    elPoseTarget pose;
    // The pose holds one track, so the sampled node is always nodes[0].
    pose.addTrack(node);
    // loop is sent as a = 1 or 0 with b = 0. When the node was not sampled, out is left untouched
    // and the answer is false.
    if (!sampleAnimation(token, &pose, frame, loop ? 1.0f : 0.0f, 0.0f) || !pose.nodes[0].sampled) return false;
    out = pose.nodes[0].transform;
    return true;
}

// Each of these three answers nullptr; the registries are reached only through m_resources.
void* wsGraphicsDevice::getModelRegistry() { return nullptr; }
void* wsGraphicsDevice::getTextureSetRegistry() { return nullptr; }
void* wsGraphicsDevice::getAnimationRegistry() { return nullptr; }

void wsGraphicsDevice::setMaterialMipBias(const char* materialName, float bias) {
    if (!materialName || !m_resources) return;
    // ":" reads as "_", the name ends before "_FB", and at most 64 characters count.
    char cut[65];
    size_t n = 0;
    // cut holds 64 characters plus the terminator, and longer names are cut to 64. ":" is replaced
    // before the "_FB" search, so "paint:FB2" becomes "paint_FB2" and then "paint".
    for (; materialName[n] && n < 64; ++n) cut[n] = materialName[n] == ':' ? '_' : materialName[n];
    cut[n] = '\0';
    if (char* fb = std::strstr(cut, "_FB")) *fb = '\0';
    m_resources->setMaterialMipBias(cut, bias);
}

void wsGraphicsDevice::reserveRegistries() {
    // This is static and works through s_self, so it does nothing until a device exists with its
    // access installed.
    if (s_self && s_self->m_resources) s_self->m_resources->reserveRegistries();
}
