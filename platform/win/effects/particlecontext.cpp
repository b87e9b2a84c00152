/*
 * Turns a particle visual into GPU geometry in two stages. Once per recorded frame and view,
 * syncFrame copies the particle pool, its live bitmaps and the visual's drawing settings into the
 * snapshot chosen by the frame's low bit. It then queues one draw item whose sort key packs render
 * order, shader and texture. Later, draw reads the snapshot for the same frame number and caps the
 * particle count to what the shared geometry ring holds. buildGeometry writes camera-facing quads
 * or triangles into the locked ring, and one indexed triangle-list call is issued between the
 * installed shader hooks' begin and end.
 */
#include "platform/win/effects/particlecontext.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/camera/camera.h"
#include "engine/core/math/colour.h"
#include "engine/visual/viewports/viewport.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/files/modelfile.h"

namespace {

// Bit of the viewport's flags that a view must carry for syncFrame to record particles.
constexpr uint32_t kParticleViewFlag = 8;
// Index of the drawStatistics bucket that particle draws add to, besides bucket 0.
constexpr uint32_t kParticleStatistics = 4;
// View kind for which syncFrame turns soft drawing off and shaderNumber falls back to 8 or 9.
constexpr int32_t kPlayerViewKind = 3;

// Vertex layouts of the geometry buffer: position, one UV pair and a packed colour (format 4, 24
// bytes), or with two UV pairs (format 5, 32 bytes). buildGeometry writes them by byte offset, so
// these sizes must match the offsets used there.
struct vertex4 {
    float x, y, z, u, v;
    uint32_t colour;
};
struct vertex5 {
    float x, y, z, u, v, u2, v2;
    uint32_t colour;
};
static_assert(sizeof(vertex4) == 24 && sizeof(vertex5) == 32);

// Tests bit i of a bitmap stored 32 per word, low bit first; i must lie below 32 times the word
// count.
bool alive(const std::vector<uint32_t>& bits, uint32_t i) { return (bits[i >> 5] >> (i & 31)) & 1u; }

// Visits every live index of a snapshot in order: 32 dead indices cost one
// group test, and the set bits of a word are taken one after the other.
template <class F>
void forEachLive(const wsParticleContext::FrameSnapshot& s, F&& f)
{
    const uint32_t n = uint32_t(s.particles.size());
    const uint32_t wordCount = uint32_t(s.aliveBits.size());
    for (uint32_t w = 0; w < wordCount && w * 32 < n; ++w) {
        // Each group bit stands for one alive word, so one group word covers 32 alive words (1024
        // particles). A clear group bit, or a group word past the end, skips the whole alive word.
        const uint32_t g = w >> 5;
        if (g >= s.groupBits.size() || !((s.groupBits[g] >> (w & 31)) & 1u))
            continue;
        uint32_t bits = s.aliveBits[w];
        const uint32_t first = w * 32;
        // Bits past the pool end are masked off. With 40 particles, word 1 starts at 32 and keeps
        // 8 bits, mask 0xFF. A full word is left unmasked because a shift by 32 is undefined.
        if (n - first < 32)
            bits &= (1u << (n - first)) - 1u;
        while (bits) {
            const uint32_t b = uint32_t(std::countr_zero(bits));
            // Clears the lowest set bit, so the next countr_zero finds the following live index.
            bits &= bits - 1u;
            f(first + b);
        }
    }
}

elVec3 particleUnit(const elVec3& v) { return v.normalised(); }

// elColour::packArgb's bytes, computed here so the per-particle loop needs no
// call. Clamped by selects rather than branches (NaN and anything not above 0
// give 0, as packArgb gives), so the loop does not stall on colour values.
inline uint32_t particleByte(float c)
{
    // c > 0 is false for NaN, so NaN becomes 0. Example: 0.5 gives 127 (127.995 truncated), and
    // 1.0 gives 255.
    c = c > 0.0f ? c : 0.0f;
    c = c < 1.0f ? c : 1.0f;
    return static_cast<uint32_t>(static_cast<int32_t>(c * 255.99f)) & 0xFFu;
}

// Stores one float or colour word of a vertex at `at` (the geometry buffer is
// raw bytes).
inline void putWord(uint8_t* at, float value) { std::memcpy(at, &value, 4); }
inline void putWord(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }

// Chooses a or b component by component, with no branch on the whole vector.
inline elVec3 pick(bool first, const elVec3& a, const elVec3& b)
{
    return elVec3(first ? a.x : b.x, first ? a.y : b.y, first ? a.z : b.z);
}

// Alpha goes in the top byte, then red, green and blue.
inline uint32_t particlePackArgb(float r, float g, float b, float a)
{
    return (particleByte(a) << 24) | (particleByte(r) << 16) | (particleByte(g) << 8) | particleByte(b);
}

}  // namespace

