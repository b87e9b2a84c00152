// Drawing a render view: its camera matrices and fog constants, the sorting
// of its draw items, the state applied before each group of items, its 2D
// layers, and the screen-space set-up of full-screen and overlay drawing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win/graphics/device/capturetile.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/geometry/drawitemorder.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shadermanager.h"
#include "platform/win/graphics/shaders/shaderscreen.h"

using namespace hostgpu;

namespace {

// Converts degrees to radians.
constexpr float kDegrees = 0.017453293f;
constexpr float kTiny = 1e-6f;

// A denominator kept away from zero, its sign kept.
float awayFromZero(float d) {
    // For example, 0 becomes 1e-6 and -1e-9 becomes -1e-6, while 0.5 passes unchanged.
    if (std::fabs(d) >= kTiny) return d;
    return d < 0.0f ? -kTiny : kTiny;
}

void makeFinite(Matrix& m) {
    // NaN and infinite entries become 0, so a degenerate camera cannot spread them into shader
    // constants.
    for (auto& row : m.m)
        for (float& v : row)
            if (!std::isfinite(v)) v = 0.0f;
}

Matrix inverseOrIdentity(const Matrix& m) {
    Matrix out = Matrix::identity();
    // A matrix with no inverse yields identity rather than whatever matrixInverse left in out.
    if (!matrixInverse(m, out)) return Matrix::identity();
    makeFinite(out);
    return out;
}

Matrix lookAt(const elMatrix43& camera) {
    const elVec3& eye = camera.row[3];
    const elVec3& up = camera.row[1];
    const elVec3& forward = camera.row[2];
    // Row 3 of the camera is its position, row 2 its forward axis and row 1 its up axis. The view
    // looks from the position toward position plus forward, right-handed.
    Matrix m = matrixLookAtRH({eye.x, eye.y, eye.z}, {eye.x + forward.x, eye.y + forward.y, eye.z + forward.z}, {up.x, up.y, up.z});
    makeFinite(m);
    return m;
}

Matrix perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
    // yScale is cot(fov/2): 60 degrees gives 1/tan 30° ≈ 1.732, and aspect 16/9 gives xScale ≈
    // 0.974.
    const float yScale = 1.0f / awayFromZero(std::tan(fovDegrees * kDegrees / 2.0f));
    const float xScale = yScale / awayFromZero(aspect);
    const float depth = awayFromZero(nearPlane - farPlane);
    Matrix m = Matrix::zero();
    m.m[0][0] = xScale;
    m.m[1][1] = yScale;
    // With near 0.1 and far 1000, depth is -999.9, giving m22 ≈ -1.0001 and m32 ≈ -0.1. A point at
    // z = -0.1 lands at depth 0 after the divide by w = 0.1, and one at z = -1000 lands at depth
    // 1.
    m.m[2][2] = farPlane / depth;
    // This puts -z into w for the perspective divide.
    m.m[2][3] = -1.0f;
    m.m[3][2] = nearPlane * farPlane / depth;
    makeFinite(m);
    return m;
}

Matrix orthographic(float halfHeight, float aspect, float nearPlane, float farPlane) {
    const float h = awayFromZero(2.0f * halfHeight);
    // h is the full height and w is h times aspect: half-height 1 and aspect 2 give h = 2, w = 4,
    // so m00 = 0.5 and m11 = 1.
    const float w = awayFromZero(h * aspect);
    const float depth = awayFromZero(nearPlane - farPlane);
    Matrix m = Matrix::zero();
    m.m[0][0] = 2.0f / w;
    m.m[1][1] = 2.0f / h;
    // z = -near maps to -near/depth + near/depth = 0, and z = -far maps to (near - far)/depth = 1,
    // the same depth range as the perspective matrix.
    m.m[2][2] = 1.0f / depth;
    m.m[3][2] = nearPlane / depth;
    m.m[3][3] = 1.0f;
    makeFinite(m);
    return m;
}

void copyMatrix(float (&dst)[4][4], const Matrix& m) { std::memcpy(dst, m.m, sizeof dst); }

}  // namespace

