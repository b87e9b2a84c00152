// The post-effect chain of one view: eye adaptation, depth of field, motion
// blur, the glow composite, radial blur, colour layers, pixelation,
// interlace and the soft glow, each a screen quad drawn from the latest
// effect image into the other effect target; and the quad helpers the
// manager's passes share.
#include <algorithm>
#include <cstring>

#include "platform/win/effects/postfxmanager.h"
#include "platform/win/graphics/passes/passhelpers.h"
#include "platform/win/graphics/passes/screenquads.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadermanager.h"
#include "platform/win/graphics/shaders/shadermanifest.h"
#include "platform/win/graphics/shaders/shaderscreen.h"

using namespace hostgpu;

namespace {

// Shader kinds looked up in table 0 by shaderOfKind. The depth-of-field entry is the first of
// three adjacent kinds, 248 to 250, chosen by the view setting.
constexpr uint32_t kCopy = 228;
constexpr uint32_t kGlowScanlines = 231;
constexpr uint32_t kGlowAdapted = 235;
constexpr uint32_t kGlow = 236;
constexpr uint32_t kLuminanceFeedback = 239;
constexpr uint32_t kLuminanceDownsample = 240;
constexpr uint32_t kMotionBlur = 241;
constexpr uint32_t kMotionBlurSecondView = 242;
constexpr uint32_t kColourLayers = 244;
constexpr uint32_t kPixelate = 245;
constexpr uint32_t kInterlace = 246;
constexpr uint32_t kLinearDepth = 247;
constexpr uint32_t kDepthOfField = 248;
constexpr uint32_t kFocus = 251;
constexpr uint32_t kFocusBlur = 254;
constexpr uint32_t kRadialBlur = 255;
constexpr uint32_t kRadialWarp = 256;
// kModeBlur is the value setMode writes in each soft glow pass.
constexpr int32_t kModeBlur = 103;
constexpr int32_t kModeComposite = 104;

using E = wsViewEffects;

// Converts a pixel rectangle of a w by h surface to texture coordinates, plus half a texel.
// Example: 0 to 8 on an 8-pixel surface gives 0.0625 to 1.0625. A zero or negative size gives zero
// offset and scale, so every coordinate on that axis becomes 0.
wsScreenRect texelRect(float x0, float y0, float x1, float y1, float w, float h) {
    const float du = w > 0.0f ? 0.5f / w : 0.0f, dv = h > 0.0f ? 0.5f / h : 0.0f;
    const float iw = w > 0.0f ? 1.0f / w : 0.0f, ih = h > 0.0f ? 1.0f / h : 0.0f;
    return {du + x0 * iw, dv + y0 * ih, du + x1 * iw, dv + y1 * ih};
}

// Writes the mode to the vertex and the pixel constant table, each only when the shader has a
// nonzero handle for it.
void setMode(wsShaderPostFx& s, int32_t mode) {
    Device* d = s.renderDevice().device;
    if (s.vertexMode) s.vertexTable->setInt(d, s.vertexMode, mode);
    if (s.pixelMode) s.pixelTable->setInt(d, s.pixelMode, mode);
}

// Linear minification and magnification, no mip filtering and clamped addressing on one stage.
void linearClamp(wsRenderDevice& rd, uint32_t stage) {
    rd.setSamplerFilter(stage, TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE, 0.0f, 1);
    rd.setSamplerAddress(stage, TADDRESS_CLAMP, TADDRESS_CLAMP);
}

}  // namespace

// --- helpers -------------------------------------------------------------------

wsShader* wsPostFxManager::shaderOfKind(uint32_t kind) const {
    // Every pass asks through here, so a null answer makes that pass skip itself instead of
    // drawing.
    if (!rd.shaderManager) return nullptr;
    wsShader* shader = rd.shaderManager->tableShader(0, int32_t(kind));
    // A shader missing either stage counts as absent.
    if (!shader || !shader->vertexShader || !shader->pixelShader) return nullptr;
    const int32_t pair = shader->pairIndex();
    // A generated body draws magenta: the pass is left out until it is written.
    if (skipUnwrittenShaders && pair >= 0 && uint32_t(pair) < kShaderPairCount && !kShaderPairSources[pair].pixelBodyWritten)
        return nullptr;
    return shader;
}