wsParticleContext::wsParticleContext(elVisualParticle* v)
    : wsCustomContextBase(v, kVisualKindParticle), particleVisual(v)
{
    // Reserves both snapshots to the pool's present sizes before the first copies in syncFrame.
    if (elParticleSystem* s = system())
        for (FrameSnapshot& f : frames) {
            f.particles.reserve(s->particles.size());
            f.aliveBits.reserve(s->aliveBits.size());
            f.groupBits.reserve(s->groupBits.size());
        }
}

wsParticleContext::~wsParticleContext() = default;

elParticleSystem* wsParticleContext::system() const
{
    if (!particleVisual)
        return nullptr;
    // Null when the visual holds no system, or holds one of another type.
    return dynamic_cast<elParticleSystem*>(particleVisual->particleSystem.get());
}

uint32_t wsParticleContext::orderTerm(int32_t renderOrder)
{
    // Example: -5 keeps its low byte 0xFB, 251. 5 lies outside the range and gives 80. -70000 lies
    // outside too, so its low byte 144 gives 2304.
    const uint32_t low = uint32_t(renderOrder) & 0xFFu;
    return renderOrder >= -65535 && renderOrder <= -1 ? low : low * 16u;
}

// In a player view, neither two UV sets nor softness picks the shader. Otherwise two sets with
// softness outrank either alone. Plain particles get 8, or 9 while shader parameters are held.
uint32_t wsParticleContext::shaderNumber(bool twoUvSets, bool soft, bool hasShaderParams, bool playerView)
{
    if (!playerView) {
        if (twoUvSets && soft)
            return 110;
        if (twoUvSets)
            return 108;
        if (soft)
            return 109;
    }
    return hasShaderParams ? 9 : 8;
}

uint64_t wsParticleContext::sortKey(int32_t renderOrder, uint32_t shader, int32_t textureId)
{
    const uint64_t texture = uint64_t(uint32_t(textureId) & 0xFFu);
    // Sets bit 60, the order term from bit 24 (at most 4080, so within bits 24 to 35), the shader
    // from bit 16 and the texture's low byte from bit 8. Example: order 2, shader 8 and texture 3
    // give 2^60 + 32·2^24 + 8·2^16 + 3·2^8.
    return (uint64_t(1) << 60) + (uint64_t(orderTerm(renderOrder)) << 24) + (uint64_t(shader) << 16) + (texture << 8);
}

bool wsParticleContext::syncFrame(uint32_t frame, elViewport& view, wsRenderView&, vectorfast<wsDrawItem>& items)
{
    // Views without the particle flag, and visuals or pools with nothing to draw, queue no item.
    // The snapshot slot then keeps what its previous use filled in.
    if (!(view.flags & kParticleViewFlag) || !particleVisual)
        return false;
    elParticleSystem* s = system();
    if (!s || s->isEmpty() || s->particles.empty())
        return false;
    // The frame's low bit picks the slot. draw for the same frame number reads the same slot, so
    // syncing the next frame writes the other one.
    FrameSnapshot& f = frames[frame & 1];
    f.particles = s->particles;
    f.aliveBits = s->aliveBits;
    f.groupBits = s->groupBits;
    const elVisualParticle& v = *particleVisual;
    for (int i = 0; i < 4; ++i)
        f.tint[i] = v.colour[i];
    f.offset = v.position;
    f.softness = v.softness;
    f.softParam = v.softParam;
    f.fadeStartSize = v.fadeStartSize;
    f.maxScreenSize = v.maxScreenSize;
    f.additive = v.additive != 0;
    f.triangleMode = v.triangleMode != 0;
    f.twoUvSets = v.twoUvSets != 0;
    const bool playerView = view.kind == kPlayerViewKind;
    // Player views never draw soft, so draw binds no depth texture for them.
    f.soft = v.soft != 0 && !playerView;
    f.screenSizeLimit = v.screenSizeLimit != 0;

    const uint32_t shader = shaderNumber(f.twoUvSets, f.soft, shaderParameters.get() != nullptr, playerView);
    // The texture slot falls back to 0 when the context has no first texture.
    const uint64_t key = sortKey(v.renderOrder, shader, firstTexture ? firstTexture->slot : 0);
    wsDrawItem item;
    // The 64-bit key is stored low word first.
    item.word[0] = uint32_t(key);
    item.word[1] = uint32_t(key >> 32);
    const elCamera* camera = view.camera.get();
    // Depth is the squared distance from the visual's position to the camera eye, or 0 without a
    // camera.
    item.setDepth(camera ? elVec3::distanceSquared(v.position, camera->eye) : 0.0f);
    items.push_back(item);
    return true;
}