Matrix wsCaptureTileMatrix(int32_t tilesPerSide, int32_t tile, float fieldOfView, float aspect) {
    Matrix t = Matrix::identity();
    // A count of zero or less returns identity, so no division or modulo by zero follows.
    if (tilesPerSide <= 0) return t;
    const float n = float(tilesPerSide);
    // Tiles are numbered row by row: tile 5 with 3 per side is row 1, column 2.
    const int32_t row = tile / tilesPerSide, column = tile % tilesPerSide;
    const float h = std::tan(fieldOfView * kDegrees / 2.0f);
    // T shifts the tile's centre onto the view axis in view space and S then
    // widens it n times: the product's shift row is T's shift scaled by n, so
    // that tile (row, column) covers exactly its n-th of the frustum.
    const float shiftX = ((2.0f * float(column) - (n - 1.0f)) / n) * h * aspect;
    // With n = 2, column 0 gives (0 - 1)/2 = -0.5 of h·aspect and column 1 gives +0.5. Row 0 gets
    // +0.5·h, the upper half. With n = 3 the middle tile, row 1 column 1, has no shift.
    const float shiftY = -((2.0f * float(row) - (n - 1.0f)) / n) * h;
    t.m[0][0] = n;
    t.m[1][1] = n;
    t.m[2][0] = shiftX * n;
    t.m[2][1] = shiftY * n;
    makeFinite(t);
    return t;
}

void wsRenderDevice::buildViewMatrices(wsRenderView& view, bool applyTiles) {
    view.viewMatrix = lookAt(view.camera);
    view.previousViewMatrix = lookAt(view.previousCamera);
    if (view.orthographic) {
        view.projection = orthographic(view.orthoHalfHeight, view.aspect, view.nearPlane, view.farPlane);
        // Orthographic views keep no previous half-height, so the previous projection is the
        // current one.
        view.previousProjection = view.projection;
    } else {
        view.projection = perspective(view.fieldOfView, view.aspect, view.nearPlane, view.farPlane);
        view.previousProjection = perspective(view.previousFieldOfView, view.aspect, view.nearPlane, view.farPlane);
    }
    // Player views without flatShaders are never tiled, even while a capture tile is active.
    const bool untiledKind = view.kind == wsRenderView::kindPlayer && !(view.flags & wsRenderView::flagFlatShaders);
    if (applyTiles && captureTileActive(*this) && !untiledKind) {
        const Matrix tile = wsCaptureTileMatrix(captureTileCount, captureTileIndex, view.fieldOfView, view.aspect);
        view.projection = matrixMultiply(tile, view.projection);
        // The previous projection gets the same tile, so previousViewProjection stays in the same
        // tiled space as viewProjection.
        view.previousProjection = matrixMultiply(tile, view.previousProjection);
    }
    view.viewProjection = matrixMultiply(view.viewMatrix, view.projection);
    // viewProjection2 is only a copy of viewProjection at this point.
    view.viewProjection2 = view.viewProjection;
    view.previousViewProjection = matrixMultiply(view.previousViewMatrix, view.previousProjection);
    view.inverseProjection = inverseOrIdentity(view.projection);
    view.inverseViewProjection = inverseOrIdentity(view.viewProjection);
    wsViewEffects& fx = view.postEffectSettings;
    // The post-effect matrix slots hold, in order: projection, its inverse, inverse
    // view-projection, previous view-projection and view-projection.
    copyMatrix(fx.matrices[0], view.projection);
    copyMatrix(fx.matrices[1], view.inverseProjection);
    copyMatrix(fx.matrices[2], view.inverseViewProjection);
    copyMatrix(fx.matrices[3], view.previousViewProjection);
    copyMatrix(fx.matrices[4], view.viewProjection);

    const float bw = float(presentParams.backBufferWidth), bh = float(presentParams.backBufferHeight);
    // The view rectangle is stored as fractions of the back buffer: 640×360 at (640, 0) on
    // 1280×720 gives 0.5, 0.5, 0.5, 0. A zero-sized back buffer gives zeros.
    view.repositionParams[0] = bw != 0.0f ? view.width / bw : 0.0f;
    view.repositionParams[1] = bh != 0.0f ? view.height / bh : 0.0f;
    view.repositionParams[2] = bw != 0.0f ? view.left / bw : 0.0f;
    view.repositionParams[3] = bh != 0.0f ? view.top / bh : 0.0f;

    for (int i = 0; i < 2; ++i) {
        const wsRenderView::Fog& f = view.fog;
        if (f.enabled[i]) {
            // A fog that ends at or before its start fogs everything past
            // the start instead of sending an infinite rate.
            const float range = std::max(f.end[i] - f.start[i], kTiny);
            // The second constant is the rate per unit past the start: start 100 and end 300 give
            // 1/200 = 0.005, while end 50 is clamped to a rate of 1e6.
            const float params[4] = {f.start[i], 1.0f / range, 0, 0};
            const float height[4] = {f.height[i], 0.000001f, 0, 0};
            std::memcpy(view.fogParams[i], params, sizeof params);
            std::memcpy(view.fogHeightParams[i], height, sizeof height);
            std::memcpy(view.fogColours[i], f.colour[i], sizeof view.fogColours[i]);
        } else {
            const float params[4] = {0, 0, 0, 0};
            // A disabled fog gets rate 0, heights at the float maximum and a white colour.
            const float height[4] = {3.4028235e38f, 3.4028235e38f, 0, 0};
            const float colour[4] = {1, 1, 1, 1};
            std::memcpy(view.fogParams[i], params, sizeof params);
            std::memcpy(view.fogHeightParams[i], height, sizeof height);
            std::memcpy(view.fogColours[i], colour, sizeof colour);
        }
    }
}

