/*
 * Sets constants and device state for the screen-space shader classes: 2D sprites, post effects,
 * FXAA, rear view and debug. Each constructor looks its constant handles up by name with vs and
 * ps; begin, or a static pass setter that takes the shader explicitly, then uploads matrices and
 * vectors taken from the render view or from a wsViewEffects settings block and sets samplers and
 * textures on the render device. Every division goes through safeDivide, so a zero size or divisor
 * uploads 0 rather than an infinity. hazeCounter and the blur offset table are static, shared by
 * every post-effect shader.
 */
#include "platform/win/graphics/shaders/shaderscreen.h"

#include <cmath>
#include <cstring>

#include "platform/win/graphics/device/capturetile.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadermanager.h"

using namespace hostgpu;

namespace {

// Copies matrix number `index` of the settings block raw, by the size of Matrix::m; the setters
// below use indices 0 to 4.
Matrix fromSettings(const wsViewEffects& s, int index) {
    Matrix m;
    std::memcpy(m.m, s.matrices[index], sizeof m.m);
    return m;
}

// Returns 0 instead of an infinity or NaN when the divisor is zero.
float safeDivide(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Starts from the back-buffer size; when post-effect targets exist, their targetSize may replace
// it.
void targetSize(const wsRenderDevice& rd, float& w, float& h) {
    uint32_t tw = rd.presentParams.backBufferWidth, th = rd.presentParams.backBufferHeight;
    if (rd.postEffectTargets) rd.postEffectTargets->targetSize(tw, th);
    w = float(tw);
    h = float(th);
}

}  // namespace

// --- Basic2d ----------------------------------------------------------------

wsShaderBasic2d::wsShaderBasic2d(wsShaderManager& manager, int32_t pairIndex) : wsShader(manager, pairIndex), additive(pairIndex == 3) {
    pixelTable = nullptr;  // no pixel constants are set on sprites
    // All three projections start as identity until begin computes them.
    viewProjection = tileProjection = screen = Matrix::identity();
    worldViewProjection = vs("matWorldViewProj");
    textureMatrix = vs("gMtxTexture");
}

// Maps the rectangle to clip space. With width 1280, height 720, left 0, right 1280, top 0, bottom
// 720: m00 = 2/1280, m11 = -2/720, m30 = 1280/-1280 = -1, m31 = 720/720 = 1, so (0, 0) lands at
// (-1, 1) and (1280, 720) at (1, -1). Depth scale and offset are fixed.
Matrix wsShaderBasic2d::screenProjection(float width, float height, float left, float right, float top, float bottom) {
    Matrix m = Matrix::zero();
    m.m[0][0] = safeDivide(2.0f, width);
    m.m[1][1] = safeDivide(-2.0f, height);
    m.m[2][2] = 1.0f / 110.0f;
    m.m[3][0] = safeDivide(left + right, left - right);
    m.m[3][1] = safeDivide(top + bottom, bottom - top);
    m.m[3][2] = 1.0f / 11.0f;
    m.m[3][3] = 1.0f;
    return m;
}

// Builds three projections: the full view, the view narrowed to the capture tile, and a fixed 1280
// by 720 screen narrowed the same way; draws start with the screen one, an identity texture matrix
// and linear filtering on stage 0.
void wsShaderBasic2d::begin(wsRenderView& view) {
    wsRenderDevice& rd = *device;
    viewProjection = screenProjection(view.width, view.height, view.left, view.right, view.top, view.bottom);
    float w = view.width, h = view.height, l = view.left, r = view.right, t = view.top, b = view.bottom;
    // Only views other than the player view are narrowed to the capture tile; the player view
    // keeps its full rectangle.
    if (view.kind != wsRenderView::kindPlayer) narrowToCaptureTile(rd, h, w, l, r, t, b);
    tileProjection = screenProjection(w, h, l, r, t, b);
    float sw = 1280.0f, sh = 720.0f, sl = 0.0f, sr = 1280.0f, st = 0.0f, sb = 720.0f;
    narrowToCaptureTile1280(sh, rd, sw, sl, sr, st, sb);
    screen = screenProjection(sw, sh, sl, sr, st, sb);
    setVertexMatrix(worldViewProjection, screen);
    bindPair();
    setTextureMatrix(Matrix::identity());
    rd.setSamplerFilter(0, TEXF_LINEAR, TEXF_LINEAR, TEXF_LINEAR, 0.0f, 1);
}

// The three selector values pick a projection computed in begin; any other selector uploads the
// caller's matrix unchanged.
void wsShaderBasic2d::setObject(const Matrix& matrix, wsVisualContext*, wsShaderMaterial*, int32_t selector) {
    switch (selector) {
        case selectScreen: setVertexMatrix(worldViewProjection, screen); break;
        case selectView: setVertexMatrix(worldViewProjection, viewProjection); break;
        case selectTile: setVertexMatrix(worldViewProjection, tileProjection); break;
        default: setVertexMatrix(worldViewProjection, matrix); break;
    }
}

// The texture matrix takes two registers: the shader applies its first two
// columns to (u, v, 1, 0), which is the transposed upload.
void wsShaderBasic2d::setTextureMatrix(const Matrix& matrix) { setVertexMatrixTranspose(textureMatrix, matrix); }

// --- PostFx -----------------------------------------------------------------

float wsShaderPostFx::hazeCounter = 0.0f;
// Blur offsets shared by all post-effect shaders, with the back-buffer size they were built for.
float wsShaderPostFx::coordOffsetTable[16][4] = {};
bool wsShaderPostFx::coordOffsetsBuilt = false;
uint32_t wsShaderPostFx::coordOffsetsSize[2] = {0, 0};

wsShaderPostFx::wsShaderPostFx(wsShaderManager& manager, int32_t pairIndex) : wsShader(manager, pairIndex) {
    worldViewProjection = vs("matWorldViewProj");
    diverge = vs("diverge");
    vertexMode = vs("mode");
    scaleOffset = vs("g_ScaleOffset");
    colours = ps("colours");
    pixelMode = ps("mode");
    clampParams = ps("g_clampParams");
    widthHeight = ps("g_widthHeight");
    bloomColour = ps("g_bloomColour");
    distortColour = ps("g_distortColour");
    distortRanges = ps("g_distortRanges");
    distortOfsUV = ps("g_distortOfsUV");
    distortFrameSubWH = ps("g_distortFrameSubWH");
    downSampleWH = ps("g_downSampleWH");
    lightPos = ps("g_lightPos");
    invProj = ps("matInvProj");
    prevProj = ps("matPrevProj");
    proj = ps("matProj");
    invViewProj = ps("matInvViewProj");
    inverseProjection = ps("matInverseProjection");
    gColours = ps("g_colours");
    uvOffsets = ps("g_uvOffsets");
    powerAndAlpha = ps("g_powerAndAlpha");
    blurParams = ps("g_blurParams");
    uvOffsetParams = ps("g_uvOffsetParams");
    godRayColour = ps("g_godRayColour");
    godRayParams = ps("g_godRayParams");
    blurColour = ps("g_blurColour");
    dofParamsA = ps("g_dofParamsA");
    dofParamsB = ps("g_dofParamsB");
    dofOffsets = ps("g_dofOffsets");
    dofFocal = ps("g_dofFocalPlaneDistance");
    dofNear = ps("g_dofNearBlurPlaneDistance");
    dofFar = ps("g_dofFarBlurPlaneDistance");
    dofFarLimit = ps("g_dofFarBlurLimit");
    tuneSSAO = ps("g_TuneSSAO");
    spherePositions = ps("g_SpherePositions");
    coordOffsets = ps("g_CoordOffsets");
    godRayBloomThreshold = ps("g_godRayBloomThreshold");
    godRayBloomColour = ps("g_godRayBloomColour");
    scanlineScale = ps("g_scanlineScale");
    scanlineStrength = ps("g_scanlineStrength");
    tonemapFeedback = ps("g_tonemapFeedback");
    deferredColour = ps("g_deferredLightColour");
    deferredPosition = ps("g_deferredLightPosition");
    deferredDirection = ps("g_deferredLightDirection");
    deferredCone = ps("g_deferredLightConeAngles");
    pixelParam = ps("g_pixelParam");
    hazeParams = ps("g_hazeParams");
    verticalIncrement = ps("g_verticalIncrement");
    bindCommonHandles(*this);
}

// Binds the pair, then uploads the view's inverse view-projection, its reposition parameters and
// the target size.
void wsShaderPostFx::begin(wsRenderView& view) {
    bindPair();
    setPixelMatrix(invViewProj, view.inverseViewProjection);
    setPixelVector(repositionPixel, view.repositionParams);
    wsWriteWidthHeight(*this, widthHeight, *device);
}

// Uploads the pass matrix before binding, then the size, and sets point filtering on stage 0.
void wsShaderPostFx::beginPass(wsShaderPostFx& s, const Matrix& matrix) {
    s.setVertexMatrix(s.worldViewProjection, matrix);
    s.bindPair();
    wsWriteWidthHeight(s, s.widthHeight, *s.device);
    s.device->setSamplerFilter(0, TEXF_POINT, TEXF_POINT, TEXF_POINT, 0.0f, 1);
}

// For w 1280 and h 720, widthHeight becomes (1280, 720, 2/1280, 2/720); mode 103 goes to each
// stage whose pair declares a mode constant.
void wsShaderPostFx::setSizeMode(wsShaderPostFx& s, float w, float h) {
    if (s.vertexMode) s.vertexTable->setInt(s.device->device, s.vertexMode, 103);
    if (s.pixelMode) s.pixelTable->setInt(s.device->device, s.pixelMode, 103);
    s.setPixelVector(s.widthHeight, w, h, safeDivide(2.0f, w), safeDivide(2.0f, h));
}

// Binds the texture on stage 1 and writes mode 104 to each stage that declares a mode constant.
void wsShaderPostFx::setTextureMode(wsShaderPostFx& s, Texture* texture) {
    s.device->setTexture(1, texture);
    if (s.vertexMode) s.vertexTable->setInt(s.device->device, s.vertexMode, 104);
    if (s.pixelMode) s.pixelTable->setInt(s.device->device, s.pixelMode, 104);
}

// The first depth-pass target is bound on stages 1 and 3; settings matrices 2, 3 and 4 feed the
// three projections.
void wsShaderPostFx::setGodRayScanlineParameters(const wsViewEffects& e, wsShaderPostFx& s) {
    s.setPixelVector(s.godRayColour, e.groupFColour);
    s.device->setTexture(1, s.device->depthPassTargets[0]);
    s.device->setTexture(3, s.device->depthPassTargets[0]);
    s.setPixelVector(s.scanlineScale, e.groupLPair[0], e.groupLPair[1], 0, 0);
    s.setPixelFloat(s.scanlineStrength, e.groupLValue);
    s.setPixelMatrix(s.invProj, fromSettings(e, 2));
    s.setPixelMatrix(s.prevProj, fromSettings(e, 3));
    s.setPixelMatrix(s.proj, fromSettings(e, 4));
}

void wsShaderPostFx::setGodRayPosition(const float* position, wsShaderPostFx& s, const wsViewEffects& e) {
    s.setPixelVector(s.lightPos, position[0], position[1], 0, 0);
    // The parameters go in the order 0, 2, 1 of groupFValues.
    s.setPixelVector(s.godRayParams, e.groupFValues[0], e.groupFValues[2], e.groupFValues[1], 0);
}

// Example with w 1280, h 720, rectangle x0 0, x1 640, y0 0, y1 360, vw 640, vh 360: hw = 0.5/1280,
// uLeft = hw, uRight = hw + 0.5, sx = sy = 2 with zero offsets, uEnd = hw + 0.5, so uvOffsetParams
// is (-uLeft, -vTop, 2, 2).
void wsShaderPostFx::setMotionBlurParameters(wsShaderPostFx& s, const wsViewEffects& e, Texture* mask) {
    wsRenderDevice& rd = *s.device;
    float w, h;
    targetSize(rd, w, h);
    rd.setSamplerFilter(0, TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE, 0.0f, 1);
    rd.setSamplerAddress(0, TADDRESS_CLAMP, TADDRESS_CLAMP);
    rd.setTexture(1, rd.depthPassTargets[0]);
    rd.setSamplerFilter(1, TEXF_POINT, TEXF_POINT, TEXF_NONE, 0.0f, 1);
    rd.setSamplerAddress(1, TADDRESS_CLAMP, TADDRESS_CLAMP);
    // The blank texture stands in when no mask is given, so stage 2 always has a texture.
    rd.setTexture(2, mask ? mask : rd.blankTexture);
    rd.setSamplerFilter(2, TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE, 0.0f, 1);
    rd.setSamplerAddress(2, TADDRESS_CLAMP, TADDRESS_CLAMP);
    s.setPixelMatrix(s.inverseProjection, fromSettings(e, 1));
    s.setPixelMatrix(s.invProj, fromSettings(e, 2));
    s.setPixelMatrix(s.prevProj, fromSettings(e, 3));
    const float x0 = e.rectangle[0], x1 = e.rectangle[1], y0 = e.rectangle[2], y1 = e.rectangle[3];
    const float vw = e.rectangle[4], vh = e.rectangle[5];
    // A zero size sends zeros for the divided terms.
    const float hw = safeDivide(0.5f, w), hh = safeDivide(0.5f, h);
    const float uLeft = hw + safeDivide(x0, w), vTop = hh + safeDivide(y0, h);
    const float uRight = hw + safeDivide(x1, w), vBottom = hh + safeDivide(y1, h);
    s.setPixelVector(s.clampParams, uLeft, vTop, uRight, vBottom);
    const float sx = safeDivide(w, vw), sy = safeDivide(h, vh);
    s.setVertexVector(s.scaleOffset, sx, sy, -safeDivide(x0, w) * sx, -safeDivide(y0, h) * sy);
    const float uEnd = hw + safeDivide(vw + x0, w), vEnd = hh + safeDivide(vh + y0, h);
    s.setPixelVector(s.uvOffsetParams, -uLeft, -vTop, safeDivide(1.0f, uEnd - uLeft), safeDivide(1.0f, vEnd - vTop));
    s.setPixelVector(s.blurParams, e.groupHValues[1], e.groupHValues[0], e.groupHValues[2], 0);
}

// Each UV offset is a groupGWords pair divided by the rectangle's width and height: a word of 8
// over a width of 640 gives 0.0125.
void wsShaderPostFx::setColourOffsetParameters(const wsViewEffects& e, wsShaderPostFx& s) {
    if (s.gColours) s.pixelTable->setVectorArray(s.device->device, s.gColours, e.groupGBlock, 3);
    const float dx = e.rectangle[1] - e.rectangle[0], dy = e.rectangle[3] - e.rectangle[2];
    float offsets[3][4] = {};
    for (int i = 0; i < 3; ++i) {
        offsets[i][0] = safeDivide(e.groupGWords[2 * i], dx);
        offsets[i][1] = safeDivide(e.groupGWords[2 * i + 1], dy);
    }
    if (s.uvOffsets) s.pixelTable->setVectorArray(s.device->device, s.uvOffsets, &offsets[0][0], 3);
    s.setPixelVector(s.powerAndAlpha, e.groupGVector[0], e.groupGVector[1], e.groupGVector[2], e.groupGValue);
}

// dofParamsA holds reciprocals of the full and quarter back-buffer sizes: w 1280 gives 1/1280 and
// 1/320. The first of the eight fixed offsets is the centre (0, 0).
void wsShaderPostFx::setDepthOfFieldBlurParameters(wsShaderPostFx& s, const wsViewEffects& e) {
    static const float kOffsets[8][4] = {{0, 0, 0, 0},
                                         {0.527837f, -0.085868f, 0, 0},
                                         {-0.040088f, 0.536087f, 0, 0},
                                         {-0.670445f, -0.179949f, 0, 0},
                                         {-0.419418f, -0.616039f, 0, 0},
                                         {0.440453f, -0.639399f, 0, 0},
                                         {-0.757088f, 0.349334f, 0, 0},
                                         {0.574619f, 0.685879f, 0, 0}};
    const float w = float(s.device->presentParams.backBufferWidth), h = float(s.device->presentParams.backBufferHeight);
    s.setPixelVector(s.dofParamsA, safeDivide(1.0f, w), safeDivide(1.0f, h), safeDivide(1.0f, 0.25f * w), safeDivide(1.0f, 0.25f * h));
    const float b = e.groupJValues[4], c = e.groupJValues[5];
    // With b = 3, dofParamsB starts (6, 3, c).
    s.setPixelVector(s.dofParamsB, 2.0f * b, b, c, 0);
    if (s.dofOffsets) s.pixelTable->setVectorArray(s.device->device, s.dofOffsets, &kOffsets[0][0], 8);
}

// Uploads the four plane distances from groupJValues 0 to 3 and sets point filtering with clamping
// on stages 0 and 1.
void wsShaderPostFx::setDepthOfFieldPlanes(wsShaderPostFx& s, const wsViewEffects& e) {
    s.setPixelFloat(s.dofFocal, e.groupJValues[0]);
    s.setPixelFloat(s.dofNear, e.groupJValues[1]);
    s.setPixelFloat(s.dofFar, e.groupJValues[2]);
    s.setPixelFloat(s.dofFarLimit, e.groupJValues[3]);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        s.device->setSamplerFilter(stage, TEXF_POINT, TEXF_POINT, TEXF_NONE, 0.0f, 1);
        s.device->setSamplerAddress(stage, TADDRESS_CLAMP, TADDRESS_CLAMP);
    }
}

