// Glows: the occlusion-query pass inside a view's 3D scene, the light-shaft
// pass into the glow target before the chain, the flare sprites after it,
// and the sun glows drawn as billboards in the scene.
#include <algorithm>
#include <cmath>

#include "engine/core/math/matrix43.h"
#include "platform/win/effects/flarecontext.h"
#include "platform/win/effects/postfxmanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/passes/passhelpers.h"
#include "platform/win/graphics/passes/screenquads.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadermanager.h"
#include "platform/win/graphics/shaders/shaderscreen.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/files/modelfile.h"

using namespace hostgpu;

namespace {

// Shader kinds requested from shaderOfKind and postShader in this file. kGlowWriteAlpha is the
// colour-write mask the occlusion-query pass uses, and kGlowWriteAll is the mask drawGlows
// restores when it finishes.
constexpr uint32_t kBasic2d = 1;
constexpr uint32_t kQueryShader = 30;
constexpr uint32_t kTwoTexture2d = 263;
constexpr uint32_t kBrightPass = 232;
constexpr uint32_t kShaftBlur = 233;
constexpr uint32_t kShaftComposite = 234;
constexpr uint32_t kSunA = 257;
constexpr uint32_t kSunB = 258;
constexpr uint32_t kGlowWriteAlpha = 8, kGlowWriteAll = 15;
// A flare's visible fraction moves by this much each frame. From fully hidden it takes four sprite
// passes to reach full strength: 0, 0.33, 0.66, 0.99, then 1.0 after clamping.
constexpr float kVisibilityStep = 0.33f;

// Returns null for any context that is not a flare, so every loop here skips lights and other
// context kinds.
wsPostFxFlareContext* flareOf(wsVisualContext* context) { return dynamic_cast<wsPostFxFlareContext*>(context); }

// Clamps each channel to 0..1 and rounds it to a byte, with alpha in the top byte and then red,
// green and blue. Negative and NaN values become 0 because they fail the v > 0 test. For example,
// 0.5 gives 127.5 + 0.5, which truncates to 128.
uint32_t packColour(float r, float g, float b, float a) {
    auto byte = [](float v) {
        if (!(v > 0.0f)) return 0u;
        return v >= 1.0f ? 255u : uint32_t(v * 255.0f + 0.5f);
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The vertex layout written into the geometry-buffer locks for the query squares and the sun
// billboards: world position, texture coordinate and packed colour.
struct WorldVertex {
    float x, y, z;
    float u, v;
    uint32_t colour;
};

}  // namespace

// Returns true at the first flare whose snapshot for this frame is either sun type; contexts that
// are not flares are ignored.
bool wsPostFxManager::hasSunGlows(const wsContextList& glows, uint32_t frame) {
    for (wsVisualContext* context : glows)
        if (wsPostFxFlareContext* f = flareOf(context)) {
            const int32_t type = f->snapshot(frame).type;
            if (type == wsPostFxFlareContext::sunA || type == wsPostFxFlareContext::sunB) return true;
        }
    return false;
}

// Steps visibility up when the last query saw pixels and down otherwise, then clamps it. For
// example, 0.2 with no pixels gives -0.13, which clamps to 0.
float wsPostFxManager::stepVisibility(float visibility, bool visiblePixels) {
    visibility += visiblePixels ? kVisibilityStep : -kVisibilityStep;
    return std::clamp(visibility, 0.0f, 1.0f);
}

// Only facing and distance flares are ramped; every other type keeps scale and alpha at 1.
// fade[0..2] hold the near distance, scale and alpha, and fade[3..5] hold the far ones. For
// example, with fade {10,1,1,30,0.5,0} and a flare 20 away, f is 0.5, so scale is 0.75 and alpha
// is 0.5.
void wsPostFxFlareContext::fadeFactors(const Snapshot& s, const elVec3& eye, const elVec3& forward, float& scale,
                                  float& alpha) {
    scale = alpha = 1.0f;
    if (s.type != facing && s.type != distance) return;
    const float distance = (s.position - eye).length();
    const float span = s.fade[3] - s.fade[0];
    // A far distance equal to the near one has no ramp: the near values hold.
    float f = span != 0.0f && std::isfinite(span) ? (distance - s.fade[0]) / span : 0.0f;
    // A NaN ratio also falls to 0 here, so the near values apply.
    if (!(f > 0.0f)) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    scale = s.fade[1] + f * (s.fade[4] - s.fade[1]);
    alpha = s.fade[2] + f * (s.fade[5] - s.fade[2]);
    // The negated dot product gives full alpha when the flare's direction points straight back at
    // the camera. It drops to zero or below as the direction turns away, and drawGlows then skips
    // the flare because alphaFactor is not positive.
    if (s.type == facing) alpha *= -elVec3::dot(forward, s.direction);
}

// Runs in one of three modes chosen by the flags. The query pass issues occlusion queries inside
// the 3D scene. With toGlowTarget, it draws shaft sources into the glow target. Otherwise it draws
// the flare sprites over the view. Sun flares are always left to drawSunGlows.
void wsPostFxManager::drawGlows(wsRenderView& view, uint32_t frame, const wsContextList& glows, bool queryPass, bool toGlowTarget) {
    if (!rd.device || glows.empty()) return;
    // While a capture tile is being drawn, no queries are issued and no visibility is stepped.
    const bool tile = rd.captureTileIndex >= 0;
    // The view index the per-view records use.
    const int32_t viewIndex = view.viewTag >= 0 && view.viewTag < wsPostFxFlareContext::kViews ? view.viewTag : 0;
    // Camera row 3 is used as the eye position and row 2 as the forward axis.
    const elVec3 eye = view.camera.row[3];
    const elVec3 forward = view.camera.row[2];
    const float bw = float(rd.presentParams.backBufferWidth), bh = float(rd.presentParams.backBufferHeight);
    // Sprites into the glow target are placed over the whole target from its origin. Sprites over
    // the view are placed in the view's rectangle.
    const float areaW = toGlowTarget ? float(targets[glowTarget].width) : view.width;
    const float areaH = toGlowTarget ? float(targets[glowTarget].height) : view.height;
    const float areaL = toGlowTarget ? 0.0f : view.left, areaT = toGlowTarget ? 0.0f : view.top;

    wsShader* sprite = shaderOfKind(kBasic2d);
    // Each query pair has two slots. A frame issues into the slot for its own parity and reads
    // results from the other slot, which was issued the frame before, so no result is awaited in
    // the frame that issued it.
    const uint32_t parity = frame & 1u;
    setQuadStates();
    rd.setRenderState(RS_ALPHATESTENABLE, 1);
    rd.setRenderState(RS_ALPHAREF, 1);
    rd.setSamplerAddress(0, TADDRESS_CLAMP, TADDRESS_CLAMP);
    // The query square writes only through the alpha mask and is depth-tested against the scene,
    // so occluded pixels are not counted. The sprite passes instead add each sprite's colour onto
    // the target.
    if (queryPass) {
        rd.setRenderState(RS_COLORWRITEENABLE, kGlowWriteAlpha);
        rd.setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    } else {
        rd.setRenderState(RS_ALPHABLENDENABLE, 1);
        rd.setRenderState(RS_SRCBLEND, BLEND_ONE);
        rd.setRenderState(RS_DESTBLEND, BLEND_ONE);
        // If the basic shader is missing, only two-texture sprites can draw later; see the check
        // before drawQuadUv.
        if (sprite) {
            sprite->bindPair();
            sprite->setObject(orthographic(toGlowTarget ? areaW : bw, toGlowTarget ? areaH : bh), nullptr, nullptr, 0);
        }
    }
    bool twoTextures = false;
    for (wsVisualContext* context : glows) {
        wsPostFxFlareContext* flare = flareOf(context);
        if (!flare) continue;
        wsPostFxFlareContext::Snapshot& s = flare->snapshot(frame);
        if (s.type == wsPostFxFlareContext::sunA || s.type == wsPostFxFlareContext::sunB) continue;
        // The query pass takes occlusion-tested flares, the glow-target pass takes only shaft
        // sources, and the sprite pass takes everything except shaft sources.
        if (queryPass ? !s.occlusionTest : (toGlowTarget ? s.type != wsPostFxFlareContext::shaftSource
                                                        : s.type == wsPostFxFlareContext::shaftSource))
            continue;
        // This is the depth along the view axis. Flares at or behind the eye plane are skipped,
        // except distance flares.
        const float d = elVec3::dot(forward, s.position - eye);
        if (!(d > 0.0f) && s.type != wsPostFxFlareContext::distance) continue;
        wsPostFxFlareContext::fadeFactors(s, eye, forward, flare->scaleFactor, flare->alphaFactor);
        flare->drawn = flare->alphaFactor > 0.0f ? 1 : 0;
        if (!flare->drawn) continue;

        float multiplier = 1.0f;
        wsPostFxManager::QueryPair*& pair = flare->queries[viewIndex];
        // Only the sprite pass reads query results, and only for occlusion-tested flares.
        if (!queryPass && !toGlowTarget && s.occlusionTest) {
            const uint32_t other = parity ^ 1u;
            if (pair && pair->issued[other] && pair->query[other]) {
                uint32_t pixels = 0;
                // If the result is not ready, issued stays set and result keeps its earlier count.
                // The query pass then declines to reissue that slot until the count has been read.
                if (pair->query[other]->getData(&pixels, sizeof pixels, 0) == kOk) {
                    pair->result[other] = pixels;
                    pair->issued[other] = 0;
                }
            }
            // A capture tile sees only part of the view: visibility stays.
            if (!tile) flare->visibility[viewIndex] = stepVisibility(flare->visibility[viewIndex], pair && pair->result[other] != 0);
            multiplier = flare->visibility[viewIndex];
            s.visibility = multiplier;
        }

        if (queryPass) {
            if (tile) continue;
            // The pair is created the first time it is needed and stored through the reference, so
            // it stays with this flare and view.
            if (!pair) pair = allocOcclusionQueries();
            // Each slot's query is created lazily. If creation fails, the slot stays null and the
            // flare is skipped; the next query pass with this parity tries again.
            if (!pair->query[parity] && rd.device->createQuery(QUERY_OCCLUSION, &pair->query[parity]) != kOk) {
                pair->query[parity] = nullptr;
                continue;
            }
            if (pair->issued[parity]) continue;
            // A square facing the camera whose side is 0.01 of the clip w:
            // the same size on screen at every distance.
            const Vector4 clip = vec4Transform({s.position.x, s.position.y, s.position.z, 1.0f}, view.viewProjection);
            const float half = 0.005f * std::fabs(clip.w);
            // Camera rows 0 and 1 give the square's right and up axes, so it faces the camera.
            const elVec3 right = view.camera.row[0] * half, up = view.camera.row[1] * half;
            const wsContextShaderHooks& hooks = wsContextShaderHooks::installed();
            wsModelMaterial material;
            // The query shader is bound through the installed hooks. Every path after a successful
            // begin calls hooks.end before moving on.
            if (!hooks.begin || !hooks.begin(kQueryShader, view, elMatrix43(), *flare, material, 0)) continue;
            wsGeometryLock lock;
            rd.geometryBuffer.lock(lock, 4, 4, 6);
            // A partial lock can leave the vertex buffer locked, so it is unlocked before the
            // hooks are ended.
            if (!lock.locked) {
                if (lock.vertices) rd.geometryBuffer.getVertexBuffer()->unlock();
                if (hooks.end) hooks.end();
                continue;
            }
            const elVec3 corners[4] = {s.position - right + up, s.position + right + up, s.position + right - up, s.position - right - up};
            WorldVertex* v = static_cast<WorldVertex*>(lock.vertices);
            // Corners run top-left, top-right, bottom-right, bottom-left, with texture coordinates
            // (0,0), (1,0), (1,1), (0,1) and an opaque white colour.
            for (int k = 0; k < 4; ++k) v[k] = {corners[k].x, corners[k].y, corners[k].z, k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f, 0xFFFFFFFFu};
            // Two triangles, 0-1-3 and 1-2-3, share the 1-3 diagonal. Indices are offset by
            // firstVertex because the geometry buffer is shared between draws.
            const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
            for (int k = 0; k < 6; ++k) lock.indices[k] = lock.firstVertex + order[k];
            passes::unlockScreenQuads(rd.geometryBuffer);
            // The query brackets only this square. Setting issued keeps the slot from being
            // reissued before its count has been read.
            pair->query[parity]->issue(ISSUE_BEGIN);
            rd.geometryBuffer.draw(texture(flare), PT_TRIANGLELIST, lock, lock.firstIndex, 2);
            pair->query[parity]->issue(ISSUE_END);
            pair->issued[parity] = 1;
            ++passesDrawn;
            if (hooks.end) hooks.end();
            continue;
        }

        // Sprites: the flare projection places the glow on the screen.
        const Vector4 p = vec4Transform({s.position.x, s.position.y, s.position.z, 1.0f}, view.viewProjection2);
        if (p.w == 0.0f) continue;
        // Converts clip space to 0..1 across the area, with y flipped. For example, x/w = 0 and
        // y/w = 0.5 give sx = 0.5 and sy = 0.25.
        const float sx = (p.x / p.w + 1.0f) / 2.0f, sy = (1.0f - p.y / p.w) / 2.0f;
        if (toGlowTarget) {
            // The last shaft source drawn sets the centre that drawGlowPass hands to the shaft
            // composite.
            lightShaftCentre[0] = sx;
            lightShaftCentre[1] = sy;
        }
        // The half-size is the texture's pixel size times the snapshot size times the fade scale.
        // Over a view it shrinks by the view-to-back-buffer ratio. For example, a 64-pixel texture
        // with size 1 in a view half the back buffer's width gives a halfW of 16.
        float halfW = float(flare->textureWidth) * 0.5f * s.size[0] * flare->scaleFactor;
        float halfH = float(flare->textureHeight) * 0.5f * s.size[1] * flare->scaleFactor;
        if (!toGlowTarget) {
            halfW *= bw > 0.0f ? view.width / bw : 0.0f;
            halfH *= bh > 0.0f ? view.height / bh : 0.0f;
        }
        // The offset slides the glow along the line through the area's centre. The factor 1 - 2sx
        // is 0 at the centre, +1 at the left edge and -1 at the right. For example, sx = 0.25
        // gives cx = 0.5·offset + 0.25·areaW + areaL.
        const float cx = s.offset[0] * (1.0f - 2.0f * sx) + sx * areaW + areaL;
        const float cy = s.offset[1] * (1.0f - 2.0f * sy) + sy * areaH + areaT;
        // The colour is premultiplied by alpha to suit the additive blend. Glow-target sprites
        // ignore the fade and occlusion factors.
        const float a = toGlowTarget ? s.colour[3] : s.colour[3] * flare->alphaFactor * multiplier;
        const uint32_t colour = packColour(s.colour[0] * a, s.colour[1] * a, s.colour[2] * a, a);
        // Two-texture sprites switch to their shader and back.
        const bool wantsTwo = s.type == wsPostFxFlareContext::twoTexture;
        // The shader and texture stage 1 change only when the sprite kind differs from the
        // previous flare's.
        if (wantsTwo != twoTextures) {
            wsShader* shader = shaderOfKind(wantsTwo ? kTwoTexture2d : kBasic2d);
            if (shader) {
                shader->bindPair();
                shader->setObject(orthographic(toGlowTarget ? areaW : bw, toGlowTarget ? areaH : bh), nullptr, nullptr, 0);
            }
            rd.setTexture(1, wantsTwo ? flare->secondTexture : nullptr);
            twoTextures = wantsTwo;
        }
        if (!sprite && !twoTextures) continue;
        drawQuadUv({cx - halfW, cy - halfH, cx + halfW, cy + halfH}, {0.0f, 0.0f, 1.0f, 1.0f}, texture(flare), colour);
    }
    // Whichever mode ran, the device is left with all colour channels written, depth compare
    // always, blending and alpha test off, and source-alpha blend factors.
    if (twoTextures) rd.setTexture(1, nullptr);
    rd.setRenderState(RS_COLORWRITEENABLE, kGlowWriteAll);
    rd.setRenderState(RS_ZFUNC, CMP_ALWAYS);
    rd.setRenderState(RS_ALPHABLENDENABLE, 0);
    rd.setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    rd.setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    rd.setRenderState(RS_ALPHATESTENABLE, 0);
}

Texture* wsPostFxManager::texture(wsPostFxFlareContext* flare) const {
    // A glow without a texture draws the blank one (its sprite has no area).
    return flare->texture ? flare->texture : rd.blankTexture;
}

// Returns early unless the glow bit is set in enableMask and both the glow texture and the device
// exist. It clears the glow target to opaque black and draws the shaft sources. It then blurs them
// into shaftBlur with the depth target on stage 1, and composites them back into the glow target
// with the shaft centre. Finally, the bright pass can add the scene on top.
void wsPostFxManager::drawGlowPass(const wsViewEffects& settings, wsRenderView& view, uint32_t frame, const wsContextList& glows) {
    Texture* glowTex = targets[glowTarget].texture;
    if (!(enableMask & maskGlow) || !glowTex || !rd.device) return;
    uint32_t shafts = 0;
    for (wsVisualContext* context : glows)
        if (wsPostFxFlareContext* f = flareOf(context))
            if (f->snapshot(frame).type == wsPostFxFlareContext::shaftSource) ++shafts;
    // The viewport is sized to the glow target for these draws and put back at the end.
    const Viewport saved = rd.device->getViewport();
    const uint32_t gw = targets[glowTarget].width, gh = targets[glowTarget].height;
    rd.pushRenderTarget(glowTex);
    rd.device->setViewport(passes::viewportOf(0, 0, gw, gh));
    rd.device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // Counting shaft sources first lets frames without any skip the shaft draws, the blur and the
    // composite.
    if (shafts) {
        drawGlows(view, frame, glows, false, true);
        wsShaderPostFx* blur = postShader(kShaftBlur);
        wsShaderPostFx* composite = postShader(kShaftComposite);
        if (blur && composite && targets[shaftBlur].texture) {
            const float w = float(gw), h = float(gh);
            Surface* surface = nullptr;
            if (targets[shaftBlur].texture->getSurfaceLevel(0, &surface) == kOk && surface) {
                rd.device->setRenderTarget(0, surface);
                surface->release();
                wsShaderPostFx::beginPass(*blur, orthographic(w, h));
                setQuadStates();
                rd.setTexture(1, rd.depthPassTargets[0]);
                drawQuad(0, 0, w, h, w, h, glowTex);
            }
            // The composite reads the blurred copy and writes over the glow target's contents.
            if (glowTex->getSurfaceLevel(0, &surface) == kOk && surface) {
                rd.device->setRenderTarget(0, surface);
                surface->release();
                wsShaderPostFx::beginPass(*composite, orthographic(w, h));
                setQuadStates();
                composite->setPixelVector(composite->lightPos, lightShaftCentre[0], lightShaftCentre[1], 0.0f, 0.0f);
                // groupFValues are passed in the order 0, 2, 1.
                composite->setPixelVector(composite->godRayParams, settings.groupFValues[0], settings.groupFValues[2],
                                          settings.groupFValues[1], 0.0f);
                drawQuad(0, 0, w, h, w, h, targets[shaftBlur].texture);
            }
            rd.setTexture(1, nullptr);
        }
    }
    // The bright pass adds the view's own texture onto the glow target, falling back to the scene
    // target when the view tag has no texture.
    if (settings.enabled[wsViewEffects::K]) {
        if (wsShaderPostFx* bright = postShader(kBrightPass)) {
            Texture* source = viewTagTexture(view.viewTag);
            if (!source) source = getSceneTarget();
            if (source) {
                const float w = float(gw), h = float(gh);
                wsShaderPostFx::beginPass(*bright, orthographic(w, h));
                setQuadStates();
                rd.setRenderState(RS_ALPHABLENDENABLE, 1);
                rd.setRenderState(RS_SRCBLEND, BLEND_ONE);
                rd.setRenderState(RS_DESTBLEND, BLEND_ONE);
                wsShaderPostFx::setGodRayBloomParameters(*bright, settings);
                drawQuadUv({0, 0, w, h}, {0.0f, 0.0f, 1.0f, 1.0f}, source);
                rd.setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
                rd.setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
                rd.setRenderState(RS_ALPHABLENDENABLE, 0);
            }
        }
    }
    rd.popRenderTarget();
    rd.device->setViewport(saved);
}

// Skipped while a capture tile is drawn. Sun flares are drawn as alpha-blended billboards in world
// space, with the depth target on stage 2 and the scene target on stage 3.
void wsPostFxManager::drawSunGlows(wsRenderView& view, uint32_t frame, const wsContextList& glows) {
    if (rd.captureTileIndex >= 0 || !rd.device) return;
    setQuadStates();
    rd.setRenderState(RS_ALPHABLENDENABLE, 1);
    rd.setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    rd.setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    rd.setRenderState(RS_ALPHATESTENABLE, 1);
    rd.setRenderState(RS_ALPHAREF, 1);
    int32_t boundType = -1;
    const wsContextShaderHooks& hooks = wsContextShaderHooks::installed();
    const elVec3 right = view.camera.row[0], up = view.camera.row[1];
    for (wsVisualContext* context : glows) {
        wsPostFxFlareContext* flare = flareOf(context);
        if (!flare) continue;
        const wsPostFxFlareContext::Snapshot& s = flare->snapshot(frame);
        if (s.type != wsPostFxFlareContext::sunA && s.type != wsPostFxFlareContext::sunB) continue;
        // Consecutive flares of the same sun type share one hooks binding. A failed begin resets
        // boundType, so the next sun flare tries again and no end is called for a binding that
        // never began.
        if (s.type != boundType) {
            if (hooks.end && boundType >= 0) hooks.end();
            wsModelMaterial material;
            const uint32_t kind = s.type == wsPostFxFlareContext::sunA ? kSunA : kSunB;
            if (!hooks.begin || !hooks.begin(kind, view, elMatrix43(), *flare, material, 0)) {
                boundType = -1;
                continue;
            }
            rd.setTexture(2, rd.depthPassTargets[0]);
            rd.setTexture(3, getSceneTarget());
            boundType = s.type;
        }
        const elVec3 hx = right * (0.5f * s.size[0]), hy = up * (0.5f * s.size[1]);
        // The offset is divided by 512 to give the starting texture coordinate, and the extent is
        // added to it unchanged. For example, an offset of 256 with an extent of 0.25 gives u from
        // 0.5 to 0.75.
        const float u0 = s.offset[0] / 512.0f, v0 = s.offset[1] / 512.0f;
        const float u1 = u0 + s.extent[0], v1 = v0 + s.extent[1];
        const uint32_t colour = packColour(s.colour[0], s.colour[1], s.colour[2], s.colour[3]);
        wsGeometryLock lock;
        rd.geometryBuffer.lock(lock, 4, 4, 6);
        // Unlike the query pass, a failed lock does not end the hooks, because the binding stays
        // in use for the following flares.
        if (!lock.locked) {
            if (lock.vertices) rd.geometryBuffer.getVertexBuffer()->unlock();
            continue;
        }
        const elVec3 c[4] = {s.position - hx + hy, s.position + hx + hy, s.position + hx - hy, s.position - hx - hy};
        const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        WorldVertex* v = static_cast<WorldVertex*>(lock.vertices);
        for (int k = 0; k < 4; ++k) v[k] = {c[k].x, c[k].y, c[k].z, uv[k][0], uv[k][1], colour};
        const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
        for (int k = 0; k < 6; ++k) lock.indices[k] = lock.firstVertex + order[k];
        passes::unlockScreenQuads(rd.geometryBuffer);
        rd.geometryBuffer.draw(texture(flare), PT_TRIANGLELIST, lock, lock.firstIndex, 2);
        ++passesDrawn;
    }
    // Ends the last binding that began successfully.
    if (hooks.end && boundType >= 0) hooks.end();
    rd.setTexture(2, nullptr);
    rd.setTexture(3, nullptr);
    rd.setRenderState(RS_ALPHABLENDENABLE, 0);
    rd.setRenderState(RS_ALPHATESTENABLE, 0);
}
