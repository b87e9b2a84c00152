/*
 * Turns per-frame tyre contact points into textured quad strips held in a fixed ring of segments,
 * then writes the used part of the ring into a dynamic geometry buffer and draws it. update passes
 * each point to addPoint, which keeps per-slot state (active flag, current segment, last position,
 * normal, direction, colour) and either starts a segment through allocSegment or stretches the
 * current one. update then locks the buffer and lets writeGeometry fill it, and draw runs only
 * once update has written something and a texture is set. createResources must run first to size
 * the ring and slots, while onLost and onReset drop and remake only the buffer, so the strips
 * survive a lost device.
 */
#include "platform/win/effects/tyretrackmanager.h"

#include <algorithm>
#include <cstring>

#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/visual/files/visualfile.h"
#include "platform/win/visual/resources/textureset.h"

using namespace hostgpu;

namespace {

constexpr const char* kTextureSet = "graphics/misc/tyretracks/batchTextures.brres";
constexpr int32_t kVertexFormat = 4;
constexpr uint32_t kShaderKind = 90;

elVec3 vec(const float v[3]) { return elVec3(v[0], v[1], v[2]); }

}  // namespace

wsTyreTrackManager::wsTyreTrackManager() : wsLostDeviceCallback(true) {}

wsTyreTrackManager::~wsTyreTrackManager() { releaseResources(); }

bool wsTyreTrackManager::createBuffer()
{
    wsRenderDevice* rd = wsRenderDevice::instance;
    if (!rd || !rd->device)
        return false;
    const uint32_t n = capacity();
    // The buffer is sized for the whole ring at four vertices and six indices per segment. For
    // example, 2 slots give 2048 segments, so room for 8192 vertices and 12288 indices. A zero
    // return from create counts as success.
    return buffer.create(false, n * 4u * uint32_t(sizeof(Vertex)), n * 6u, rd->device) == 0;
}

bool wsTyreTrackManager::createResources(int32_t slotCount)
{
    // A non-positive slot count returns success and leaves any existing resources as they are.
    if (slotCount <= 0)
        return true;
    // Everything from a previous call is dropped first, so calling again also empties every strip.
    releaseResources();
    // Tracks without their texture are drawn untextured: a missing set is
    // not tried (nor reported).
    texture = nullptr;
    if (wsVisualFileExists(kTextureSet)) {
        textureSet = wsTextureSet::create(elTextureResource(kTextureSet), false);
        texture = textureSet ? textureSet->getTexture(0) : nullptr;
    }
    // A set that loaded but has no first texture is not kept either.
    if (!texture)
        textureSet = nullptr;
    // For example, 4 slots give a ring of 4096 segments, and 20 slots hit the cap of 16384.
    const uint32_t capacityWanted = std::min(uint32_t(slotCount) * kSegmentsPerSlot, kMaxSegments);
    segments.assign(capacityWanted, Segment());
    slots.assign(size_t(slotCount), Slot());
    nextIndex = usedCount = 0;
    // Without a device (tools, tests) the strips are still kept; only the
    // drawing needs the buffer.
    wsRenderDevice* rd = wsRenderDevice::instance;
    // A failed buffer clears the texture, so draw stays off, but the ring and slots keep their
    // size and addPoint keeps extending strips.
    if (rd && rd->device && !createBuffer()) {
        texture = nullptr;
        textureSet = nullptr;
        return false;
    }
    return true;
}

void wsTyreTrackManager::releaseResources()
{
    buffer.release();
    // A fresh lock together with written at zero means draw returns before it reads any lock
    // field.
    lock = wsGeometryLock();
    written = 0;
    texture = nullptr;
    textureSet = nullptr;
    nextIndex = usedCount = 0;
    slots.clear();
    slots.shrink_to_fit();
    segments.clear();
    segments.shrink_to_fit();
}

void wsTyreTrackManager::onLost()
{
    // Only the device buffer goes. With written at zero, draw stays off until onReset rebuilds the
    // buffer and the next update refills it.
    buffer.release();
    written = 0;
}

bool wsTyreTrackManager::onReset()
{
    // An empty ring means createResources never sized anything, so there is no buffer to rebuild.
    if (segments.empty())
        return true;
    return createBuffer();
}

uint32_t wsTyreTrackManager::allocSegment()
{
    const uint32_t index = nextIndex;
    // Advances the write cursor with wrap-around, so with capacity 4 the indices go 0, 1, 2, 3, 0
    // and so on. usedCount saturates at capacity, so once the ring is full each new segment
    // overwrites the oldest.
    nextIndex = capacity() ? (nextIndex + 1) % capacity() : 0;
    if (usedCount < capacity())
        ++usedCount;
    return index;
}