// The eight sphere positions are built once, at the first call, and kept for the program's life.
void wsShaderPostFx::setAmbientOcclusionParameters(wsShaderPostFx& s, bool firstPair, const wsViewEffects& e) {
    static float spheres[8][4];
    static bool built = false;
    if (!built) {
        const float c = std::cos(3.14159265f / 4.0f);
        const float signs[8][3] = {{1, -1, -1}, {-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}};
        for (int i = 0; i < 8; ++i) {
            // Each component is plus or minus cos(pi/4), about 0.7071, one entry per cube corner.
            for (int k = 0; k < 3; ++k) spheres[i][k] = signs[i][k] * c;
            spheres[i][3] = 0.0f;
        }
        built = true;
    }
    // firstPair reads groupIValues 0 and 1, otherwise 2 and 3.
    const int o = firstPair ? 0 : 2;
    s.setPixelVector(s.tuneSSAO, e.groupIValues[o], e.groupIValues[o + 1], 0, 1);
    if (s.spherePositions) s.pixelTable->setVectorArray(s.device->device, s.spherePositions, &spheres[0][0], 8);
    s.setPixelMatrix(s.proj, fromSettings(e, 0));
    s.setPixelMatrix(s.invProj, fromSettings(e, 1));
}

void wsShaderPostFx::setSunRayParameters(wsShaderPostFx& s, const wsViewEffects& e) {
    // Transforms the point (groupCVector, 1) by settings matrix 4.
    const Vector4 p = vec4Transform({e.groupCVector[0], e.groupCVector[1], e.groupCVector[2], 1.0f}, fromSettings(e, 4));
    // w' = 0 sends zeros for the divided terms.
    const float x = safeDivide(p.x, p.w), y = safeDivide(p.y, p.w);
    // x from -1 to 1 maps to (1 - x)/2: x = -1 gives 1, x = 1 gives 0; z and w go up undivided.
    s.setPixelVector(s.lightPos, (1.0f - x) / 2.0f, (1.0f - y) / 2.0f, p.z, p.w);
    s.setPixelVector(s.godRayParams, e.groupCExtra[0], e.groupCExtra[2], e.groupCExtra[1], 0);
    s.setPixelVector(s.blurColour, e.groupCValues);
}

