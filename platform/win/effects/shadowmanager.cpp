/*
 * Builds the per-frame caster descriptions and receiver triangles that the shadow passes use, and
 * owns the square render-target textures that casters are drawn into. casterOf and
 * receiverTriangles are replaceable function pointers; by default they read a caster's frame
 * snapshot. setupCasterGroup turns a group of Casters into four light views and one extent, which
 * later sets the orthographic half-height and the receiver texture scale. createShadowMaps appends
 * records to the map list and releaseShadowMaps empties it. Scale changes and device loss or reset
 * only release and recreate the textures inside the existing records, so the map indices handed to
 * casters stay valid.
 */
#include "platform/win/effects/effectvectors.h"
#include "platform/win/effects/shadowmanager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/math/matrix43.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/passes/passhelpers.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shaderdepth.h"
#include "platform/win/graphics/shaders/shadermanager.h"
#include "platform/win/visual/contexts/visualshadowcontext.h"

using namespace hostgpu;

namespace {

// A receiver whose facing (the dot product of its normal and light 0) is at or above this value
// keeps full alpha. receiverAlpha ramps linearly from 0.5 up to this value.
constexpr float kFacingFull = 0.9f;

const elVec3 kUp(0.0f, 1.0f, 0.0f);
const elVec3 kDown(0.0f, -1.0f, 0.0f);

// Converts to the GPU math vector type that the matrix helpers take.
Vector3 v3(const elVec3& v) { return {v.x, v.y, v.z}; }

// This is the default casterOf. The light count is clamped to 1..3, so levels never points past
// view 2. extraLevel is always false here, so the downward fourth level appears only when a
// replacement casterOf sets it.
wsShadowManager::Caster snapshotCaster(wsVisualShadowContext& c, uint32_t frame) {
    wsShadowManager::Caster out;
    // The snapshot's shadow flag marks the casters that fill a map of their
    // own; they group by their caster group, the others by shadow group.
    out.singleMap = c.shadowFlag(frame) != 0;
    out.perspective = c.usesAltShadowShaders();
    // Example: a caster with its shadow flag set and caster group 7 gets groupKey 7.
    // renderShadowMaps merges neighbours only when both key and singleMap match, so equal numbers
    // from the two kinds never share a group.
    out.groupKey = out.singleMap ? c.casterGroup(frame) : c.shadowGroup(frame);
    const float* centre = c.snapshotCentre(frame);
    out.position = elVec3(centre[0], centre[1], centre[2]);
    out.radius = c.shadowSize(frame);
    out.levels = std::clamp(c.lightCount(frame), 1, 3);
    out.extraLevel = false;
    // All three directions are copied even when levels is below 3, because setupCasterGroup reads
    // indices 0 to 2 for every view.
    for (uint32_t i = 0; i < 3; ++i) {
        const float* d = c.lightDirection(frame, i);
        out.lightDirection[i] = elVec3(d[0], d[1], d[2]);
    }
    out.height = c.casterRange(frame);
    out.minimumExtent = c.casterWeight(frame);
    return out;
}

// The enabled triangle-mesh receivers of the caster's snapshot, in world space.
void snapshotReceivers(wsVisualShadowContext& caster, uint32_t frame, const elVec3& centre, float radius,
                       std::vector<elCollisionTriangleInfo>& out) {
    const auto& receivers = caster.receivers(frame);
    const auto& transforms = caster.receiverTransforms(frame);
    const auto& flags = caster.receiverFlags(frame);
    // These are scratch buffers handed to collectTriangles.
    std::vector<elCollisionTriangleInfo> local;
    std::vector<uint32_t> work;
    for (uint32_t i = 0; i < receivers.size(); ++i) {
        // A missing flag entry counts as enabled; only an explicit false skips the receiver.
        if (i < flags.size() && !flags[i]) continue;
        // Only triangle-mesh primitives supply triangles; other receiver kinds are skipped.
        auto* mesh = dynamic_cast<wsTrimeshPrimitive*>(receivers[i].get());
        if (!mesh) continue;
        // A receiver without a transform entry uses the default-constructed matrix.
        const elMatrix43 transform = i < transforms.size() ? transforms[i] : elMatrix43();
        elMatrix43 inverse = transform;
        inverse.invert();
        // Render thread: the gathering that leaves the mesh's own visit
        // flags to the game thread's queries.
        mesh->collectTriangles(centre.transformedBy(inverse), radius, local, work);
        for (elCollisionTriangleInfo& t : local) {
            // Corners go back to world space through the receiver's transform.
            for (elVec3& p : t.v) p = p.transformedBy(transform);
            // The normal uses only the three axis rows, with no translation, and is renormalised;
            // unitOr is given kUp as its fallback.
            const elVec3 n = transform.row[0] * t.normal.x + transform.row[1] * t.normal.y + transform.row[2] * t.normal.z;
            t.normal = unitOr(n, kUp);
            out.push_back(t);
        }
    }
}

}  // namespace