bool wsRenderView::sameDrawState(uint64_t previousKey, const wsDrawItem& item) {
    // The shader kind is read from bits 16 to 23 of the previous sort key and its flags from the
    // key's high word. Only flag bits 22 to 29 are compared with the item's word[1].
    const uint32_t previousKind = uint32_t(previousKey >> 16) & 0xFFu;
    const uint32_t previousFlags = uint32_t(previousKey >> 32);
    return previousKind == item.shaderKind() && ((previousFlags ^ item.word[1]) & 0x3FC00000u) == 0;
}

void wsRenderView::sortDrawItems() {
    // The orderings are called directly (not through a pointer), so the
    // sort inlines them.
    if (!drawItems3d.empty())
        std::stable_sort(drawItems3d.begin(), drawItems3d.end(),
                         [](const wsDrawItem& a, const wsDrawItem& b) { return drawitemorder::less3d(a.word, b.word); });
    // The keys now ascend: the blended tail starts at the first blended key.
    const uint64_t firstBlendedKey = uint64_t(drawitemorder::kBlendedKeyHigh) << 32;
    const wsDrawItem* begin = drawItems3d.cbegin();
    const wsDrawItem* tail = std::partition_point(begin, drawItems3d.cend(), [](const wsDrawItem& i) {
        return drawitemorder::sortKey(i.word) < firstBlendedKey;
    });
    const uint32_t first = uint32_t(tail - begin);
    firstBlendedItem = first;
    if (first < drawItems3d.size())
        std::stable_sort(drawItems3d.begin() + first, drawItems3d.end(), [](const wsDrawItem& a, const wsDrawItem& b) {
            return drawitemorder::lessBlended(a.word, b.word);
        });
    if (!drawItems2d.empty())
        std::stable_sort(drawItems2d.begin(), drawItems2d.end(),
                         [](const wsDrawItem& a, const wsDrawItem& b) { return drawitemorder::less2d(a.word, b.word); });
    // The flag is set even when both lists were empty.
    sorted = 1;
}

