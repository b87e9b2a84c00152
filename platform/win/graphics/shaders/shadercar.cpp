#include "platform/win/graphics/shaders/shadercar.h"

#include <strings.h>

#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice.h"

using namespace hostgpu;

wsShaderSurface::wsShaderSurface(wsShaderManager& manager, int32_t pairIndex, int32_t slot) : wsShader(manager, pairIndex) {
    handleSlot = slot;
    viewProjection = Matrix::identity();
    worldViewProjection = vs("matWorldViewProj");
    world = vs("matWorld");
    bindCommonHandles(*this);
}

void wsShaderSurface::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    setVertexVector(repositionVertex, view.repositionParams);
    setPixelVector(repositionPixel, view.repositionParams);
    setFogConstants(0, *this, view);
}

void wsShaderSurface::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial* material, int32_t) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    setVertexMatrixTranspose(world, w);
    if (context) setShadowMap(shadowObjectOf ? shadowObjectOf(context) : nullptr, *this);
    if (material) applyMaterialParameters(*this, material, false);
}

wsShaderCarPaint::wsShaderCarPaint(wsShaderManager& manager, int32_t paintLayer) : wsShaderSurface(manager, 128, 0), layer(paintLayer) {}

wsShaderCarLivery::wsShaderCarLivery(wsShaderManager& manager, int32_t slot, int32_t pairIndex) : wsShaderSurface(manager, pairIndex, slot) {
    switch (pairIndex) {
        case 119: variant = 0; break;
        case 120: variant = 1; break;
        case 121: variant = 2; break;
        case 122: case 194: variant = 3; break;
        case 123: case 195: variant = 4; break;
        case 124: case 191: variant = 5; break;
        case 126: case 193: variant = 6; break;
        case 125: case 192: variant = 7; break;
        case 127: variant = 8; break;
        default: variant = -1; break;
    }
}

const char* wsShaderCarLivery::name() const {
    static const char* const names[9] = {"CarLivery",      "CarLiveryDamage", "CarLiveryDamageSkinned", "CarPaintDamage",       "CarPaintDamageSkinned",
                                         "CarMetal",       "CarMetalNormal",  "CarMetalSkinned",        "CarMetalNormalSkinned"};
    return variant >= 0 && variant < 9 ? names[variant] : "Invalid";
}


// ---------------------------------------------------------------------------

void wsBorrowedTarget::borrow(const wsRenderDevice& rd) {
    if (texture || !rd.postEffectTargets) return;
    texture = rd.postEffectTargets->firstTargetTexture();
    if (texture) texture->addRef();
}

void wsBorrowedTarget::release() {
    if (texture) texture->release();
    texture = nullptr;
}

void wsMarkMaterialIndex(wsShaderMaterial& material) {
    for (uint32_t i = 0; i < material.parameterCount; ++i)
        if (strcasecmp(material.parameters[i].name, "g_materialIndex") == 0 && material.parameters[i].value[0] >= 1.0f)
            material.flags |= wsShaderMaterial::flagMaterialIndex;
}

wsShaderCarGlass::wsShaderCarGlass(wsShaderManager& manager, bool isBlack, bool isClear)
    : wsShaderSurface(manager, 129, 0), black(isBlack), clear(isClear) {
    cameraPos = vs("vCameraPos");
    inverseView = vs("matInvView");
    diffuse = ps("diffuse");
    reflectiveness = ps("reflectiveness");
}

void wsShaderCarGlass::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    const elVec3& eye = view.camera.row[3];
    setVertexVector(cameraPos, eye.x, eye.y, eye.z, 0.0f);
    setVertexVector(repositionVertex, view.repositionParams);
    setPixelVector(repositionPixel, view.repositionParams);
    if (black) {
        setPixelVector(diffuse, 0, 0, 0, 1.0f);
        setPixelFloat(reflectiveness, 0.125f);
    } else if (clear) {
        setPixelVector(diffuse, 0, 0, 0, 0.875f);
        setPixelFloat(reflectiveness, 0.09375f);
    } else {
        setPixelVector(diffuse, 1, 1, 1, 0.0859375f);
        setPixelFloat(reflectiveness, 0.09375f);
    }
    Matrix inverse = Matrix::identity();
    matrixInverse(view.viewMatrix, inverse);
    setVertexMatrix(inverseView, inverse);
    setFogConstants(0, *this, view);
}