// Also null when the table's shader isn't a post-effect shader.
wsShaderPostFx* wsPostFxManager::postShader(uint32_t kind) const { return dynamic_cast<wsShaderPostFx*>(shaderOfKind(kind)); }

Matrix wsPostFxManager::orthographic(float width, float height) const {
    // Projection that maps pixels 0 to width and 0 to height onto the target.
    return wsShaderBasic2d::screenProjection(width, height, 0.0f, width, 0.0f, height);
}

void wsPostFxManager::setQuadStates() {
    // Each quad pass calls this after beginPass. It turns off lighting, culling, depth testing and
    // writing, blending, alpha test and stencil, so a pass that blends turns blending on
    // afterwards and off again itself.
    rd.setRenderState(RS_LIGHTING, 0);
    rd.setRenderState(RS_CULLMODE, CULL_NONE);
    rd.setRenderState(RS_ZFUNC, CMP_ALWAYS);
    rd.setRenderState(RS_ZWRITEENABLE, 0);
    rd.setRenderState(RS_ALPHABLENDENABLE, 0);
    rd.setRenderState(RS_ALPHATESTENABLE, 0);
    rd.setRenderState(RS_STENCILENABLE, 0);
}

bool wsPostFxManager::drawQuad(float x0, float y0, float x1, float y1, float surfaceWidth, float surfaceHeight, Texture* texture,
                               uint32_t colour) {
    // The quad covers the given pixels of a surface of the given size and samples the same pixels
    // of the texture, through texelRect.
    return drawQuadUv({x0, y0, x1, y1}, texelRect(x0, y0, x1, y1, surfaceWidth, surfaceHeight), texture, colour);
}

bool wsPostFxManager::drawQuadUv(const wsScreenRect& position, const wsScreenRect& uv, Texture* texture, uint32_t colour) {
    wsGeometryLock lock;
    // Returns false with nothing drawn or counted when the ring can't lock one quad.
    if (!passes::lockScreenQuads(rd.geometryBuffer, 1, lock)) return false;
    writeScreenQuad(static_cast<wsScreenVertex*>(lock.vertices), lock.indices, lock.firstVertex, position, uv, colour);
    passes::unlockScreenQuads(rd.geometryBuffer);
    // One quad, two triangles, counted in the post-effect category and in passesDrawn.
    rd.geometryBuffer.draw(texture, PT_TRIANGLELIST, lock, lock.firstIndex, 2);
    passes::countDraw(rd, passes::kCategoryPostFx, 2);
    ++passesDrawn;
    return true;
}

Texture* wsPostFxManager::swapToOlderTarget() {
    // With either effect target missing, nothing is swapped and null comes back, which every pass
    // takes as nothing to draw.
    if (!rd.effectTargets[0] || !rd.effectTargets[1]) return nullptr;
    rd.swapEffectTargets();
    // Answers the target that effectTargetIndex[1] names after the swap; the passes draw from it.
    return rd.effectTargets[rd.effectTargetIndex[1] & 1u];
}

void wsPostFxManager::backBufferViewport() {
    rd.device->setViewport(passes::viewportOf(0, 0, rd.presentParams.backBufferWidth, rd.presentParams.backBufferHeight));
}

void wsPostFxManager::drawViewPass(wsShaderPostFx& shader, const wsViewEffects& s, Texture* latest) {
    (void)shader;
    // Only the view's rectangle is drawn from latest; the caller sets the shader's constants and
    // textures beforehand.
    const float w = float(rd.presentParams.backBufferWidth), h = float(rd.presentParams.backBufferHeight);
    // rectangle[0] and [2] give the view's left and top, and [4] and [5] its width and height, in
    // back-buffer pixels. Texture coordinates use the back-buffer size.
    const float x0 = s.rectangle[0], y0 = s.rectangle[2];
    drawQuad(x0, y0, x0 + s.rectangle[4], y0 + s.rectangle[5], w, h, latest);
}

