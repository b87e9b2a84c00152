/*
 * Each operation forwards to the render device, its shader manager or the given shader or view, so
 * the passes never touch those types directly. The shader calls tolerate a missing shader manager:
 * selecting a table then does nothing, the table number reads as 0 and no shader is returned.
 */
#include "platform/win/graphics/device/viewpasses.h"

#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/graphics/device/drawitem.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shadermanager.h"

void wsDeviceViewPasses::buildViewMatrices(wsRenderView& view, bool applyTiles) {
    m_device.buildViewMatrices(view, applyTiles);
}

void wsDeviceViewPasses::sortDrawItems(wsRenderView& view) { view.sortDrawItems(); }

void wsDeviceViewPasses::applyDrawItemState(const uint32_t* itemKey, wsRenderView& view) {
    // The state depends only on the sort key's two words.
    wsDrawItem item;
    item.word[0] = itemKey[0];
    item.word[1] = itemKey[1];
    m_device.applyDrawItemState(item, view);
}

void wsDeviceViewPasses::drawLayer2d(wsRenderView& view, bool beforeScene, bool afterScene) {
    m_device.drawLayer2d(view, beforeScene, afterScene);
}

void wsDeviceViewPasses::begin2D(bool gameAreaOnly) { m_device.begin2D(gameAreaOnly); }

void wsDeviceViewPasses::selectShaderTable(int32_t table) {
    if (m_device.shaderManager) m_device.shaderManager->selectTable(table);
}

int32_t wsDeviceViewPasses::shaderTable() const {
    return m_device.shaderManager ? m_device.shaderManager->currentTableNumber() : 0;
}

wsShader* wsDeviceViewPasses::shaderOfKind(uint32_t kind) {
    // The unsigned kind is passed to the manager as a signed index.
    return m_device.shaderManager ? m_device.shaderManager->getShader(int32_t(kind)) : nullptr;
}

void wsDeviceViewPasses::beginShader(wsShader& shader, wsRenderView& view) { shader.begin(view); }

void wsDeviceViewPasses::setScreenSpaceObject(wsShader& shader) {
    // Selector -2: the shader takes the screen-space projection itself.
    shader.setObject(hostgpu::Matrix::identity(), nullptr, nullptr, -2);
}

void wsDeviceViewPasses::resetMaterialConstants() { wsShader::resetMaterialCache(); }