void wsTyreTrackManager::addPoint(const wsTyreTrackRecord& point)
{
    // A negative slot acts as a reset marker: the ring counts as empty, its contents are left in
    // place but no longer written, and every slot ends its strip.
    if (point.slot < 0) {
        nextIndex = usedCount = 0;
        for (Slot& s : slots) {
            s.active = 0;
            s.segment = -1;
        }
        return;
    }
    // Out-of-range slots and an unsized ring are ignored.
    if (size_t(point.slot) >= slots.size() || segments.empty())
        return;
    Slot& slot = slots[size_t(point.slot)];
    const elVec3 p = vec(point.position);
    const elVec3 n = vec(point.normal);
    // Every corner is raised kLift along the contact normal.
    const elVec3 lift = n * kLift;
    const float hw = point.halfWidth;
    const float t = point.vPerUnit;
    // A first ground contact only records the anchor, because a quad needs a second point to give
    // a direction.
    if (!slot.active) {
        if (point.onGround) {
            slot.active = 1;
            slot.segment = -1;
            slot.lastPosition = p;
            slot.lastNormal = n;
        }
        return;
    }
    // Leaving the ground ends the strip, and the next contact starts a new one from its own point.
    if (!point.onGround) {
        slot.segment = -1;
        slot.active = 0;
        return;
    }
    const float d = (p - slot.lastPosition).length();
    // Steps shorter than kMinStep return without moving the anchor, so slow movement accumulates
    // until a step is long enough. The negated test also rejects a NaN distance.
    if (!(d >= kMinStep))
        return;
    const elVec3 dir = (p - slot.lastPosition) * (1.0f / d);
    // side1 lies across the track at the new point, half a width long. The left corners take p
    // minus it and the right corners p plus it.
    const elVec3 side1 = elVec3::cross(dir, n) * hw;
    // With no current segment, the first quad spans from the anchor to p, and its start edge uses
    // the anchor's normal.
    if (slot.segment < 0) {
        const uint32_t index = allocSegment();
        Segment& s = segments[index];
        const elVec3 side0 = elVec3::cross(dir, slot.lastNormal) * hw;
        s.corner[SL] = slot.lastPosition - side0 + lift;
        s.corner[SR] = slot.lastPosition + side0 + lift;
        s.corner[ER] = p + side1 + lift;
        s.corner[EL] = p - side1 + lift;
        // On this first quad, the start corners get v = t*d and the end corners v = 0. For
        // example, vPerUnit 0.5 and d 2 give a start v of 1.
        s.uv[SL] = elVec2(point.uLeft, t * d);
        s.uv[SR] = elVec2(point.uRight, t * d);
        s.uv[ER] = elVec2(point.uRight, 0.0f);
        s.uv[EL] = elVec2(point.uLeft, 0.0f);
        s.startColour = s.endColour = point.colour;
        slot.segment = int32_t(index);
        slot.lastPosition = p;
        slot.lastNormal = n;
        slot.lastDirection = dir;
        slot.lastColour = point.colour;
        return;
    }
    // When the strip runs straight, lastPosition is not moved, so d is the distance from where the
    // current quad began, and the stretch below sets the whole quad's length from its start edge.
    float length = d;
    Segment* current = &segments[size_t(slot.segment)];
    // The colour comparison includes alpha, so fading tracks break the strip.
    if (elVec3::dot(dir, slot.lastDirection) < kStraight || current->uv[ER].x != point.uRight ||
        point.colour != slot.lastColour) {
        // The new quad starts at the current quad's end edge, so the strip stays joined.
        const Segment previous = *current;
        // With the same U column, V carries on from the old end edge. A new column restarts V at 0
        // with the new U values.
        const bool sameU = previous.uv[ER].x == point.uRight;
        const uint32_t index = allocSegment();
        Segment& s = segments[index];
        s.corner[SL] = previous.corner[EL];
        s.corner[SR] = previous.corner[ER];
        s.uv[SL] = sameU ? previous.uv[EL] : elVec2(point.uLeft, 0.0f);
        s.uv[SR] = sameU ? previous.uv[ER] : elVec2(point.uRight, 0.0f);
        s.startColour = previous.endColour;
        slot.segment = int32_t(index);
        slot.lastPosition = p;
        slot.lastNormal = n;
        slot.lastDirection = dir;
        slot.lastColour = point.colour;
        current = &s;
        // The length is measured from the shared start-right corner to the new end-right corner,
        // because the anchor has just moved to p.
        length = (p + side1 + lift - s.corner[SR]).length();
    }
    // The end edge moves to p, and V grows by t*length from the start edge. For example, start v
    // 0.2, t 0.5 and length 3 give an end v of 1.7.
    current->corner[ER] = p + side1 + lift;
    current->corner[EL] = p - side1 + lift;
    current->uv[ER] = elVec2(current->uv[SR].x, current->uv[SR].y + t * length);
    current->uv[EL] = elVec2(current->uv[SL].x, current->uv[SL].y + t * length);
    current->endColour = point.colour;
}

