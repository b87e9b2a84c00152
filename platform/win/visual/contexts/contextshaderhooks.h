// What the rendering contexts ask of the shader manager, installed by the
// shader side. Without it every shader answers sort byte 0, writes no depth
// of its own and ignores visual notifications, and the contexts' items are
// recorded but not drawn.
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"

class elVisual;
class wsMeshAnimationSource;
class wsShader;
class wsVisualContext;
struct wsModelMaterial;
struct wsRenderView;
namespace hostgpu {
struct Matrix;
}

struct wsContextShaderHooks {
    // Recording side (game thread).
    uint8_t (*sortByte)(uint32_t shaderKind) = nullptr;
    bool (*writesDepthSeparately)(uint32_t shaderKind) = nullptr;
    // Tells the shader of that kind, in every shader set, about a visual using it.
    void (*notifyVisual)(uint32_t shaderKind, elVisual* visual) = nullptr;
    // A 3D context was made for a visual, or is being destroyed (on whichever
    // thread drops its last use): the shader side keeps records per visual
    // and per context and frees them when their contexts are gone.
    void (*contextMade)(wsVisualContext& context, const elVisual* visual) = nullptr;
    void (*contextDestroyed)(wsVisualContext& context, const elVisual* visual) = nullptr;

    // Drawing side (render thread).
    // A model's material reaches the shader of its kind once, when the
    // model's device buffers are made.
    void (*setMaterial)(uint32_t shaderKind, const wsModelMaterial& material) = nullptr;
    // Binds the shader of the kind (the manager's override modes applied)
    // and sets up the material; false when there is no such shader.
    bool (*begin)(uint32_t shaderKind, wsRenderView& view, const elMatrix43& world, wsVisualContext& context,
                  const wsModelMaterial& material, uint32_t node) = nullptr;
    // The same set-up on a shader the view's pass chose.
    void (*setUp)(wsShader* shader, const elMatrix43& world, wsVisualContext& context, const wsModelMaterial& material,
                  uint32_t node) = nullptr;
    // The material set-up on the shader begun last (shadow items that keep
    // the previous item's shader).
    void (*setUpCurrent)(const elMatrix43& world, wsVisualContext& context, const wsModelMaterial& material,
                         uint32_t node) = nullptr;
    void (*setAlpha)(float alpha) = nullptr;
    // A material bound to an animation channel: its texture transform at
    // clock A, then its animated alpha times `alpha` at clock B (seconds).
    void (*materialAnimationA)(const wsMeshAnimationSource* source, uint32_t channel, float seconds) = nullptr;
    void (*materialAnimationB)(const wsMeshAnimationSource* source, uint32_t channel, float seconds,
                               float alpha) = nullptr;
    void (*setSkin)(const hostgpu::Matrix* matrices, uint32_t count, uint32_t palette, wsVisualContext* context) = nullptr;
    void (*end)() = nullptr;
    // Sprites: binds the shader of the kind with the projection and the mode
    // value (the text-mode parameter, 0 projected, -3 pixel space, -1 the
    // virtual screen), after a full-view fade of `backdropFade` when it is
    // not 0; false when there is no such shader.
    bool (*begin2d)(uint32_t shaderKind, wsRenderView& view, const hostgpu::Matrix& projection, int32_t mode,
                    float backdropFade) = nullptr;
    // Rotation-scale pair, pivot and offset of the texture coordinates.
    void (*setTextureMatrix)(const float transform[6]) = nullptr;
    // Soft particles: the bound shader's two soft-particle constants (softness and
    // the second one).
    void (*setSoftParticle)(float softness, float second) = nullptr;

    static wsContextShaderHooks& installed() {
        static wsContextShaderHooks hooks;
        return hooks;
    }
};
