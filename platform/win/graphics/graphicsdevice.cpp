#include "platform/win/graphics/graphicsdevice.h"

#include "platform/host/os/thread.h"
#include "platform/win/graphics/framehandover.h"
#include "platform/win/graphics/rendercommands.h"

void createGraphicsDevice() {
    if (!wsGraphicsDevice::instance()) new wsGraphicsDevice();
}

wsGraphicsDevice::wsGraphicsDevice() : elSingleton<elGraphicsDevice>(this) { s_self = this; }

wsGraphicsDevice::~wsGraphicsDevice() {
    m_async.stopRendering();
    if (m_async.handle) m_async.endThread();
    if (s_self == this) s_self = nullptr;
}

float wsGraphicsDevice::getFrameSeconds() { return m_displayIntervalMs.load() / 1000.0f; }

void wsGraphicsDevice::attachRenderer(wsFrameHandOver* handOver, float displayIntervalMs) {
    m_handOver = handOver;
    if (displayIntervalMs > 0.0f) m_displayIntervalMs.store(displayIntervalMs);
}

bool wsGraphicsDevice::startLoadingRendererThread() {
    if (m_async.handle) return true;
    return m_async.start(false);
}

void wsGraphicsDevice::startLoadingRenderer(asyncRenderCallback* callback) {
    if (!m_async.handle || m_shutDown || m_async.isRunning()) return;
    m_loadingScreen.screen = callback;
    m_async.startRendering(&m_loadingScreen);
}

void wsGraphicsDevice::stopLoadingRenderer() {
    m_async.stopRendering();
    m_loadingScreen.screen = nullptr;
}

bool wsGraphicsDevice::renderStopRequested() { return m_shutDown || (m_handOver && m_handOver->isStopRequested()); }

uint32_t wsGraphicsDevice::waitForRecord() {
    if (!m_handOver) {
        // No render side attached: hold each frame one display interval.
        host::sleepMilliseconds(static_cast<uint32_t>(m_displayIntervalMs.load()));
        return 1;
    }
    uint32_t intervals = m_handOver->waitForBuffer(m_recordIndex);
    return intervals == 0 ? 1 : intervals;
}

void wsGraphicsDevice::submitRecord(bool loading) {
    uint32_t i = m_recordIndex;
    wsFrameRecord& record = m_records[i];
    record.stepCount = stepCount;
    record.debugFlags = debugFlags;
    record.clearColour = clearColour;
    record.frameNumber = frameCounter++;
    record.loadingFrame = loading ? 1 : 0;
    record.skip = 0;
    if (m_handOver) m_handOver->submit(i, &record);
    m_recordIndex = i ^ 1;
}

uint32_t wsGraphicsDevice::beginLoadingFrame() {
    stepCount = waitForRecord();
    return stepCount;
}

void wsGraphicsDevice::submitLoadingFrame() {
    if (m_handOver && m_handOver->isStopRequested()) return;
    submitRecord(true);
}

uint32_t wsGraphicsDevice::endFrame() {
    if (m_async.isRunning()) return 1;
    if (m_shutDown) return 1;
    stepCount = waitForRecord();
    if (!(m_handOver && m_handOver->isStopRequested())) submitRecord(false);
    return stepCount;
}

void wsGraphicsDevice::shutdown() {
    stopLoadingRenderer();
    if (m_shutDown) return;
    m_shutDown = true;
    if (m_async.handle) m_async.endThread();
    if (m_handOver) {
        wsRenderCommand stop{wsRenderCommand::stop};
        m_handOver->sendCommand(stop);
    }
}
