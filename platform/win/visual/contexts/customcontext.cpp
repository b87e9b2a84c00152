/*
 * Draw contexts for custom visuals that bring their own vertices and triangles. The base class
 * picks up to two textures from named texture sets and fills the shadow snapshot used to cast the
 * visual's shadow. wsCustomContext copies the mesh into one of two snapshots by frame parity
 * during syncFrame, then draw moves it into the shared dynamic geometry ring, offset by the
 * visual's position. The copy is drawn with the shader begun through the installed hooks, and draw
 * statistics are counted. Shadow drawing reuses the first item syncFrame made, through draw.
 */
#include "platform/win/visual/contexts/customcontext.h"

#include <cstdio>

#include "engine/camera/camera.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/visual/viewports/viewport.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/files/modelfile.h"

namespace {

// The drawStatistics slot counted alongside slot 0 for each custom draw.
constexpr uint32_t kDynamicStatistics = 4;
constexpr int32_t kVertexFormat = 4;

// The set "graphics/<set>/batchTextures.brres" and the named texture in it
// (the first without a name); the set is dropped when no texture is found.
void pickTexture(const elModelResource& setName, const elModelResource& textureName, wsTextureSetHandle& set,
                 wsTexture*& texture) {
    // With no set name, nothing is picked and set and texture keep their values.
    if (!setName.isValid()) return;
    char path[256];
    std::snprintf(path, sizeof path, "graphics/%s/batchTextures.brres", setName.c_str());
    wsTextureSetHandle handle = elResourceRegistry<wsTextureSet>::instance().acquire(elTextureResource(path), false);
    if (!handle.isLoaded()) return;
    texture = textureName.isValid() ? handle->findTexture(textureName.c_str()) : handle->getTexture(0);
    // The set handle is kept only when a texture was found in it; when none is found, the acquired
    // handle goes away at return.
    if (texture) set = handle;
}

}  // namespace

// Without a visual, no textures are picked.
wsCustomContextBase::wsCustomContextBase(elVisualCustomBase* v, int32_t kind)
    : wsVisualShadowContext(kind), visual(v) {
    if (!v) return;
    firstSetName = v->textureSet1;
    firstTextureName = v->texture1;
    pickTexture(firstSetName, firstTextureName, firstSet, firstTexture);
    pickTexture(v->textureSet2, v->texture2, secondSet, secondTexture);
}

wsCustomContextBase::~wsCustomContextBase() {
    firstSet.reset();
    secondSet.reset();
}

elVec3 wsCustomContextBase::shadowCentre() const {
    if (!visual) return elVec3(0, 0, 0);
    // flags[0] on the visual puts the shadow centre at firstViewEye instead of the visual's own
    // centre.
    return visual->flags[0] ? firstViewEye : visual->shadowCentre;
}

// Runs syncFrame into a scratch list to learn whether the visual draws this frame; if it does not,
// no snapshot is written and false is returned.
bool wsCustomContextBase::fillShadowSnapshot(uint32_t frame, elViewport& view, int32_t defaultGroup,
                                             int32_t defaultCasterGroup) {
    vectorfast<wsDrawItem> items;
    wsRenderView scratch;
    if (!syncFrame(frame, view, scratch, items) || items.empty()) return false;
    // draw reuses this item when drawShadow runs.
    shadowItem = items[0];
    // Fills the snapshot for this frame's parity, with its centre at the visual's position, or at
    // the origin without a visual.
    wsShadowSnapshot& s = snapshots[frame & 1];
    const elVec3 centre = visual ? visual->position : elVec3(0, 0, 0);
    s.centre[0] = centre.x;
    s.centre[1] = centre.y;
    s.centre[2] = centre.z;
    // Kept as is: custom geometry always casts at this size and range.
    s.shadowSize = 10.0f;
    s.fadeFactor = 1.0f;
    s.casterRange = 250.0f;
    s.shadowGroup = defaultGroup;
    s.casterGroup = defaultCasterGroup;
    s.shadowTag = -1;
    s.shadowFlag = 0;
    s.lightCount = 1;
    const elVec3& light = view.getLight(0).direction;
    s.lightDirections[0][0] = light.x;
    s.lightDirections[0][1] = light.y;
    s.lightDirections[0][2] = light.z;
    s.receivers.clear();
    s.receiverTransforms.clear();
    s.receiverFlags.clear();
    // Receivers are every trimesh primitive of the 3D collision device, with a flag of 1 for
    // enabled and 0 otherwise. Without that device the receiver lists stay empty.
    if (const wsCollisionDevice3d* device = dynamic_cast<wsCollisionDevice3d*>(wsCollisionDevice3d::instance()))
        for (const elSSP<elCollisionPrimitive3d>& p : device->primitives()) {
            if (!p || p->m_kind != elCollisionPrimitive3d::KIND_TRIMESH) continue;
            s.receivers.push_back(elSSP<elSSPBase>(p.get()));
            s.receiverTransforms.push_back(p->m_transform);
            s.receiverFlags.push_back(p->m_enabled ? 1 : 0);
        }
    return true;
}

void wsCustomContextBase::drawShadow(wsRenderView& view, uint32_t frame) { draw(frame, view, shadowItem); }

wsCustomContext::wsCustomContext(elVisualCustom* v) : wsCustomContextBase(v, kVisualKindCustom), custom(v) {}