// Starts a pass over the back buffer with `shader`: its matrix, its size
// constant and the common states.
void wsPostFxManager::beginBackBufferPass(wsShaderPostFx& shader) {
    const float w = float(rd.presentParams.backBufferWidth), h = float(rd.presentParams.backBufferHeight);
    wsShaderPostFx::beginPass(shader, orthographic(w, h));
    setQuadStates();
    backBufferViewport();
}

// --- the chain ------------------------------------------------------------------

Texture* wsPostFxManager::getSceneTarget() const { return rd.captureTileIndex >= 0 ? targets[1].texture : targets[0].texture; }

// Runs the enabled passes in a fixed order, each drawing the view's rectangle from the image the
// swap hands it. A pass is skipped when its flag, its enableMask bit, its shader or its target is
// missing, and a missing latest image skips only the draw.
void wsPostFxManager::applyViewEffects(wsViewEffects& s, bool textureView) {
    (void)textureView;  // vertex format 4 carries one coordinate set: both sets are the same
    const uint8_t* on = s.enabled;
    // Only these flags start the chain. Adaptation (M), scan lines (L) and reset take effect only
    // alongside one of them.
    const bool anyEffect = on[E::E] || on[E::A] || on[E::B] || on[E::C] || on[E::D] || on[E::F] || on[E::G] || on[E::J] ||
                           on[E::H] || on[E::O] || on[E::P];
    if (!anyEffect || !rd.device) return;
    // The seven transform vectors fill, in order, the colour curve's pivot, low and high points,
    // shadow and highlight exponents, and shadow and highlight tints, before fillColourCurve.
    if (on[E::reset]) {
        ColourCurve curve;
        std::memcpy(curve.pivot, s.transformVectors[0], sizeof curve.pivot);
        std::memcpy(curve.low, s.transformVectors[1], sizeof curve.low);
        std::memcpy(curve.high, s.transformVectors[2], sizeof curve.high);
        std::memcpy(curve.shadowExponent, s.transformVectors[3], sizeof curve.shadowExponent);
        std::memcpy(curve.highlightExponent, s.transformVectors[4], sizeof curve.highlightExponent);
        std::memcpy(curve.shadowTint, s.transformVectors[5], sizeof curve.shadowTint);
        std::memcpy(curve.highlightTint, s.transformVectors[6], sizeof curve.highlightTint);
        fillColourCurve(curve);
    }
    // During a tiled capture, motion blur and the radial pass are left out.
    const bool tile = rd.captureTileIndex >= 0;

    // Eye adaptation: the luminance target follows the scene's luminance.
    if (on[E::M] && luminance && (enableMask & maskAdaptation) && chain[0]) {
        if (wsShaderPostFx* shader = postShader(kLuminanceFeedback)) {
            // measureLuminance fills the downsample chain first. Its smallest level is then drawn
            // into the 8 by 8 luminance target with source-alpha blending, and groupM fills all
            // four components of the feedback constant.
            measureLuminance();
            rd.pushRenderTarget(luminance);
            wsShaderPostFx::beginPass(*shader, orthographic(8.0f, 8.0f));
            setQuadStates();
            rd.setRenderState(RS_ALPHABLENDENABLE, 1);
            rd.setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
            rd.setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
            shader->setPixelVector(shader->tonemapFeedback, s.groupM, s.groupM, s.groupM, s.groupM);
            rd.device->setViewport(passes::viewportOf(0, 0, 8, 8));
            // The smallest level's size: firstLevelSize halved smallestLevel times, sampled whole.
            const float size = float(firstLevelSize >> smallestLevel);
            drawQuadUv({0, 0, 8, 8}, texelRect(0, 0, size, size, size, size), chain[smallestLevel]);
            rd.setRenderState(RS_ALPHABLENDENABLE, 0);
            rd.popRenderTarget();
            backBufferViewport();
        }
    }

    // Depth of field: linear depth, focus, a quarter-size blur, then the composite.
    if (on[E::J] && (enableMask & maskDepthOfField)) {
        // Wraps viewSetting into 0 to 2 even when it is negative: -1 gives (-1 + 3) % 3 = 2.
        const int32_t variant = ((s.viewSetting % 3) + 3) % 3;
        wsShaderPostFx* shader = postShader(kDepthOfField + uint32_t(variant));
        if (shader && targets[focusBlur].texture) {
            // The order matters. Linear depth comes first, then the swap that yields the latest
            // image, which computeFocus reads. blurFocus then reads the focus target, and the
            // composite reads the blur on stage 1.
            linearizeDepth(s);
            Texture* latest = swapToOlderTarget();
            computeFocus(s, latest);
            blurFocus();
            beginBackBufferPass(*shader);
            wsShaderPostFx::setDepthOfFieldBlurParameters(*shader, s);
            rd.setTexture(1, targets[focusBlur].texture);
            if (latest) drawViewPass(*shader, s, latest);
        }
    }

    // Motion blur.
    if (on[E::H] && s.groupHValues[2] > 0.001f && rd.depthPassTargets[0] && (enableMask & maskMotionBlur) && !tile) {
        // A count equal to kViews picks the single-view shader. Otherwise postFxTexture is
        // replaced by the tagged view's texture when the count names a view and that texture
        // exists.
        const bool single = s.groupHCount == kViews;
        if (wsShaderPostFx* shader = postShader(single ? kMotionBlur : kMotionBlurSecondView)) {
            Texture* latest = swapToOlderTarget();
            beginBackBufferPass(*shader);
            Texture* second = postFxTexture();
            if (!single && s.groupHCount >= 0 && s.groupHCount < kViews)
                if (Texture* other = viewTagTexture(s.groupHCount)) second = other;
            wsShaderPostFx::setMotionBlurParameters(*shader, s, second);
            if (latest) drawViewPass(*shader, s, latest);
        }
    }

    // Glow composite, with scan lines or the graded adaptation when asked.
    if ((enableMask & maskGlow) && on[E::F] && targets[glowTarget].texture) {
        const bool scan = on[E::L] != 0;
        // Scan lines take precedence. The adapted shader also needs adaptation enabled and the
        // grading and luminance textures, which go on stages 2 and 3.
        const bool adapted = !scan && on[E::M] && (enableMask & maskAdaptation) && grading && luminance;
        if (wsShaderPostFx* shader = postShader(scan ? kGlowScanlines : adapted ? kGlowAdapted : kGlow)) {
            Texture* latest = swapToOlderTarget();
            beginBackBufferPass(*shader);
            wsShaderPostFx::setGodRayScanlineParameters(s, *shader);
            rd.setTexture(1, targets[glowTarget].texture);
            if (scan) rd.setTexture(5, scanlineTexture());
            if (adapted) {
                rd.setTexture(2, grading);
                rd.setTexture(3, luminance);
            }
            if (latest) drawViewPass(*shader, s, latest);
        }
    }

    // Radial blur or warp towards a world point.
    if (on[E::C] && (enableMask & maskRadial) && !tile) {
        // A nonzero groupCMode picks the warp shader, which also reads the warp texture on stage
        // 5.
        const bool warp = s.groupCMode != 0;
        if (wsShaderPostFx* shader = postShader(warp ? kRadialWarp : kRadialBlur)) {
            beginBackBufferPass(*shader);
            wsShaderPostFx::setSunRayParameters(*shader, s);
            if (warp) rd.setTexture(5, warpTexture());
            // Here the swap follows beginPass, and a null target skips only the draw.
            if (Texture* latest = swapToOlderTarget()) drawViewPass(*shader, s, latest);
        }
    }

    // Coloured image layers.
    if (on[E::G] && (enableMask & maskLayers)) {
        if (wsShaderPostFx* shader = postShader(kColourLayers)) {
            beginBackBufferPass(*shader);
            wsShaderPostFx::setColourOffsetParameters(s, *shader);
            if (Texture* latest = swapToOlderTarget()) drawViewPass(*shader, s, latest);
        }
    }

    // Pixelation.
    if (on[E::O] && (enableMask & maskPixelate)) {
        if (wsShaderPostFx* shader = postShader(kPixelate)) {
            beginBackBufferPass(*shader);
            wsShaderPostFx::setPixelationParameters(s, *shader);
            if (Texture* latest = swapToOlderTarget()) drawViewPass(*shader, s, latest);
        }
    }

    // Interlace.
    if (on[E::P] && (enableMask & maskInterlace)) {
        if (wsShaderPostFx* shader = postShader(kInterlace)) {
            beginBackBufferPass(*shader);
            shader->setPixelVector(shader->verticalIncrement, 0.0078125f, 0.0f, 0.0f, 0.0f);
            if (Texture* latest = swapToOlderTarget()) drawViewPass(*shader, s, latest);
        }
    }

    // Soft glow: asked for here, computed at frame level, shown from the
    // frame after it was first asked for.
    if (on[E::E] && (enableMask & maskSoftGlow)) {
        // drawSoftGlow reads this request at frame level and sets softGlowReady once it has drawn;
        // until then nothing is copied here.
        softGlowRequested = 1;
        if (softGlowReady && targets[softGlowPong].texture) {
            if (wsShaderPostFx* shader = postShader(kCopy)) {
                beginBackBufferPass(*shader);
                wsShaderPostFx::setTextureMode(*shader, targets[softGlowPong].texture);
                if (Texture* latest = swapToOlderTarget()) drawViewPass(*shader, s, latest);
            }
        }
    } else {
        // Turning the effect off clears both flags, so turning it on again shows nothing until
        // drawSoftGlow has run again.
        softGlowRequested = softGlowReady = 0;
    }
    // Unbinds every stage the passes above may have bound.
    rd.setTexture(1, nullptr);
    rd.setTexture(2, nullptr);
    rd.setTexture(3, nullptr);
    rd.setTexture(5, nullptr);
}