uint32_t wsTyreTrackManager::writeGeometry(Vertex* vertices, uint32_t* indices, uint32_t firstVertex) const
{
    // With the corner order SL, SR, ER, EL, each quad becomes the triangles (SL, SR, EL) and (SR,
    // ER, EL).
    static const uint32_t kQuad[6] = {0, 1, 3, 1, 2, 3};
    // Segments are written in storage order from index 0, not oldest first. Once the ring is full
    // this covers every entry.
    for (uint32_t i = 0; i < usedCount; ++i) {
        const Segment& s = segments[i];
        for (int c = 0; c < 4; ++c) {
            Vertex& v = vertices[i * 4 + uint32_t(c)];
            v.x = s.corner[c].x;
            v.y = s.corner[c].y;
            v.z = s.corner[c].z;
            v.u = s.uv[c].x;
            v.v = s.uv[c].y;
            // The start corners take startColour and the end corners endColour, so a colour change
            // blends across one quad.
            v.colour = c < 2 ? s.startColour : s.endColour;
        }
        // Indices are offset by the lock's firstVertex. For example, firstVertex 100 makes segment
        // 2 use vertices 108 to 111.
        const uint32_t base = firstVertex + i * 4;
        for (int k = 0; k < 6; ++k)
            indices[i * 6 + uint32_t(k)] = base + kQuad[k];
    }
    return usedCount;
}

void wsTyreTrackManager::update(const std::vector<wsTyreTrackRecord>& points)
{
    for (const wsTyreTrackRecord& point : points)
        addPoint(point);
    // written is cleared before any early return, so draw skips frames that wrote no geometry.
    written = 0;
    if (usedCount == 0 || !buffer.exists())
        return;
    buffer.restartFrame();
    lock = wsGeometryLock();
    // Asks for room for every used segment at once, in vertex format 4.
    buffer.lock(lock, usedCount * 4, kVertexFormat, usedCount * 6);
    if (lock.locked) {
        written = writeGeometry(static_cast<Vertex*>(lock.vertices), lock.indices, lock.firstVertex);
        buffer.getVertexBuffer()->unlock();
        buffer.getIndexBuffer()->unlock();
    } else if (lock.vertices) {
        buffer.getVertexBuffer()->unlock();
    }
}

void wsTyreTrackManager::draw(wsRenderView& view)
{
    wsRenderDevice* rd = wsRenderDevice::instance;
    // Nothing is drawn without geometry written this frame, a texture, a device and view services.
    if (!written || !texture || !rd || !rd->device || !rd->passServices.views)
        return;
    wsShader* shader = rd->passServices.views->shaderOfKind(kShaderKind);
    if (!shader)
        return;
    rd->passServices.views->beginShader(*shader, view);
    // Blending uses source alpha, with alpha test on at reference 1 and z writes off so
    // overlapping translucent marks do not hide each other.
    rd->setRenderState(RS_ALPHABLENDENABLE, 1);
    rd->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    rd->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    rd->setRenderState(RS_ALPHATESTENABLE, 1);
    rd->setRenderState(RS_ALPHAREF, 1);
    rd->setRenderState(RS_ZWRITEENABLE, 0);
    rd->setRenderState(RS_STENCILENABLE, 0);
    // The strip's winding follows the heading: it is drawn from both sides.
    rd->setRenderState(RS_CULLMODE, CULL_NONE);
    // written quads give written*2 triangles, starting at the lock's firstIndex.
    buffer.draw(texture->texture, PT_TRIANGLELIST, lock, lock.firstIndex, written * 2);
    // Cull mode, z writes and alpha test are set back to CULL_CW, on and off afterwards.
    rd->setRenderState(RS_CULLMODE, CULL_CW);
    rd->setRenderState(RS_ZWRITEENABLE, 1);
    rd->setRenderState(RS_ALPHATESTENABLE, 0);
}
