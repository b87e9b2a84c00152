// Shaders of the passes that do not draw the lit colour image: casters into
// the shadow map, shadow receivers, the depth pre-pass (depth, and depth
// with normals) and the normal and diffuse pass.
#pragma once

#include "platform/win/graphics/shaders/shader.h"

class wsShaderShadowGen : public wsShader {
public:
    wsShaderShadowGen(wsShaderManager& manager, int32_t pair);
    // Kept as they are: two pairs answer "Invalid".
    const char* name() const override;
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;

    hostgpu::Matrix viewProjection;
    hostgpu::ConstantHandle worldViewProjection;
};

class wsShaderShadowDraw : public wsShader {
public:
    wsShaderShadowDraw(wsShaderManager& manager, int32_t pair);
    const char* name() const override;
    void begin(wsRenderView& view) override;

    float texelOffset[2] = {0.0f, 0.0f};
    hostgpu::ConstantHandle worldViewProjection, texelOffsetHandle, channelHandle;
    // The map channel this pair reads: kinds 83 and 86 alpha, 85 and 88
    // green, 84 and 87 red, 89 blue (the shadow manager's layer channels).
    float channel[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class wsShaderDepthWrite : public wsShader {
public:
    wsShaderDepthWrite(wsShaderManager& manager, int32_t pair, const char* name);
    const char* name() const override { return shaderName; }
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;

    const char* shaderName;
    hostgpu::Matrix viewProjection;
    hostgpu::ConstantHandle worldViewProjection, world, worldRotation;
};

class wsShaderNormalDiffuseWrite : public wsShader {
public:
    // Texture slots for stages 1 and 2; -1 binds nothing on that stage.
    wsShaderNormalDiffuseWrite(wsShaderManager& manager, int32_t pair, int32_t stage1Slot, int32_t stage2Slot, const char* name);
    const char* name() const override { return shaderName; }
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) override;

    const char* shaderName;
    int32_t stageSlots[3];
    hostgpu::Matrix viewProjection;
    hostgpu::ConstantHandle worldViewProjection, world, worldRotation;
};

// World matrix and the rotation rows (m1, m2, m3, 0) of the depth shaders.
void wsWriteWorldAndRotation(wsShader& shader, hostgpu::ConstantHandle world, hostgpu::ConstantHandle rotation,
                             const hostgpu::Matrix& worldMatrix);