uint32_t wsParticleContext::countLive(const FrameSnapshot& s)
{
    uint32_t n = 0;
    // Uses the same walk as buildGeometry, so draw's count matches the particles buildGeometry
    // visits.
    forEachLive(s, [&](uint32_t) { ++n; });
    return n;
}

uint32_t wsParticleContext::buildGeometry(const FrameSnapshot& s, const DrawSetup& setup, void* vertices,
                                          uint32_t* indices, uint32_t firstVertex)
{
    // Camera rows: up is row 1, forward row 2 and position row 3. The side axis is rebuilt as up
    // cross forward.
    const elVec3 U = setup.camera.row[1];
    const elVec3 F = setup.camera.row[2];
    const elVec3 S = elVec3::cross(U, F);
    const elVec3 eye = setup.camera.row[3];
    // Triangle mode writes 3 vertices per particle and quads write 4. This also sets the size of
    // each particle's vertex block.
    const uint32_t perParticle = s.triangleMode ? 3u : 4u;
    const float hx = setup.halfTexelU, hy = setup.halfTexelV;
    uint8_t* out = static_cast<uint8_t*>(vertices);
    uint32_t drawn = 0;
    // The snapshot's settings as locals: the vertex stores go through byte
    // pointers, which could alias the snapshot and make every particle load
    // them again.
    const elVec3 offset = s.offset;
    const float tint[4] = {s.tint[0], s.tint[1], s.tint[2], s.tint[3]};
    const bool limited = s.screenSizeLimit && setup.limitActive;
    const float maxScreenSize = s.maxScreenSize, fadeStartSize = s.fadeStartSize;
    const bool additive = s.additive, twoUvSets = s.twoUvSets, triangleMode = s.triangleMode;
    const elParticle* particles = s.particles.data();

    forEachLive(s, [&](uint32_t i) {
        const elParticle& p = particles[i];
        // Billboard centre in world space: the particle's position shifted by the visual's offset.
        const elVec3 c = p.position + offset;
        const float z = p.size;
        // Both axis pairs are made and one is taken: particles of one pool
        // mix turned and unturned ones, and a branch on it mispredicts.
        const float k = p.rotationCos * z, q = p.rotationSin * z;
        // An unturned particle has cos exactly 1 and sin exactly 0. Otherwise the camera axes are
        // turned by the particle's angle, and both cases are scaled by its size.
        const bool unturned = p.rotationCos == 1.0f && p.rotationSin == 0.0f;
        const elVec3 side = pick(unturned, S * z, S * k - U * q);
        const elVec3 up = pick(unturned, U * z, U * k + S * q);
        elVec3 P[4];
        // Without a stretch vector the quad faces the camera. P0 and P1 form one edge and P2 and
        // P3 the other. flip scales the half height (a negative flip mirrors the quad), and
        // stretchExtent lengthens the P0 to P1 edge along the side axis.
        if (p.stretch == elVec3(0, 0, 0)) {
            const elVec3 h = side / 2.0f;
            const elVec3 a = up * (p.flip / 2.0f);
            P[0] = c - h + a;
            P[1] = c + h + a + side * p.stretchExtent;
            P[2] = c + h - a;
            P[3] = c - h - a;
        } else {
            const elVec3 E = particleUnit(eye - c);
            const elVec3 D = particleUnit(p.stretch);
            const elVec3 W = particleUnit(elVec3::cross(D, E));
            const elVec3 width = W * z;
            const elVec3 along = D * (z * p.flip);
            P[0] = c - along / 2.0f - width / 2.0f;
            P[1] = P[0] + width + along * p.stretchExtent;
            P[2] = c + along / 2.0f + width / 2.0f + p.stretch;
            P[3] = P[2] - width;
        }

        float fade = 1.0f;
        if (limited) {
            // Under the limit, nearly transparent particles are dropped before any projection.
            if (p.colour[3] < 0.01f)
                return;
            const hostgpu::Vector4 a = hostgpu::vec4Transform({P[0].x, P[0].y, P[0].z, 1.0f}, setup.viewProjection);
            const hostgpu::Vector4 b = hostgpu::vec4Transform({P[1].x, P[1].y, P[1].z, 1.0f}, setup.viewProjection);
            // The P0 to P1 edge is measured on screen. A corner whose w is not positive drops the
            // particle.
            if (!(a.w > 0.0f && b.w > 0.0f))
                return;
            // Half the clip-space extents after the perspective divide.
            const float sx = std::fabs(a.x / a.w - b.x / b.w) / 2.0f;
            const float sy = std::fabs(a.y / a.w - b.y / b.w) / 2.0f;
            if (sx > maxScreenSize || sy > maxScreenSize)
                return;
            // Between fadeStartSize and maxScreenSize, alpha fades. Example: start 0.4, max 0.5
            // and a largest extent of 0.45 give 1 - 0.05 / 0.5 = 0.9.
            if (sx > fadeStartSize || sy > fadeStartSize)
                fade = 1.0f - ((sx > sy ? sx : sy) - fadeStartSize) / maxScreenSize;
        }

        float r = p.colour[0] * tint[0], g = p.colour[1] * tint[1], b = p.colour[2] * tint[2];
        const float alpha = p.colour[3] * tint[3] * fade;
        // Additive drawing blends with ONE, ONE, so colour is multiplied by alpha here.
        if (additive) {
            r *= alpha;
            g *= alpha;
            b *= alpha;
        }
        const uint32_t colour = particlePackArgb(r, g, b, alpha);
        // The half-texel offsets shift both UV rectangles alike.
        const float uMin = p.uvRect[0] + hx, vMin = p.uvRect[1] + hy, uMax = p.uvRect[2] + hx, vMax = p.uvRect[3] + hy;
        const float u2Min = p.uvRect2[0] + hx, v2Min = p.uvRect2[1] + hy, u2Max = p.uvRect2[2] + hx,
                    v2Max = p.uvRect2[3] + hy;
        // Corner UVs: P0 takes the max-u, min-v corner, P1 min-u, min-v, P2 min-u, max-v and P3
        // max-u, max-v. The second set follows the same pattern.
        const float uv[4][4] = {{uMax, vMin, u2Max, v2Min},
                                {uMin, vMin, u2Min, v2Min},
                                {uMin, vMax, u2Min, v2Max},
                                {uMax, vMax, u2Max, v2Max}};
        // Written word by word straight into the buffer: a vertex block built
        // aside and copied would be read back before its stores settle.
        if (twoUvSets) {
            // Blocks are placed by the drawn count, not the particle index, so skipped particles
            // leave no hole. The tail of the locked range stays unwritten.
            uint8_t* at = out + size_t(drawn) * perParticle * sizeof(vertex5);
            const auto put = [](uint8_t* to, const elVec3& position, const float* uv, uint32_t colour) {
                putWord(to + 0, position.x);
                putWord(to + 4, position.y);
                putWord(to + 8, position.z);
                putWord(to + 12, uv[0]);
                putWord(to + 16, uv[1]);
                putWord(to + 20, uv[2]);
                putWord(to + 24, uv[3]);
                putWord(to + 28, colour);
            };
            put(at, P[0], uv[0], colour);
            put(at + 32, P[1], uv[1], colour);
            put(at + 64, P[2], uv[2], colour);
            // Triangle mode uses only P0 to P2.
            if (!triangleMode)
                put(at + 96, P[3], uv[3], colour);
        } else {
            uint8_t* at = out + size_t(drawn) * perParticle * sizeof(vertex4);
            const auto put = [](uint8_t* to, const elVec3& position, const float* uv, uint32_t colour) {
                putWord(to + 0, position.x);
                putWord(to + 4, position.y);
                putWord(to + 8, position.z);
                putWord(to + 12, uv[0]);
                putWord(to + 16, uv[1]);
                putWord(to + 20, colour);
            };
            put(at, P[0], uv[0], colour);
            put(at + 24, P[1], uv[1], colour);
            put(at + 48, P[2], uv[2], colour);
            if (!triangleMode)
                put(at + 72, P[3], uv[3], colour);
        }
        // Reached only for written particles; the early returns above leave drawn unchanged.
        ++drawn;
    });

    // One loop per primitive kind, so neither tests the mode per particle.
    uint32_t* idx = indices;
    if (triangleMode) {
        for (uint32_t n = 0, base = firstVertex; n < drawn; ++n, base += 3u, idx += 3) {
            idx[0] = base;
            idx[1] = base + 1;
            idx[2] = base + 2;
        }
    } else {
        // Each quad is two triangles, P0-P1-P3 and P1-P2-P3. Example: with firstVertex 100, the
        // second quad's base is 104, giving 104, 105, 107, 105, 106, 107.
        for (uint32_t n = 0, base = firstVertex; n < drawn; ++n, base += 4u, idx += 6) {
            idx[0] = base;
            idx[1] = base + 1;
            idx[2] = base + 3;
            idx[3] = base + 1;
            idx[4] = base + 2;
            idx[5] = base + 3;
        }
    }
    return drawn;
}