void wsPostFxManager::measureLuminance() {
    // Builds a chain of square levels, each half the size of the previous. With firstLevelSize 64
    // the levels are 64, 32, 16 and so on up to smallestLevel, stopping early at a missing level.
    // The first level reads the scene target at its own size, and each later one reads the level
    // before.
    Texture* source = getSceneTarget();
    wsShaderPostFx* shader = postShader(kLuminanceDownsample);
    if (!source || !shader || !chain[0]) return;
    float sw = float(source->width()), sh = float(source->height());
    for (int32_t level = 0; level <= smallestLevel && chain[level]; ++level) {
        const float size = float(firstLevelSize >> level);
        rd.pushRenderTarget(chain[level]);
        rd.device->setViewport(passes::viewportOf(0, 0, uint32_t(size), uint32_t(size)));
        wsShaderPostFx::beginPass(*shader, orthographic(size, size));
        setQuadStates();
        linearClamp(rd, 0);
        // widthHeight gets the source size and two texels' width and height in UV units.
        shader->setPixelVector(shader->widthHeight, sw, sh, 2.0f / sw, 2.0f / sh);
        drawQuadUv({0, 0, size, size}, texelRect(0, 0, sw, sh, sw, sh), source);
        rd.popRenderTarget();
        source = chain[level];
        sw = sh = size;
    }
    // Restores the back-buffer viewport the level passes changed.
    backBufferViewport();
}

