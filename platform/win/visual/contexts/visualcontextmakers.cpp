/*
 * Builds a rendering context by visual kind and registers these builders with the graphics device.
 * Each builder except `make3d` returns null when the visual's kind does not match. It also
 * installs the shader's shadow lookup, which hands back a context's shadow-map settings.
 */
#include "platform/win/visual/contexts/visualcontextmakers.h"

#include "engine/visual/visualkinds.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/visual/contexts/combinedcontext.h"
#include "platform/win/visual/contexts/customcontext.h"
#include "platform/win/visual/contexts/lightcontext.h"
#include "platform/win/visual/contexts/visual2dcontext.h"
#include "platform/win/visual/contexts/visual3dcontext.h"

namespace {

wsVisualContext* make3d(elVisual& visual, const elModelResource& mesh, uint8_t altNodes, uint8_t casterOnly,
                        uint8_t altShadow) {
    // Custom visuals name a model for their shadow only: the context then has no 3D visual.
    elVisual3d* v = visual.kind == kVisualKind3d ? static_cast<elVisual3d*>(&visual) : nullptr;
    wsVisual3dContext* context = new wsVisual3dContext(mesh, v, altNodes != 0, casterOnly != 0, altShadow != 0);
    // Only a plain model context prepares the shader override. One with alternative nodes,
    // caster-only drawing or alternative shadow shaders does not.
    if (!altNodes && !casterOnly && !altShadow) context->prepareShaderOverride();
    return context;
}

wsVisualContext* make2d(elVisual& visual) {
    if (visual.kind != kVisualKind2d) return nullptr;
    return new wsVisual2dContext(static_cast<elVisual2d*>(&visual));
}

wsVisualContext* makeCustom(elVisual& visual) {
    if (visual.kind != kVisualKindCustom) return nullptr;
    return new wsCustomContext(static_cast<elVisualCustom*>(&visual));
}

wsVisualContext* makeCombined(elVisual& combined, const vectorfast<elSSP<elVisual>>& visuals) {
    if (combined.kind != kVisualKind3d) return nullptr;
    return new wsVisual3dContextCombined(static_cast<elVisual3d*>(&combined), visuals);
}

wsVisualContext* makeLight(elVisual& visual) {
    if (visual.kind != kVisualKindLight) return nullptr;
    return new wsLightContext(static_cast<elVisualLight*>(&visual));
}

}  // namespace

const wsShadowObject* wsShadowObjectOf(wsVisualContext* context) {
    // Custom and particle visuals receive shadows through the model context
    // built from their model name; without one they bind none.
    wsVisualContext* source = context;
    // A custom context answers with its shadow source. When that source is not a shadow context,
    // the lookup returns null.
    if (auto* custom = dynamic_cast<wsCustomContextBase*>(context)) source = custom->shadowSource();
    const auto* shadow = dynamic_cast<const wsVisualShadowContext*>(source);
    if (!shadow) return nullptr;
    // Read by the render thread's shaders one draw at a time.
    thread_local wsShadowObject object;
    const float* centre = shadow->shadowMapCentre();
    object.position[0] = centre[0];
    object.position[1] = centre[1];
    object.position[2] = centre[2];
    object.radius = shadow->shadowMapExtent();
    object.mapId = shadow->shadowMapStamp();
    object.mapIndex = shadow->shadowMapIndex();
    return &object;
}

void wsInstallVisualContextMakers(wsGraphicsDevice& device) {
    wsShader::shadowObjectOf = &wsShadowObjectOf;
    wsVisualContextMakers makers;
    makers.make3d = &make3d;
    makers.make2d = &make2d;
    makers.makeCustom = &makeCustom;
    makers.makeCombined = &makeCombined;
    makers.makeLight = &makeLight;
    device.setContextMakers(makers);
}