void wsParticleContext::draw(uint32_t frame, wsRenderView& view, const wsDrawItem& item)
{
    // Reads the slot that syncFrame filled for this frame number.
    const FrameSnapshot& s = frames[frame & 1];
    const uint32_t live = countLive(s);
    wsRenderDevice* rd = wsRenderDevice::instance;
    const wsContextShaderHooks& hooks = wsContextShaderHooks::installed();
    // Without live particles, a device or the geometry ring, nothing is drawn and no hook runs.
    if (!live || !rd || !rd->device || !rd->geometryBuffer.exists())
        return;
    const uint32_t perVertices = s.triangleMode ? 3u : 4u;
    const uint32_t perIndices = s.triangleMode ? 3u : 6u;
    const uint32_t stride = s.twoUvSets ? 32u : 24u;
    // A pool larger than the ring draws the particles that fit.
    uint32_t count = live;
    // The count is capped by both the ring's vertex bytes and its index count. Quads of 24-byte
    // vertices take 96 bytes and 6 indices each, so at most kVertexBytes / 96 and kIndexCount / 6
    // of them are drawn.
    const uint32_t byVertices = wsDynamicGeometryBuffer::kVertexBytes / (stride * perVertices);
    const uint32_t byIndices = wsDynamicGeometryBuffer::kIndexCount / perIndices;
    if (count > byVertices)
        count = byVertices;
    if (count > byIndices)
        count = byIndices;

    wsModelMaterial material;
    // A missing or refusing begin hook ends the draw before any state changes, so end runs only
    // after a successful begin.
    if (!hooks.begin || !hooks.begin(item.shaderKind(), view, elMatrix43(), *this, material, 0))
        return;
    // Additive blend is set here and set back to source alpha, inverse source alpha at the end,
    // whether or not anything was drawn.
    if (s.additive) {
        rd->setRenderState(hostgpu::RS_SRCBLEND, hostgpu::BLEND_ONE);
        rd->setRenderState(hostgpu::RS_DESTBLEND, hostgpu::BLEND_ONE);
    }
    wsGeometryLock lock;
    rd->geometryBuffer.lock(lock, count * perVertices, s.twoUvSets ? 5 : 4, count * perIndices);
    uint32_t drawn = 0;
    if (lock.locked) {
        DrawSetup setup;
        setup.camera = view.camera;
        setup.viewProjection = view.viewProjection;
        // The screen-size limit is off while a tile capture runs (captureTileIndex not -1).
        setup.limitActive = rd->captureTileIndex == -1;
        if (firstTexture && firstTexture->width > 0 && firstTexture->height > 0) {
            // Kept as is: the half-texel offsets of the original texture
            // addressing are added to every coordinate.
            setup.halfTexelU = 0.5f / firstTexture->width;
            setup.halfTexelV = 0.5f / firstTexture->height;
        }
        FrameSnapshot limited;
        const FrameSnapshot* source = &s;
        // When the ring can't take every live particle, a copy of the snapshot keeps only the
        // first count live indices in pool order. The && stops kept from counting dead indices.
        if (count < live) {
            limited = s;
            uint32_t kept = 0;
            for (uint32_t i = 0; i < limited.particles.size(); ++i)
                if (alive(limited.aliveBits, i) && ++kept > count)
                    limited.aliveBits[i >> 5] &= ~(1u << (i & 31));
            source = &limited;
        }
        drawn = buildGeometry(*source, setup, lock.vertices, lock.indices, lock.firstVertex);
        // Both buffers are unlocked before the draw call.
        rd->geometryBuffer.getVertexBuffer()->unlock();
        rd->geometryBuffer.getIndexBuffer()->unlock();
    } else if (lock.vertices) {
        rd->geometryBuffer.getVertexBuffer()->unlock();
    }
    if (drawn) {
        // Culling is off for the particle call and set back to clockwise after it.
        rd->setRenderState(hostgpu::RS_CULLMODE, hostgpu::CULL_NONE);
        // The second texture goes on stage 1 with linear filtering and wrap addressing.
        if (secondTexture) {
            rd->setSamplerFilter(1, hostgpu::TEXF_LINEAR, hostgpu::TEXF_LINEAR, hostgpu::TEXF_LINEAR, 0.0f, 1);
            rd->setSamplerAddress(1, hostgpu::TADDRESS_WRAP, hostgpu::TADDRESS_WRAP);
            rd->setTexture(1, secondTexture->texture);
        }
        // The soft-particle constants reach the pass's shader.
        if ((s.twoUvSets || s.soft) && hooks.setSoftParticle)
            hooks.setSoftParticle(s.softness, s.softParam);
        if (s.soft) {
            // Soft particles read the first depth pass target on stage 2, clamped.
            rd->setSamplerFilter(2, hostgpu::TEXF_LINEAR, hostgpu::TEXF_LINEAR, hostgpu::TEXF_NONE, 0.0f, 1);
            rd->setSamplerAddress(2, hostgpu::TADDRESS_CLAMP, hostgpu::TADDRESS_CLAMP);
            rd->setTexture(2, rd->depthPassTargets[0]);
        }
        // Two triangles per quad, or one per particle in triangle mode.
        const uint32_t triangles = s.triangleMode ? drawn : drawn * 2;
        rd->geometryBuffer.draw(firstTexture ? firstTexture->texture : nullptr, hostgpu::PT_TRIANGLELIST, lock,
                                lock.firstIndex, triangles);
        rd->setRenderState(hostgpu::RS_CULLMODE, hostgpu::CULL_CW);
        rd->setTexture(1, nullptr);
        rd->setTexture(2, nullptr);
        // Counted both in the particle bucket and in the total bucket 0.
        rd->drawStatistics[kParticleStatistics].calls += 1;
        rd->drawStatistics[kParticleStatistics].triangles += triangles;
        rd->drawStatistics[0].calls += 1;
        rd->drawStatistics[0].triangles += triangles;
    }
    if (s.additive) {
        rd->setRenderState(hostgpu::RS_SRCBLEND, hostgpu::BLEND_SRCALPHA);
        rd->setRenderState(hostgpu::RS_DESTBLEND, hostgpu::BLEND_INVSRCALPHA);
    }
    if (hooks.end)
        hooks.end();
}

namespace {
wsVisualContext* makeParticle(elVisual& visual)
{
    if (visual.kind != kVisualKindParticle)
        return nullptr;
    // Only particle visuals get a context; every other kind answers null.
    return new wsParticleContext(static_cast<elVisualParticle*>(&visual));
}
}  // namespace

void wsInstallParticleContextMaker(wsGraphicsDevice& device)
{
    // The makers are copied, one entry is replaced and the set is written back, so the device's
    // other makers stay as they were.
    wsVisualContextMakers makers = device.contextMakers();
    makers.makeParticle = &makeParticle;
    device.setContextMakers(makers);
}
