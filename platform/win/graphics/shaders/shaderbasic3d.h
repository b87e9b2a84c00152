// The general 3D shader (lit and prelit, textured, decal, shadowed, additive,
// projected, dynamic-colour, dual-textured, self-illuminated and fresnel
// materials, the sky, shadow packs, make-Z and Z-write, the flat shaders)
// and the world-space decal shader.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/win/graphics/shaders/shader.h"

class wsShaderBasic3d : public wsShader {
public:
    // `name` may be null (the flat shaders).
    wsShaderBasic3d(wsShaderManager& manager, int32_t pair, bool sky, bool additive, const char* name, int32_t handleSlot);
    ~wsShaderBasic3d() override;

    const char* name() const override { return shaderName; }
    uint8_t sortPriority() const override { return sky ? 255 : 0; }
    void onLevelEnd() override;
    void classifyMaterial(wsShaderMaterial& material) override;
    bool needsModelPreparation() const override { return pair == 59; }
    void bindMaterialParameters(wsShaderMaterial& material) override;
    void prepareForModel(const void* model) override;
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;
    void setTextureAnimation(const wsMeshAnimationSource* model, uint32_t mesh, float time) override;
    void end() override;
    void onDeviceLost() override;
    bool onDeviceReset() override;

    // Loads the haze texture set by path on the game thread: the texture and
    // an opaque set handle (released with releaseHazeSet); null when none
    // results. Installed by the visual side.
    static hostgpu::Texture* (*acquireHazeSet)(const char* path, void** setHandle);
    static void (*releaseHazeSet)(void* setHandle);
    // The name of the haze set of the projected additive material.
    static const char* hazeSetName;

    hostgpu::Texture* hazeTexture() const { return haze.load(); }
    bool hazeFailed() const { return hazeFailedFlag.load(); }
    bool queryIssued() const { return issued; }

    bool sky, additive;
    const char* shaderName;
    hostgpu::Matrix viewProjection;
    hostgpu::Matrix lastWorldViewProjection;

    hostgpu::ConstantHandle worldViewProjection, world, worldInverse, cameraPos, lightDir, textureTransform, textureTranslation,
        projectionTransform, projectionTranslation, distortOffset;
    hostgpu::ConstantHandle lightAmbient, lightDiffuse, lightSpecular, lightColour, illuminateColour, outerEdgeColour, innerScale,
        dynamicColour, distortScale, inverseProjection, inverseViewProjection, widthHeight;

private:
    void releaseQuery();
    void publishHaze(hostgpu::Texture* texture, void* set);

    hostgpu::Query* query = nullptr;
    bool issued = false, begun = false;
    // The haze texture is made on the game thread and read on the render
    // thread: published atomically under a lock, and released (with its set)
    // on the render thread at level end.
    std::atomic<hostgpu::Texture*> haze{nullptr};
    std::atomic<bool> hazeFailedFlag{false};
    std::mutex hazeLock;
    void* hazeSet = nullptr;
};

class wsShaderDecal : public wsShader {
public:
    explicit wsShaderDecal(wsShaderManager& manager);
    const char* name() const override { return "Decal"; }
    void begin(wsRenderView& view) override;

    hostgpu::ConstantHandle worldViewProjection;
};
