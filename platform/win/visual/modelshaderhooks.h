// What the model contexts ask of the shader manager, installed by the shader
// side. Without it every shader answers sort byte 0, writes no depth of its
// own and ignores visual notifications, and model items are not drawn.
#pragma once

#include <cstdint>

#include "engine/core/matrix43.h"

class elVisual;
class wsVisualContext;
struct wsModelMaterial;
struct wsRenderView;
namespace hostgpu {
struct Matrix;
}

struct wsModelShaderHooks {
    // Recording side (game thread).
    uint8_t (*sortByte)(uint32_t shaderKind) = nullptr;
    bool (*writesDepthSeparately)(uint32_t shaderKind) = nullptr;
    // Tells the shader of that kind, in every shader set, about a visual using it.
    void (*notifyVisual)(uint32_t shaderKind, elVisual* visual) = nullptr;

    // Drawing side (render thread). `begin` binds the shader of the kind (the
    // manager's override modes applied) and sets up the material; false when
    // there is no such shader, and the item is not drawn.
    bool (*begin)(uint32_t shaderKind, wsRenderView& view, const elMatrix43& world, wsVisualContext& context,
                  const wsModelMaterial& material, uint32_t node) = nullptr;
    void (*setAlpha)(float alpha) = nullptr;
    void (*setSkin)(const hostgpu::Matrix* matrices, uint32_t count, uint32_t palette,
                    wsVisualContext& context) = nullptr;
    void (*end)() = nullptr;

    static wsModelShaderHooks& installed() {
        static wsModelShaderHooks hooks;
        return hooks;
    }
};
