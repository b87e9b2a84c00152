// The lit world-surface shaders: normal-mapped, specular-mapped, terrain
// blends, glass and cube-mapped prelit surfaces, shiny props and the sea.
// Their names, sort priorities and material classes are settled here; they
// draw with the common per-view and per-object constants.
#pragma once

#include "platform/win/graphics/shaders/shadercar.h"

class wsShaderNormalMapped : public wsShaderSurface {
public:
    wsShaderNormalMapped(wsShaderManager& manager, int32_t handleSlot, int32_t pair, const char* name);
    const char* name() const override { return shaderName; }
    const char* shaderName;
};

class wsShaderSpecularMapped : public wsShaderSurface {
public:
    wsShaderSpecularMapped(wsShaderManager& manager, const char* name, int32_t handleSlot, int32_t pair);
    const char* name() const override { return shaderName; }
    void classifyMaterial(wsShaderMaterial& material) override;
    const char* shaderName;
};

class wsShaderMegaBlend : public wsShaderSurface {
public:
    wsShaderMegaBlend(wsShaderManager& manager, int32_t pair, int32_t handleSlot, const char* name);
    const char* name() const override { return shaderName; }
    uint8_t sortPriority() const override { return 128; }
    bool needsZWriteItem() const override { return true; }
    void classifyMaterial(wsShaderMaterial& material) override;
    const char* shaderName;
};

class wsShaderGlass : public wsShaderSurface {
public:
    wsShaderGlass(wsShaderManager& manager, int32_t pair, const char* name, int32_t handleSlot);
    const char* name() const override { return shaderName; }
    bool needsModelPreparation() const override { return true; }
    void classifyMaterial(wsShaderMaterial& material) override;
    const char* shaderName;
};

class wsShaderShiny : public wsShaderSurface {
public:
    explicit wsShaderShiny(wsShaderManager& manager) : wsShaderSurface(manager, 132, 0) {}
    const char* name() const override { return "Shiny"; }
    bool needsModelPreparation() const override { return true; }
    void classifyMaterial(wsShaderMaterial& material) override { material.drawClass = 1; }
};

class wsShaderSea : public wsShaderSurface {
public:
    explicit wsShaderSea(wsShaderManager& manager) : wsShaderSurface(manager, 133, 0) {}
    const char* name() const override { return "Sea"; }
    uint8_t sortPriority() const override { return 200; }
    bool needsModelPreparation() const override { return true; }
    void classifyMaterial(wsShaderMaterial& material) override { material.drawClass = 1; }
};
