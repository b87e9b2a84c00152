// The graphics device's access to this platform's drawable resources: the
// model, visibility-set, texture-set and animation registries.
#pragma once

#include "engine/core/memory/vectorfast.h"
#include "platform/win/graphics/device/resourceaccess.h"
#include "platform/win/visual/resources/textureset.h"

class wsVisualResources : public wsGraphicsResourceAccess {
public:
    // The one access the start-up installs into the graphics device.
    static wsVisualResources& instance();

    bool visibilitySetModels(const elModelResource& set, vectorfast<elModelResource>& models) override;
    void acquireModel(const elModelResource& model, bool async) override;
    bool isModelLoaded(const elModelResource& model) override;
    void releaseModel(const elModelResource& model) override;
    void releaseUnusedModels(bool textureSetsToo) override;
    bool getModelBounds(const elModelResource& model, elVec3& first, elVec3& second, bool loadNow) override;
    bool getModelNodeInfo(const elModelResource& model, const char* nodeName, elMatrix43& transform, elVec3& pointA,
                          elVec3& pointB, bool loadNow) override;
    float getModelAnimationLength(const elModelResource& model) override;
    void appendModelNodes(const elModelResource& model, int32_t setIndex, vectorfast<elModelNodeEntry>& out) override;
    bool setVisibilitySetNodeFlag(const elModelResource& set, uint32_t index, uint32_t bit, bool on) override;
    void setMaterialMipBias(const char* cutName, float bias) override;
    void acquireTextureSet(const elTextureResource& path, bool async) override;
    void releaseTextureSet(const elTextureResource& path) override;
    void keepTextureSet(const elTextureResource& path) override;
    void releaseKeptTextureSets() override;
    bool findTexture(const elTextureResource& path, const char* name, float& first, float& second) override;
    void acquireAnimation(const elAnimationResource& animation, bool async) override;
    void releaseAnimation(const elAnimationResource& animation) override;
    int32_t releaseUnusedAnimations() override;
    bool animationInfo(const elAnimationResource& animation, float& seconds, vectorfast<elName>* trackNames,
                       bool loadNow) override;
    bool sampleAnimation(const elAnimationResource& animation, elPoseTarget* target, float seconds, float a,
                         float b) override;
    void reserveRegistries() override;
    // One line naming the room every resource registry and token table holds,
    // as "pelmar: room <name> <entries> ...": start-up prints it (traced runs)
    // so a run shows the reservations are in place before the first level load.
    static void traceRoom();

private:
    vectorfast<wsTextureSetHandle> m_kept;
};