bool wsCustomContext::syncFrame(uint32_t frame, elViewport& view, wsRenderView&, vectorfast<wsDrawItem>& items) {
    // Gives no item for a missing visual, for a mesh without triangles, or for a viewport lacking
    // flag 0x10.
    if (!custom || custom->triangles.empty() || !(view.flags & 0x10)) return false;
    // The two snapshots alternate by frame parity, so recording one frame leaves the copy that
    // draw reads for the other parity untouched.
    wsCustomSnapshot& s = meshSnapshots[frame & 1];
    s.vertices = custom->vertices;
    s.triangles = custom->triangles;
    s.position[0] = custom->position.x;
    s.position[1] = custom->position.y;
    s.position[2] = custom->position.z;
    s.additive = custom->flags[1];
    // Selects shader kind 9 when this context is a shadow source, and 7 otherwise.
    const uint32_t kind = shadowSource() ? 9 : 7;
    const uint32_t textureByte = firstTexture ? uint32_t(firstTexture->slot) & 0xFF : 0;
    wsDrawItem item;
    item.word[0] = textureByte << 8 | kind << 16;
    item.word[1] = wsDrawItem::blended;
    const elCamera* camera = view.camera.get();
    // Custom meshes are always blended and sorted by squared camera distance; without a camera the
    // depth is 0.
    item.setDepth(camera ? elVec3::distanceSquared(camera->eye, custom->position) : 0.0f);
    items.push_back(item);
    return true;
}

// Returns the number of indices written, which is always a multiple of 3. Example: with 4 vertices
// and firstVertex 100, triangle (0,1,2) writes 100, 101, 102, while (0,1,5) is skipped.
uint32_t wsCustomContext::writeIndices(const wsCustomSnapshot& s, uint32_t* out, uint32_t firstVertex) {
    const uint32_t n = s.vertices.size();
    uint32_t written = 0;
    for (const elVisualCustom::triangle& t : s.triangles) {
        // A triangle naming a vertex that does not exist is left out.
        if (t.index[0] >= n || t.index[1] >= n || t.index[2] >= n) continue;
        for (uint32_t k = 0; k < 3; ++k) out[written++] = firstVertex + t.index[k];
    }
    return written;
}

void wsCustomContext::draw(uint32_t frame, wsRenderView& view, const wsDrawItem& item) {
    const wsCustomSnapshot& s = meshSnapshots[frame & 1];
    wsRenderDevice* rd = wsRenderDevice::instance;
    const wsContextShaderHooks& hooks = wsContextShaderHooks::installed();
    if (!rd || !rd->device || !rd->geometryBuffer.exists() || s.triangles.empty()) return;
    // Computed in 64 bits so that large counts cannot wrap before being compared with the ring's
    // capacity.
    const uint64_t vertexBytes = uint64_t(s.vertices.size()) * sizeof(elVisualCustom::vertex);
    const uint64_t indexCount = uint64_t(s.triangles.size()) * 3;
    if (vertexBytes > wsDynamicGeometryBuffer::kVertexBytes || indexCount > wsDynamicGeometryBuffer::kIndexCount) {
        std::fprintf(stderr, "custom mesh of %u vertices and %u triangles is larger than the geometry ring; not drawn\n",
                     s.vertices.size(), s.triangles.size());
        return;
    }
    wsModelMaterial material;
    // Drawn with an identity world matrix, a default material and node 0; nothing is drawn when
    // begin is missing or fails.
    if (!hooks.begin || !hooks.begin(item.shaderKind(), view, elMatrix43(), *this, material, 0)) return;
    // Additive snapshots switch both blend factors for this draw; they are set back after it,
    // whether or not the lock succeeded.
    if (s.additive) {
        rd->setRenderState(hostgpu::RS_SRCBLEND, 2);
        rd->setRenderState(hostgpu::RS_DESTBLEND, 2);
    }
    wsGeometryLock lock;
    rd->geometryBuffer.lock(lock, s.vertices.size(), kVertexFormat, uint32_t(indexCount));
    // When the lock holds, vertices are written in world position, both buffers are unlocked, and
    // only the indices that were kept are drawn.
    if (lock.locked) {
        elVisualCustom::vertex* v = static_cast<elVisualCustom::vertex*>(lock.vertices);
        for (const elVisualCustom::vertex& in : s.vertices) {
            elVisualCustom::vertex out = in;
            out.x += s.position[0];
            out.y += s.position[1];
            out.z += s.position[2];
            *v++ = out;
        }
        const uint32_t indices = writeIndices(s, lock.indices, lock.firstVertex);
        rd->geometryBuffer.getVertexBuffer()->unlock();
        rd->geometryBuffer.getIndexBuffer()->unlock();
        // A mesh whose triangles all named missing vertices draws nothing and counts nothing.
        if (indices) {
            rd->geometryBuffer.draw(firstTexture ? firstTexture->texture : nullptr, hostgpu::PT_TRIANGLELIST, lock,
                                    lock.firstIndex, indices / 3);
            rd->drawStatistics[kDynamicStatistics].calls += 1;
            rd->drawStatistics[kDynamicStatistics].triangles += indices / 3;
            rd->drawStatistics[0].calls += 1;
            rd->drawStatistics[0].triangles += indices / 3;
        }
    } else if (lock.vertices) {
        rd->geometryBuffer.getVertexBuffer()->unlock();
    }
    if (s.additive) {
        rd->setRenderState(hostgpu::RS_SRCBLEND, 5);
        rd->setRenderState(hostgpu::RS_DESTBLEND, 6);
    }
    // Ends the shader begun above whatever the lock's outcome.
    if (hooks.end) hooks.end();
}
