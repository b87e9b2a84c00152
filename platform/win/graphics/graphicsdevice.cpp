#include "platform/win/graphics/graphicsdevice.h"

#include "platform/win/graphics/framehandover.h"
#include "platform/win/graphics/rendercommands.h"

void createGraphicsDevice() {
    if (!wsGraphicsDevice::instance()) new wsGraphicsDevice();
}

wsGraphicsDevice::wsGraphicsDevice() : elSingleton<elGraphicsDevice>(this) { s_self = this; }

wsGraphicsDevice::~wsGraphicsDevice() {
    if (s_self == this) s_self = nullptr;
}

float wsGraphicsDevice::getFrameSeconds() { return m_displayIntervalMs.load() / 1000.0f; }

void wsGraphicsDevice::attachRenderer(wsFrameHandOver* handOver, float displayIntervalMs) {
    m_handOver = handOver;
    if (displayIntervalMs > 0.0f) m_displayIntervalMs.store(displayIntervalMs);
}

void wsGraphicsDevice::startLoadingRenderer(asyncRenderCallback* callback) {
    m_loadingCallback = callback;
    loadingRendererRunning.store(true);
}

void wsGraphicsDevice::stopLoadingRenderer() {
    loadingRendererRunning.store(false);
    m_loadingCallback = nullptr;
}

uint32_t wsGraphicsDevice::endFrame() {
    if (loadingRendererRunning.load()) return 1;
    if (!m_handOver || m_shutDown) {
        stepCount = 1;
        return 1;
    }
    uint32_t i = m_recordIndex;
    uint32_t intervals = m_handOver->waitForBuffer(i);
    stepCount = intervals == 0 ? 1 : intervals;
    wsFrameRecord& record = m_records[i];
    record.stepCount = stepCount;
    record.debugFlags = debugFlags;
    record.clearColour = clearColour;
    record.frameNumber = frameCounter++;
    record.loadingFrame = 0;
    record.skip = 0;
    m_handOver->submit(i, &record);
    m_recordIndex = i ^ 1;
    return stepCount;
}

void wsGraphicsDevice::shutdown() {
    stopLoadingRenderer();
    if (m_shutDown) return;
    m_shutDown = true;
    if (m_handOver) {
        wsRenderCommand stop{wsRenderCommand::stop};
        m_handOver->sendCommand(stop);
    }
}
