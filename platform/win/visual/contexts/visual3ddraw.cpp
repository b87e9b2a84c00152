// The render-thread half of the 3D context: one draw item drawn from the
// frame half the game thread is not writing.
#include <cmath>

#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/contexts/drawitemkey.h"
#include "platform/win/visual/contexts/visual3dcontext.h"
#include "platform/win/visual/materialanimation.h"

namespace {

constexpr uint32_t kModelStatistics = 1;
constexpr uint32_t kVisibilitySetStatistics = 2;

// A billboard node turned to face the eye about its vertical axis, keeping
// the node matrix's axis lengths.
elMatrix43 billboard(const elMatrix43& node, const elVec3& eye) {
    const elVec3 lengths = node.getAxisLengths();
    elVec3 forward(eye.x - node.row[3].x, 0.0f, eye.z - node.row[3].z);
    forward.normalise();
    elMatrix43 out;
    out.setLookDirection(forward, elVec3(0, 1, 0));
    out.row[0] = out.row[0] * lengths.x;
    out.row[1] = out.row[1] * lengths.y;
    out.row[2] = out.row[2] * lengths.z;
    out.row[3] = node.row[3];
    return out;
}

}  // namespace

void wsVisual3dContext::draw(uint32_t frame, wsRenderView& view, const wsDrawItem& item) {
    drawItem(frame, view, item, nullptr);
}

void wsVisual3dContext::drawWithShader(uint32_t frame, wsRenderView& view, const wsDrawItem& item, wsShader* shader) {
    // The depth pre-pass copy is drawn by the pass that asks for its own shader only.
    if (wsDrawItemKey::of(item) & wsDrawItemKey::bit(wsDrawItemKey::depthPrePass)) return;
    drawItem(frame, view, item, shader);
}

void wsVisual3dContext::drawItem(uint32_t frame, wsRenderView& view, const wsDrawItem& item, wsShader* shader) {
    const uint32_t half = frame & 1;
    drawnHalf = half;  // read by the shaders' override hook
    const uint32_t recordIndex = item.word[4], nodeIndex = item.word[5], ordinal = item.word[6];
    if (recordIndex >= records.size()) return;
    const wsModelRenderRecord& record = records[recordIndex];
    if (!record.ready || nodeIndex >= record.nodeMatrices[half].size()) return;
    wsModel& model = *record.model;
    wsRenderDevice* rd = wsRenderDevice::instance;
    const wsContextShaderHooks& hooks = wsContextShaderHooks::installed();
    if (!rd || !rd->device || !model.createDeviceBuffers()) return;
    const wsModelFileData& file = model.file();
    const wsModelNode& node = model.node(nodeIndex);
    if (ordinal >= node.meshes.size() || node.meshes[ordinal] >= file.meshes.size()) return;
    const uint32_t meshIndex = node.meshes[ordinal];
    const wsModelMesh& mesh = file.meshes[meshIndex];
    const uint32_t m = mesh.material();
    if (m >= file.materials.size() || mesh.stream >= 8) return;
    const wsModelMaterial& material = file.materials[m];

    elMatrix43 world = record.nodeMatrices[half][nodeIndex];
    if (node.flags & 1) world = billboard(world, view.camera.row[3]);

    // Anisotropic filtering where the device offers it and the quality setting
    // asks for it, else linear. The host's software rasteriser offers none, so
    // headless runs filter linearly.
    const uint32_t anisotropy = rd->maxAnisotropyLimit;
    const uint32_t filterCaps = rd->caps.textureFilterCaps;
    const uint32_t minFilter = anisotropy && (filterCaps & hostgpu::PTFILTERCAPS_MINFANISOTROPIC)
                                   ? hostgpu::TEXF_ANISOTROPIC
                                   : hostgpu::TEXF_LINEAR;
    const uint32_t magFilter = anisotropy && (filterCaps & hostgpu::PTFILTERCAPS_MAGFANISOTROPIC)
                                   ? hostgpu::TEXF_ANISOTROPIC
                                   : hostgpu::TEXF_LINEAR;
    for (uint32_t j = 0; j < 8; ++j) {
        const wsTexture* texture = model.materialTexture(m, j);
        // A slot without a texture (none named, or missing from the set)
        // samples the white blank texture, so untextured materials show
        // their lit or vertex colour instead of black.
        rd->setTexture(j, texture && texture->texture ? texture->texture : rd->blankTexture);
        // The shaders that bind a slot themselves see the same texture (the
        // set's textures arrive after the model, so this is kept current here).
        if (material.shaderMaterial) material.shaderMaterial->textures[j] = texture ? texture->texture : nullptr;
        rd->setSamplerFilter(j, minFilter, magFilter, hostgpu::TEXF_LINEAR, material.samplerValues[j], anisotropy);
        const uint32_t u = (material.addressing >> (2 * j + 1)) & 1, v = (material.addressing >> (2 * j)) & 1;
        rd->setSamplerAddress(j, u ? 3 : 1, v ? 3 : 1);
    }
    rd->setRenderState(hostgpu::RS_CULLMODE, material.cullMode == 0 ? 2 : material.cullMode == 1 ? 3 : 1);

    if (shader) {
        if (!hooks.setUp) return;
        hooks.setUp(shader, world, *this, material, nodeIndex);
    } else {
        if (!hooks.begin || !hooks.begin(item.shaderKind(), view, world, *this, material, nodeIndex)) return;
        const vectorfast<uint8_t>& alphas = record.nodeAlpha[half];
        const float alpha = nodeIndex < alphas.size() ? float(alphas[nodeIndex]) / 255.0f : 1.0f;
        const int32_t channel = model.materialChannel(m);
        if (channel >= 0 && model.animation() && hooks.materialAnimationA && hooks.materialAnimationB) {
            const wsMaterialAnimation source(*model.animation());
            hooks.materialAnimationA(&source, uint32_t(channel), record.clockA[half]);
            hooks.materialAnimationB(&source, uint32_t(channel), record.clockB[half], alpha);
        } else if (hooks.setAlpha) {
            hooks.setAlpha(alpha);
        }
    }
    if (node.skin >= 0 && uint32_t(node.skin) < record.paletteOffsets.size() && hooks.setSkin) {
        const uint32_t first = record.paletteOffsets[uint32_t(node.skin)], count = record.paletteSizes[uint32_t(node.skin)];
        if (first + count <= record.skinMatrices[half].size())
            hooks.setSkin(record.skinMatrices[half].data() + first, count, uint32_t(node.skin), this);
    }
    rd->setGeometryStreams(model.vertexBuffer(mesh.stream), mesh.stride, model.indexBuffer(),
                           int32_t(model.meshDeclaration(meshIndex)));
    const uint32_t triangles = mesh.indexCount / 3;
    rd->device->drawIndexedPrimitive(hostgpu::PT_TRIANGLELIST, 0, mesh.minVertex, mesh.vertexCount, mesh.firstIndex,
                                     triangles);
    if (!shader && hooks.end) hooks.end();
    const uint32_t category = hasVisibilitySet ? kVisibilitySetStatistics : kModelStatistics;
    rd->drawStatistics[category].calls += 1;
    rd->drawStatistics[category].triangles += triangles;
    rd->drawStatistics[0].calls += 1;
    rd->drawStatistics[0].triangles += triangles;
}
