// The passes around the chain: copies of the drawn scene into the manager's
// targets and the views' target pairs, the anti-aliasing pass, screen fades,
// the inspection quad of a device target and screen-space ambient occlusion.
#include <algorithm>
#include <cstring>

#include "platform/win/effects/postfxmanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/passes/passhelpers.h"
#include "platform/win/graphics/passes/screenquads.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shaderscreen.h"

using namespace hostgpu;

namespace {

// Shader kinds handed to postShader and shaderOfKind.
constexpr uint32_t kSceneBasic2d = 1;
constexpr uint32_t kFxaa = 227;
constexpr uint32_t kPlainCopy = 229;
constexpr uint32_t kOcclusion = 252;
constexpr uint32_t kOcclusionComposite = 253;

// Two-component texture and screen sizes as floats.
float sizeOf(uint32_t v) { return float(v); }

}  // namespace

// Copies the source, or sourceRect of it, stretched over the whole of level 0 of the destination.
// It does nothing on a null argument or a failed surface fetch. Only the destination surface
// reference is released here; the caller keeps its own.
void wsPostFxManager::stretchInto(Surface* source, Texture* destination, const Rect* sourceRect) {
    Surface* target = nullptr;
    if (!source || !destination || destination->getSurfaceLevel(0, &target) != kOk || !target) return;
    rd.device->stretchRect(source, sourceRect, target, nullptr, TEXF_NONE);
    target->release();
}

void wsPostFxManager::captureScene(bool notCapturing) {
    // Outside a capture, the full copy chain runs; during a capture, only the current render
    // target is copied into target 1.
    if (notCapturing) {
        copySceneChain();
        return;
    }
    if (!targets[sceneCopyB].texture || !rd.device) return;
    Surface* current = nullptr;
    if (rd.device->getRenderTarget(0, &current) != kOk || !current) return;
    stretchInto(current, targets[sceneCopyB].texture);
    current->release();
}

void wsPostFxManager::copySceneChain() {
    if (!rd.device) return;
    Surface* source = nullptr;
    if (rd.device->getRenderTarget(0, &source) != kOk || !source) return;
    // Current surface into 0, 0 into 2, 2 into 3; the first missing target
    // or failed surface fetch ends the chain.
    // Nothing reads the half-size copies yet: they are refreshed only when
    // a reader asks for them, which keeps two full-screen copies out of
    // every frame.
    const int32_t order[3] = {sceneCopyA, halfCopy, fullCopy};
    for (int32_t index : order) {
        // Unless halfCopiesWanted is set, only target 0 is refreshed.
        if (index != sceneCopyA && !halfCopiesWanted) break;
        Texture* destination = targets[index].texture;
        Surface* target = nullptr;
        if (!destination || destination->getSurfaceLevel(0, &target) != kOk || !target) break;
        // Each step copies the previous destination rather than the render target. Target 2 is
        // half the back buffer and target 3 full size, so target 3 is stretched back up from the
        // half copy.
        rd.device->stretchRect(source, nullptr, target, nullptr, TEXF_NONE);
        // The surface just written becomes the next source, so the reference held on the old
        // source is dropped here.
        source->release();
        source = target;
    }
    // Releases whichever surface the chain ended on: the render target if it stopped at once, or
    // the last target written.
    source->release();
}

void wsPostFxManager::copyViewToTarget(int32_t view) {
    const int32_t index = viewTargetIndex(view);
    if (index < 0 || size_t(index) >= viewTargets.size() || !rd.device) return;
    const ViewTarget& pair = viewTargets[size_t(index)];
    Surface* current = nullptr;
    if (rd.device->getRenderTarget(0, &current) != kOk || !current) return;
    // The source rectangle is the top-left corner of the current render target at the pair's size,
    // so the copy into the first target of the pair is 1:1.
    const Rect rect{0, 0, int32_t(pair.width), int32_t(pair.height)};
    stretchInto(current, pair.texture, &rect);
    current->release();
}

void wsPostFxManager::copyEffectTarget(const wsViewEffects& s) {
    wsShaderPostFx* shader = postShader(kPlainCopy);
    if (!shader || !rd.device) return;
    beginBackBufferPass(*shader);
    // Swaps the effect targets and draws the latest image over the view, so the target now current
    // holds a plain copy of it.
    if (Texture* latest = swapToOlderTarget()) drawViewPass(*shader, s, latest);
}

void wsPostFxManager::drawFxaa(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto* shader = dynamic_cast<wsShaderFXAA*>(shaderOfKind(kFxaa));
    if (!shader || !rd.device || width <= 0 || height <= 0) return;
    Texture* latest = swapToOlderTarget();
    if (!latest) return;
    const float w = sizeOf(rd.presentParams.backBufferWidth), h = sizeOf(rd.presentParams.backBufferHeight);
    backBufferViewport();
    wsShaderFXAA::beginPass(w, h, *shader);
    const float noTone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    wsShaderFXAA::setFinalTone(noTone, *shader);
    setQuadStates();
    // The quad covers the given pixel rectangle of the back buffer and samples the latest image at
    // the matching texel centres.
    drawQuad(float(x), float(y), float(x + width), float(y + height), w, h, latest);
}