// These default to the snapshot readers above. gatherReceivers skips gathering when
// receiverTriangles is null.
wsShadowManager::Caster (*wsShadowManager::casterOf)(wsVisualShadowContext&, uint32_t) = &snapshotCaster;
void (*wsShadowManager::receiverTriangles)(wsVisualShadowContext&, uint32_t, const elVec3&, float,
                                           std::vector<elCollisionTriangleInfo>&) = &snapshotReceivers;

wsShadowManager::wsShadowManager(wsRenderDevice& device) : wsLostDeviceCallback(true), rd(device) {}

wsShadowManager::~wsShadowManager() { releaseShadowMaps(); }

// Example: scale 1.5 gives 768, and 0.999 truncates to 511. A zero, negative, NaN or infinite size
// gives 0, which createMap treats as failure.
uint32_t wsShadowManager::mapSizeFor(float scale) {
    const float size = scale * kBaseSize;
    return size > 0.0f && std::isfinite(size) ? uint32_t(size) : 0u;
}

// Returns null when there is no device, the size is 0 or creation fails. A record holding null
// draws nothing in either pass.
Texture* wsShadowManager::createMap() {
    const uint32_t size = mapSizeFor(scale);
    if (!rd.device || size == 0) return nullptr;
    Texture* texture = nullptr;
    if (rd.device->createTexture(size, size, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &texture) != kOk) return nullptr;
    return texture;
}

// Records are appended to the existing list. A false result means at least one texture failed, but
// the ones that succeeded are kept. A count of zero or less does nothing and reports success.
bool wsShadowManager::createShadowMaps(int32_t count) {
    if (count <= 0) return true;
    maps.reserve(size_t(count));
    triangles.reserve(kReserved);
    work.reserve(kReserved);
    draws.clear();
    overflow = 0;
    bool all = true;
    for (int32_t i = 0; i < count; ++i) {
        MapRecord record;
        record.texture = createMap();
        // A map that cannot be made is left out of the list.
        if (record.texture)
            maps.push_back(record);
        else
            all = false;
    }
    return all;
}

void wsShadowManager::releaseShadowMaps() {
    for (MapRecord& m : maps)
        if (m.texture) m.texture->release();
    // Swapping with empty vectors frees the capacity as well as the size.
    std::vector<MapRecord>().swap(maps);
    std::vector<ReceiverTriangle>().swap(triangles);
    std::vector<elCollisionTriangleInfo>().swap(work);
    std::vector<ReceiverDraw>().swap(draws);
}

bool wsShadowManager::setShadowMapScale(float newScale, bool fallback) {
    const float previous = scale;
    // Every old texture is released before any new one is made.
    for (MapRecord& m : maps) {
        if (m.texture) m.texture->release();
        m.texture = nullptr;
    }
    scale = newScale;
    for (MapRecord& m : maps) {
        m.texture = createMap();
        if (m.texture) continue;
        // On the first failure the call recurses once with the previous scale and fallback off, so
        // it cannot loop. That retry remakes every record's texture at the old scale.
        if (fallback) {
            setShadowMapScale(previous, false);
            return false;
        }
        // Even the previous scale failed: the maps that could not be made
        // stay empty and their groups cast nothing.
        return false;
    }
    return true;
}

void wsShadowManager::onLost() {
    // The records stay so that indices held by casters survive the reset; pending draws are
    // dropped.
    for (MapRecord& m : maps) {
        if (m.texture) m.texture->release();
        m.texture = nullptr;
    }
    draws.clear();
}

bool wsShadowManager::onReset() {
    // Only records without a texture are rebuilt, at the current scale. The loop stops at the
    // first failure, so later records stay empty.
    for (MapRecord& m : maps) {
        if (m.texture) continue;
        m.texture = createMap();
        if (!m.texture) return false;
    }
    return true;
}

