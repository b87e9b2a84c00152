/*
 * Implements the general 3D material shader and the decal shader. wsShaderBasic3d's constructor
 * resolves its handles and creates an occlusion query when the pair has a lightColour constant;
 * the sky and additive flags and pairs 56, 59, 66 and 116 switch on extra behaviour. Each pass,
 * begin writes view, light and default material constants, setObject writes per-object matrices,
 * overrides, render states and material parameters, and end restores the states setObject changed
 * and closes a begun query. For pair 59 a haze texture set is loaded lazily in prepareForModel
 * through external hooks, published under hazeLock with atomics, and released at level end and on
 * destruction.
 */
#include "platform/win/graphics/shaders/shaderbasic3d.h"

#include <cstdio>
#include <strings.h>

#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadermanager.h"

using namespace hostgpu;

// With acquireHazeSet null, prepareForModel finds no texture and records a failure.
hostgpu::Texture* (*wsShaderBasic3d::acquireHazeSet)(const char*, void**) = nullptr;
void (*wsShaderBasic3d::releaseHazeSet)(void*) = nullptr;
// Kept as it is: the projected additive material asks for a set with an
// empty name, so the request fails and the failed flag stops retries.
const char* wsShaderBasic3d::hazeSetName = "";

namespace {

// Starts from the back-buffer size; when a post-effect target set exists, its targetSize writes
// into both values.
void postEffectSize(const wsRenderDevice& rd, float& w, float& h) {
    uint32_t tw = rd.presentParams.backBufferWidth, th = rd.presentParams.backBufferHeight;
    if (rd.postEffectTargets) rd.postEffectTargets->targetSize(tw, th);
    w = float(tw);
    h = float(th);
}

}  // namespace

void wsWriteWidthHeight(wsShader& s, ConstantHandle h, const wsRenderDevice& rd) {
    if (!h) return;
    float w, hh;
    postEffectSize(rd, w, hh);
    // A zero size sends zeros for the divided terms.
    s.setPixelVector(h, w, hh, w != 0.0f ? 2.0f / w : 0.0f, hh != 0.0f ? 2.0f / hh : 0.0f);
}

// slot becomes handleSlot, so parameters bound by this shader land in that slot; onDeviceReset
// runs last so the query exists from construction when it can be created.
wsShaderBasic3d::wsShaderBasic3d(wsShaderManager& manager, int32_t pairIndex, bool isSky, bool isAdditive, const char* nameText,
                                 int32_t slot)
    : wsShader(manager, pairIndex), sky(isSky), additive(isAdditive), shaderName(nameText) {
    handleSlot = slot;
    viewProjection = lastWorldViewProjection = Matrix::identity();
    worldViewProjection = vs("matWorldViewProj");
    world = vs("matWorld");
    worldInverse = vs("matWorldInverse");
    cameraPos = vs("cameraPos");
    lightDir = vs("lightDir");
    textureTransform = vs("textureTransform");
    textureTranslation = vs("textureTranslation");
    projectionTransform = vs("projectionTransform");
    projectionTranslation = vs("projectionTranslation");
    distortOffset = vs("g_distortOffset");
    lightAmbient = ps("lightAmbient");
    lightDiffuse = ps("lightDiffuse");
    lightSpecular = ps("lightSpecular");
    lightColour = ps("lightColour");
    illuminateColour = ps("g_illuminateColor");
    outerEdgeColour = ps("g_outerEdgeColor");
    innerScale = ps("g_innerScale");
    dynamicColour = ps("g_dynamicColor");
    distortScale = ps("g_distortScale");
    inverseProjection = ps("matInvProj");
    inverseViewProjection = ps("matInvViewProj");
    widthHeight = ps("g_widthHeight");
    bindCommonHandles(*this);
    onDeviceReset();
}

// Called from the destructor, onLevelEnd runs this class's version, so both the query and any haze
// set are released.
wsShaderBasic3d::~wsShaderBasic3d() {
    releaseQuery();
    onLevelEnd();
}

