// Light volumes: each light of a view drawn as a sphere or a half-sphere
// over the colour target, lighting what the depth and normal targets hold
// inside it. The two volume meshes are made here rather than loaded: a unit
// sphere and its upper half, both closed.
#include <cmath>
#include <cstring>

#include "platform/win/effects/effectvectors.h"
#include "platform/win/effects/postfxmanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/passes/passhelpers.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shaderscreen.h"
#include "platform/win/visual/contexts/lightcontext.h"

using namespace hostgpu;

namespace {

// The sphere and half-sphere shader kinds, each with a variant used when a third depth-pass target
// exists. kRings and kSegments set the resolution of the built meshes.
constexpr uint32_t kSphere = 259;
constexpr uint32_t kHalfSphere = 260;
constexpr uint32_t kSphereThird = 261;
constexpr uint32_t kHalfSphereThird = 262;
constexpr int kRings = 8;
constexpr int kSegments = 12;
constexpr float kHalfTurn = 3.14159265f;

struct Vertex {
    float x, y, z;
    float u, v;
    uint32_t colour;
};

}  // namespace

// Fills volumes[0] with the sphere and volumes[1] with the half. This must run before
// drawLightVolumes, which does nothing while either index list is empty. The sphere has 9 rings of
// 12 corners, 108 in all, and 192 triangles. The half has 5 rings plus a centre corner and 96 + 12
// triangles.
void wsPostFxManager::buildVolumeMeshes() {
    for (int half = 0; half < 2; ++half) {
        VolumeMesh& mesh = volumes[half];
        mesh.corners.clear();
        mesh.indices.clear();
        // Rings from the top pole down to the bottom pole (the half-sphere
        // stops at the equator and closes it with a disc).
        const int rings = half ? kRings / 2 : kRings;
        for (int r = 0; r <= rings; ++r) {
            // The angle always divides by kRings, so the half's last ring lands at a quarter turn,
            // on the equator where y = 0. The pole rings repeat a single point 12 times.
            const float theta = kHalfTurn * float(r) / float(kRings);
            for (int s = 0; s < kSegments; ++s) {
                const float phi = 2.0f * kHalfTurn * float(s) / float(kSegments);
                mesh.corners.push_back(elVec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)));
            }
        }
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                // a and b are neighbouring corners on ring r, with wrap-around at segment 12. c
                // and d are the corners below them on the next ring, giving two triangles per
                // quad.
                const uint32_t a = uint32_t(r * kSegments + s), b = uint32_t(r * kSegments + (s + 1) % kSegments);
                const uint32_t c = a + kSegments, d = b + kSegments;
                mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
            }
        if (half) {
            const uint32_t centre = uint32_t(mesh.corners.size());
            mesh.corners.push_back(elVec3(0.0f, 0.0f, 0.0f));
            // For the half-sphere, the equator ring starts at corner 4·12 = 48, and the disc fans
            // from the centre corner around it.
            const uint32_t equator = uint32_t(rings * kSegments);
            for (int s = 0; s < kSegments; ++s)
                mesh.indices.insert(mesh.indices.end(), {centre, equator + uint32_t(s), equator + uint32_t((s + 1) % kSegments)});
        }
    }
}

