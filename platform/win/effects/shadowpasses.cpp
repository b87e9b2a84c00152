// The shadow manager's two passes: the casters into the shadow maps, once
// per frame, and the maps onto the receivers while a view is drawn.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/math/matrix43.h"
#include "platform/win/effects/effectvectors.h"
#include "platform/win/effects/shadowmanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/passes/passhelpers.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shaderdepth.h"
#include "platform/win/graphics/shaders/shadermanager.h"
#include "platform/win/visual/contexts/visualshadowcontext.h"

using namespace hostgpu;

namespace {

// These are colour-write masks. Layered maps keep one level per channel.
constexpr uint32_t kWriteRed = 1, kWriteGreen = 2, kWriteBlue = 4, kWriteAlpha = 8, kWriteAll = 15;
// Receivers are gathered out to 15% beyond the map's extent; for example, extent 4 searches a
// radius of 4.6.
constexpr float kReceiverMargin = 1.15f;
const elVec3 kUpAxis(0.0f, 1.0f, 0.0f);

// Returns null for contexts that are not shadow casters, and both passes skip those.
wsVisualShadowContext* shadowContext(wsVisualContext* context) { return dynamic_cast<wsVisualShadowContext*>(context); }

// The group extent becomes the orthographic half-height. The previous camera and field of view are
// set equal to the current ones, and the viewport covers size × size pixels.
void levelView(wsRenderView& view, const wsShadowManager::LevelView& level, bool perspective, float extent, uint32_t size) {
    view.camera.setLookDirection(level.forward, upFor(level.forward));
    view.camera.row[3] = level.eye;
    view.previousCamera = view.camera;
    view.orthographic = perspective ? 0 : 1;
    view.orthoHalfHeight = extent;
    view.fieldOfView = view.previousFieldOfView = 45.0f;
    view.aspect = 1.0f;
    view.nearPlane = level.nearPlane;
    view.farPlane = level.farPlane;
    view.left = view.top = 0.0f;
    view.width = view.height = float(size);
    view.right = view.bottom = float(size) - 1.0f;
}

// Packs ARGB with the alpha in the top byte. Each component is clamped to 0..1 and rounded; for
// example, 0.5 gives 128 and NaN gives 0.
uint32_t packColour(const float* c, uint32_t alpha) {
    auto byte = [](float v) {
        if (!(v > 0.0f)) return 0u;
        return v >= 1.0f ? 255u : uint32_t(v * 255.0f + 0.5f);
    };
    return alpha << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

}  // namespace

// Each run of consecutive shadow contexts with the same groupKey and singleMap takes the next map
// in order. A key of −1 always forms a group of one, and a context that is not a shadow caster
// ends a run. The number of maps therefore limits how many groups cast each frame.
void wsShadowManager::renderShadowMaps(wsFrameContextList& casters, uint32_t frame) {
    // The counter advances even when nothing is drawn. drawShadowReceivers skips casters whose
    // stamp is older than this counter.
    ++frameCounter;
    groupsDrawn = castersDrawn = 0;
    if (casters.empty() || !rd.device) return;
    for (MapRecord& m : maps) m.caster = nullptr;
    const uint32_t size = mapSizeFor(scale);
    const Viewport savedViewport = rd.device->getViewport();
    rd.saveRenderTargets();
    // Depth testing is off and no depth buffer is bound. Casters blend by their alpha, with alpha
    // testing at reference 1.
    rd.setRenderState(RS_ZENABLE, 0);
    rd.setRenderState(RS_ALPHABLENDENABLE, 1);
    rd.setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    rd.setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    rd.setRenderState(RS_ALPHATESTENABLE, 1);
    rd.setRenderState(RS_ALPHAREF, 1);
    rd.setRenderState(RS_ZWRITEENABLE, 0);
    rd.device->setDepthStencilSurface(nullptr);

    // These are reused across groups: group[k] holds the Caster for the context in members[k].
    std::vector<Caster> group;
    std::vector<wsVisualShadowContext*> members;
    wsRenderView views[kLevels];
    size_t i = 0, mapIndex = 0;
    while (i < casters.size()) {
        wsVisualShadowContext* head = shadowContext(casters[i]);
        if (!head) {
            ++i;
            continue;
        }
        group.assign(1, casterOf(*head, frame));
        members.assign(1, head);
        size_t j = i + 1;
        if (group[0].groupKey != -1) {
            for (; j < casters.size(); ++j) {
                wsVisualShadowContext* next = shadowContext(casters[j]);
                if (!next) break;
                const Caster c = casterOf(*next, frame);
                if (c.groupKey != group[0].groupKey || c.singleMap != group[0].singleMap) break;
                group.push_back(c);
                members.push_back(next);
            }
        }
        // No map left: the rest of the list casts nothing this frame.
        if (mapIndex >= maps.size()) break;
        MapRecord& map = maps[mapIndex];
        // A map is used up even by a group whose surface fetch fails below.
        const int32_t index = int32_t(mapIndex++);
        i = j;
        LevelView level[kLevels];
        int32_t levels = 1;
        // setupCasterGroup computes the same centre internally; it is computed again here so it
        // can be stored on each member.
        const float extent = setupCasterGroup(level, levels, group);
        const Caster& first = group[0];
        elVec3 low = first.position, high = first.position;
        for (const Caster& c : group) {
            low = elVec3(std::min(low.x, c.position.x), std::min(low.y, c.position.y), std::min(low.z, c.position.z));
            high = elVec3(std::max(high.x, c.position.x), std::max(high.y, c.position.y), std::max(high.z, c.position.z));
        }
        const elVec3 centre = (low + high) * 0.5f;
        // Every member records its map index, this frame's stamp, the centre and the extent.
        // drawShadowReceivers uses these to find and place the map.
        for (wsVisualShadowContext* member : members) {
            member->setShadowMapIndex(index);
            member->setShadowMapStamp(int32_t(frameCounter));
            member->setShadowMapCentre(centre.x, centre.y, centre.z);
            member->setShadowMapExtent(extent);
        }
        map.caster = members[0];
        map.extent = extent;
        map.singleMap = first.singleMap ? 1 : 0;
        map.groupKey = first.groupKey;
        Surface* surface = nullptr;
        // A failed surface fetch skips the group's drawing.
        if (!map.texture || map.texture->getSurfaceLevel(0, &surface) != kOk || !surface) continue;
        rd.device->setRenderTarget(0, surface);
        surface->release();
        // The viewport is the map's own size, whatever the scale. A single
        // map holds the casters' depth in red, green and blue; the layered
        // maps hold each level's coverage in its channel, so their casters
        // are drawn with the depth range pinned to the far value, which the
        // generation shader writes as 1 in every channel.
        Viewport viewport = passes::viewportOf(0, 0, size, size);
        if (!first.singleMap) viewport.minZ = viewport.maxZ = 1.0f;
        rd.device->setViewport(viewport);
        rd.setRenderState(RS_COLORWRITEENABLE, kWriteAll);
        // A single map starts white with alpha 0; a layered map starts all zero.
        rd.device->clear(0, nullptr, CLEAR_TARGET, first.singleMap ? 0x00FFFFFFu : 0u, 1.0f, 0);
        // Views for all four levels are built even when the group uses fewer.
        for (int32_t l = 0; l < kLevels; ++l) {
            levelView(views[l], level[l], first.perspective, extent, size);
            rd.buildViewMatrices(views[l], false);
        }
        ++groupsDrawn;
        // A layered caster draws the extra level into blue, level 2 into red, level 1 into green
        // and then level 0 into alpha. A single-map caster draws only level 0 with every channel
        // enabled.
        for (size_t k = 0; k < members.size(); ++k) {
            const Caster& c = group[k];
            rd.setRenderState(RS_COLORWRITEENABLE, kWriteAll);
            if (!c.singleMap) {
                if (c.extraLevel) {
                    rd.setRenderState(RS_COLORWRITEENABLE, kWriteBlue);
                    members[k]->drawShadow(views[3], frame);
                }
                if (c.levels >= 3) {
                    rd.setRenderState(RS_COLORWRITEENABLE, kWriteRed);
                    members[k]->drawShadow(views[2], frame);
                }
                if (c.levels >= 2) {
                    rd.setRenderState(RS_COLORWRITEENABLE, kWriteGreen);
                    members[k]->drawShadow(views[1], frame);
                }
                rd.setRenderState(RS_COLORWRITEENABLE, kWriteAlpha);
            }
            members[k]->drawShadow(views[0], frame);
            ++castersDrawn;
        }
    }
    // Restores the states changed above, then the render target and viewport saved at the start.
    rd.setRenderState(RS_COLORWRITEENABLE, kWriteAll);
    rd.setRenderState(RS_ZENABLE, 1);
    rd.setRenderState(RS_ZWRITEENABLE, 1);
    rd.setRenderState(RS_ALPHABLENDENABLE, 0);
    rd.setRenderState(RS_ALPHATESTENABLE, 0);
    rd.popRenderTarget();
    rd.device->setViewport(savedViewport);
}

// Fills triangles from receivers around the map centre shifted by the caster's shadow offset. Each
// triangle's facing is measured against light 0, even for the other levels.
void wsShadowManager::gatherReceivers(wsVisualShadowContext& caster, uint32_t frame, const Caster& info, float extent) {
    const float* c = caster.shadowMapCentre();
    const float* offset = caster.shadowOffset(frame);
    const elVec3 centre(c[0] + offset[0], c[1] + offset[1], c[2] + offset[2]);
    work.clear();
    // With a null receiverTriangles nothing is gathered, and the caller skips the group.
    if (receiverTriangles) receiverTriangles(caster, frame, centre, extent * kReceiverMargin, work);
    const elVec3 light = unitOr(info.lightDirection[0], kUpAxis);
    for (const elCollisionTriangleInfo& t : work) {
        // Gathering stops at the limit rather than cutting afterwards.
        if (triangles.size() >= kMaxReceiverTriangles) {
            // overflow stays set until createShadowMaps resets it.
            overflow = 1;
            break;
        }
        ReceiverTriangle r;
        for (int k = 0; k < 3; ++k) r.corners[k] = t.v[k];
        r.facing = elVec3::dot(t.normal, light);
        triangles.push_back(r);
    }
    work.clear();
}

// Builds one geometry batch per layered group and level, then draws every batch in seven fixed
// passes. Single-map casters are skipped here. A context whose key equals that of the last layered
// one handled is skipped, so each run is gathered once.
void wsShadowManager::drawShadowReceivers(wsRenderView& view, uint32_t frame, wsContextList& casters) {
    if (casters.empty() || maps.empty() || !rd.device) return;
    int32_t lastKey = INT_MIN;
    bool started = false;
    for (wsVisualContext* context : casters) {
        wsVisualShadowContext* caster = shadowContext(context);
        if (!caster) continue;
        const Caster info = casterOf(*caster, frame);
        if (info.singleMap) continue;
        if (started && info.groupKey == lastKey) continue;
        started = true;
        lastKey = info.groupKey;
        const int32_t mapIndex = caster->shadowMapIndex();
        // Casters that got no map in the latest renderShadowMaps have a stale stamp or a bad
        // index, and are skipped.
        if (mapIndex < 0 || size_t(mapIndex) >= maps.size() || caster->shadowMapStamp() != int32_t(frameCounter)) continue;
        const float extent = maps[size_t(mapIndex)].extent;
        triangles.clear();
        gatherReceivers(*caster, frame, info, extent);
        if (triangles.empty()) continue;
        const float* mc = caster->shadowMapCentre();
        const elVec3 centre(mc[0], mc[1], mc[2]);
        // The level count is 1..3 plus one for the extra level. The extra level is always the last
        // index and uses channel 3.
        const int32_t levels = std::clamp(info.levels, 1, 3) + (info.extraLevel ? 1 : 0);
        const float fade = caster->fadeFactor(frame);
        for (int32_t l = 0; l < levels; ++l) {
            const bool extraLevel = info.extraLevel && l == levels - 1;
            const uint32_t channel = extraLevel ? 3u : uint32_t(l);
            // The map's axes as its light view saw them.
            const elVec3 forward = extraLevel ? elVec3(0.0f, -1.0f, 0.0f) : unitOr(info.lightDirection[l] * -1.0f, elVec3(0, -1, 0));
            elMatrix43 axes;
            axes.setLookDirection(forward, upFor(forward));
            // A corner's offset from the map centre is projected onto the view's right and up
            // axes, scaled by 0.5 / extent and shifted by 0.5. Example: with extent 4, a corner 2
            // units right of the centre gets u = 2 × 0.125 + 0.5 = 0.75. The up axis is negated,
            // so v grows downward.
            const float k = 0.5f / extent;
            const elVec3 axisU = axes.row[0] * k, axisV = axes.row[1] * -k;
            const float* colour = extraLevel ? caster->lastShadowColour(frame) : caster->shadowColour(frame, uint32_t(l));
            const uint32_t count = uint32_t(triangles.size());
            ReceiverDraw record;
            // The loop below writes count × 3 vertices and count × 3 indices into this lock, with
            // no corners shared between triangles.
            rd.geometryBuffer.lock(record.lock, count * 3, 4, count * 3);
            if (!record.lock.locked) {
                if (record.lock.vertices) rd.geometryBuffer.getVertexBuffer()->unlock();
                continue;
            }
            Vertex* out = static_cast<Vertex*>(record.lock.vertices);
            for (uint32_t t = 0; t < count; ++t) {
                const ReceiverTriangle& r = triangles[t];
                // One packed colour serves all three corners. It is weakened by that triangle's
                // facing and by the caster's fade.
                const uint32_t packed = packColour(colour, receiverAlpha(colour[3], fade, r.facing));
                for (uint32_t corner = 0; corner < 3; ++corner) {
                    const elVec3 d = r.corners[corner] - centre;
                    const elVec3& p = r.corners[corner];
                    out[t * 3 + corner] = {p.x, p.y, p.z, elVec3::dot(d, axisU) + 0.5f, elVec3::dot(d, axisV) + 0.5f, packed};
                    // Indices are offset by the lock's first vertex so that they address the right
                    // range of the shared buffer.
                    record.lock.indices[t * 3 + corner] = record.lock.firstVertex + t * 3 + corner;
                }
            }
            rd.geometryBuffer.getVertexBuffer()->unlock();
            rd.geometryBuffer.getIndexBuffer()->unlock();
            record.mapIndex = mapIndex;
            record.triangles = count;
            record.channel = channel;
            // draws keeps the lock so the passes below draw from the same buffer range.
            draws.push_back(record);
            receiverTrianglesBuilt += count;
        }
        triangles.clear();
    }
    if (draws.empty()) return;

    // The near plane moves out by 0.0001 while receivers draw and moves back at the end; the
    // matrices are rebuilt both times.
    view.nearPlane += 0.0001f;
    rd.buildViewMatrices(view, true);
    rd.setRenderState(RS_ALPHABLENDENABLE, 1);
    rd.setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    rd.setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    rd.setRenderState(RS_ALPHATESTENABLE, 1);
    rd.setRenderState(RS_ZWRITEENABLE, 0);
    rd.setRenderState(RS_CULLMODE, CULL_CW);
    rd.setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    rd.setSamplerAddress(0, TADDRESS_CLAMP, TADDRESS_CLAMP);
    // The stencil test compares against reference 16 within the low seven bits.
    rd.setRenderState(RS_STENCILENABLE, 1);
    rd.setRenderState(RS_STENCILREF, 16);
    rd.setRenderState(RS_STENCILMASK, 127);
    rd.setRenderState(RS_STENCILWRITEMASK, 127);
    struct Pass {
        uint32_t channel, kind;
        float offset;
        uint32_t stencilFunc, stencilPass, alphaRef, filter;
    };
    const uint32_t ref = uint32_t(std::clamp(view.alphaReference, 0, 255));
    // The passes run in order. Channel 3 comes first with a stencil-equal test. Channels 0 to 2
    // then run with point filtering, replacing stencil and using the view's alpha reference.
    // Finally channels 0 to 2 run again with linear filtering, keeping stencil. kind selects the
    // table shader, and offset becomes its texel offset.
    const Pass passList[7] = {
        {3, 89, 1.0f / 512.0f, CMP_EQUAL, STENCILOP_KEEP, 1, TEXF_LINEAR},
        {0, 86, 0.0f, CMP_GREATER, STENCILOP_REPLACE, ref, TEXF_POINT},
        {1, 88, 0.0f, CMP_GREATER, STENCILOP_REPLACE, ref, TEXF_POINT},
        {2, 87, 0.0f, CMP_GREATER, STENCILOP_REPLACE, ref, TEXF_POINT},
        {0, 83, 1.0f / 1024.0f, CMP_GREATER, STENCILOP_KEEP, 1, TEXF_LINEAR},
        {1, 85, 1.0f / 1024.0f, CMP_GREATER, STENCILOP_KEEP, 1, TEXF_LINEAR},
        {2, 84, 1.0f / 1024.0f, CMP_GREATER, STENCILOP_KEEP, 1, TEXF_LINEAR},
    };
    rd.setRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    for (const Pass& pass : passList) {
        // A pass is skipped when its shader is missing or not a shadow-draw shader, or when no
        // batch uses its channel.
        auto* shader = rd.shaderManager ? dynamic_cast<wsShaderShadowDraw*>(rd.shaderManager->tableShader(0, int32_t(pass.kind))) : nullptr;
        if (!shader) continue;
        bool any = false;
        for (const ReceiverDraw& d : draws) any = any || d.channel == pass.channel;
        if (!any) continue;
        rd.setRenderState(RS_STENCILFUNC, pass.stencilFunc);
        rd.setRenderState(RS_STENCILPASS, pass.stencilPass);
        rd.setRenderState(RS_ALPHAREF, pass.alphaRef);
        rd.setSamplerFilter(0, pass.filter, pass.filter, TEXF_NONE, 0.0f, 1);
        shader->texelOffset[0] = shader->texelOffset[1] = pass.offset;
        shader->begin(view);
        for (const ReceiverDraw& d : draws) {
            if (d.channel != pass.channel) continue;
            // Batches whose map has lost its texture are skipped.
            Texture* map = maps[size_t(d.mapIndex)].texture;
            if (!map) continue;
            rd.geometryBuffer.draw(map, PT_TRIANGLELIST, d.lock, d.lock.firstIndex, d.triangles);
        }
    }
    // Clears the batches for the next view and restores the alpha, stencil, sampler, depth-write
    // and blend states.
    draws.clear();
    rd.setRenderState(RS_ALPHAREF, 1);
    rd.setRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    rd.setRenderState(RS_STENCILENABLE, 0);
    rd.setSamplerAddress(0, TADDRESS_WRAP, TADDRESS_WRAP);
    rd.setRenderState(RS_ZWRITEENABLE, 1);
    rd.setRenderState(RS_ALPHABLENDENABLE, 0);
    rd.setRenderState(RS_ALPHATESTENABLE, 0);
    view.nearPlane -= 0.0001f;
    rd.buildViewMatrices(view, true);
    (void)kWriteAll;
}