void wsShaderPostFx::setGodRayBloomParameters(wsShaderPostFx& s, const wsViewEffects& e) {
    const float t = e.groupKValues[4];
    // A threshold of 0 sends 0 for 1/t.
    s.setPixelVector(s.godRayBloomThreshold, t, safeDivide(1.0f, t), 0, 0);
    s.setPixelVector(s.godRayBloomColour, e.groupKValues);
}

// Fills a 4 by 4 grid of texel offsets at -1.5, -0.5, 0.5 and 1.5 texels: i = 0 with w 1280 gives
// -1.5/1280.
void wsShaderPostFx::buildCoordOffsets(const wsRenderDevice& rd) {
    const float w = float(rd.presentParams.backBufferWidth), h = float(rd.presentParams.backBufferHeight);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            float* e = coordOffsetTable[4 * j + i];
            e[0] = safeDivide(float(i) - 1.5f, w);
            e[1] = safeDivide(float(j) - 1.5f, h);
            e[2] = e[3] = 0.0f;
        }
    // Records the size used, so setBlurOffsets can tell when the back buffer changed.
    coordOffsetsSize[0] = rd.presentParams.backBufferWidth;
    coordOffsetsSize[1] = rd.presentParams.backBufferHeight;
    coordOffsetsBuilt = true;
}

