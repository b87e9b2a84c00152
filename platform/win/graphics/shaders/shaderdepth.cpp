/*
 * Sets up per-pass constants and textures for the shaders that do not draw the lit colour image:
 * shadow-map casters, shadow receivers, depth writers and normal-and-diffuse writers. Each
 * constructor looks up its constant handles by name and binds the shared handles. For the casters
 * and writers, begin() binds the pair and caches the view's view-projection, and setObject()
 * multiplies each object's world matrix by it. Call begin() for the current view before
 * setObject(); otherwise the identity matrix set at construction, or a stale view, is used.
 */
#include "platform/win/graphics/shaders/shaderdepth.h"

#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadermanager.h"

using namespace hostgpu;

// --- ShadowGen --------------------------------------------------------------

wsShaderShadowGen::wsShaderShadowGen(wsShaderManager& manager, int32_t pairIndex) : wsShader(manager, pairIndex) {
    viewProjection = Matrix::identity();
    worldViewProjection = vs("matWorldViewProj");
    skinMatrixArray = vs("skinMatrixArray");
    bindCommonHandles(*this);
}

const char* wsShaderShadowGen::name() const {
    switch (pair) {
        case 104: return "ShadowGen";
        case 106: return "ShadowGenSkinned";
        case 108: return "ShadowGenAlpha";
        default: return "Invalid";
    }
}

void wsShaderShadowGen::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
}

// Multiplies the object's world matrix by the view-projection that begin() cached. Context,
// material and piece are ignored.
void wsShaderShadowGen::setObject(const Matrix& world, wsVisualContext*, wsShaderMaterial*, int32_t) {
    setVertexMatrix(worldViewProjection, matrixMultiply(world, viewProjection));
}

// --- ShadowDraw -------------------------------------------------------------

wsShaderShadowDraw::wsShaderShadowDraw(wsShaderManager& manager, int32_t pairIndex) : wsShader(manager, pairIndex) {
    worldViewProjection = vs("matWorldViewProj");
    texelOffsetHandle = vs("texelOffset");
    channelHandle = ps("shadowChannel");
    // Pairs 109..115 serve kinds 83..89: channels alpha, red, green, alpha, red, green, blue.
    static const int kChannel[7] = {3, 0, 1, 3, 0, 1, 2};
    // Example: pair 113 gives i = 4 and kChannel[4] = 0, so channel becomes (1, 0, 0, 0) and red
    // is read. A pair outside 109..115 keeps the default (0, 0, 0, 1).
    const int32_t i = pairIndex - 109;
    if (i >= 0 && i < 7) {
        // Cleared first so that exactly one component is 1; this also overwrites the default alpha
        // of 1.
        for (float& c : channel) c = 0.0f;
        channel[kChannel[i]] = 1.0f;
    }
    bindCommonHandles(*this);
}

const char* wsShaderShadowDraw::name() const {
    switch (pair) {
        case 109: return "ShadowDraw";
        case 112: return "ShadowDrawStencil";
        case 115: return "ShadowDrawAmbient";
        default: return "Invalid";
    }
}

// Nothing is cached here. The view-projection alone goes into matWorldViewProj, and the two texel
// offsets are padded with zeros to make a four-float vector.
void wsShaderShadowDraw::begin(wsRenderView& view) {
    bindPair();
    setVertexMatrix(worldViewProjection, view.viewProjection);
    setVertexVector(texelOffsetHandle, texelOffset[0], texelOffset[1], 0, 0);
    setPixelVector(channelHandle, channel);
    setFogConstants(0, *this, view);
}

// --- DepthWrite -------------------------------------------------------------

void wsWriteWorldAndRotation(wsShader& s, ConstantHandle world, ConstantHandle rotation, const Matrix& w) {
    // The world matrix always goes out transposed. The rotation rows are skipped when the shader
    // has no matWorldRot handle or no vertex constant table.
    s.setVertexMatrixTranspose(world, w);
    if (!rotation || !s.vertexTable) return;
    // These are the upper-left 3x3 of the world matrix, one row per vector with w = 0, uploaded as
    // three consecutive vectors.
    const float rows[3][4] = {{w.m[0][0], w.m[0][1], w.m[0][2], 0}, {w.m[1][0], w.m[1][1], w.m[1][2], 0}, {w.m[2][0], w.m[2][1], w.m[2][2], 0}};
    s.vertexTable->setVectorArray(s.renderDevice().device, rotation, &rows[0][0], 3);
}

wsShaderDepthWrite::wsShaderDepthWrite(wsShaderManager& manager, int32_t pairIndex, const char* nameText)
    : wsShader(manager, pairIndex), shaderName(nameText) {
    viewProjection = Matrix::identity();
    worldViewProjection = vs("matWorldViewProj");
    world = vs("matWorld");
    worldRotation = vs("matWorldRot");
    bindCommonHandles(*this);
}

void wsShaderDepthWrite::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
}

void wsShaderDepthWrite::setObject(const Matrix& w, wsVisualContext*, wsShaderMaterial* material, int32_t) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    wsWriteWorldAndRotation(*this, world, worldRotation, w);
    // Pairs 178..182 (DepthNormalMap1Write to Map5Write) bind material texture k on stage k, for k
    // = 1..5. For example, pair 180 gives k = 3. With no material that stage is set to null; the
    // other pairs leave textures untouched.
    if (pair >= 178 && pair <= 182) {
        const uint32_t k = uint32_t(pair - 177);
        device->setTexture(k, material ? material->textures[k] : nullptr);
    }
}

// --- NormalDiffuseWrite -----------------------------------------------------

wsShaderNormalDiffuseWrite::wsShaderNormalDiffuseWrite(wsShaderManager& manager, int32_t pairIndex, int32_t stage1Slot, int32_t stage2Slot,
                                                       const char* nameText)
    : wsShader(manager, pairIndex), shaderName(nameText), stageSlots{0, stage1Slot, stage2Slot} {
    viewProjection = Matrix::identity();
    worldViewProjection = vs("matWorldViewProj");
    world = vs("matWorld");
    worldRotation = vs("matWorldRot");
    bindCommonHandles(*this);
}

void wsShaderNormalDiffuseWrite::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
}

void wsShaderNormalDiffuseWrite::setObject(const Matrix& w, wsVisualContext*, wsShaderMaterial* material, int32_t) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    wsWriteWorldAndRotation(*this, world, worldRotation, w);
    // With no material nothing is bound, so every stage keeps whatever texture the previous draw
    // left.
    if (!material) return;
    for (uint32_t stage = 0; stage < 3; ++stage) {
        // A slot outside 0..7, such as -1, leaves that stage untouched. Example:
        // NormalDiffuseWrite20 has slots {0, 2, -1}, so stage 0 gets texture 0, stage 1 gets
        // texture 2 and stage 2 is skipped.
        const int32_t slot = stageSlots[stage];
        if (slot >= 0 && slot < 8) device->setTexture(stage, material->textures[slot]);
    }
}
