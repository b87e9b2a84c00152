// wsShader: the base of every shader object. It wraps one vertex/pixel pair
// of the shader manager with the pair's two constant tables, and sets the
// constants most shaders share (reposition, fog, shadow map, alpha, the
// common material colours, the skinning palette). Subclasses add their own
// constants and states; everything that draws calls shaders only through
// the virtual operations here.
#pragma once

#include <cstdint>

#include "platform/host/gpu/device.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/graphics/shaders/shadermaterial.h"
#include "platform/win/graphics/shaders/shadersources.h"

class wsRenderDevice;
class wsShaderManager;
class wsVisualContext;
struct wsRenderView;

class wsShader {
public:
    // Takes the pair's shaders and tables (not owned) from the manager; a
    // pair outside 0..197 leaves them null.
    wsShader(wsShaderManager& manager, int32_t pair);
    virtual ~wsShader() = default;
    wsShader(const wsShader&) = delete;
    wsShader& operator=(const wsShader&) = delete;

    // Virtual operations, in slot order.
    virtual const char* name() const = 0;  // null: a shader without a name
    virtual uint8_t sortPriority() const { return 0; }
    virtual void onLevelBegin() {}
    virtual void onLevelEnd() {}
    virtual void classifyMaterial(wsShaderMaterial& /*material*/) {}
    virtual bool needsModelPreparation() const { return false; }
    virtual bool needsZWriteItem() const { return false; }
    virtual void bindMaterialParameters(wsShaderMaterial& material);
    virtual void prepareForModel(const void* /*model*/) {}
    virtual void begin(wsRenderView& view) = 0;
    // Per-draw constants. `index` is the piece for 3D shaders and the
    // projection selector (or view tag) for the screen shaders.
    virtual void setObject(const hostgpu::Matrix& /*world*/, wsVisualContext* /*context*/, wsShaderMaterial* /*material*/,
                           int32_t /*index*/) {}
    virtual void setTextureMatrix(const hostgpu::Matrix& /*matrix*/) {}
    virtual void setAlpha(float alpha);
    virtual void setTextureAnimation(const wsMeshAnimationSource* /*model*/, uint32_t /*mesh*/, float /*time*/) {}
    virtual void setAlphaFromAnimation(const wsMeshAnimationSource* model, uint32_t mesh, float time, float alpha);
    // The skinning palette of the mesh being drawn; `mesh` is its skin
    // number in the model and `context` the drawing visual's context.
    virtual void setSkinMatrices(const hostgpu::Matrix* matrices, uint32_t count, uint32_t mesh = 0,
                                 wsVisualContext* context = nullptr);
    virtual void end() {}
    virtual void onDeviceLost() {}
    virtual bool onDeviceReset() { return true; }

    // The handle of the top-level constant of exactly that name (case
    // matters); null without a table or without such a constant.
    static hostgpu::ConstantHandle findConstant(const char* name, const hostgpu::ConstantTable* table);
    // Fills the common handles below.
    static void bindCommonHandles(wsShader& shader);
    // Sends a material's parameter values; skipped when the same material
    // was applied last for the same handle slot, unless forced.
    static void applyMaterialParameters(wsShader& shader, const wsShaderMaterial* material, bool force);
    // Forgets the material applied last: the passes call it at every bind.
    static void resetMaterialCache();
    // The fog constants from the view's fog record 0 or 1.
    static void setFogConstants(int32_t fogIndex, wsShader& shader, const wsRenderView& view);
    static void disableFog(wsShader& shader);
    // Binds the shadow map for a drawn object (the blank texture without one).
    static void setShadowMap(const wsShadowObject* shadowObject, wsShader& shader);

    // How the visual side answers for a context; null hooks answer none.
    static const wsShadowObject* (*shadowObjectOf)(wsVisualContext* context);
    static wsShaderOverrides* (*overridesOf)(wsVisualContext* context);