bool wsShaderPostFx::onDeviceReset() {
    // Rebuilds only when a table was built before; otherwise the first setBlurOffsets builds it.
    if (coordOffsetsBuilt) buildCoordOffsets(*device);
    return true;
}

void wsShaderPostFx::setBlurOffsets(wsShaderPostFx& s) {
    // Built at the first call; a reset or a new back-buffer size rebuilds it.
    const wsRenderDevice& rd = *s.device;
    if (!coordOffsetsBuilt || coordOffsetsSize[0] != rd.presentParams.backBufferWidth ||
        coordOffsetsSize[1] != rd.presentParams.backBufferHeight)
        buildCoordOffsets(rd);
    if (s.coordOffsets) s.pixelTable->setVectorArray(s.device->device, s.coordOffsets, &coordOffsetTable[0][0], 16);
    s.device->setSamplerFilter(0, TEXF_POINT, TEXF_POINT, TEXF_NONE, 0.0f, 1);
    s.device->setSamplerAddress(0, TADDRESS_CLAMP, TADDRESS_CLAMP);
}

// Uploads the transform, then the light's colour, position, direction and cone angles.
void wsShaderPostFx::setDeferredLight(const float* colour, const float* direction, wsShaderPostFx& s, const Matrix& transform,
                                      const float* position, const float* anglesA, const float* anglesB, float value) {
    s.setVertexMatrix(s.worldViewProjection, transform);
    const float i = colour[3];
    // The colour's alpha scales its RGB: (1, 0.5, 0, 2) uploads (2, 1, 0, value).
    s.setPixelVector(s.deferredColour, colour[0] * i, colour[1] * i, colour[2] * i, value);
    s.setPixelVector(s.deferredPosition, position[0], position[1], position[2], 1);
    s.setPixelVector(s.deferredDirection, direction[0], direction[1], direction[2], 1);
    s.setPixelVector(s.deferredCone, anglesA[0], anglesA[1], anglesB[0], anglesB[1]);
    // The shared counter grows by 0.00015 on each call from any instance and is not reset here.
    hazeCounter += 0.00015f;
    s.setPixelVector(s.hazeParams, 2, 2, hazeCounter, hazeCounter);
}

