// The passes at the end of the frame: the copy of the colour target in which
// the scene was drawn to the back buffer, and the letterbox bars; and the
// render pass's default pass list.
#include <cmath>
#include <cstring>

#include "platform/win/graphics/passes/passhelpers.h"
#include "platform/win/graphics/passes/screenquads.h"

using namespace hostgpu;
using namespace passes;

namespace {
// The screen shader kind used for the colour copy quad.
constexpr uint32_t kScreenBasic2dKind = 1;
}  // namespace

// Runs the depth prepass, then the scene with lastUse true, so the frame's shadow casters are
// cleared after their maps are drawn.
void drawFramePasses(wsRenderDevice& device, wsFrameRecord& /*frame*/) {
    device.drawDepthPrepass();
    device.drawScene(true);
}

// Takes the saved back buffer and clears the member, so a second call returns at once. The surface
// is released at the end whichever branch runs.
void wsRenderDevice::presentColourTarget() {
    if (!device || !savedBackBuffer) return;
    PassCheck check(*this);
    Surface* back = savedBackBuffer;
    savedBackBuffer = nullptr;
    device->setRenderTarget(0, back);

    const uint32_t w = presentParams.backBufferWidth, h = presentParams.backBufferHeight;
    // Bit 0 of the target index picks which of the two effect targets holds the picture.
    const uint32_t current = effectTargetIndex[0] & 1u;
    Texture* source = effectTargets[current];
    wsViewPassOperations* ops = passServices.views;
    wsShader* shader = ops ? ops->shaderOfKind(kScreenBasic2dKind) : nullptr;
    if (!shader) {
        // No screen shader to draw the quad with: a plain copy keeps the picture.
        if (effectTargetSurfaces[current]) device->stretchRect(effectTargetSurfaces[current], nullptr, back, nullptr, TEXF_NONE);
    } else if (source) {
        wsRenderView view;
        screenView(view, w, h);
        ops->buildViewMatrices(view, false);
        wsGeometryLock lock;
        if (lockScreenQuads(geometryBuffer, 1, lock)) {
            wsScreenVertex quad[4];
            colourCopyQuad(w, h, quad);
            std::memcpy(lock.vertices, quad, sizeof quad);
            // Two triangles, (0, 1, 3) and (1, 2, 3), over the four corners.
            const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
            for (uint32_t i = 0; i < 6; ++i) lock.indices[i] = lock.firstVertex + order[i];
            unlockScreenQuads(geometryBuffer);
            ops->beginShader(*shader, view);
            ops->setScreenSpaceObject(*shader);
            setRenderState(RS_LIGHTING, 0);
            // No culling, depth always passing, no depth writes and no blending make the quad
            // overwrite every pixel. Clamping keeps the half-texel offset from wrapping to the
            // opposite edge.
            setRenderState(RS_CULLMODE, CULL_NONE);
            setRenderState(RS_ZFUNC, CMP_ALWAYS);
            setRenderState(RS_ZWRITEENABLE, 0);
            setRenderState(RS_ALPHABLENDENABLE, 0);
            setRenderState(RS_ALPHATESTENABLE, 0);
            setSamplerAddress(0, TADDRESS_CLAMP, TADDRESS_CLAMP);
            geometryBuffer.draw(source, PT_TRIANGLELIST, lock, lock.firstIndex, 2);
            countDraw(*this, kCategoryPostFx, 2);
        }
    }
    back->release();
}

// Returns before locking when letterboxBars finds no bars. Otherwise it draws two opaque black
// quads with the blank texture, 4 triangles in all.
void wsRenderDevice::drawLetterbox() {
    wsScreenRect bars[2];
    const wsLetterboxArea area{windowWidth, windowHeight, areaX, areaY, areaWidth, areaHeight};
    if (!device || letterboxBars(letterbox, area, bars) == 0) return;
    PassCheck check(*this);
    if (passServices.views) passServices.views->begin2D(false);
    wsGeometryLock lock;
    if (!lockScreenQuads(geometryBuffer, 2, lock)) return;
    wsScreenVertex* vertices = static_cast<wsScreenVertex*>(lock.vertices);
    const wsScreenRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < 2; ++i)
        writeScreenQuad(vertices + 4 * i, lock.indices + 6 * i, lock.firstVertex + 4 * i, bars[i], whole, 0xFF000000u);
    unlockScreenQuads(geometryBuffer);
    geometryBuffer.draw(blankTexture, PT_TRIANGLELIST, lock, lock.firstIndex, 4);
}

// Only 0.25, 0.5, 2 and 4, within 0.000001, give their own index. Every other scale, 1.0 included,
// gives 2; for example 2.0 gives 3 and 3.0 gives 2.
int32_t shadowMapScaleIndexOf(float scale) {
    const float scales[5] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
    for (int32_t i : {0, 1, 3, 4})
        if (std::fabs(scale - scales[i]) <= 0.000001f) return i;
    return 2;
}

// Gives index 2 when there is no device instance.
int32_t shadowMapScaleIndex() {
    const wsRenderDevice* rd = wsRenderDevice::instance;
    if (!rd) return 2;
    return shadowMapScaleIndexOf(rd->shadowMapScale());
}