void wsPostFxManager::linearizeDepth(const wsViewEffects& s) {
    Texture* depth = rd.depthPassTargets[0];
    wsShaderPostFx* shader = postShader(kLinearDepth);
    // Skips without its target, the depth pass target or the shader.
    if (!targets[linearDepth].texture || !depth || !shader) return;
    rd.pushRenderTarget(targets[linearDepth].texture);
    beginBackBufferPass(*shader);
    Matrix inverse;
    // s.matrices[1] is copied into both of the shader's inverse projection constants.
    std::memcpy(inverse.m, s.matrices[1], sizeof inverse.m);
    shader->setPixelMatrix(shader->invProj, inverse);
    shader->setPixelMatrix(shader->inverseProjection, inverse);
    const float w = float(rd.presentParams.backBufferWidth), h = float(rd.presentParams.backBufferHeight);
    const float x0 = s.rectangle[0], y0 = s.rectangle[2];
    // One pixel past the right and bottom edges, so the last column and row are covered.
    drawQuad(x0, y0, x0 + s.rectangle[4] + 1.0f, y0 + s.rectangle[5] + 1.0f, w, h, depth);
    rd.popRenderTarget();
}

void wsPostFxManager::computeFocus(const wsViewEffects& s, Texture* latest) {
    wsShaderPostFx* shader = postShader(kFocus);
    // Draws the whole back-buffer area of the latest image into the focus target, with linear
    // depth on stage 1.
    if (!targets[focus].texture || !shader || !latest) return;
    rd.pushRenderTarget(targets[focus].texture);
    beginBackBufferPass(*shader);
    wsShaderPostFx::setDepthOfFieldPlanes(*shader, s);
    linearClamp(rd, 0);
    linearClamp(rd, 1);
    rd.setTexture(1, targets[linearDepth].texture);
    const float w = float(rd.presentParams.backBufferWidth), h = float(rd.presentParams.backBufferHeight);
    drawQuad(0, 0, w, h, w, h, latest);
    rd.popRenderTarget();
}