void wsPostFxManager::drawScreenFade(const wsRenderView& view, float level) {
    if (level == 0.0f || !rd.device) return;
    wsShader* shader = shaderOfKind(kSceneBasic2d);
    // A view without area has nothing to fade.
    if (!shader || !(view.width > 0.0f) || !(view.height > 0.0f)) return;
    // Level 0.5 gives alpha 128 and colour 0x80FFFFFF, a half-white veil. Level -2 clamps to alpha
    // 255 and gives 0xFF000000, solid black.
    const float a = std::min(level > 0.0f ? level : -level, 1.0f);
    const uint32_t alpha = uint32_t(a * 255.0f + 0.5f);
    const uint32_t colour = alpha << 24 | (level > 0.0f ? 0x00FFFFFFu : 0u);
    const float w = sizeOf(rd.presentParams.backBufferWidth), h = sizeOf(rd.presentParams.backBufferHeight);
    backBufferViewport();
    shader->bindPair();
    shader->setObject(orthographic(w, h), nullptr, nullptr, 0);
    setQuadStates();
    rd.setRenderState(RS_ALPHABLENDENABLE, 1);
    rd.setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    rd.setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    const wsScreenRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    drawQuadUv({view.left, view.top, view.left + view.width, view.top + view.height}, whole, rd.blankTexture, colour);
    // Blending is switched off again so that later quads draw opaque.
    rd.setRenderState(RS_ALPHABLENDENABLE, 0);
}

void wsPostFxManager::drawDebugTarget(Texture* texture, float x) {
    wsShader* shader = shaderOfKind(kSceneBasic2d);
    if (!shader || !texture || !rd.device) return;
    const float w = sizeOf(rd.presentParams.backBufferWidth), h = sizeOf(rd.presentParams.backBufferHeight);
    backBufferViewport();
    shader->bindPair();
    shader->setObject(orthographic(w, h), nullptr, nullptr, 0);
    setQuadStates();
    // Always a 640 x 360 rectangle at the top of the screen, shifted right by x, showing the whole
    // texture.
    drawQuadUv({x, 0.0f, x + 640.0f, 360.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, texture);
}

void wsPostFxManager::applyAmbientOcclusion(wsViewEffects& s) {
    if (!(enableMask & maskOcclusion) || !rd.device) return;
    // Depth is linearized even for capture tiles, before the tile test below.
    linearizeDepth(s);
    // A capture tile holds only part of the view: no occlusion terms.
    if (rd.captureTileIndex >= 0) return;
    wsShaderPostFx* composite = postShader(kOcclusionComposite);
    if (!composite || !targets[occlusionNear].texture || !targets[occlusionFar].texture) return;
    drawOcclusionTerm(true, s);
    drawOcclusionTerm(false, s);
    // The latest image is copied first, so the composite below reads it together with the two
    // terms on stages 1 and 2.
    copyEffectTarget(s);
    beginBackBufferPass(*composite);
    rd.setTexture(1, targets[occlusionNear].texture);
    rd.setTexture(2, targets[occlusionFar].texture);
    if (Texture* latest = swapToOlderTarget()) drawViewPass(*composite, s, latest);
    // Unbinds the terms so they do not stay on stages 1 and 2 in later passes.
    rd.setTexture(1, nullptr);
    rd.setTexture(2, nullptr);
    // Sets the viewport back to the view's rectangle, using elements 0, 2, 4 and 5 just as
    // drawOcclusionTerm builds its projection.
    rd.device->setViewport(passes::viewportOf(passes::toPixels(s.rectangle[0]), passes::toPixels(s.rectangle[2]),
                                              passes::toPixels(s.rectangle[4]), passes::toPixels(s.rectangle[5])));
}

void wsPostFxManager::drawOcclusionTerm(bool nearPair, const wsViewEffects& s) {
    wsShaderPostFx* shader = postShader(kOcclusion);
    Texture* destination = targets[nearPair ? occlusionNear : occlusionFar].texture;
    // Stage 0 samples the device's first depth-pass target, and stage 1 the linearized depth of
    // target 4.
    Texture* depth = rd.depthPassTargets[0];
    if (!shader || !destination || !depth || !rd.device) return;
    // Pushed and popped in pairs, so the caller's render target is restored afterwards.
    rd.pushRenderTarget(destination);
    const float w = sizeOf(rd.presentParams.backBufferWidth), h = sizeOf(rd.presentParams.backBufferHeight);
    backBufferViewport();
    // The projection spans the view's rectangle, the quad the whole target.
    const float l = s.rectangle[0], t = s.rectangle[2];
    wsShaderPostFx::beginPass(*shader, wsShaderBasic2d::screenProjection(s.rectangle[4], s.rectangle[5], l, l + s.rectangle[4], t,
                                                                         t + s.rectangle[5]));
    setQuadStates();
    wsShaderPostFx::setAmbientOcclusionParameters(*shader, nearPair, s);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        // Both stages use linear filtering and clamp addressing, so samples at the quad's edges do
        // not wrap around to the far side.
        rd.setSamplerFilter(stage, TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE, 0.0f, 1);
        rd.setSamplerAddress(stage, TADDRESS_CLAMP, TADDRESS_CLAMP);
    }
    rd.setTexture(1, targets[linearDepth].texture);
    // The quad covers the full back-buffer size, which is also the size computeTargetSizes gives
    // targets 5 and 6.
    drawQuad(0.0f, 0.0f, w, h, w, h, depth);
    rd.setTexture(1, nullptr);
    rd.popRenderTarget();
}
