/*
 * Implements the base shader's constant plumbing. A shader copies its vertex/pixel pair and
 * constant tables from the manager and looks each constant handle up by name once. After that it
 * writes values through setters that skip null handles and tables, so a pair without some constant
 * is passed over quietly. Material parameters are first linked to handles per handle slot by
 * bindMaterialParameters and later uploaded by applyMaterialParameters, whose last-material cache
 * is static and so shared by every shader. wsShaderDrawPrim shows the usual order: handles in the
 * constructor, view constants and bindPair in begin, then per-object matrices and the shadow map
 * in setObject.
 */
#include "platform/win/graphics/shaders/shader.h"

#include <cstring>
#include <strings.h>

#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadermanager.h"

using namespace hostgpu;

// Static, so one cache spans every shader instance; a non-null material never equals the cleared
// null pointer, so the first apply after a reset always uploads.
const wsShaderMaterial* wsShader::lastMaterial = nullptr;
int32_t wsShader::lastSlot = -1;
// While these hooks are null, setObject passes a null shadow object, and setShadowMap then binds
// the blank texture.
const wsShadowObject* (*wsShader::shadowObjectOf)(wsVisualContext*) = nullptr;
wsShaderOverrides* (*wsShader::overridesOf)(wsVisualContext*) = nullptr;

wsShader::wsShader(wsShaderManager& manager, int32_t pairIndex) : device(&manager.device), pair(pairIndex) {
    // A negative or too-large pair returns before the manager is touched, leaving shaders and
    // tables null; every setter then writes nothing because of its table check.
    if (pairIndex < 0 || uint32_t(pairIndex) >= kShaderPairCount) return;
    const wsShaderPair& p = manager.pair(uint32_t(pairIndex));
    vertexShader = p.vertexShader;
    vertexTable = p.vertexTable;
    pixelShader = p.pixelShader;
    pixelTable = p.pixelTable;
}

// Walks indices 0..count-1 and returns the first handle whose name compares equal, so with
// duplicate names the lowest index wins; null entries are skipped.
ConstantHandle wsShader::findConstant(const char* name, const ConstantTable* table) {
    if (!name || !table) return nullptr;
    const uint32_t count = table->getConstantCount();
    for (uint32_t i = 0; i < count; ++i) {
        ConstantHandle h = table->getConstant(i);
        if (h && h->name == name) return h;
    }
    return nullptr;
}

// Any name absent from its table leaves that handle null, which the setters treat as "write
// nothing"; g_repositionParams is looked up in both tables because either stage may declare it.
void wsShader::bindCommonHandles(wsShader& s) {
    s.repositionVertex = findConstant("g_repositionParams", s.vertexTable);
    s.repositionPixel = findConstant("g_repositionParams", s.pixelTable);
    s.fogParams = findConstant("gFogParams", s.pixelTable);
    s.fogColour = findConstant("gFogColour", s.pixelTable);
    s.fogHeightParams = findConstant("gFogHeightParams", s.pixelTable);
    s.alphaValue = findConstant("alphaValue", s.pixelTable);
    s.specularScale = findConstant("g_specularScale", s.pixelTable);
    s.specularPower = findConstant("g_specularPower", s.pixelTable);
    s.ambientColour = findConstant("g_ambientColor", s.pixelTable);
    s.diffuseColour = findConstant("g_diffuseColor", s.pixelTable);
    s.specularColour = findConstant("g_specularColor", s.pixelTable);
    s.shadowMapPos = findConstant("shadowMapPos", s.vertexTable);
    s.maskColour = findConstant("maskColor", s.pixelTable);
    s.shadowColour = findConstant("shadowColor", s.pixelTable);
    s.skinMatrixArray = findConstant("skinMatrixArray", s.vertexTable);
}

// Slots outside 0..3 bind nothing. Names are matched ignoring case, the first match stops the
// inner loop, and names whose handle is null are skipped, so a handle bound earlier in that slot
// by another shader stays in place.
void wsShader::bindMaterialParameters(wsShaderMaterial& material) {
    if (handleSlot < 0 || handleSlot > 3) return;
    const std::pair<const char*, ConstantHandle> names[] = {
        {"g_specularPower", specularPower}, {"g_specularScale", specularScale}, {"g_ambientColor", ambientColour},
        {"g_diffuseColor", diffuseColour},  {"g_specularColor", specularColour}, {"maskColor", maskColour},
        {"shadowColor", shadowColour},
    };
    for (uint32_t i = 0; i < material.parameterCount; ++i) {
        wsMaterialParameter& p = material.parameters[i];
        for (const auto& [name, handle] : names) {
            if (handle && strcasecmp(p.name, name) == 0) {
                p.pixelHandles[handleSlot] = handle;
                break;
            }
        }
    }
}

