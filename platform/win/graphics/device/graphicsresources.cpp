// Drawable resources by name: models, visibility sets, texture sets and
// animations, kept in their registries. Every release first drains the frame
// records, so no recorded frame still refers to what goes.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/filemanager.h"
#include "platform/win/graphics/graphicsdevice.h"

namespace {

// Whether "<prefix><name><suffix>" exists for the file manager; a none or
// empty token names nothing.
template <class Token>
bool fileExists(const char* prefix, const Token& token, const char* suffix) {
    if (!token.isValid()) return false;
    elFileManager* files = elSingleton<elFileManager>::instance();
    if (!files) return false;
    char path[512];
    const int n = std::snprintf(path, sizeof path, "%s%s%s", prefix, token.c_str(), suffix);
    if (n < 0 || size_t(n) >= sizeof path) return false;
    return files->exists(path);
}

}  // namespace

bool wsGraphicsDevice::modelFileExists(const elModelResource& token) {
    return fileExists("graphics/", token, ".p") || fileExists("graphics/", token, ".bdae");
}

bool wsGraphicsDevice::animationFileExists(const elAnimationResource& token) {
    return fileExists("graphics/", token, ".anim.bdae");
}

bool wsGraphicsDevice::movieFileExists(const elToken& token) { return fileExists("raw:movies/", token, ".bik"); }

// Until this platform's resource classes join, the registry-backed
// operations find nothing loaded.
void wsGraphicsDevice::loadModel(const elModelResource&, bool) {}
bool wsGraphicsDevice::isModelLoaded(const elModelResource&) { return false; }
void wsGraphicsDevice::unloadModel(const elModelResource&, bool) { drainFrames(); }
void wsGraphicsDevice::releaseModelsNotInUse(bool) { drainFrames(); }
bool wsGraphicsDevice::loadVisibilitySetModels(const elModelResource&) { return false; }
bool wsGraphicsDevice::getModelBounds(const elModelResource&, elVec3&, elVec3&, bool) { return false; }
bool wsGraphicsDevice::getModelNodeInfo(const elModelResource&, const char*, elMatrix43&, elVec3&, elVec3&, bool) {
    return false;
}
float wsGraphicsDevice::getModelAnimationLength(const elModelResource&) { return 0.0f; }
void wsGraphicsDevice::getVisibilitySetNodes(const elModelResource&, vectorfast<elModelNodeEntry>&) {}
void wsGraphicsDevice::getModelNodes(const elModelResource&, vectorfast<elModelNodeEntry>&) {}
void wsGraphicsDevice::setVisibilitySetNodeFlag(const elModelResource&, int32_t, int32_t, bool) {}
void wsGraphicsDevice::loadTextureSet(const elTextureResource&, bool) {}
void wsGraphicsDevice::unloadTextureSet(const elTextureResource&) { drainFrames(); }
void wsGraphicsDevice::keepTextureSet(const elTextureResource&) {}
void wsGraphicsDevice::releaseKeptTextureSets() { keptTextureSets.clear(); }
bool wsGraphicsDevice::findTexture(const elTextureResource&, const char*, float&, float&) { return false; }
void wsGraphicsDevice::loadAnimation(const elAnimationResource&, bool) {}
void wsGraphicsDevice::unloadAnimation(const elAnimationResource&) { drainFrames(); }
int32_t wsGraphicsDevice::releaseAnimationsNotInUse() {
    drainFrames();
    return 0;
}
bool wsGraphicsDevice::getAnimationInfo(const elAnimationResource&, int32_t&, float&, vectorfast<elName>*, bool) {
    return false;
}
bool wsGraphicsDevice::sampleAnimation(const elAnimationResource&, elPoseTarget*, float, float, float) { return false; }
void* wsGraphicsDevice::getModelRegistry() { return nullptr; }
void* wsGraphicsDevice::getTextureSetRegistry() { return nullptr; }
void* wsGraphicsDevice::getAnimationRegistry() { return nullptr; }
void wsGraphicsDevice::setMaterialMipBias(const char*, float) {}
void wsGraphicsDevice::reserveRegistries() {}