void wsShaderCarGlass::setObject(const Matrix& w, wsVisualContext*, wsShaderMaterial*, int32_t) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    device->setTexture(0, borrowed.texture);
}

wsShaderCarLights::wsShaderCarLights(wsShaderManager& manager, int32_t lampIndex) : wsShaderSurface(manager, 130, 0), lamp(lampIndex) {
    lightColour = ps("lightColour");
}

void wsShaderCarLights::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    setFogConstants(0, *this, view);
}

void wsShaderCarLights::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial*, int32_t) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    const wsShaderOverrides* r = context && overridesOf ? overridesOf(context) : nullptr;
    if (r && lamp >= 0 && lamp < 4) {
        const uint32_t c = r->lampColours[lamp];
        const float a = float(c & 0xFF) / 255.0f;
        setPixelVector(lightColour, float(c >> 24) / 255.0f * a, float((c >> 16) & 0xFF) / 255.0f * a, float((c >> 8) & 0xFF) / 255.0f * a, a);
    }
    device->setRenderState(RS_SRCBLEND, BLEND_SRCCOLOR);
    device->setRenderState(RS_DESTBLEND, BLEND_ONE);
}

void wsShaderCarLights::end() {
    device->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    device->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
}

wsShaderCarWheelBlur::wsShaderCarWheelBlur(wsShaderManager& manager, int32_t pairChoice, int32_t wheelIndex)
    : wsShaderSurface(manager, pairChoice == 0 ? 131 : 170, 0), wheel(wheelIndex) {
    worldInverse = vs("matWorldInverse");
    cameraPos = vs("cameraPos");
    lightDir = vs("lightDir");
    textureTranslation = vs("textureTranslation");
    lightColour = ps("lightColour");
    lightAmbient = ps("lightAmbient");
    lightDiffuse = ps("lightDiffuse");
    lightSpecular = ps("lightSpecular");
    dirtColour = ps("g_dirtColor");
    dirtScale = ps("g_dirtScale");
}

void wsShaderCarWheelBlur::bindMaterialParameters(wsShaderMaterial& material) {
    wsMarkMaterialIndex(material);
    wsShader::bindMaterialParameters(material);
}

void wsShaderCarWheelBlur::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    // As it stands: the translation row of the view matrix with y negated.
    const float (&t)[4] = view.viewMatrix.m[3];
    setVertexVector(cameraPos, t[0], -t[1], t[2], 0.0f);
    const float (&d)[3] = view.lightDirections[0];
    setVertexVector(lightDir, -d[0], -d[1], -d[2], 0.0f);
    setPixelVector(lightAmbient, view.ambientColours[0]);
    setPixelVector(lightDiffuse, view.diffuseColours[0]);
    setPixelVector(lightSpecular, view.specularColours[0]);
    setPixelVector(dirtColour, 1, 1, 1, 1);
    setPixelFloat(dirtScale, 0.0f);
    setVertexVector(textureTranslation, 0, 0, 0, 0);
    setFogConstants(0, *this, view);
}

void wsShaderCarWheelBlur::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    setVertexMatrixTranspose(world, w);
    Matrix inverse = Matrix::identity();
    matrixInverse(w, inverse);
    setVertexMatrixTranspose(worldInverse, inverse);
    const wsShaderOverrides* r = context && overridesOf ? overridesOf(context) : nullptr;
    if (r) {
        const float alpha = wheel >= 0 && wheel < 2 ? float(r->wheelBlur[wheel]) / 255.0f : 0.0f;
        const bool metal = r->metalOverride && !(material && (material->flags & wsShaderMaterial::flagMaterialIndex));
        if (metal) {
            float c[3];
            for (int i = 0; i < 3; ++i) c[i] = r->metalColours[0][i] + (r->metalColours[1][i] - r->metalColours[0][i]) * r->metalBlend;
            setPixelVector(lightColour, c[0], c[1], c[2], alpha);
        } else {
            setPixelVector(lightColour, 1, 1, 1, alpha);
        }
        setPixelVector(dirtColour, r->dirtColour);
        if (piece >= 0 && size_t(piece) < r->mudLevels.size()) setPixelFloat(dirtScale, r->mudLevels[size_t(piece)]);
        setVertexVector(textureTranslation, r->wheelScroll[0], r->wheelScroll[1], 0, 0);
    }
    setShadowMap(context && shadowObjectOf ? shadowObjectOf(context) : nullptr, *this);
    if (material) applyMaterialParameters(*this, material, false);
}

