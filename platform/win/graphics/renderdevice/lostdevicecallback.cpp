// Listeners of device loss, and the loss and reset of the render device's own objects.
#include "platform/win/graphics/renderdevice/lostdevicecallback.h"

#include "platform/win/graphics/renderdevice/renderdevice.h"

// Registers only when asked and when a render device already exists. Otherwise registered stays
// false and the destructor leaves the list alone.
wsLostDeviceCallback::wsLostDeviceCallback(bool registerWithDevice) {
    if (registerWithDevice && wsRenderDevice::instance) {
        registered = true;
        wsRenderDevice::instance->addLostDeviceCallback(this);
    }
}

wsLostDeviceCallback::~wsLostDeviceCallback() {
    if (registered && wsRenderDevice::instance) wsRenderDevice::instance->removeLostDeviceCallback(this);
}

// There is no duplicate check: an object added twice is listed twice, and each
// removeLostDeviceCallback call takes out only its first entry.
void wsRenderDevice::addLostDeviceCallback(wsLostDeviceCallback* listener) {
    host::CriticalSectionLock lock(listenerLock);
    lostDeviceListeners.push_back(listener);
}

void wsRenderDevice::removeLostDeviceCallback(wsLostDeviceCallback* listener) {
    host::CriticalSectionLock lock(listenerLock);
    for (uint32_t i = 0; i < lostDeviceListeners.size(); ++i) {
        if (lostDeviceListeners[i] == listener) {
            lostDeviceListeners.erase(lostDeviceListeners.begin() + i);
            return;
        }
    }
}

// Textures are unbound first. Then the listeners and the post-effect manager release their
// resources, followed by the device's own objects: timing queries, both effect targets, the three
// depth-pass targets and the geometry buffer. The default textures are not released here.
void wsRenderDevice::onDeviceLost() {
    unbindTextures();
    host::CriticalSectionLock lock(listenerLock);
    for (wsLostDeviceCallback* listener : lostDeviceListeners) listener->onLost();
    if (postEffectManager) postEffectManager->onLost();
    releaseTimingQueries();
    for (int i = 0; i < 2; ++i) {
        if (effectTargetSurfaces[i]) effectTargetSurfaces[i]->release();
        if (effectTargets[i]) effectTargets[i]->release();
        effectTargetSurfaces[i] = nullptr;
        effectTargets[i] = nullptr;
    }
    for (uint32_t i = 0; i < 3; ++i) releaseDepthPassTarget(i);
    geometryBuffer.release();
    deviceLost = true;
}

// Recreates in the reverse order of loss and stops at the first failure, leaving deviceLost set
// and the remaining listeners not reset. Target 1 is made when either 1 or 2 is wanted. The state
// cache is reset because its values no longer describe the reset device.
bool wsRenderDevice::onDeviceReset() {
    host::CriticalSectionLock lock(listenerLock);
    if (postEffectManager && !postEffectManager->onReset()) return false;
    for (wsLostDeviceCallback* listener : lostDeviceListeners)
        if (!listener->onReset()) return false;
    createTimingQueries();
    if (!createEffectTargets()) return false;
    if (!createDepthPassTarget(0)) return false;
    if ((depthPassTarget1Wanted || depthPassTarget2Wanted) && !createDepthPassTarget(1)) return false;
    if (depthPassTarget2Wanted && !createDepthPassTarget(2)) return false;
    if (hostgpu::failed(geometryBuffer.create((caps.devCaps & hostgpu::DEVCAPS_HWTRANSFORMANDLIGHT) != 0, wsDynamicGeometryBuffer::kVertexBytes,
                                     wsDynamicGeometryBuffer::kIndexCount, device)))
        return false;
    deviceLost = false;
    resetStateCache();
    return true;
}