// Each light is drawn as a volume mesh transformed into the view. The stencil test passes only
// where 128 is greater than the stencil value's top bit, so pixels with that bit set get no light.
void wsPostFxManager::drawLightVolumes(wsRenderView& view, uint32_t frame, const std::vector<wsPostFxLight>& lights) {
    if (!rd.device || volumes[0].indices.empty() || volumes[1].indices.empty()) return;
    Texture* depth = rd.depthPassTargets[0];
    Texture* normal = rd.depthPassTargets[1];
    Texture* third = rd.depthPassTargets[2];
    const bool withThird = third != nullptr;
    setQuadStates();
    // With the depth compare set to always and no depth writes, only the cull mode decides which
    // faces of each volume are shaded.
    rd.setRenderState(RS_CULLMODE, CULL_CCW);
    rd.setRenderState(RS_ZFUNC, CMP_ALWAYS);
    rd.setRenderState(RS_ZWRITEENABLE, 0);
    rd.setRenderState(RS_ALPHABLENDENABLE, 1);
    // When the third target is present, lights alpha-blend; otherwise they add.
    rd.setRenderState(RS_SRCBLEND, withThird ? BLEND_SRCALPHA : BLEND_ONE);
    rd.setRenderState(RS_DESTBLEND, withThird ? BLEND_INVSRCALPHA : BLEND_ONE);
    rd.setRenderState(RS_ALPHATESTENABLE, 1);
    rd.setRenderState(RS_ALPHAREF, 1);
    rd.setRenderState(RS_STENCILENABLE, 1);
    rd.setRenderState(RS_STENCILFUNC, CMP_GREATER);
    rd.setRenderState(RS_STENCILREF, 128);
    rd.setRenderState(RS_STENCILMASK, 128);
    rd.setRenderState(RS_STENCILWRITEMASK, 128);
    (void)frame;
    for (int pass = 0; pass < 2; ++pass) {
        // Spheres for every kind but 1, half-spheres for every kind but 0.
        const uint32_t kind = pass == 0 ? (withThird ? kSphereThird : kSphere) : (withThird ? kHalfSphereThird : kHalfSphere);
        wsShaderPostFx* shader = postShader(kind);
        if (!shader) continue;
        const VolumeMesh& mesh = volumes[pass];
        wsShaderPostFx::beginPass(*shader, view.viewProjection);
        rd.setTexture(2, depth);
        rd.setTexture(3, normal);
        if (withThird) rd.setTexture(4, third);
        for (const wsPostFxLight& light : lights) {
            if (light.intensity == 0.0f) continue;
            if ((pass == 0 && light.kind == 1) || (pass == 1 && light.kind == 0)) continue;
            // A basis along the light's direction with +y up, scaled by the
            // radius (point) or the light's three axis scales (spot).
            const elVec3 forward = unitOr(light.direction, elVec3(0.0f, 0.0f, 1.0f));
            // The up vector is switched when the light points nearly straight up or down, so the
            // look basis stays well defined.
            const elVec3 up = std::fabs(forward.y) > 0.999f ? elVec3(0.0f, 0.0f, 1.0f) : elVec3(0.0f, 1.0f, 0.0f);
            elMatrix43 basis;
            basis.setLookDirection(forward, up);
            const elVec3 scale = light.kind == 1 ? light.scales : elVec3(light.radius, light.radius, light.radius);
            Matrix world = Matrix::identity();
            // Each basis row, scaled, becomes a row of the world matrix, and the position goes in
            // row 3. The result is multiplied by viewProjection in that order.
            for (int k = 0; k < 3; ++k) {
                const elVec3 axis = basis.row[k] * (k == 0 ? scale.x : k == 1 ? scale.y : scale.z);
                world.m[k][0] = axis.x;
                world.m[k][1] = axis.y;
                world.m[k][2] = axis.z;
            }
            world.m[3][0] = light.position.x;
            world.m[3][1] = light.position.y;
            world.m[3][2] = light.position.z;
            const Matrix transform = matrixMultiply(world, view.viewProjection);
            const float colour[4] = {light.colour[0], light.colour[1], light.colour[2], light.intensity};
            const float direction[3] = {forward.x, forward.y, forward.z};
            const float position[3] = {light.position.x, light.position.y, light.position.z};
            wsShaderPostFx::setDeferredLight(colour, direction, *shader, transform, position, light.inner, light.outer, 1.0f);
            wsGeometryLock lock;
            // The whole mesh is copied into the shared geometry buffer for every light, with
            // indices offset by firstVertex.
            const uint32_t vertices = uint32_t(mesh.corners.size()), indices = uint32_t(mesh.indices.size());
            rd.geometryBuffer.lock(lock, vertices, 4, indices);
            if (!lock.locked) {
                if (lock.vertices) rd.geometryBuffer.getVertexBuffer()->unlock();
                continue;
            }
            Vertex* out = static_cast<Vertex*>(lock.vertices);
            for (uint32_t i = 0; i < vertices; ++i) out[i] = {mesh.corners[i].x, mesh.corners[i].y, mesh.corners[i].z, 0.0f, 0.0f, 0xFFFFFFFFu};
            for (uint32_t i = 0; i < indices; ++i) lock.indices[i] = lock.firstVertex + mesh.indices[i];
            passes::unlockScreenQuads(rd.geometryBuffer);
            // The triangle count is the index count over three; for example, the sphere's 576
            // indices give 192 triangles.
            rd.geometryBuffer.draw(depth, PT_TRIANGLELIST, lock, lock.firstIndex, indices / 3);
            ++lightsDrawn;
        }
    }
    rd.setTexture(2, nullptr);
    rd.setTexture(3, nullptr);
    rd.setTexture(4, nullptr);
    rd.setRenderState(RS_STENCILENABLE, 0);
    rd.setRenderState(RS_ALPHABLENDENABLE, 0);
    rd.setRenderState(RS_ALPHATESTENABLE, 0);
    // Restores clockwise culling, depth writes and the less-or-equal depth compare.
    rd.setRenderState(RS_CULLMODE, CULL_CW);
    rd.setRenderState(RS_ZWRITEENABLE, 1);
    rd.setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
}

// Reads each light context's half for the frame's parity and skips other contexts. The radius is
// taken from vector[0], the same value as scales.x.
std::vector<wsPostFxLight> wsPostFxManager::lightsOf(const wsContextList& contexts, uint32_t frame) {
    std::vector<wsPostFxLight> lights;
    for (wsVisualContext* context : contexts) {
        auto* light = dynamic_cast<wsLightContext*>(context);
        if (!light) continue;
        const wsLightContext::Half& h = light->halves[frame & 1];
        wsPostFxLight l;
        l.kind = h.type;
        l.position = elVec3(h.position[0], h.position[1], h.position[2]);
        l.direction = elVec3(h.direction[0], h.direction[1], h.direction[2]);
        l.scales = elVec3(h.vector[0], h.vector[1], h.vector[2]);
        l.radius = h.vector[0];
        std::memcpy(l.colour, h.colour, sizeof l.colour);
        l.intensity = h.value;
        std::memcpy(l.inner, h.pair1, sizeof l.inner);
        std::memcpy(l.outer, h.pair2, sizeof l.outer);
        lights.push_back(l);
    }
    return lights;
}