void wsShader::resetMaterialCache() {
    lastMaterial = nullptr;
    lastSlot = -1;
}

// The cache is updated even on a forced call. Example: a slot-1 shader applies material A; a
// second unforced call with A from any slot-1 shader returns early, while a slot-2 shader uploads
// again.
void wsShader::applyMaterialParameters(wsShader& shader, const wsShaderMaterial* material, bool force) {
    if (!force) {
        if (!material || material->parameterCount == 0) return;
        if (material == lastMaterial && shader.handleSlot == lastSlot) return;
    }
    lastMaterial = material;
    lastSlot = shader.handleSlot;
    // A bad slot or a null material returns only after the cache has been updated.
    if (!material || shader.handleSlot < 0 || shader.handleSlot > 3) return;
    for (uint32_t i = 0; i < material->parameterCount; ++i) {
        const wsMaterialParameter& p = material->parameters[i];
        const ConstantHandle handles[2] = {p.pixelHandles[shader.handleSlot], p.vertexHandles[shader.handleSlot]};
        ConstantTable* tables[2] = {shader.pixelTable, shader.vertexTable};
        for (int t = 0; t < 2; ++t) {
            if (!handles[t] || !tables[t]) continue;
            // Type 2 sends value[0] as one float and types 3..5 send value as a vector; any other
            // type uploads nothing.
            if (p.type == 2)
                tables[t]->setFloat(shader.device->device, handles[t], p.value[0]);
            else if (p.type >= 3 && p.type <= 5)
                tables[t]->setVector(shader.device->device, handles[t], p.value);
        }
    }
}

void wsShader::setFogConstants(int32_t fogIndex, wsShader& s, const wsRenderView& view) {
    // Any index other than 1 selects record 0, so only records 0 and 1 are ever read.
    const int32_t i = fogIndex == 1 ? 1 : 0;
    s.setPixelVector(s.fogParams, view.fogParams[i]);
    s.setPixelVector(s.fogColour, view.fogColours[i]);
    s.setPixelVector(s.fogHeightParams, view.fogHeightParams[i]);
}

void wsShader::disableFog(wsShader& s) {
    s.setPixelVector(s.fogParams, 0, 0, 0, 0);
    s.setPixelVector(s.fogColour, 1, 1, 1, 1);
    // The height parameters get the largest finite float, the fog parameters zeros and the colour
    // white.
    s.setPixelVector(s.fogHeightParams, 3.4028235e38f, 3.4028235e38f, 0, 0);
}

// Uses the same stage and filters as setShadowMap, so stage 15 is set up the same way whether or
// not a shadow map is bound.
void wsBindBlankShadowStage(wsRenderDevice& rd) {
    rd.setTexture(15, rd.blankTexture);
    rd.setSamplerFilter(15, TEXF_LINEAR, TEXF_LINEAR, TEXF_LINEAR, 0.0f, 1);
}

void wsShader::setShadowMap(const wsShadowObject* object, wsShader& s) {
    if (!s.shadowMapPos) return;
    wsRenderDevice& rd = *s.device;
    int32_t index = -1;
    if (object) {
        // The radius goes in w as its reciprocal, and a zero radius sends 0 instead of dividing;
        // for example, radius 4 gives 0.25.
        const float r = object->radius != 0.0f ? 1.0f / object->radius : 0.0f;
        s.setVertexVector(s.shadowMapPos, object->position[0], object->position[1], object->position[2], r);
        // The object's map index is used only while the shadow-map set's current id equals the
        // object's mapId. Otherwise, or when the index is not below mapCount, the blank texture is
        // bound, although the position constant has already been written.
        if (rd.shadowMaps && rd.shadowMaps->currentMapId() == object->mapId) index = object->mapIndex;
    }
    Texture* texture = rd.blankTexture;
    if (index >= 0 && rd.shadowMaps && uint32_t(index) < rd.shadowMaps->mapCount()) texture = rd.shadowMaps->mapTexture(uint32_t(index));
    rd.setTexture(15, texture);
    rd.setSamplerFilter(15, TEXF_LINEAR, TEXF_LINEAR, TEXF_LINEAR, 0.0f, 1);
}

void wsShader::setAlpha(float alpha) { setPixelFloat(alphaValue, alpha); }