void wsRenderDevice::applyDrawItemState(const wsDrawItem& item, wsRenderView& view) {
    const uint32_t flags = item.word[1];
    if (shaderManager)
        if (wsShader* shader = shaderManager->getShader(int32_t(item.shaderKind()))) shader->begin(view);
    // The material cache is cleared after each shader begin, so the next material is sent afresh.
    wsShader::resetMaterialCache();

    // Each state is decided first and sent once, so a repeated item sends nothing.
    const bool screen = flags & wsDrawItem::screenSpace;
    // Either stencil flag also counts as blending, which turns off depth writes and turns on alpha
    // blending.
    const bool blending = flags & (wsDrawItem::blended | wsDrawItem::blendStencilWrite | wsDrawItem::blendStencilTest);
    const bool alphaTested = flags & (wsDrawItem::alphaTest127 | wsDrawItem::alphaTest223NoColour);
    const bool stencilWrite = flags & wsDrawItem::blendStencilWrite;
    const bool stencil = flags & (wsDrawItem::blendStencilWrite | wsDrawItem::blendStencilTest);
    setRenderState(RS_LIGHTING, 0);
    setRenderState(RS_ZENABLE, 1);
    setRenderState(RS_CULLMODE, screen ? CULL_NONE : CULL_CW);
    setRenderState(RS_ZFUNC, screen ? CMP_ALWAYS : CMP_LESSEQUAL);
    setRenderState(RS_ZWRITEENABLE, (screen || blending) ? 0 : 1);
    const uint32_t address = screen ? TADDRESS_CLAMP : TADDRESS_WRAP;
    setSamplerFilter(0, TEXF_LINEAR, TEXF_LINEAR, screen ? TEXF_POINT : TEXF_LINEAR, 0.0f, 1);
    setSamplerAddress(0, address, address);

    setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    setRenderState(RS_ALPHABLENDENABLE, blending ? 1 : 0);
    setRenderState(RS_ALPHATESTENABLE, (blending || alphaTested) ? 1 : 0);
    if (!blending && alphaTested) setRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    uint32_t alphaReference = 0;
    bool setReference = true;
    // Precedence: stencil writing uses the view's alphaReference (128 after reset), other blending
    // uses 1, and alpha testing uses 223 or 127; blended plus alphaTest127 gets 1. Items with none
    // of these leave the reference as it was.
    if (stencilWrite)
        alphaReference = uint32_t(view.alphaReference);
    else if (blending)
        alphaReference = 1;
    else if (alphaTested)
        alphaReference = (flags & wsDrawItem::alphaTest223NoColour) ? 223 : 127;
    else
        setReference = false;
    if (setReference) setRenderState(RS_ALPHAREF, alphaReference);

    setRenderState(RS_STENCILENABLE, stencil ? 1 : 0);
    if (stencil) {
        // The stencil test uses reference 16 with read and write masks 127. Writers store the
        // reference where they pass; testers keep the stored value.
        setRenderState(RS_STENCILFUNC, CMP_GREATER);
        setRenderState(RS_STENCILREF, 16);
        setRenderState(RS_STENCILMASK, 127);
        setRenderState(RS_STENCILPASS, stencilWrite ? STENCILOP_REPLACE : STENCILOP_KEEP);
        setRenderState(RS_STENCILWRITEMASK, 127);
    }
    // 15 enables all four colour channel bits; either no-colour flag disables them all.
    setRenderState(RS_COLORWRITEENABLE, (flags & (wsDrawItem::noColourWrites | wsDrawItem::alphaTest223NoColour)) ? 0 : 15);
}

void wsRenderDevice::drawLayer2d(wsRenderView& view, bool beforeScene, bool afterScene, uint32_t bufferIndex) {
    // Views of the never-drawn kind are skipped entirely.
    if (view.kind == wsRenderView::kindNeverDrawn || !device) return;
    const Viewport area{areaX, areaY, areaWidth, areaHeight, 0.0f, 1.0f};
    device->setViewport(area);
    // While the items draw, left, top, right and bottom are rewritten to game-area coordinates,
    // and the four are restored afterwards. width and height stay unchanged, so only these four
    // need restoring.
    const float saved[6] = {view.left, view.top, view.right, view.bottom, view.width, view.height};
    view.left = 0.0f;
    view.top = 0.0f;
    view.right = float(areaWidth) - 1.0f;
    view.bottom = float(areaHeight) - 1.0f;
    bool inOwnRectangle = false;
    bool haveState = false;
    uint64_t previousKey = 0;
    for (const wsDrawItem& item : view.drawItems2d) {
        const uint32_t layer = item.word[6];
        const bool before = layer & wsDrawItem::layerBeforeScene, after = layer & wsDrawItem::layerAfterScene;
        // A before-scene pass takes items with the before bit, an after-scene pass takes items
        // with the after bit, and a pass with neither takes items with neither bit. An item with
        // both bits is drawn in both the before and after passes.
        const bool take = beforeScene ? before : afterScene ? after : (!before && !after);
        if (!take) continue;
        const bool own = layer & wsDrawItem::layerOwnRectangle;
        // The viewport changes only when an item's own-rectangle bit differs from the last one.
        // Own-rectangle items use the saved left, top, width and height, each clamped to at least
        // 0.
        if (own != inOwnRectangle) {
            if (own) {
                const Viewport rect{uint32_t(std::max(0.0f, saved[0])), uint32_t(std::max(0.0f, saved[1])), uint32_t(std::max(0.0f, saved[4])),
                                    uint32_t(std::max(0.0f, saved[5])), 0.0f, 1.0f};
                device->setViewport(rect);
            } else {
                device->setViewport(area);
            }
            inOwnRectangle = own;
        }
        // State is sent for the first item and then only when the shader kind or the compared
        // state bits change.
        if (!haveState || !wsRenderView::sameDrawState(previousKey, item)) {
            applyDrawItemState(item, view);
            previousKey = drawitemorder::sortKey(item.word);
            haveState = true;
        }
        const uint32_t context = item.contextIndex();
        if (wsDrawList* list = wsDrawList::recording()) {
            if (own)
                list->setViewRectangle(saved[0], saved[1], saved[4], saved[5]);
            else
                list->setViewRectangle(0.0f, 0.0f, float(areaWidth), float(areaHeight));
        }
        // A context index outside the list, or a null context, draws nothing.
        if (context < view.contextList.size() && view.contextList[context]) view.contextList[context]->draw(bufferIndex, view, item);
    }
    view.left = saved[0];
    view.top = saved[1];
    view.right = saved[2];
    view.bottom = saved[3];
}