// Example: colour alpha 0.8 and fade 0.5 give a = 102. Facing 0.7 gives a weight of (0.7 − 0.5) /
// 0.4 = 0.5, so the result is 51. The !(x > 0) tests also turn NaN into 0.
uint32_t wsShadowManager::receiverAlpha(float colourAlpha, float fade, float facing) {
    float a = colourAlpha * 255.0f * fade;
    if (!(a > 0.0f)) a = 0.0f;
    if (a > 255.0f) a = 255.0f;
    float w = facing >= kFacingFull ? 1.0f : (facing - 0.5f) / 0.4f;
    // Below a facing of 0.5 the weight would go negative and wrap the byte.
    if (!(w > 0.0f)) w = 0.0f;
    if (w > 1.0f) w = 1.0f;
    return std::min(uint32_t(std::lround(w * a)), 255u);
}

// The box around the caster positions gives the centre. levels is the largest level count in the
// group, plus one if any caster wants the extra level. All four views are filled whatever levels
// is.
float wsShadowManager::setupCasterGroup(LevelView (&views)[kLevels], int32_t& levels, const std::vector<Caster>& group) {
    const Caster& first = group.front();
    elVec3 low = first.position, high = first.position;
    int32_t most = 1;
    bool extra = false;
    for (const Caster& c : group) {
        low = elVec3(std::min(low.x, c.position.x), std::min(low.y, c.position.y), std::min(low.z, c.position.z));
        high = elVec3(std::max(high.x, c.position.x), std::max(high.y, c.position.y), std::max(high.z, c.position.z));
        most = std::max(most, c.levels);
        extra = extra || c.extraLevel;
    }
    const elVec3 centre = (low + high) * 0.5f;
    levels = most + (extra ? 1 : 0);
    for (int32_t l = 0; l < kLevels; ++l) {
        LevelView& v = views[l];
        v.nearPlane = 0.1f;
        v.farPlane = 1000.0f;
        // Index 3 is the extra level; every branch below looks straight down for it and ignores
        // its direction.
        const bool extraLevel = l == 3;
        const elVec3 direction = unitOr(first.lightDirection[extraLevel ? 0 : l], kUp);
        // Perspective views sit 3 units from the centre and layered orthographic views sit 50. A
        // single map is always viewed straight down from height above the centre, with the far
        // plane at 2.6 × height; for example, height 4 gives a far plane of 10.4.
        if (first.perspective) {
            v.eye = extraLevel ? centre + elVec3(0.0f, 3.0f, 0.0f) : centre + direction * 3.0f;
            v.forward = extraLevel ? kDown : unitOr(centre - v.eye, kDown);
        } else if (first.singleMap) {
            v.eye = centre + elVec3(0.0f, first.height, 0.0f);
            v.forward = kDown;
            v.farPlane = first.height * 2.6f;
        } else {
            v.eye = extraLevel ? centre + elVec3(0.0f, 50.0f, 0.0f) : centre + direction * 50.0f;
            v.forward = extraLevel ? kDown : unitOr(centre - v.eye, kDown);
        }
    }
    // The measuring projection takes 45.0 as its field of view in radians,
    // as the shadow extents were tuned with it.
    const LevelView& measure = views[0];
    const Matrix projection =
        first.perspective ? matrixPerspectiveFovRH(45.0f, 1.0f, 0.1f, 5.0f) : matrixOrthoRH(2.0f, 2.0f, 0.1f, 1000.0f);
    const Matrix look = matrixLookAtRH(v3(measure.eye), v3(measure.eye + measure.forward), v3(upFor(measure.forward)));
    const Matrix m = matrixMultiply(look, projection);
    elMatrix43 axes;
    axes.setLookDirection(measure.forward, upFor(measure.forward));
    float g = 0.0f;
    // Each caster's sphere is sampled at six points along level 0's view axes. The extent is the
    // largest |x| or |y| after transforming those points by the measuring matrix.
    for (const Caster& c : group)
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {1.0f, -1.0f}) {
                const elVec3 p = c.position + axes.row[axis] * (sign * c.radius);
                const Vector4 q = vec4Transform({p.x, p.y, p.z, 1.0f}, m);
                g = std::max(g, std::max(std::fabs(q.x), std::fabs(q.y)));
            }
    // A tiny or NaN extent becomes 1. The result then grows by 1/128, so 2.0 becomes 2.015625, and
    // a single map never goes below minimumExtent.
    if (!(g > 0.001f)) g = 1.0f;
    g *= 1.0078125f;
    if (first.singleMap) g = std::max(g, first.minimumExtent);
    return g;
}