void wsShaderBasic3d::releaseQuery() {
    if (query) query->release();
    query = nullptr;
    // Clearing the flags stops a later setObject or end from driving a query that has been
    // released.
    issued = begun = false;
}

void wsShaderBasic3d::onDeviceLost() { releaseQuery(); }

bool wsShaderBasic3d::onDeviceReset() {
    // Only shaders with a lightColour constant get a query, and an existing query is kept. Without
    // a device, or when creation fails, query stays null and false is returned, so setObject and
    // end skip all query work.
    if (!lightColour || query) return true;
    if (!device->device || failed(device->device->createQuery(QUERY_OCCLUSION, &query))) {
        query = nullptr;
        return false;
    }
    return true;
}

void wsShaderBasic3d::onLevelEnd() {
    // The set is released while the lock is still held. Clearing the failed flag lets the next
    // level try the load again.
    std::lock_guard<std::mutex> lock(hazeLock);
    void* set = hazeSet;
    hazeSet = nullptr;
    haze.store(nullptr);
    hazeFailedFlag.store(false);
    if (set && releaseHazeSet) releaseHazeSet(set);
}

void wsShaderBasic3d::classifyMaterial(wsShaderMaterial& material) {
    // The checks run in order, so additive overrides the pair-based classes; for example, an
    // additive pair 66 ends with drawClass 3. Other shaders leave the material unchanged.
    if (pair == 66) material.drawClass = 1;
    if (pair == 116) material.drawClass = 4;
    if (additive) material.drawClass = 3;
}

// Binds this shader's own names first, then the base class names; unlike the base loop there is no
// break, and distortOffset goes into the vertex handles.
void wsShaderBasic3d::bindMaterialParameters(wsShaderMaterial& material) {
    if (handleSlot >= 0 && handleSlot <= 3) {
        for (uint32_t i = 0; i < material.parameterCount; ++i) {
            wsMaterialParameter& p = material.parameters[i];
            const std::pair<const char*, ConstantHandle> pixelNames[] = {
                {"g_innerScale", innerScale}, {"g_illuminateColor", illuminateColour}, {"g_outerEdgeColor", outerEdgeColour},
                {"g_distortScale", distortScale}};
            for (const auto& [n, h] : pixelNames)
                if (h && strcasecmp(p.name, n) == 0) p.pixelHandles[handleSlot] = h;
            if (distortOffset && strcasecmp(p.name, "g_distortOffset") == 0) p.vertexHandles[handleSlot] = distortOffset;
        }
    }
    wsShader::bindMaterialParameters(material);
}

// Texture and set are stored together under the lock, so onLevelEnd always takes the set that
// matches the published texture.
void wsShaderBasic3d::publishHaze(Texture* texture, void* set) {
    std::lock_guard<std::mutex> lock(hazeLock);
    hazeSet = set;
    haze.store(texture);
}

void wsShaderBasic3d::prepareForModel(const void*) {
    // Only pair 59 loads, and at most once per level: a loaded texture or a recorded failure skips
    // the load.
    if (pair != 59 || haze.load() || hazeFailedFlag.load()) return;
    char path[256];
    std::snprintf(path, sizeof path, "graphics/%s/batchTextures.brres", hazeSetName ? hazeSetName : "");
    void* set = nullptr;
    Texture* texture = acquireHazeSet ? acquireHazeSet(path, &set) : nullptr;
    // A set returned without a texture is released, and the failed flag stops retries until
    // onLevelEnd clears it.
    if (!texture) {
        if (set && releaseHazeSet) releaseHazeSet(set);
        hazeFailedFlag.store(true);
        return;
    }
    publishHaze(texture, set);
}