    // Constant writers that skip null handles.
    void setVertexFloat(hostgpu::ConstantHandle h, float v);
    void setPixelFloat(hostgpu::ConstantHandle h, float v);
    void setVertexVector(hostgpu::ConstantHandle h, const float* v);
    void setPixelVector(hostgpu::ConstantHandle h, const float* v);
    void setVertexVector(hostgpu::ConstantHandle h, float x, float y, float z, float w);
    void setPixelVector(hostgpu::ConstantHandle h, float x, float y, float z, float w);
    void setVertexMatrix(hostgpu::ConstantHandle h, const hostgpu::Matrix& m);
    void setPixelMatrix(hostgpu::ConstantHandle h, const hostgpu::Matrix& m);
    void setVertexMatrixTranspose(hostgpu::ConstantHandle h, const hostgpu::Matrix& m);
    // Binds the pair's two shaders on the device.
    void bindPair();

    wsRenderDevice& renderDevice() const { return *device; }
    int32_t pairIndex() const { return pair; }

    hostgpu::Shader* vertexShader = nullptr;
    hostgpu::Shader* pixelShader = nullptr;
    int32_t handleSlot = 0;
    hostgpu::ConstantTable* vertexTable = nullptr;
    hostgpu::ConstantTable* pixelTable = nullptr;

    hostgpu::ConstantHandle repositionVertex = nullptr;
    hostgpu::ConstantHandle repositionPixel = nullptr;
    hostgpu::ConstantHandle fogParams = nullptr;
    hostgpu::ConstantHandle fogColour = nullptr;
    hostgpu::ConstantHandle fogHeightParams = nullptr;
    hostgpu::ConstantHandle shadowMapPos = nullptr;
    hostgpu::ConstantHandle alphaValue = nullptr;
    hostgpu::ConstantHandle specularScale = nullptr;
    hostgpu::ConstantHandle specularPower = nullptr;
    hostgpu::ConstantHandle ambientColour = nullptr;
    hostgpu::ConstantHandle diffuseColour = nullptr;
    hostgpu::ConstantHandle specularColour = nullptr;
    hostgpu::ConstantHandle maskColour = nullptr;
    hostgpu::ConstantHandle shadowColour = nullptr;
    hostgpu::ConstantHandle skinMatrixArray = nullptr;

protected:
    hostgpu::ConstantHandle vs(const char* name) const { return findConstant(name, vertexTable); }
    hostgpu::ConstantHandle ps(const char* name) const { return findConstant(name, pixelTable); }

    wsRenderDevice* device;
    int32_t pair;

private:
    // The material-constant cache: the material applied last and its slot.
    static const wsShaderMaterial* lastMaterial;
    static int32_t lastSlot;
};

// The shader of the debug primitives and of several simple renderers.
class wsShaderDrawPrim : public wsShader {
public:
    wsShaderDrawPrim(wsShaderManager& manager, int32_t pair);
    const char* name() const override { return "DrawPrim"; }
    void begin(wsRenderView& view) override;
    void setObject(const hostgpu::Matrix& world, wsVisualContext* context, wsShaderMaterial* material, int32_t index) override;

    hostgpu::Matrix viewProjection;
    hostgpu::ConstantHandle textureMatrix = nullptr;
    hostgpu::ConstantHandle worldViewProjection = nullptr;
    hostgpu::ConstantHandle world = nullptr;
    hostgpu::ConstantHandle inverseProjection = nullptr;
    hostgpu::ConstantHandle inverseViewProjection = nullptr;
    hostgpu::ConstantHandle softness = nullptr;
    hostgpu::ConstantHandle distortionScale = nullptr;
};

// The blank texture on stage 15 with the shadow-map filters.
void wsBindBlankShadowStage(wsRenderDevice& device);
// "g_widthHeight" = (w, h, 2/w, 2/h) of the post-processing target size
// (the back buffer without a post-processing manager); zeros for the
// divided terms of a zero size.
void wsWriteWidthHeight(wsShader& shader, hostgpu::ConstantHandle handle, const wsRenderDevice& device);
