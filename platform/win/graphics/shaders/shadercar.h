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
    const char* name() const override { return "CarGlass"; }
    bool black, clear;
};

class wsShaderCarLights : public wsShaderSurface {
public:
    wsShaderCarLights(wsShaderManager& manager, int32_t lamp);
    const char* name() const override { return "CarLights"; }
    void classifyMaterial(wsShaderMaterial& material) override { material.drawClass = 3; }
    int32_t lamp;
};

class wsShaderCarWheelBlur : public wsShaderSurface {
public:
    wsShaderCarWheelBlur(wsShaderManager& manager, int32_t pairChoice, int32_t wheel);
    const char* name() const override { return "CarWheelBlur"; }
    void classifyMaterial(wsShaderMaterial& material) override { material.drawClass = 3; }
    int32_t wheel;
};
