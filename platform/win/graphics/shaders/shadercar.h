// The car shaders: paint layers, liveried and damaged bodies, glass, lamps
// and wheel blur. Their names, sort priorities and material classes are
// settled here; they draw with the common per-view and per-object constants.
#pragma once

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

class wsShaderCarPaint : public wsShaderSurface {
public:
    wsShaderCarPaint(wsShaderManager& manager, int32_t layer);
    const char* name() const override { return "CarPaint"; }
    int32_t layer;
};

class wsShaderCarLivery : public wsShaderSurface {
public:
    // The variant follows from the pair; any other pair leaves it unset.
    wsShaderCarLivery(wsShaderManager& manager, int32_t handleSlot, int32_t pair);
    const char* name() const override;
    uint8_t sortPriority() const override { return 64; }
    bool needsModelPreparation() const override { return true; }
    void classifyMaterial(wsShaderMaterial& material) override { material.drawClass = 1; }
    int32_t variant = -1;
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
