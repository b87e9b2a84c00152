// The car shaders: paint layers, liveried and damaged bodies, glass, lamps
// and wheel blur. Their names, sort priorities and material classes are
// settled here; they draw with the common per-view and per-object constants.
#pragma once

#include <atomic>
#include <string>

#include "platform/win/graphics/shaders/shader.h"

// Shared per-view and per-object drawing of the world-surface and car
// classes: binds the pair, the reposition vector and fog slot 0; per object
// the world-view-projection, the world matrix, the shadow map and the
// material's parameters.
class wsShaderSurface : public wsShader {
public:
    wsShaderSurface(wsShaderManager& manager, int32_t pair, int32_t handleSlot);
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;

    hostgpu::Matrix viewProjection;
    hostgpu::ConstantHandle worldViewProjection, world;
};

// The post-processing manager's full-size target, held with one added
// reference between level begin and end and across device loss and reset.
struct wsBorrowedTarget {
    hostgpu::Texture* texture = nullptr;
    void borrow(const wsRenderDevice& device);
    void release();
};

// Sets the material-index bit of materials whose "g_materialIndex" is 1 or more.
void wsMarkMaterialIndex(wsShaderMaterial& material);

// How the car shaders reach texture sets (installed by the start-up code;
// without them no set loads): a set acquired synchronously and held, a
// texture of it found by name ignoring case or by position (one use
// counted), and the release of a held set. Sets that the render thread may
// still read are retired instead and released on the render thread at
// level end.
struct wsCarTextureSource {
    static void* (*acquire)(const char* path);
    static wsTextureEntry* (*find)(void* set, const char* name);
    static wsTextureEntry* (*first)(void* set);
    static void (*release)(void* set);
    // How `prepareForModel` finds a visual's override record and model token.
    static wsShaderOverrides* (*recordOf)(const void* visual);
    static const char* (*modelNameOf)(const void* visual);

    // Keeps a replaced set until `releaseRetired` (any thread).
    static void retire(void* set);
    // Releases every retired set (render thread).
    static void releaseRetired();
};

class wsShaderCarPaint : public wsShaderSurface {
public:
    wsShaderCarPaint(wsShaderManager& manager, int32_t layer);
    ~wsShaderCarPaint() override;
    const char* name() const override { return "CarPaint"; }
    void onLevelBegin() override { borrowed.borrow(*device); }
    void onLevelEnd() override;
    void onDeviceLost() override { borrowed.release(); }
    bool onDeviceReset() override {
        borrowed.borrow(*device);
        return true;
    }
    // Loads the paint set (game thread); the draw class stays.
    void classifyMaterial(wsShaderMaterial& material) override;
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;
    // The texture of the paint set named like the layer's paint (render thread).
    hostgpu::Texture* paintTexture(const std::string& name);

    int32_t layer;
    wsBorrowedTarget borrowed;
    // The held paint set, swapped whole by the game thread.
    std::atomic<void*> paintSet{nullptr};
    hostgpu::ConstantHandle inverseView, cameraPos, mudScratchChromeBlend;

private:
    // The last name looked up and what it found in which set.
    void* foundIn = nullptr;
    std::string foundName;
    wsTextureEntry* found = nullptr;
};

class wsShaderCarLivery : public wsShaderSurface {
public:
    // The variant follows from the pair; any other pair leaves it unset.
    wsShaderCarLivery(wsShaderManager& manager, int32_t handleSlot, int32_t pair);
    ~wsShaderCarLivery() override;
    const char* name() const override;
    uint8_t sortPriority() const override { return 64; }
    bool needsModelPreparation() const override { return true; }
    void classifyMaterial(wsShaderMaterial& material) override { material.drawClass = 1; }
    void onLevelBegin() override { borrowed.borrow(*device); }
    void onLevelEnd() override;
    void onDeviceLost() override { borrowed.release(); }
    bool onDeviceReset() override {
        borrowed.borrow(*device);
        return true;
    }
    void bindMaterialParameters(wsShaderMaterial& material) override;
    // Loads the livery, effects and decal textures into the visual's record
    // (game thread).
    void prepareForModel(const void* visual) override;
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;
    void setSkinMatrices(const hostgpu::Matrix* matrices, uint32_t count, uint32_t mesh, wsVisualContext* context) override;

    // The mud and scratch values of the skinned pairs, shared by every
    // instance (render thread only).
    static float mudArray[64];
    static float scratchArray[64];

    int32_t variant = -1;
    wsBorrowedTarget borrowed;
    // Taken from the view in `begin`.
    float lightDirections[3][4] = {};
    float diffuse[3][4] = {}, specular[3][4] = {};
    float viewWidth = 0, viewHeight = 0, reflectionScale = 1.0f;
    const wsShaderOverrides* lastRecord = nullptr;

    hostgpu::ConstantHandle inverseView, vCameraPos, worldInverse, cameraPos, lightDir, modelLightDirs[3], mudArrayHandle,
        scratchArrayHandle, mudScratch, lightAmbient, lightDiffuse, lightSpecular, mudScratchChromeBlend, reflectionStrength,
        reflectionAmbient, reflectionFalloff, dirtScale, damageScale, tightness, tightness2, colours[3], noiseScale, dirtSlider,
        dirtColour, reflectionGreyScale, reflectionHDR;
};

class wsShaderCarGlass : public wsShaderSurface {
public:
    wsShaderCarGlass(wsShaderManager& manager, bool black, bool clear);
    ~wsShaderCarGlass() override { borrowed.release(); }
    const char* name() const override { return "CarGlass"; }
    void onLevelBegin() override { borrowed.borrow(*device); }
    void onLevelEnd() override { borrowed.release(); }
    void onDeviceLost() override { borrowed.release(); }
    bool onDeviceReset() override {
        borrowed.borrow(*device);
        return true;
    }
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;
    bool black, clear;
    wsBorrowedTarget borrowed;
    hostgpu::ConstantHandle cameraPos, inverseView, diffuse, reflectiveness;
};

class wsShaderCarLights : public wsShaderSurface {
public:
    wsShaderCarLights(wsShaderManager& manager, int32_t lamp);
    const char* name() const override { return "CarLights"; }
    void classifyMaterial(wsShaderMaterial& material) override { material.drawClass = 3; }
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;
    // Gives the blending back to source alpha over the rest.
    void end() override;
    int32_t lamp;
    hostgpu::ConstantHandle lightColour;
};

class wsShaderCarWheelBlur : public wsShaderSurface {
public:
    wsShaderCarWheelBlur(wsShaderManager& manager, int32_t pairChoice, int32_t wheel);
    const char* name() const override { return "CarWheelBlur"; }
    void classifyMaterial(wsShaderMaterial& material) override { material.drawClass = 3; }
    void bindMaterialParameters(wsShaderMaterial& material) override;
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;
    int32_t wheel;
    hostgpu::ConstantHandle worldInverse, cameraPos, lightDir, textureTranslation, lightColour, lightAmbient, lightDiffuse, lightSpecular,
        dirtColour, dirtScale;
};
