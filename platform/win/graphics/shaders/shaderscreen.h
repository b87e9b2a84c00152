// Screen-space shaders: sprites and 2D layers, the post-processing passes
// with their per-pass setters, anti-aliasing, the rear-view mirror quad and
// the debug colours.
#pragma once

#include "platform/win/graphics/device/viewfx.h"
#include "platform/win/graphics/shaders/shader.h"

// A sprite and 2D-layer shader. Its name() reports the additive variant under a separate name.
// setObject takes one of the three negative selector constants below, and the class keeps one
// matrix for each of them: screen, viewProjection and tileProjection.
class wsShaderBasic2d : public wsShader {
public:
    // Projection selectors of setObject.
    static constexpr int32_t selectScreen = -1;
    static constexpr int32_t selectView = -2;
    static constexpr int32_t selectTile = -3;

    wsShaderBasic2d(wsShaderManager& manager, int32_t pair);
    // The `additive` flag only changes the reported name here. Any other effect it has lives in
    // the unshown constructor and methods.
    const char* name() const override { return additive ? "Basic2dAdditive" : "Basic2d"; }
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& matrix, wsVisualContext* context, wsShaderMaterial* material, int32_t selector) override;
    void setTextureMatrix(const hostgpu::Matrix& matrix) override;

    // The orthographic projection of a rectangle (depth -10 to 100).
    static hostgpu::Matrix screenProjection(float width, float height, float left, float right, float top, float bottom);

    // These are matrices kept on the shader object between calls, named after the three projection
    // selectors.
    hostgpu::Matrix viewProjection, tileProjection, screen;
    bool additive;
    // These are handles into the shader's constant tables: one for the combined object matrix and
    // one for the texture matrix that setTextureMatrix writes.
    hostgpu::ConstantHandle worldViewProjection, textureMatrix;
};

// The post-processing shader. Only begin and onDeviceReset are overrides. Each pass uses the
// static beginPass and set* functions, which take the shader as an argument and write the handles
// it needs. The argument order differs between setters (shader first or settings first), so check
// each signature when calling.
class wsShaderPostFx : public wsShader {
public:
    wsShaderPostFx(wsShaderManager& manager, int32_t pair);
    const char* name() const override { return "PostFX"; }
    void begin(wsRenderView& view) override;

    static void beginPass(wsShaderPostFx& shader, const hostgpu::Matrix& matrix);
    static void setSizeMode(wsShaderPostFx& shader, float width, float height);
    static void setTextureMode(wsShaderPostFx& shader, hostgpu::Texture* texture);
    static void setGodRayScanlineParameters(const wsViewEffects& settings, wsShaderPostFx& shader);
    static void setGodRayPosition(const float* position, wsShaderPostFx& shader, const wsViewEffects& settings);
    static void setMotionBlurParameters(wsShaderPostFx& shader, const wsViewEffects& settings, hostgpu::Texture* mask);
    static void setColourOffsetParameters(const wsViewEffects& settings, wsShaderPostFx& shader);
    static void setDepthOfFieldBlurParameters(wsShaderPostFx& shader, const wsViewEffects& settings);
    static void setDepthOfFieldPlanes(wsShaderPostFx& shader, const wsViewEffects& settings);
    static void setAmbientOcclusionParameters(wsShaderPostFx& shader, bool firstPair, const wsViewEffects& settings);
    static void setSunRayParameters(wsShaderPostFx& shader, const wsViewEffects& settings);
    static void setGodRayBloomParameters(wsShaderPostFx& shader, const wsViewEffects& settings);
    static void setBlurOffsets(wsShaderPostFx& shader);
    // colour (r, g, b, intensity); angles A and B two floats each.
    static void setDeferredLight(const float* colour, const float* direction, wsShaderPostFx& shader, const hostgpu::Matrix& transform,
                                 const float* position, const float* anglesA, const float* anglesB, float value);
    static void setPixelationParameters(const wsViewEffects& settings, wsShaderPostFx& shader);
    // The coordinate-offset table follows the back-buffer size: rebuilt
    // after a reset or a size change.
    bool onDeviceReset() override;

    // The deferred lights' haze counter (only grows; kept as it is).
    static float hazeCounter;

    // These are constant handles for every post-processing pass, all held on one shader object.
    // Each setter writes only its own subset.
    hostgpu::ConstantHandle worldViewProjection, diverge, vertexMode, scaleOffset;
    hostgpu::ConstantHandle colours, pixelMode, clampParams, widthHeight, bloomColour, distortColour, distortRanges, distortOfsUV,
        distortFrameSubWH, downSampleWH, lightPos, invProj, prevProj, proj, invViewProj, inverseProjection, gColours, uvOffsets,
        powerAndAlpha, blurParams, uvOffsetParams, godRayColour, godRayParams, blurColour, dofParamsA, dofParamsB, dofOffsets,
        dofFocal, dofNear, dofFar, dofFarLimit, tuneSSAO, spherePositions, coordOffsets, godRayBloomThreshold, godRayBloomColour,
        scanlineScale, scanlineStrength, tonemapFeedback, deferredColour, deferredPosition, deferredDirection, deferredCone, pixelParam,
        hazeParams, verticalIncrement;

private:
    // This fills the static coordinate-offset table from the device. It is static, so every PostFx
    // instance shares the result.
    static void buildCoordOffsets(const wsRenderDevice& device);
    // There are sixteen four-float entries, one table for the whole class rather than one per
    // shader.
    static float coordOffsetTable[16][4];
    // This flag and the recorded size show whether the table exists and which back-buffer width
    // and height it was built for.
    static bool coordOffsetsBuilt;
    static uint32_t coordOffsetsSize[2];
};

// The FXAA shader has an empty begin. Its constants are written through the static beginPass and
// setFinalTone, which take the shader as an argument.
class wsShaderFXAA : public wsShader {
public:
    explicit wsShaderFXAA(wsShaderManager& manager);
    const char* name() const override { return "FXAA"; }
    void begin(wsRenderView&) override {}
    // The sizes follow the back buffer: taken again after a reset or a size change.
    bool onDeviceReset() override;
    void captureSizes();

    static void beginPass(float width, float height, wsShaderFXAA& shader);
    static void setFinalTone(const float* tone, wsShaderFXAA& shader);

    // These four-float vertex and pixel size records start at zero until the sizes are captured.
    float vertexInfo[4] = {};
    float pixelInfo[4] = {};
    hostgpu::ConstantHandle worldViewProjection, vertexBufferInfo, pixelBufferInfo, finalTone;
};

class wsShaderRearView : public wsShader {
public:
    // The meaning of the boolean passed here is decided by the unshown constructor.
    wsShaderRearView(wsShaderManager& manager, bool flag);
    const char* name() const override { return "RearView"; }
    void begin(wsRenderView& view) override;
    // Here the last argument is named as a view tag rather than the selector or piece that other
    // shaders take.
    void setObject(const hostgpu::Matrix& matrix, wsVisualContext* context, wsShaderMaterial* material, int32_t viewTag) override;

    hostgpu::ConstantHandle worldViewProjection;
};

class wsShaderDebug : public wsShader {
public:
    // The RGBA colour passed here is stored in `colour`. The pair index selects the shader pair,
    // as with the other shaders.
    wsShaderDebug(wsShaderManager& manager, float r, float g, float b, float a, int32_t pair);
    const char* name() const override { return "Debug"; }
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t index) override;

    float colour[4];
    // The view-projection matrix is kept on the object beside the colour and the three constant
    // handles.
    hostgpu::Matrix viewProjection;
    hostgpu::ConstantHandle worldViewProjection, diffuse, textureDims;
};
