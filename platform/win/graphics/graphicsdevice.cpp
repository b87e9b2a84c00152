#include "platform/win/graphics/graphicsdevice.h"

#include "engine/visual/viewportmanager.h"

#include "platform/host/os/thread.h"
#include "platform/win/graphics/framehandover.h"
#include "platform/win/graphics/rendercommands.h"

void createGraphicsDevice() {
    if (!wsGraphicsDevice::instance()) new wsGraphicsDevice();
}

wsGraphicsDevice::wsGraphicsDevice() : elSingleton<elGraphicsDevice>(this) {
    s_self = this;
    setThreadProfileSink(this);
}

wsGraphicsDevice::~wsGraphicsDevice() {
    if (threadProfileSink() == this) setThreadProfileSink(nullptr);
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
    // Loading frames carry no game-thread timings.
    getThreadProfiles()[0].enabled = 0;
    getThreadProfiles()[0].clear();
    m_profilingSwitch.store(false);
    m_pendingProfile.clear();
    m_async.startRendering(&m_loadingScreen);
}

void wsGraphicsDevice::stopLoadingRenderer() {
    m_async.stopRendering();
    m_loadingScreen.screen = nullptr;
    // Views made while the loading screen ran join the main list now.
    elViewportManager::instance().mergePending();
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
    record.profileEntries[0].clear();
    record.profileEntries[1].clear();
    m_profileNames[i].clear();
    if (!loading) {
        for (PendingProfileEntry& e : m_pendingProfile) {
            if (e.thread < 0 || e.thread > 1) continue;
            m_profileNames[i].push_back(std::move(e.name));
            record.profileEntries[e.thread].push_back(wsProfileRecord{e.value, e.value2, m_profileNames[i].back().c_str()});
        }
        m_pendingProfile.clear();
    }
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

void wsGraphicsDevice::addProfileEntry(int32_t thread, uint32_t value, const char* name, uint32_t value2) {
    m_pendingProfile.push_back(PendingProfileEntry{thread, value, value2, name ? name : ""});
}

uint32_t wsGraphicsDevice::endFrame() {
    if (m_async.isRunning()) return 1;
    m_profilingSwitch.store((debugFlags & 0x8) != 0);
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
