// The lit world-surface shaders: normal-mapped, specular-mapped, terrain
// blends, glass and cube-mapped prelit surfaces, shiny props and the sea.
#pragma once

#include <string>

#include "platform/win/graphics/deviceresourcequeue.h"
#include "platform/win/graphics/shaders/shadercar.h"

// Where the reflective shaders find their cube maps: a file test and the
// synchronous acquisition of a texture set (the visual side installs them;
// without them no set loads), the prepared visual's model name, and the
// environment name (the current track's while a level is loaded, "fe" in
// the front end).
struct wsCubeMapSource {
    static bool (*exists)(const char* path);
    // The held set, null when it did not load; `first` its texture 0 (null
    // when the set is empty).
    static void* (*acquire)(const char* path, wsTextureEntry** first);
    static void (*release)(void* set);
    static const char* (*modelNameOf)(const void* visual);
    static std::string environmentName;
};

// A held cube-map set and its first texture.
struct wsCubeMapHold {
    void* set = nullptr;
    wsTextureEntry* texture = nullptr;
    hostgpu::Texture* current() const { return texture ? texture->texture : nullptr; }
    // Acquires `path` (after a file test when asked); true when it loaded.
    bool take(const std::string& path, bool testExists);
    void release();
};

// The three light directions of the normal-mapped surfaces from the view's
// first light direction d: the sun (-d) and two fill lights mirrored in y
// and in z.
struct wsSurfaceLights {
    float sun[4], fillY[4], fillZ[4];
    static wsSurfaceLights fromDirection(const float (&d)[3]);
};

// "g_screenSpaceUVAdjust": (1, 1, 0, 0) outside a tiled capture; for tile t
// of n x n, (1/n, 1/n, (t mod n)/n, (n - 1 - t div n)/n).
void wsScreenSpaceUVAdjust(const wsRenderDevice& device, float (&out)[4]);
// The post-processing manager's target of a view tag on stage 12 with
// linear filters (nothing for a tag of 12 or more or without a target).
void wsBindViewTagReflection(wsRenderDevice& device, int32_t viewTag);

class wsShaderNormalMapped : public wsShaderSurface {
public:
    wsShaderNormalMapped(wsShaderManager& manager, int32_t handleSlot, int32_t pair, const char* name);
    const char* name() const override { return shaderName; }
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;

    const char* shaderName;
    wsSurfaceLights lights{};
    bool pointLights = false;  // pair 74
    bool reflection = false;   // pair 82
    hostgpu::ConstantHandle worldInverse, cameraPos, lightDir, lightDir2, lightDir3, lightPoints;
    hostgpu::ConstantHandle lightAmbient, lightDiffuse, lightSpecular, falloffDistance, attenuation, dirtScale, dirtColour,
        screenSpaceUVAdjust;
};

class wsShaderSpecularMapped : public wsShaderSurface {
public:
    wsShaderSpecularMapped(wsShaderManager& manager, const char* name, int32_t handleSlot, int32_t pair);
    const char* name() const override { return shaderName; }
    void classifyMaterial(wsShaderMaterial& material) override;
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;

    const char* shaderName;
    int32_t modeValue = 0, prelitValue = 0;
    hostgpu::ConstantHandle worldInverse, cameraPos, lightDir, lightAmbient, lightDiffuse, lightSpecular, mode, prelit;
};

class wsShaderMegaBlend : public wsShaderSurface {
public:
    wsShaderMegaBlend(wsShaderManager& manager, int32_t pair, int32_t handleSlot, const char* name);
    const char* name() const override { return shaderName; }
    uint8_t sortPriority() const override { return 128; }
    bool needsZWriteItem() const override { return true; }
    void classifyMaterial(wsShaderMaterial& material) override;
    void bindMaterialParameters(wsShaderMaterial& material) override;
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;

    const char* shaderName;
    hostgpu::ConstantHandle worldInverse, cameraPos, lightDir, lightAmbient, lightDiffuse, lightSpecular, reflectionColour;
};

class wsShaderGlass : public wsShaderSurface {
public:
    wsShaderGlass(wsShaderManager& manager, int32_t pair, const char* name, int32_t handleSlot);
    ~wsShaderGlass() override;
    const char* name() const override { return shaderName; }
    void onLevelBegin() override { borrowTarget(); }
    void onLevelEnd() override;
    bool needsModelPreparation() const override { return true; }
    void classifyMaterial(wsShaderMaterial& material) override;
    void bindMaterialParameters(wsShaderMaterial& material) override;
    void prepareForModel(const void* visual) override;
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;
    void onDeviceLost() override { releaseTarget(); }
    bool onDeviceReset() override {
        borrowTarget();
        return true;
    }
    void borrowTarget();
    void releaseTarget();

    const char* shaderName;
    float sun[4] = {0, 1, 0, 0};
    wsCubeMapHold cube;
    bool cubeFailed = false;
    hostgpu::Texture* borrowed = nullptr;
    hostgpu::ConstantHandle worldInverse, cameraPos, inverseView, lightDir, lightAmbient, lightDiffuse, lightSpecular, reflectionStrength,
        glassColour, reflectionColour, illuminateColour, cubeColour;
};

class wsShaderShiny : public wsShaderSurface {
public:
    explicit wsShaderShiny(wsShaderManager& manager);
    ~wsShaderShiny() override { cube.release(); }
    void onLevelEnd() override { cube.release(); }
    void prepareForModel(const void* visual) override;
    const char* name() const override { return "Shiny"; }
    bool needsModelPreparation() const override { return true; }
    void classifyMaterial(wsShaderMaterial& material) override { material.drawClass = 1; }
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;

    wsCubeMapHold cube;
    hostgpu::ConstantHandle cameraPos;
};

class wsShaderSea : public wsShaderSurface {
public:
    explicit wsShaderSea(wsShaderManager& manager);
    ~wsShaderSea() override { cube.release(); }
    void onLevelEnd() override {
        cube.release();
        cubeFailed = false;
    }
    void prepareForModel(const void* visual) override;
    const char* name() const override { return "Sea"; }
    uint8_t sortPriority() const override { return 200; }
    bool needsModelPreparation() const override { return true; }
    void classifyMaterial(wsShaderMaterial& material) override { material.drawClass = 1; }
    void bindMaterialParameters(wsShaderMaterial& material) override;
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;

    wsCubeMapHold cube;
    bool cubeFailed = false;
    hostgpu::ConstantHandle timer, bumpScale, textureScale, waveScale, bumpSpeed, eyePosition, sunAngle, ambient, specular;
};