void wsShaderPostFx::setPixelationParameters(const wsViewEffects& e, wsShaderPostFx& s) {
    const float p = e.groupOValue;
    // The pixel size over the rectangle's width and height: p 8 over width 640 gives 0.0125.
    s.setPixelVector(s.pixelParam, safeDivide(p, e.rectangle[1] - e.rectangle[0]), safeDivide(p, e.rectangle[3] - e.rectangle[2]), 0, 0);
}

// --- FXAA -------------------------------------------------------------------

wsShaderFXAA::wsShaderFXAA(wsShaderManager& manager) : wsShader(manager, 171) {
    worldViewProjection = vs("matWorldViewProj");
    vertexBufferInfo = vs("gBufferInfo");
    pixelBufferInfo = ps("gBufferInfo");
    finalTone = ps("g_finalTone");
    // Sizes are captured at construction, so the first pass has them.
    captureSizes();
}

// For 1280 by 720, vertexInfo is (1280, 720, 0.5/1280, 0.5/720) and pixelInfo (1/1280, 1/720, 0,
// 0).
void wsShaderFXAA::captureSizes() {
    const float w = float(device->presentParams.backBufferWidth), h = float(device->presentParams.backBufferHeight);
    const float v[4] = {w, h, safeDivide(0.5f, w), safeDivide(0.5f, h)};
    const float p[4] = {safeDivide(1.0f, w), safeDivide(1.0f, h), 0, 0};
    std::memcpy(vertexInfo, v, sizeof v);
    std::memcpy(pixelInfo, p, sizeof p);
}

