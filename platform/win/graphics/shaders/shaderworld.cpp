#include "platform/win/graphics/shaders/shaderworld.h"

wsShaderNormalMapped::wsShaderNormalMapped(wsShaderManager& manager, int32_t slot, int32_t pairIndex, const char* nameText)
    : wsShaderSurface(manager, pairIndex, slot), shaderName(nameText) {}

wsShaderSpecularMapped::wsShaderSpecularMapped(wsShaderManager& manager, const char* nameText, int32_t slot, int32_t pairIndex)
    : wsShaderSurface(manager, pairIndex, slot), shaderName(nameText) {}

void wsShaderSpecularMapped::classifyMaterial(wsShaderMaterial& material) {
    if (pair == 86 || pair == 88 || pair == 91 || pair == 92 || pair == 93 || pair == 95) material.drawClass = 1;
}

wsShaderMegaBlend::wsShaderMegaBlend(wsShaderManager& manager, int32_t pairIndex, int32_t slot, const char* nameText)
    : wsShaderSurface(manager, pairIndex, slot), shaderName(nameText) {}

void wsShaderMegaBlend::classifyMaterial(wsShaderMaterial& material) {
    if (pair != 140) material.drawClass = 1;
}

wsShaderGlass::wsShaderGlass(wsShaderManager& manager, int32_t pairIndex, const char* nameText, int32_t slot)
    : wsShaderSurface(manager, pairIndex, slot), shaderName(nameText) {}

void wsShaderGlass::classifyMaterial(wsShaderMaterial& material) {
    if (pair == 163) material.drawClass = 1;
}
