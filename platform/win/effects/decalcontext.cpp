/*
 * Builds and draws decals in two frame halves chosen by frame & 1. On the game thread, syncFrame
 * reads the visual into settings, and syncSettings stores the half's snapshot, decides whether
 * that half must be rebuilt and lists one blended draw item. On the render thread, updateAll
 * rebuilds stale halves by querying the target's triangles within the radius and projecting them.
 * draw then streams that half's triangles into the shared dynamic geometry buffer. Each context
 * sits in list 0 of the device's decal registry for its lifetime.
 */
#include "platform/win/effects/decalcontext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/camera/camera.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visualkinds.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/files/modelfile.h"
#include "platform/win/visual/resources/textureset.h"

namespace {

constexpr uint32_t kDynamicStatistics = 5;

// Packs ARGB bytes, each channel clamped to 0..1 and rounded; premultiplying (blend mode 0) scales
// RGB by alpha and forces alpha to 255. Example: (1, 0.5, 0, 0.5) gives r 0.5→128, g 0.25→64, so
// 0xFF804000.
uint32_t packColour(const float c[4], bool premultiply) {
    float r = c[0], g = c[1], b = c[2], a = c[3];
    if (premultiply) {
        r *= a;
        g *= a;
        b *= a;
        a = 1.0f;
    }
    auto byte = [](float v) {
        // Written as !(v > 0) so that NaN also maps to 0.
        if (!(v > 0.0f)) return 0u;
        if (v >= 1.0f) return 255u;
        return uint32_t(v * 255.0f + 0.5f);
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The decal's settings as the visual carries them: its projection's row 0
// is the projection direction and row 3 the centre, its factor the radius
// and its first word the blend mode; the visual carries no rotation. The
// projected triangles are built in world space, so they draw with the
// identity as world matrix.
void readVisual(elVisualDecal& decal, wsDecalContext::Settings& s) {
    s.transform = elMatrix43();
    for (int i = 0; i < 4; ++i) s.colour[i] = decal.colour[i];
    s.direction = decal.projection.row[0];
    s.centre = decal.projection.row[3];
    s.blendMode = decal.words[0];
    s.rotation = 0.0f;
    s.radius = decal.factor;
    s.target = decal.target.get();
    s.changed = decal.changed;
}

struct QuadVertex {
    float x, y, z;
    float u, v;
    uint32_t colour;
};

}  // namespace

wsDecalContext::TriangleQuery wsDecalContext::triangleQuery = &wsDecalContext::collisionTriangles;

void wsDecalContext::collisionTriangles(elSSPBase* target, const elVec3& centre, float radius,
                                        std::vector<elCollisionTriangleInfo>& out, std::vector<uint32_t>& work) {
    out.clear();
    if (auto* mesh = dynamic_cast<wsTrimeshPrimitive*>(target)) mesh->collectTriangles(centre, radius, out, work);
}

wsDecalContext::wsDecalContext(const elModelResource& setName, const elModelResource& textureName, elVisualDecal* visual)
    : wsVisualContext(kVisualKindDecal), decal(visual) {
    if (setName.isValid()) {
        // The token names the set's folder under "graphics/".
        char path[256];
        std::snprintf(path, sizeof path, "graphics/%s/batchTextures.brres", setName.c_str());
        textureSet = wsTextureSet::create(elTextureResource(path), false);
        if (textureSet) {
            texture = textureName.isValid() ? textureSet->findTexture(textureName.c_str()) : nullptr;
            // A missing named texture falls back to texture 0; with neither, the set is dropped
            // and texture stays null, so syncFrame never lists the decal.
            if (!texture) texture = textureSet->getTexture(0);
            if (!texture) textureSet = nullptr;
        }
    }
    if (wsGraphicsDevice::DecalRegistry* registry = wsGraphicsDevice::decalRegistry()) registry->lists[0].push_back(this);
}

wsDecalContext::~wsDecalContext() {
    if (wsGraphicsDevice::DecalRegistry* registry = wsGraphicsDevice::decalRegistry()) {
        auto& list = registry->lists[0];
        auto it = std::find(list.begin(), list.end(), static_cast<wsVisualContext*>(this));
        // Only the first entry for this context is removed.
        if (it != list.end()) list.erase(it);
    }
    texture = nullptr;
    textureSet = nullptr;
}

bool wsDecalContext::syncFrame(uint32_t frame, elViewport& view, wsRenderView&, vectorfast<wsDrawItem>& items) {
    if (!decal || !texture) return false;
    Settings settings;
    readVisual(*decal, settings);
    const elCamera* camera = view.camera.get();
    // Frames drained by the graphics device rebuild both halves.
    if (rebuild) {
        rebuildFlags[0] = rebuildFlags[1] = 1;
        rebuild = 0;
    }
    // Frames alternate between the two halves, so the half tells one
    // recorded frame from the next (several views of a frame share it).
    const uint32_t frameNumber = (frame & 1u) + 1u;
    // Without a camera the depth is measured from the decal's own centre, giving 0.
    const bool listed = syncSettings(frame, settings, frameNumber, camera ? camera->eye : settings.centre, items);
    // syncSettings clears changed once consumed; writing it back keeps the same change from
    // rebuilding on later frames.
    decal->changed = settings.changed;
    return listed;
}

bool wsDecalContext::syncSettings(uint32_t frame, Settings& s, uint32_t n, const elVec3& eye, vectorfast<wsDrawItem>& items) {
    if (!texture) return false;
    Snapshot& snap = snapshots[frame & 1];
    snap.colour = packColour(s.colour, s.blendMode == 0);
    snap.transform = s.transform;
    snap.rotation = s.rotation;
    snap.radius = s.radius;
    snap.direction = s.direction;
    snap.centre = s.centre;
    snap.target = s.target;
    snap.blendMode = s.blendMode;
    // lastFrame starts at 0x7FFFFFFF, so the first call always counts as new; later views of the
    // same half skip this block, so a change is consumed once per frame.
    if (lastFrame == 0 || lastFrame != n) {
        // A change rebuilds both halves: this one now, the other through
        // the previous flag next frame.
        uint8_t& flag = rebuildFlags[frame & 1];
        const uint8_t changed = s.changed;
        flag = changed;
        s.changed = 0;
        // Example: a change at frame 6 flags half 0; at frame 7 changed is 0 but previousChanged
        // is 1, so half 1 is flagged too; frame 8 flags neither.
        if (previousChanged) flag = 1;
        previousChanged = changed;
        lastFrame = n;
    }
    wsDrawItem item;
    // Slot 0x2A gives (0x2A | 0x700) << 8 = 0x72A00.
    const uint32_t low = (uint32_t(texture->slot & 0xFF) | 0x700u) << 8;
    item.word[0] = low;
    item.word[1] = wsDrawItem::blended;
    // The depth is the squared distance from the eye; no square root is taken.
    item.setDepth(elVec3::distanceSquared(eye, s.centre));
    items.push_back(item);
    return true;
}

uint32_t wsDecalContext::rebuildTriangles(uint32_t frame) {
    const uint32_t half = frame & 1;
    // A half that is not stale keeps its triangles and returns their count without querying.
    if (!rebuildFlags[half]) return uint32_t(lists[half].size());
    rebuildFlags[half] = 0;
    ++rebuildCount;
    lists[half].clear();
    const Snapshot& s = snapshots[half];
    // With no target or no query the half stays empty and the flag stays cleared.
    if (!s.target || !triangleQuery) return 0;
    scratch.clear();
    // scratch and work are members, so their storage is reused from one rebuild to the next.
    triangleQuery(s.target, s.centre, s.radius, scratch, work);
    projectTriangles(s, scratch, lists[half]);
    scratch.clear();
    return uint32_t(lists[half].size());
}

void wsDecalContext::updateAll(std::vector<wsVisualContext*>& decals, uint32_t frame) {
    for (wsVisualContext* context : decals) {
        if (!context || context->kind != kVisualKindDecal) continue;
        auto* decal = static_cast<wsDecalContext*>(context);
        const int32_t mode = decal->snapshots[frame & 1].blendMode;
        // Blend mode 1 keeps the triangles it last had.
        if (mode == 0 || mode == 2) decal->rebuildTriangles(frame);
    }
}

void wsDecalContext::draw(uint32_t frame, wsRenderView& view, const wsDrawItem& item) {
    const std::vector<wsDecalTriangle>& list = lists[frame & 1];
    wsRenderDevice* rd = wsRenderDevice::instance;
    const wsContextShaderHooks& hooks = wsContextShaderHooks::installed();
    if (list.empty() || !texture || !rd || !rd->device || !rd->geometryBuffer.exists()) return;
    uint32_t count = uint32_t(list.size());
    // Caps the count so three 24-byte vertices per triangle fit the buffer's vertex bytes and
    // three indices fit its index count; triangles past the cap are not drawn.
    count = std::min(count, wsDynamicGeometryBuffer::kVertexBytes / uint32_t(3 * sizeof(QuadVertex)));
    count = std::min(count, wsDynamicGeometryBuffer::kIndexCount / 3u);
    wsModelMaterial material;
    // Without a begin hook, or when it declines, nothing is drawn and end is not called.
    if (!hooks.begin || !hooks.begin(item.shaderKind(), view, snapshots[frame & 1].transform, *this, material, 0)) return;
    wsGeometryLock lock;
    rd->geometryBuffer.lock(lock, count * 3, 4, count * 3);
    // On a failed lock only a vertex buffer that did lock is released, and end still runs to pair
    // with begin.
    if (!lock.locked) {
        if (lock.vertices) rd->geometryBuffer.getVertexBuffer()->unlock();
        if (hooks.end) hooks.end();
        return;
    }
    QuadVertex* v = static_cast<QuadVertex*>(lock.vertices);
    const uint32_t colour = snapshots[frame & 1].colour;
    for (uint32_t t = 0; t < count; ++t)
        for (uint32_t k = 0; k < 3; ++k) {
            const wsDecalTriangle& tri = list[t];
            v[t * 3 + k] = {tri.corners[k][0], tri.corners[k][1], tri.corners[k][2], tri.uv[k][0], tri.uv[k][1], colour};
            // Indices start at the lock's first vertex, because the shared buffer may already hold
            // geometry ahead of this draw.
            lock.indices[t * 3 + k] = lock.firstVertex + t * 3 + k;
        }
    rd->geometryBuffer.getVertexBuffer()->unlock();
    rd->geometryBuffer.getIndexBuffer()->unlock();
    // Clamp holds texture coordinates outside 0..1 at the edge texel instead of repeating; wrap is
    // restored afterwards for other draws.
    rd->setSamplerAddress(0, hostgpu::TADDRESS_CLAMP, hostgpu::TADDRESS_CLAMP);
    rd->geometryBuffer.draw(texture->texture, hostgpu::PT_TRIANGLELIST, lock, lock.firstIndex, count);
    rd->setSamplerAddress(0, hostgpu::TADDRESS_WRAP, hostgpu::TADDRESS_WRAP);
    // The draw is counted both in slot kDynamicStatistics and in slot 0.
    rd->drawStatistics[kDynamicStatistics].calls += 1;
    rd->drawStatistics[kDynamicStatistics].triangles += count;
    rd->drawStatistics[0].calls += 1;
    rd->drawStatistics[0].triangles += count;
    if (hooks.end) hooks.end();
}

namespace {
wsVisualContext* makeDecal(elVisual& visual) {
    // Any visual that is not a decal gets no context.
    if (visual.kind != kVisualKindDecal) return nullptr;
    elVisualDecal& decal = static_cast<elVisualDecal&>(visual);
    return new wsDecalContext(decal.name, decal.contextName, &decal);
}
}  // namespace

void wsDecalContext::installMaker(wsGraphicsDevice& device) {
    // Copies the device's makers and replaces only the decal entry, so the other makers stay as
    // they were installed.
    wsVisualContextMakers makers = device.contextMakers();
    makers.makeDecal = &makeDecal;
    device.setContextMakers(makers);
}