bool wsShaderFXAA::onDeviceReset() {
    captureSizes();
    return true;
}

void wsShaderFXAA::beginPass(float w, float h, wsShaderFXAA& s) {
    wsRenderDevice& rd = *s.device;
    // A size change since the last pass takes the new back-buffer size.
    if (s.vertexInfo[0] != float(rd.presentParams.backBufferWidth) || s.vertexInfo[1] != float(rd.presentParams.backBufferHeight))
        s.captureSizes();
    // The same matrix screenProjection gives for left 0, right w, top 0, bottom h, where the
    // offsets reduce to -1 and 1.
    Matrix m = Matrix::zero();
    m.m[0][0] = safeDivide(2.0f, w);
    m.m[1][1] = safeDivide(-2.0f, h);
    m.m[2][2] = 1.0f / 110.0f;
    m.m[3][0] = -1.0f;
    m.m[3][1] = 1.0f;
    m.m[3][2] = 1.0f / 11.0f;
    m.m[3][3] = 1.0f;
    s.setVertexMatrix(s.worldViewProjection, m);
    s.setVertexVector(s.vertexBufferInfo, s.vertexInfo);
    s.setPixelVector(s.pixelBufferInfo, s.pixelInfo);
    s.bindPair();
    // Lighting, culling, depth test and writes, blending and alpha test are all turned off, so the
    // pass writes every pixel covered unconditionally.
    rd.setRenderState(RS_LIGHTING, 0);
    rd.setRenderState(RS_CULLMODE, CULL_NONE);
    rd.setRenderState(RS_ZFUNC, CMP_ALWAYS);
    rd.setRenderState(RS_ZWRITEENABLE, 0);
    rd.setRenderState(RS_ALPHABLENDENABLE, 0);
    rd.setRenderState(RS_ALPHATESTENABLE, 0);
    rd.setSamplerAddress(0, TADDRESS_CLAMP, TADDRESS_CLAMP);
    rd.setSamplerFilter(0, TEXF_LINEAR, TEXF_LINEAR, TEXF_POINT, 0.0f, 1);
}