void wsShaderBasic3d::begin(wsRenderView& view) {
    wsRenderDevice& rd = *device;
    viewProjection = view.viewProjection;
    bindPair();
    setPixelMatrix(inverseProjection, view.inverseProjection);
    setPixelMatrix(inverseViewProjection, view.inverseViewProjection);
    // The eye position is row 3 of the camera matrix, and the light direction is sent negated.
    const elVec3& eye = view.camera.row[3];
    setVertexVector(cameraPos, eye.x, eye.y, eye.z, 0.0f);
    setVertexVector(lightDir, -view.lightDirections[0][0], -view.lightDirections[0][1], -view.lightDirections[0][2], 0.0f);
    setPixelVector(lightAmbient, view.ambientColours[0]);
    setPixelVector(lightDiffuse, view.diffuseColours[0]);
    setPixelVector(lightSpecular, view.specularColours[0]);
    setVertexVector(textureTransform, 1, 0, 0, 1);
    setVertexVector(textureTranslation, 0, 0, 0, 0);
    setPixelFloat(specularScale, 1.0f);
    setPixelVector(specularColour, 1, 1, 1, 1);
    setPixelFloat(specularPower, 16.0f);
    // All default to white, and the other defaults are identity transforms and zero offsets, so an
    // object whose material sets none of these draws with neutral values.
    for (ConstantHandle h : {lightColour, maskColour, illuminateColour, outerEdgeColour, shadowColour, dynamicColour})
        setPixelVector(h, 1, 1, 1, 1);
    setPixelFloat(innerScale, 4.0f);
    setVertexVector(projectionTransform, 1, 0, 0, 1);
    setVertexVector(projectionTranslation, 0, 0, 0, 0);
    setVertexVector(distortOffset, 0, 0, 0, 0);
    setPixelVector(distortScale, 0, 0, 0, 0);
    setPixelVector(repositionPixel, view.repositionParams);
    wsWriteWidthHeight(*this, widthHeight, rd);
    // Stage 11 is set only after the haze texture is loaded; before that it is left as it was.
    if (Texture* t = haze.load()) {
        rd.setTexture(11, t);
        rd.setSamplerFilter(11, TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE, 0.0f, 1);
    }
    // Only pair 56 gets depth target 0 on stage 12 plus clamp addressing on sampler 2.
    if (pair == 56) {
        rd.setTexture(12, rd.depthPassTargets[0]);
        rd.setSamplerFilter(12, TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE, 0.0f, 1);
        rd.setSamplerAddress(2, TADDRESS_CLAMP, TADDRESS_CLAMP);
    }
    // Sky shaders use fog record 1 and all others record 0.
    setFogConstants(sky ? 1 : 0, *this, view);
}

