/*
 * Builds and installs the device's two context makers as plain function pointers. The 3D maker
 * makes a context for any visual kind: a non-3D visual gets one holding only its model and no 3D
 * visual. The light maker accepts light visuals only.
 */
#include "platform/win/visual/visualcontextmakers.h"

#include "engine/visual/visualkinds.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/visual/lightcontext.h"
#include "platform/win/visual/visual3dcontext.h"

namespace {

wsVisualContext* make3d(elVisual& visual, const elModelResource& mesh, uint8_t altNodes, uint8_t casterOnly,
                        uint8_t altShadow) {
    // Custom visuals name a model for their shadow only: the context then has no 3D visual.
    elVisual3d* v = visual.kind == kVisualKind3d ? static_cast<elVisual3d*>(&visual) : nullptr;
    wsVisual3dContext* context = new wsVisual3dContext(mesh, v, altNodes != 0, casterOnly != 0, altShadow != 0);
    // The shader override is prepared only for a plain context, when no alternate-node,
    // caster-only or alternate-shadow flag is set.
    if (!altNodes && !casterOnly && !altShadow) context->prepareShaderOverride();
    return context;
}

wsVisualContext* makeLight(elVisual& visual) {
    // Any other kind yields nullptr, so no context is made.
    if (visual.kind != kVisualKindLight) return nullptr;
    return new wsLightContext(static_cast<elVisualLight*>(&visual));
}

}  // namespace

void wsInstallVisualContextMakers(wsGraphicsDevice& device) {
    wsVisualContextMakers makers;
    makers.make3d = &make3d;
    makers.makeLight = &makeLight;
    device.setContextMakers(makers);
}