void wsShaderFXAA::setFinalTone(const float* tone, wsShaderFXAA& s) { s.setPixelVector(s.finalTone, tone); }

// --- RearView ---------------------------------------------------------------

wsShaderRearView::wsShaderRearView(wsShaderManager& manager, bool flag) : wsShader(manager, flag ? 99 : 100) {
    // Only a vertex matrix is set for this shader; the flag picks one of two pairs.
    pixelTable = nullptr;
    worldViewProjection = vs("gMtxWorldViewProj");
}

void wsShaderRearView::begin(wsRenderView&) {
    bindPair();
    device->setSamplerFilter(0, TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE, 0.0f, 1);
    device->setSamplerFilter(1, TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE, 0.0f, 1);
}

void wsShaderRearView::setObject(const Matrix& matrix, wsVisualContext*, wsShaderMaterial*, int32_t viewTag) {
    setVertexMatrix(worldViewProjection, matrix);
    Texture* target = nullptr;
    // Tags 0 to 11 pick a post-effect texture; any other tag, or no post-effect targets, binds
    // null on stage 1.
    if (viewTag >= 0 && viewTag < 12 && device->postEffectTargets) target = device->postEffectTargets->viewTagTexture(viewTag);
    device->setTexture(1, target);
}

// --- Debug ------------------------------------------------------------------

wsShaderDebug::wsShaderDebug(wsShaderManager& manager, float r, float g, float b, float a, int32_t pairIndex)
    : wsShader(manager, pairIndex), colour{r, g, b, a} {
    viewProjection = Matrix::identity();
    worldViewProjection = vs("matWorldViewProj");
    diffuse = ps("diffuse");
    textureDims = ps("g_vTextureDims");
}

void wsShaderDebug::begin(wsRenderView& view) {
    // The view's view-projection is kept for every setObject call until the next begin.
    viewProjection = view.viewProjection;
    bindPair();
    setPixelVector(diffuse, colour);
}

void wsShaderDebug::setObject(const Matrix& world, wsVisualContext*, wsShaderMaterial* material, int32_t) {
    // World times view-projection, in that order.
    setVertexMatrix(worldViewProjection, matrixMultiply(world, viewProjection));
    // Pairs without g_vTextureDims stop after the matrix.
    if (!textureDims) return;
    const Texture* t = material ? material->textures[0] : nullptr;
    // Slot 0's texture size, or zeros when there is no material or no texture.
    setPixelVector(textureDims, t ? float(t->width()) : 0.0f, t ? float(t->height()) : 0.0f, 0, 0);
}
