// The depth pre-pass: the views' depth-writing items drawn into the three
// depth-pass targets (depth, normal, diffuse), which the light and water
// shaders read later in the frame.
#include "platform/win/graphics/passes/passhelpers.h"

using namespace hostgpu;
using namespace passes;

namespace {

constexpr uint32_t kPrepassFlags = wsDrawItem::alphaTest223NoColour | wsDrawItem::depthPrePass | wsDrawItem::alphaTest127;
constexpr uint32_t kDepthClear = 0x00FF0000u;
// Table entries of the alpha-tested depth shaders.
constexpr uint32_t kAlphaTestDepthKind = 16;
constexpr uint32_t kAlphaTestDepthNormalKind = 17;
// Shader tables of the pre-pass.
constexpr int32_t kMainTable = 0;
constexpr int32_t kDepthNormalTable = 2;
constexpr int32_t kNormalDiffuseTable = 3;
constexpr int32_t kDepthTable = 4;

}  // namespace

void wsRenderDevice::drawDepthPrepass() {
    // Without a frame, or without the depth target (a failed reset), there is
    // nothing to draw into.
    if (!device || !currentFrame || !depthPassTargetSurfaces[0]) return;
    PassCheck check(*this);
    wsFrameRecord& frame = *currentFrame;
    wsViewPassOperations* ops = passServices.views;
    const uint32_t buffer = handOver.currentIndex();

    unbindTextures();
    Surface* saved = nullptr;
    device->getRenderTarget(0, &saved);
    Surface* const target1 = depthPassTargetSurfaces[1];
    Surface* const target2 = depthPassTargetSurfaces[2];
    device->setRenderTarget(0, depthPassTargetSurfaces[0]);
    if (target1) device->setRenderTarget(1, target1);
    if (target2) device->setRenderTarget(2, target2);
    device->clear(0, nullptr, CLEAR_TARGET, kDepthClear, 1.0f, 0);

    if (ops) {
        ops->selectShaderTable(target2 ? kNormalDiffuseTable : target1 ? kDepthNormalTable : kDepthTable);
        ops->resetMaterialConstants();
    }
    setRenderState(RS_LIGHTING, 0);
    setRenderState(RS_CULLMODE, CULL_NONE);
    setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    setRenderState(RS_ZWRITEENABLE, 1);
    setRenderState(RS_ALPHABLENDENABLE, 0);
    setRenderState(RS_ALPHAREF, 127);

    wsShader* bound = nullptr;    // the last shader that got `begin`
    wsShader* current = nullptr;  // the shader of the current state (may be null)
    for (wsRenderView* view : frame.views) {
        if (!view || view->kind == wsRenderView::kindNeverDrawn || view->kind == wsRenderView::kindPlayer) continue;
        if (ops) ops->buildViewMatrices(*view, true);
        setViewRectangle(*this, *view);
        if (!view->sorted && ops) ops->sortDrawItems(*view);
        const wsDrawItem* last = nullptr;
        // Each view's constants differ: its first shader is begun again.
        bound = nullptr;
        for (uint32_t i = 0; i < view->drawItems3d.size(); ++i) {
            const wsDrawItem& item = view->drawItems3d[i];
            const uint32_t flags = item.stateFlags();
            if (!(flags & kPrepassFlags)) continue;
            if (!last || !sharesDrawState(last->word, item)) {
                uint32_t kind = item.shaderKind();
                if (flags & wsDrawItem::alphaTest127) {
                    setRenderState(RS_ALPHAREF, 127);
                    setRenderState(RS_ALPHATESTENABLE, 1);
                    kind = depthPassTarget1Wanted ? kAlphaTestDepthNormalKind : kAlphaTestDepthKind;
                } else {
                    setRenderState(RS_ALPHATESTENABLE, 0);
                }
                current = ops ? ops->shaderOfKind(kind) : nullptr;
                if (current && current != bound) {
                    ops->beginShader(*current, *view);
                    ops->resetMaterialConstants();
                    bound = current;
                }
                last = &item;
            }
            if (wsVisualContext* context = contextOf(*view, item)) context->drawWithShader(buffer, *view, item, current);
        }
    }

    if (target2) device->setRenderTarget(2, nullptr);
    if (target1) device->setRenderTarget(1, nullptr);
    device->setRenderTarget(0, saved);
    if (saved) saved->release();
    device->clear(0, nullptr, CLEAR_ZBUFFER | (hasStencil ? CLEAR_STENCIL : 0), 0, 1.0f, 0);
    if (ops) ops->selectShaderTable(kMainTable);
}
