// wsGraphicsResourceAccess: this platform's drawable resources (models,
// visibility sets, texture sets, animations) as the graphics device uses
// them. The resource classes live with the visual side, which installs its
// access at start-up; the device keeps the rules around the calls (names,
// paths, draining the frames before anything is released).
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/token.h"
#include "engine/graphics/graphicsdevice.h"

class wsGraphicsResourceAccess {
public:
    virtual ~wsGraphicsResourceAccess() = default;

    // --- models and visibility sets ---
    // The model tokens of a loaded visibility set (looked up, never loaded);
    // false when there is none.
    virtual bool visibilitySetModels(const elModelResource& set, vectorfast<elModelResource>& models) = 0;
    // Acquires the model (loading it at once unless async) and drops the handle.
    virtual void acquireModel(const elModelResource& model, bool async) = 0;
    // False without a registry entry; otherwise acquired through the
    // asynchronous loader and answered whether it is loaded.
    virtual bool isModelLoaded(const elModelResource& model) = 0;
    // Drops the model's entry, and a loaded visibility set of that name with
    // one release of each of its models.
    virtual void releaseModel(const elModelResource& model) = 0;
    virtual void releaseUnusedModels(bool textureSetsToo) = 0;
    virtual bool getModelBounds(const elModelResource& model, elVec3& first, elVec3& second, bool loadNow) = 0;
    virtual bool getModelNodeInfo(const elModelResource& model, const char* nodeName, elMatrix43& transform,
                                  elVec3& pointA, elVec3& pointB, bool loadNow) = 0;
    virtual float getModelAnimationLength(const elModelResource& model) = 0;
    virtual void appendModelNodes(const elModelResource& model, int32_t setIndex,
                                  vectorfast<elModelNodeEntry>& out) = 0;
    // Bit `bit` of the node flags of model `index` of a loaded set; false
    // when the set, the model or the bit does not exist.
    virtual bool setVisibilitySetNodeFlag(const elModelResource& set, uint32_t index, uint32_t bit, bool on) = 0;
    virtual void setMaterialMipBias(const char* cutName, float bias) = 0;

    // --- texture sets (by their file path) ---
    virtual void acquireTextureSet(const elTextureResource& path, bool async) = 0;
    virtual void releaseTextureSet(const elTextureResource& path) = 0;
    // Acquires the set at once; when loaded, keeps a handle.
    virtual void keepTextureSet(const elTextureResource& path) = 0;
    virtual void releaseKeptTextureSets() = 0;
    // Two floats of the named texture (the first when the name is empty,
    // counting that use); false when the set is not loaded or has no such texture.
    virtual bool findTexture(const elTextureResource& path, const char* name, float& first, float& second) = 0;

    // --- animations ---
    virtual void acquireAnimation(const elAnimationResource& animation, bool async) = 0;
    virtual void releaseAnimation(const elAnimationResource& animation) = 0;
    virtual int32_t releaseUnusedAnimations() = 0;
    // Length and track names of the loaded animation; false when not loaded.
    virtual bool animationInfo(const elAnimationResource& animation, float& seconds, vectorfast<elName>* trackNames,
                               bool loadNow) = 0;
    virtual bool sampleAnimation(const elAnimationResource& animation, elPoseTarget* target, float seconds, float a,
                                 float b) = 0;

    // --- warm-up ---
    virtual void reserveRegistries() = 0;
};