void wsRenderDevice::begin2D(bool gameAreaOnly) {
    const uint32_t w = gameAreaOnly ? areaWidth : windowWidth, h = gameAreaOnly ? areaHeight : windowHeight;
    wsRenderView view;
    view.left = 0.0f;
    view.top = 0.0f;
    view.right = float(w) - 1.0f;
    view.bottom = float(h) - 1.0f;
    view.width = float(w);
    view.height = float(h);
    view.fieldOfView = view.previousFieldOfView = 60.0f;
    // A zero height gives aspect 0, which perspective keeps away from zero.
    view.aspect = h != 0 ? float(w) / float(h) : 0.0f;
    view.nearPlane = 0.1f;
    view.farPlane = 1000.0f;
    // applyTiles is false, so capture tiling never affects 2D drawing.
    buildViewMatrices(view, false);
    if (shaderManager)
        if (wsShader* shader = shaderManager->getShader(1)) {
            shader->begin(view);
            shader->setObject(Matrix::identity(), nullptr, nullptr, wsShaderBasic2d::selectView);
        }
    if (device) {
        const Viewport vp = gameAreaOnly ? Viewport{areaX, areaY, areaWidth, areaHeight, 0.0f, 1.0f} : Viewport{0, 0, windowWidth, windowHeight, 0.0f, 1.0f};
        device->setViewport(vp);
    }
    setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    setRenderState(RS_ALPHABLENDENABLE, 1);
    setRenderState(RS_ALPHATESTENABLE, 0);
    setRenderState(RS_LIGHTING, 0);
    setRenderState(RS_CULLMODE, CULL_NONE);
    setRenderState(RS_ZFUNC, CMP_ALWAYS);
    setRenderState(RS_ZWRITEENABLE, 0);
    setSamplerAddress(0, TADDRESS_CLAMP, TADDRESS_CLAMP);
}

void wsRenderDevice::adjustRecordedView(wsRenderView& view) {
    // The copy's order differs from the view's own fields: left, right, top, bottom, width,
    // height.
    float* copy = view.postEffectSettings.rectangle;  // left, right, top, bottom, width, height
    if (view.kind == wsRenderView::kindGameArea) {
        const float x = float(areaX), y = float(areaY);
        // Game-area views move by the area origin; their width and height stay the same.
        view.left += x;
        view.right += x;
        view.top += y;
        view.bottom += y;
        copy[0] += x;
        copy[1] += x;
        copy[2] += y;
        copy[3] += y;
    } else if (view.kind == wsRenderView::kindPlayer) {
        float s = 1.0f;
        // A player index outside 0 to 11, or no post-effect targets, leaves the scale at 1, but
        // right and bottom are still recomputed from left and width.
        if (view.playerIndex >= 0 && view.playerIndex < 12 && postEffectTargets) s = postEffectTargets->playerScale(view.playerIndex);
        view.left *= s;
        view.top *= s;
        view.width *= s;
        view.height *= s;
        // For example, scale 0.5 turns left 640 and width 640 into left 320 and width 320, so
        // right becomes 639.
        view.right = view.left + view.width - 1.0f;
        view.bottom = view.top + view.height - 1.0f;
        copy[0] *= s;
        copy[2] *= s;
        copy[4] *= s;
        copy[5] *= s;
        copy[1] = copy[0] + copy[4] - 1.0f;
        copy[3] = copy[2] + copy[5] - 1.0f;
    }
}