void wsPostFxManager::blurFocus() {
    wsShaderPostFx* shader = postShader(kFocusBlur);
    if (!targets[focus].texture || !targets[focusBlur].texture || !shader) return;
    rd.pushRenderTarget(targets[focusBlur].texture);
    // Drawn at the blur target's own size, reading the whole focus target.
    const float dw = float(targets[focusBlur].width), dh = float(targets[focusBlur].height);
    rd.device->setViewport(passes::viewportOf(0, 0, targets[focusBlur].width, targets[focusBlur].height));
    wsShaderPostFx::beginPass(*shader, orthographic(dw, dh));
    setQuadStates();
    wsShaderPostFx::setBlurOffsets(*shader);
    // Stages 1 to 3 get clamped addressing for this pass.
    for (uint32_t stage = 1; stage <= 3; ++stage) rd.setSamplerAddress(stage, TADDRESS_CLAMP, TADDRESS_CLAMP);
    const float sw = float(targets[focus].width), sh = float(targets[focus].height);
    drawQuadUv({0, 0, dw, dh}, texelRect(0, 0, sw, sh, sw, sh), targets[focus].texture);
    rd.popRenderTarget();
    backBufferViewport();
}

void wsPostFxManager::drawSoftGlow() {
    // Runs only while some view has asked for it and both targets exist. Setting softGlowReady
    // lets applyViewEffects show the result.
    if (!targets[softGlowPing].texture || !targets[softGlowPong].texture || !softGlowRequested || !rd.device) return;
    Texture* scene = getSceneTarget();
    wsShaderPostFx* shader = postShader(kCopy);
    if (!scene || !shader) return;
    softGlowReady = 1;
    // All six passes draw at 320 by 180.
    const float w = 320.0f, h = 180.0f;
    for (int step = 0; step < 6; ++step) {
        // Step 0 reads the scene into ping. Odd steps read ping into pong, and even ones read pong
        // into ping. So step 5 leaves the result in pong, which applyViewEffects copies.
        Texture* source = step == 0 ? scene : (step % 2 ? targets[softGlowPing].texture : targets[softGlowPong].texture);
        Texture* destination = step % 2 ? targets[softGlowPong].texture : targets[softGlowPing].texture;
        rd.pushRenderTarget(destination);
        rd.device->setViewport(passes::viewportOf(0, 0, 320, 180));
        wsShaderPostFx::beginPass(*shader, orthographic(w, h));
        setQuadStates();
        linearClamp(rd, 0);
        const float sw = float(source->width()), sh = float(source->height());
        // Each pass gets its own source size and the blur mode.
        wsShaderPostFx::setSizeMode(*shader, sw, sh);
        setMode(*shader, kModeBlur);
        drawQuadUv({0, 0, w, h}, texelRect(0, 0, sw, sh, sw, sh), source);
        rd.popRenderTarget();
    }
    // Restores the back-buffer viewport after the last pass.
    backBufferViewport();
    (void)kModeComposite;
}