void wsShader::setAlphaFromAnimation(const wsMeshAnimationSource* model, uint32_t mesh, float time, float alpha) {
    if (!alphaValue) return;
    float factor = 1.0f;
    // Mesh animation flag bit 8 makes sampled property 3 the factor; for example, a sample of 0.5
    // with alpha 0.8 writes 0.4. Without the bit the alpha passes through unchanged.
    if (model && (model->meshAnimationFlags(mesh) & 8u) != 0) factor = model->sampleMeshProperty(mesh, 3, time);
    setPixelFloat(alphaValue, factor * alpha);
}

void wsShader::setSkinMatrices(const Matrix* matrices, uint32_t count, uint32_t, wsVisualContext*) {
    if (!skinMatrixArray || !matrices || count == 0 || !vertexTable) return;
    // More joints than the palette holds are cut to the palette.
    if (count > skinMatrixArray->elements) count = skinMatrixArray->elements;
    // The mesh and context arguments are not used here.
    vertexTable->setMatrixTransposeArray(device->device, skinMatrixArray, &matrices[0].m[0][0], count);
}

void wsShader::setVertexFloat(ConstantHandle h, float v) {
    if (h && vertexTable) vertexTable->setFloat(device->device, h, v);
}
void wsShader::setPixelFloat(ConstantHandle h, float v) {
    if (h && pixelTable) pixelTable->setFloat(device->device, h, v);
}
void wsShader::setVertexVector(ConstantHandle h, const float* v) {
    if (h && vertexTable) vertexTable->setVector(device->device, h, v);
}
void wsShader::setPixelVector(ConstantHandle h, const float* v) {
    if (h && pixelTable) pixelTable->setVector(device->device, h, v);
}
void wsShader::setVertexVector(ConstantHandle h, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    setVertexVector(h, v);
}
void wsShader::setPixelVector(ConstantHandle h, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    setPixelVector(h, v);
}
void wsShader::setVertexMatrix(ConstantHandle h, const Matrix& m) {
    if (h && vertexTable) vertexTable->setMatrix(device->device, h, &m.m[0][0]);
}
void wsShader::setPixelMatrix(ConstantHandle h, const Matrix& m) {
    if (h && pixelTable) pixelTable->setMatrix(device->device, h, &m.m[0][0]);
}
void wsShader::setVertexMatrixTranspose(ConstantHandle h, const Matrix& m) {
    if (h && vertexTable) vertexTable->setMatrixTranspose(device->device, h, &m.m[0][0]);
}

void wsShader::bindPair() {
    // Without a device object nothing is bound.
    if (!device->device) return;
    device->device->setVertexShader(vertexShader);
    device->device->setPixelShader(pixelShader);
}

// ---------------------------------------------------------------------------

wsShaderDrawPrim::wsShaderDrawPrim(wsShaderManager& manager, int32_t pairIndex) : wsShader(manager, pairIndex) {
    // Stays identity until begin, so a setObject before begin multiplies by identity.
    viewProjection = Matrix::identity();
    worldViewProjection = vs("matWorldViewProj");
    textureMatrix = vs("gMtxTexture");
    world = vs("matWorld");
    inverseProjection = ps("matInvProj");
    inverseViewProjection = ps("matInvViewProj");
    softness = ps("g_softness");
    distortionScale = ps("g_distortionScale");
    bindCommonHandles(*this);
}

void wsShaderDrawPrim::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    // Starts as the view-projection alone, so prims drawn without setObject are placed by it
    // directly.
    setVertexMatrix(worldViewProjection, viewProjection);
    setVertexMatrix(textureMatrix, Matrix::identity());
    setPixelMatrix(inverseProjection, view.inverseProjection);
    setPixelMatrix(inverseViewProjection, view.inverseViewProjection);
    setPixelFloat(softness, 1.0f);
    setPixelFloat(distortionScale, 1.0f);
    setVertexMatrixTranspose(world, Matrix::identity());
    bindPair();
    setVertexVector(repositionVertex, view.repositionParams);
    setPixelVector(repositionPixel, view.repositionParams);
    // DrawPrim always uses fog record 0.
    setFogConstants(0, *this, view);
}

void wsShaderDrawPrim::setObject(const Matrix& worldMatrix, wsVisualContext* context, wsShaderMaterial*, int32_t) {
    // The world matrix is multiplied on the left of the stored view-projection from begin.
    setVertexMatrix(worldViewProjection, matrixMultiply(worldMatrix, viewProjection));
    setVertexMatrixTranspose(world, worldMatrix);
    // With a context, setShadowMap returns at once when shadowMapPos is null; without a context,
    // the blank stage is bound whatever handles the shader has.
    if (context)
        setShadowMap(shadowObjectOf ? shadowObjectOf(context) : nullptr, *this);
    else
        wsBindBlankShadowStage(*device);
}