void wsShaderBasic3d::setObject(const Matrix& worldMatrix, wsVisualContext* context, wsShaderMaterial* material, int32_t) {
    wsRenderDevice& rd = *device;
    wsShaderOverrides* r = context && overridesOf ? overridesOf(context) : nullptr;
    lastWorldViewProjection = matrixMultiply(worldMatrix, viewProjection);
    setVertexMatrix(worldViewProjection, lastWorldViewProjection);
    setVertexMatrixTranspose(world, worldMatrix);
    if (worldInverse) {
        Matrix inverse = Matrix::identity();
        matrixInverse(worldMatrix, inverse);
        setVertexMatrixTranspose(worldInverse, inverse);
    }
    // Reset for every object so an earlier object's texture animation does not carry over;
    // setTextureAnimation called after setObject replaces these values.
    setVertexVector(textureTransform, 1, 0, 0, 1);
    setVertexVector(textureTranslation, 0, 0, 0, 0);
    if (r) {
        setVertexVector(projectionTransform, r->projectionTransform);
        setVertexVector(projectionTranslation, r->projectionOffset[0], r->projectionOffset[1], 0, 0);
    }
    // end restores source-alpha / inverse-source-alpha blending.
    if (additive) {
        rd.setRenderState(RS_SRCBLEND, BLEND_SRCCOLOR);
        rd.setRenderState(RS_DESTBLEND, BLEND_ONE);
    }
    // Query cycle with overrides present: the first object issues BEGIN and sets issued and begun,
    // and end issues END. Later objects poll getData, storing the pixel count in occlusionPixels
    // and clearing issued only on kOk, so no new BEGIN is issued until the previous result has
    // been read.
    if (lightColour) {
        rd.setRenderState(RS_ZWRITEENABLE, 0);
        if (r) {
            const float i = r->lightIntensity;
            setPixelVector(lightColour, i, i, i, 1);
            if (query) {
                if (issued) {
                    uint32_t pixels = 0;
                    if (query->getData(&pixels, sizeof pixels, 0) == kOk) {
                        r->occlusionPixels = pixels;
                        issued = false;
                    }
                } else {
                    query->issue(ISSUE_BEGIN);
                    issued = begun = true;
                }
            }
        }
    }
    // Writes 128 into stencil bit 128 for every pixel drawn, whatever the stencil held; end turns
    // stenciling off again.
    if (sky) {
        rd.setRenderState(RS_STENCILENABLE, 1);
        rd.setRenderState(RS_STENCILFUNC, CMP_ALWAYS);
        rd.setRenderState(RS_STENCILREF, 128);
        rd.setRenderState(RS_STENCILMASK, 128);
        rd.setRenderState(RS_STENCILWRITEMASK, 128);
        rd.setRenderState(RS_STENCILPASS, STENCILOP_REPLACE);
    }
    if (r) setPixelVector(dynamicColour, r->dynamicColour);
    if (context) setShadowMap(shadowObjectOf ? shadowObjectOf(context) : nullptr, *this);
    // Unforced, so drawing the same material again from the same slot skips the upload.
    if (material) applyMaterialParameters(*this, material, false);
}

// With a null model the identity transform and zero translation are sent.
void wsShaderBasic3d::setTextureAnimation(const wsMeshAnimationSource* model, uint32_t mesh, float time) {
    float transform[4] = {1, 0, 0, 1};
    float translation[2] = {0, 0};
    if (model) model->sampleTextureAnimation(mesh, time, transform, translation);
    setVertexVector(textureTransform, transform);
    setVertexVector(textureTranslation, translation[0], translation[1], 0, 0);
}

// Undoes only the states that this shader's flags made setObject change.
void wsShaderBasic3d::end() {
    wsRenderDevice& rd = *device;
    if (sky) rd.setRenderState(RS_STENCILENABLE, 0);
    if (additive) {
        rd.setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        rd.setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    }
    if (lightColour) rd.setRenderState(RS_ZWRITEENABLE, 1);
    if (begun && query) {
        query->issue(ISSUE_END);
        begun = false;
    }
}

// ---------------------------------------------------------------------------

wsShaderDecal::wsShaderDecal(wsShaderManager& manager) : wsShader(manager, 118) {
    worldViewProjection = vs("matWorldViewProj");
    bindCommonHandles(*this);
}

void wsShaderDecal::begin(wsRenderView& view) {
    wsRenderDevice& rd = *device;
    setVertexMatrix(worldViewProjection, view.viewProjection);
    bindPair();
    // Each filter direction becomes anisotropic only when a limit is set and the device caps
    // support it, otherwise linear; the mip filter is always linear.
    const bool anisotropy = rd.maxAnisotropyLimit != 0;
    const uint32_t minFilter = anisotropy && (rd.caps.textureFilterCaps & PTFILTERCAPS_MINFANISOTROPIC) ? TEXF_ANISOTROPIC : TEXF_LINEAR;
    const uint32_t magFilter = anisotropy && (rd.caps.textureFilterCaps & PTFILTERCAPS_MAGFANISOTROPIC) ? TEXF_ANISOTROPIC : TEXF_LINEAR;
    // Kept: the decal samples with a maximum anisotropy of 1.
    rd.setSamplerFilter(0, minFilter, magFilter, TEXF_LINEAR, 0.0f, 1);
    // Decals use fog record 0.
    setFogConstants(0, *this, view);
}
