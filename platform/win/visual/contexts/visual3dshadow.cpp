// The shadow side of the 3D context: the snapshot the shadow manager reads
// (game thread) and the draw of its items into a shadow map (render thread).
#include <algorithm>
#include <cmath>

#include "engine/physics/collision/collisiondevice.h"
#include "engine/visual/viewports/viewport.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/contexts/visual3dcontext.h"

namespace {

// Both overloads copy three components into one of the snapshot's float triples; the array
// overload reads three floats in a row, as the override stores its light directions packed three
// per light.
void shadowCopy3(float out[3], const elVec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

void shadowCopy3(float out[3], const float in[3]) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

}  // namespace

// Finds nothing when the installed collision device is not the 3D one. Each non-null triangle-mesh
// primitive adds one entry to each of the three receiver lists, so the lists stay parallel by
// index; its enabled state is stored as 1 or 0.
void wsVisual3dContext::appendSceneReceivers(wsShadowSnapshot& s) {
    const wsCollisionDevice3d* device = dynamic_cast<wsCollisionDevice3d*>(wsCollisionDevice3d::instance());
    if (!device) return;
    for (const elSSP<elCollisionPrimitive3d>& p : device->primitives()) {
        if (!p || p->m_kind != elCollisionPrimitive3d::KIND_TRIMESH) continue;
        s.receivers.push_back(elSSP<elSSPBase>(p.get()));
        s.receiverTransforms.push_back(p->m_transform);
        s.receiverFlags.push_back(p->m_enabled ? 1 : 0);
    }
}

bool wsVisual3dContext::fillShadowSnapshot(uint32_t frame, elViewport& view, int32_t defaultGroup,
                                           int32_t defaultCasterGroup) {
    // The game thread writes half `frame & 1`, while the render thread draws the shadow maps from
    // the other half.
    const uint32_t half = frame & 1;
    wsShadowSnapshot& s = snapshots[half];
    // A visual without a shadow record is filled as if there were no visual.
    const elVisualShadow* shadow = visual ? visual->shadow.get() : nullptr;
    // `v` is null when the visual has no shadow record, and every later read of `shadow` is
    // guarded by `v`. Such a visual takes the default groups and tag -1.
    elVisual3d* v = shadow ? visual : nullptr;
    s.shadowGroup = v ? shadow->shadowGroup : defaultGroup;
    s.casterGroup = v ? shadow->casterGroup : defaultCasterGroup;
    s.shadowTag = v ? shadow->shadowTag : -1;
    // Returning false here leaves the rest of the snapshot as it was. Only the groups and the tag
    // have been written.
    if (records.empty()) return false;
    wsModelRenderRecord& record = records[0];
    // Record 0 is set up lazily here, as on the draw path. If setup fails, `ready` stays false and
    // the snapshot is not filled.
    if (record.pending()) setupRecord(0);
    if (!record.ready) return false;
    wsModel& model = *record.model;
    if (v) updateClocks(half);

    elMatrix43 transform;
    if (v) {
        transform = v->transform;
        // Scaling multiplies each axis row by its own component and leaves the translation row
        // alone. For example, scale (2,1,1) doubles the length of row 0 only.
        if (v->flags & elVisual3d::kFlagScale) {
            transform.row[0] = transform.row[0] * v->scale.x;
            transform.row[1] = transform.row[1] * v->scale.y;
            transform.row[2] = transform.row[2] * v->scale.z;
        }
    }
    // These matrices go into this half's array, which `drawShadow` reads for the same half.
    computeNodeMatrices(model, transform, record, record.nodeMatrices[half]);
    // The node callback gets this half's matrix and alpha arrays with their count. Caster-only
    // contexts and contexts without a visual skip it.
    if (!casterOnly && v && v->nodeCb)
        v->nodeCb->updateAltNodes(0, record.nodeMatrices[half].data(), record.nodeAlpha[half].data(),
                                  record.nodeMatrices[half].size());

    float size;
    // A caster-only context takes its size and centre from its owner, or from the main context
    // when it has no owner. If that context is not a shadow context, it uses radius 1 at the
    // origin. Its light points straight down.
    if (casterOnly) {
        const wsVisualShadowContext* ownerContext = dynamic_cast<wsVisualShadowContext*>(owner ? owner : mainContext);
        size = ownerContext ? ownerContext->shadowRadius() : 1.0f;
        shadowCopy3(s.centre, ownerContext ? ownerContext->shadowCentre() : elVec3(0, 0, 0));
        shadowCopy3(s.lightDirections[0], elVec3(0, -1, 0));
    } else {
        // At most three lights fit the snapshot, and a context without a visual uses one. A
        // negative light count runs the loop zero times.
        const int32_t lights = v ? std::min(shadow->lightCount, 3) : 1;
        const elVisualShader* override = v ? v->materialOverride.get() : nullptr;
        for (int32_t i = 0; i < lights; ++i) {
            // Light i comes from the override when bit i of its mask is set and the low byte of
            // the shadow's light override is non-zero. For example, mask 0b010 takes light 1 from
            // override floats 3 to 5.
            if (override && (override->lightOverrideBits & (1u << i)) && (shadow->lightOverride & 0xFF) != 0)
                shadowCopy3(s.lightDirections[i], &override->lightDirections[3 * i]);
            else
                shadowCopy3(s.lightDirections[i], view.getLight(i).direction);
        }
        shadowCopy3(s.centre, v ? v->transform.translation() : elVec3(0, 0, 0));
        size = halfExtent * (v ? shadow->sizeFactor : 1.0f);
    }
    // Both sizes use the largest scale axis. For example, halfExtent 2, sizeFactor 1.5 and scale
    // (1,3,2) give size 3, shadowSize 9 and diameter 2*2*3 = 12.
    const float maxScale = v ? std::max(v->scale.x, std::max(v->scale.y, v->scale.z)) : 1.0f;
    s.shadowSize = size * maxScale;
    s.shadowDiameter = 2.0f * shadowRadius() * maxScale;
    const wsModelFileData& file = model.file();
    // The base height is the bottom of the model's bounds plus 0.1. With a centre y of 1 and a
    // size y of 4, it is 1 - 2 + 0.1 = -0.9.
    s.baseHeight = file.boundsCentre.y - 0.5f * file.boundsSize.y + 0.1f;

    // Without a visual, the remaining values take these fixed defaults. The offset and the colours
    // keep what the snapshot already holds.
    if (!v) {
        s.shadowFlag = 0;
        s.fadeFactor = 1.0f;
        s.casterRange = 300.0f;
        s.casterWeight = 25.0f;
        s.lightCount = 1;
        s.params[0] = s.params[1] = 4.5f;
    } else {
        shadowCopy3(s.offset, shadow->offset);
        s.shadowFlag = shadow->flags2[2];
        for (int i = 0; i < 4; ++i) {
            s.colours[i][0] = shadow->colours[i].x;
            s.colours[i][1] = shadow->colours[i].y;
            s.colours[i][2] = shadow->colours[i].z;
            s.colours[i][3] = shadow->colours[i].w;
        }
        s.lightCount = shadow->lightCount;
        s.casterRange = shadow->casterRange;
        s.casterWeight = shadow->casterWeight;
        s.params[0] = shadow->param1;
        s.params[1] = shadow->param2;
        // The fade factor is taken from the override's fifth float when the visual has an
        // override, else 1.
        s.fadeFactor = v->materialOverride ? v->materialOverride->floats5[4] : 1.0f;
    }

    // The receivers are rebuilt on every fill, so none carry over from an earlier frame that used
    // this half.
    s.receivers.clear();
    s.receiverTransforms.clear();
    s.receiverFlags.clear();
    if (!casterOnly && v) {
        // With shadow flag 1 set, every scene triangle mesh receives the shadow. Otherwise only
        // the shadow's own receiver does, and only when it is a collision primitive.
        if (shadow->flags2[1]) {
            appendSceneReceivers(s);
        } else if (const elCollisionPrimitive3d* own = dynamic_cast<const elCollisionPrimitive3d*>(shadow->ownReceiver.get())) {
            // Without an own receiver nothing is appended.
            s.receivers.push_back(shadow->ownReceiver);
            s.receiverTransforms.push_back(own->m_transform);
            s.receiverFlags.push_back(own->m_enabled ? 1 : 0);
        }
    }

    // The snapshot gets one item per mesh part of each node that passes `nodeBit`. A node whose
    // alpha byte is exactly 0 is left out, but a node with no alpha entry is kept.
    s.items.clear();
    const vectorfast<uint8_t>& alphas = record.nodeAlpha[half];
    for (uint32_t n = 0; n < model.nodeCount(); ++n) {
        if (!model.nodeBit(n)) continue;
        if (!alphas.empty() && n < alphas.size() && alphas[n] == 0) continue;
        const wsModelNode& node = model.node(n);
        for (uint32_t k = 0; k < node.meshes.size(); ++k) {
            const uint32_t meshIndex = node.meshes[k];
            if (meshIndex >= file.meshes.size()) continue;
            const wsModelMesh& mesh = file.meshes[meshIndex];
            const uint32_t m = mesh.material();
            // A part counts as blended for draw class 3 or 4. It also counts for class 0 when bit
            // 31 of its mesh word is set or its first texture blends. A part with an out-of-range
            // material is kept as opaque.
            bool blended = false;
            if (m < file.materials.size()) {
                const uint32_t kind = file.materials[m].drawClass;
                const wsTexture* texture = model.materialTexture(m, 0);
                blended = kind == 3 || kind == 4 ||
                          (kind == 0 && ((mesh.word & 0x80000000u) || (texture && texture->blend)));
            }
            // The blended flag is stored in bit 31 of the node index, so node indices must stay
            // below 2^31.
            s.items.push_back(wsShadowItem{n | (blended ? wsShadowItem::blendedBit : 0u), k});
        }
    }
    // The partition moves opaque parts ahead of blended ones, and each group keeps its node order.
    // Shadow maps therefore draw all opaque parts before any blended part.
    std::stable_partition(s.items.begin(), s.items.end(),
                           [](const wsShadowItem& i) { return !(i.node & wsShadowItem::blendedBit); });
    return !s.items.empty();
}

bool wsVisual3dContext::casterBeyond(const elMatrix43& world, const wsModelNode& node, const elVec3& eye,
                                     float shadowDistance) {
    // The node's sphere centre is taken into world space, using the rows as axes plus the
    // translation.
    const elVec3 c = world.row[0] * node.sphereCentre.x + world.row[1] * node.sphereCentre.y +
                     world.row[2] * node.sphereCentre.z + world.row[3];
    const float dx = c.x - eye.x, dz = c.z - eye.z;
    // For example, a centre 30 and 40 from the eye across the ground lies 50 away; with radius 5
    // that is 45, beyond a shadow distance of 40.
    return std::sqrt(dx * dx + dz * dz) - node.sphereRadius > shadowDistance;
}

void wsVisual3dContext::drawShadow(wsRenderView& view, uint32_t frame) {
    const uint32_t half = frame & 1;
    // Only record 0 is drawn. It is not set up here, so an unready record draws nothing until the
    // game thread sets it up.
    if (records.empty() || !records[0].ready) return;
    const wsModelRenderRecord& record = records[0];
    wsModel& model = *record.model;
    wsRenderDevice* rd = wsRenderDevice::instance;
    const wsContextShaderHooks& hooks = wsContextShaderHooks::installed();
    if (!rd || !rd->device || !hooks.begin || !model.createDeviceBuffers()) return;
    const wsModelFileData& file = model.file();
    const elVec3 eye = view.camera.row[3];
    // The shader is begun when its kind differs from the previous item's;
    // items of the same kind only set up their material on it.
    int64_t begunKind = -1;
    for (const wsShadowItem& shadowItem : snapshots[half].items) {
        // The blended bit is removed to recover the node index, and the item is skipped if that
        // index or its mesh part is out of range for the model.
        const uint32_t n = shadowItem.node & ~wsShadowItem::blendedBit;
        const bool blended = (shadowItem.node & wsShadowItem::blendedBit) != 0;
        if (n >= model.nodeCount() || n >= record.nodeMatrices[half].size()) continue;
        const wsModelNode& node = model.node(n);
        if (shadowItem.ordinal >= node.meshes.size() || node.meshes[shadowItem.ordinal] >= file.meshes.size()) continue;
        const uint32_t meshIndex = node.meshes[shadowItem.ordinal];
        const wsModelMesh& mesh = file.meshes[meshIndex];
        const uint32_t m = mesh.material();
        if (m >= file.materials.size() || mesh.stream >= 8) continue;
        const wsModelMaterial& material = file.materials[m];
        elMatrix43 world = record.nodeMatrices[half][n];
        // The translation row is kept, and the axis lengths carry over onto the turned axes.
        if (node.flags & 1) {
            // Billboards face the eye about their vertical axis, as in the scene.
            const elVec3 lengths = world.getAxisLengths();
            elVec3 forward(eye.x - world.row[3].x, 0.0f, eye.z - world.row[3].z);
            forward.normalise();
            elMatrix43 turned;
            turned.setLookDirection(forward, elVec3(0, 1, 0));
            world.row[0] = turned.row[0] * lengths.x;
            world.row[1] = turned.row[1] * lengths.y;
            world.row[2] = turned.row[2] * lengths.z;
        }
        // The static shadow distance belongs to the view being drawn. Caster-only parts that lie
        // wholly beyond it are skipped.
        if (casterOnly && casterBeyond(world, node, eye, shadowDistance)) continue;
        const bool skinned = node.skin >= 0;
        uint32_t kind;
        // The checks run in order: alternative shadow shaders first, then skinning, then
        // caster-only, which uses the low byte of the mesh's shader. Otherwise bit 31 of the mesh
        // word picks between the last two kinds.
        if (altShadowShaders)
            kind = skinned ? 81 : 79;
        else if (skinned)
            kind = 80;
        else if (casterOnly)
            kind = model.meshShader(meshIndex) & 0xFF;
        else
            kind = (mesh.word & 0x80000000u) ? 82 : 78;
        // A failed begin leaves `begunKind` at -1. The item is then skipped, the next item begins
        // afresh, and `end` is never called for the failed shader.
        if (int64_t(kind) != begunKind || !hooks.setUpCurrent) {
            if (begunKind >= 0 && hooks.end) hooks.end();
            begunKind = -1;
            if (!hooks.begin(kind, view, world, *this, material, n)) continue;
            begunKind = int64_t(kind);
        } else {
            // A part of the same kind only sets up its own world matrix and material on the shader
            // already begun.
            hooks.setUpCurrent(world, *this, material, n);
        }
        // The palette slice from `first` for `count` matrices is bound only while it lies inside
        // this half's skin matrices.
        if (skinned && uint32_t(node.skin) < record.paletteOffsets.size() && hooks.setSkin) {
            const uint32_t first = record.paletteOffsets[uint32_t(node.skin)];
            const uint32_t count = record.paletteSizes[uint32_t(node.skin)];
            if (first + count <= record.skinMatrices[half].size())
                hooks.setSkin(record.skinMatrices[half].data() + first, count, uint32_t(node.skin), nullptr);
        }
        float alpha = 1.0f;
        // Caster-only parts bind all eight material textures with a fixed filter. Bit 2j+1 of the
        // addressing sets u and bit 2j sets v, and a set bit selects mode 3, else 1. For example,
        // addressing 0b10 gives slot 0 u=3, v=1. Cull mode 0 maps to 2, 1 maps to 3 and any other
        // value to 1.
        if (casterOnly) {
            for (uint32_t j = 0; j < 8; ++j) {
                const wsTexture* texture = model.materialTexture(m, j);
                rd->setTexture(j, texture ? texture->texture : nullptr);
                rd->setSamplerFilter(j, 2, 2, 2, 0.0f, 1);
                const uint32_t u = (material.addressing >> (2 * j + 1)) & 1, v = (material.addressing >> (2 * j)) & 1;
                rd->setSamplerAddress(j, u ? 3 : 1, v ? 3 : 1);
            }
            rd->setRenderState(hostgpu::RS_ALPHABLENDENABLE, blended ? 1 : 0);
            rd->setRenderState(hostgpu::RS_CULLMODE, material.cullMode == 0 ? 2 : material.cullMode == 1 ? 3 : 1);
        } else {
            const vectorfast<uint8_t>& alphas = record.nodeAlpha[half];
            // The node's alpha byte scales to 0 to 1, so 128 gives about 0.502. Blending is on
            // only below 1.
            alpha = n < alphas.size() ? float(alphas[n]) / 255.0f : 1.0f;
            rd->setRenderState(hostgpu::RS_ALPHABLENDENABLE, alpha < 1.0f ? 1 : 0);
            for (uint32_t j = 0; j < 4; ++j) rd->setTexture(j, nullptr);
        }
        if (hooks.setAlpha) hooks.setAlpha(alpha);
        rd->setGeometryStreams(model.vertexBuffer(mesh.stream), mesh.stride, model.indexBuffer(),
                               int32_t(model.meshDeclaration(meshIndex)));
        const uint32_t triangles = mesh.indexCount / 3;
        rd->device->drawIndexedPrimitive(hostgpu::PT_TRIANGLELIST, 0, mesh.minVertex, mesh.vertexCount,
                                         mesh.firstIndex, triangles);
        // Slot 5 counts shadow draws, and slot 0 counts every draw.
        rd->drawStatistics[5].calls += 1;
        rd->drawStatistics[5].triangles += triangles;
        rd->drawStatistics[0].calls += 1;
        rd->drawStatistics[0].triangles += triangles;
    }
    // The last shader begun is ended here, because the loop ends a shader only when the next kind
    // differs.
    if (begunKind >= 0 && hooks.end) hooks.end();
}
