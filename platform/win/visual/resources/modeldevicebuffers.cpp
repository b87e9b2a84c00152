// The model's device buffers: made on the render thread on the model's first
// draw from the decoded streams and indices, released through the render
// device's deferred-release queue.
#include <cstring>

#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/resources/model.h"

namespace {

template <class B>
bool fill(B* buffer, const void* data, uint32_t bytes) {
    void* out = nullptr;
    if (hostgpu::failed(buffer->lock(0, bytes, &out, 0)) || !out) return false;
    std::memcpy(out, data, bytes);
    buffer->unlock();
    return true;
}

}  // namespace

bool wsModel::createDeviceBuffers() {
    if (m_buffersMade) return true;
    wsRenderDevice* rd = wsRenderDevice::instance;
    if (!rd || !rd->device || !isLoaded() || m_file.indices.empty()) return false;
    hostgpu::Device& device = *rd->device;
    const uint32_t indexBytes = uint32_t(m_file.indices.size());
    if (hostgpu::failed(device.createIndexBuffer(indexBytes, hostgpu::USAGE_WRITEONLY,
                                                 m_file.index16 ? hostgpu::FMT_INDEX16 : hostgpu::FMT_INDEX32,
                                                 hostgpu::POOL_MANAGED, &m_indexBuffer)) ||
        !fill(m_indexBuffer, m_file.indices.data(), indexBytes)) {
        releaseDeviceBuffers();
        return false;
    }
    for (uint32_t s = 0; s < 8; ++s) {
        const std::vector<uint8_t>& stream = m_file.streams[s];
        if (stream.empty()) continue;
        if (hostgpu::failed(device.createVertexBuffer(uint32_t(stream.size()), hostgpu::USAGE_WRITEONLY,
                                                      hostgpu::POOL_MANAGED, &m_vertexBuffers[s])) ||
            !fill(m_vertexBuffers[s], stream.data(), uint32_t(stream.size()))) {
            releaseDeviceBuffers();
            return false;
        }
    }
    m_buffersMade = true;
    // Every mesh's material reaches the shader of its kind once.
    if (void (*setMaterial)(uint32_t, const wsModelMaterial&) = wsContextShaderHooks::installed().setMaterial)
        for (const wsModelNode& node : m_file.nodes)
            for (uint16_t mesh : node.meshes) {
                if (mesh >= m_file.meshes.size()) continue;
                const uint32_t kind = meshShader(mesh) & 0xFF;
                const uint32_t material = m_file.meshes[mesh].material();
                if ((kind >= 72 && kind <= 75) || material >= m_file.materials.size()) continue;
                setMaterial(kind, m_file.materials[material]);
            }
    return true;
}

void wsModel::releaseDeviceBuffers() {
    wsDeviceResourceQueue* queue = wsRenderDevice::instance ? &wsRenderDevice::instance->resourceQueue : nullptr;
    auto release = [&](hostgpu::Object* object) {
        if (!object) return;
        if (queue)
            queue->releaseLater(object);
        else
            object->release();
    };
    release(m_indexBuffer);
    m_indexBuffer = nullptr;
    for (hostgpu::VertexBuffer*& b : m_vertexBuffers) {
        release(b);
        b = nullptr;
    }
    m_buffersMade = false;
}
