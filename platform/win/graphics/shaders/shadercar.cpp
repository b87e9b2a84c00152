#include "platform/win/graphics/shaders/shadercar.h"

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

wsShaderCarGlass::wsShaderCarGlass(wsShaderManager& manager, bool isBlack, bool isClear)
    : wsShaderSurface(manager, 129, 0), black(isBlack), clear(isClear) {}

wsShaderCarLights::wsShaderCarLights(wsShaderManager& manager, int32_t lampIndex) : wsShaderSurface(manager, 130, 0), lamp(lampIndex) {}

wsShaderCarWheelBlur::wsShaderCarWheelBlur(wsShaderManager& manager, int32_t pairChoice, int32_t wheelIndex)
    : wsShaderSurface(manager, pairChoice == 0 ? 131 : 170, 0), wheel(wheelIndex) {}
