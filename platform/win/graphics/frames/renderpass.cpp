// The render pass of the primary thread: one call executes one recorded frame
// (or one command) handed over by the game thread, then paces the display.
//
// One OpenGL context is current on the primary thread only: this pass is the
// only code that draws. The game thread and the loading-screen renderer only
// record frames into the two frame records and hand them over.
#include <algorithm>

#include "engine/core/memory/heap.h"
#include "platform/host/os/counter.h"
#include "platform/host/os/thread.h"
#include "platform/win/core/window.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/frames/renderframe.h"
#include "platform/win/graphics/frames/renderpassdevice.h"
#include "platform/win/graphics/passes/passhelpers.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

using namespace hostgpu;

namespace {

class HostClock : public wsPacingClock {
public:
    uint64_t readCounter() override { return uint64_t(host::queryCounter()); }
    double ticksPerMicrosecond() override {
        int64_t frequency = 0;
        host::queryCounterFrequency(frequency);
        return double(frequency) / 1e6;
    }
    void sleepMilliseconds(uint32_t ms) override { host::sleepMilliseconds(ms); }
};

class DeviceExecutor : public wsFrameExecutor {
public:
    DeviceExecutor(wsRenderDevice& device, wsPacingClock& clock) : rd(device), clock(clock) {}
    bool executeCommand(wsRenderCommand& command) override { return rd.executeCommand(command); }
    bool drawFrame(wsFrameRecord& frame) override { return drawRecordedFrame(rd, frame, clock); }
    float displayInterval() const override { return rd.displayInterval; }
    bool holdsHalfSpeed(const wsFrameRecord& frame) const override {
        return rd.halfSpeedAllowed && rd.halfSpeedOption && !frame.loadingFrame;
    }

private:
    wsRenderDevice& rd;
    wsPacingClock& clock;
};

constexpr uint32_t kFrameWaitMs = 100;

bool windowInForeground() {
    wsWindow* window = wsWindow::instancePointer;
    return window && window->isForeground();
}

}  // namespace

void wsRenderDevice::renderFrame() {
    HostClock hostClock;
    wsPacingClock& clock = pacingClock ? *pacingClock : hostClock;
    if (!pacingStarted) {
        pacer.start(clock);
        pacingStarted = true;
    }
    DeviceExecutor executor(*this, clock);
    // A bounded wait: the primary loop must get back to its message pump and
    // to its test for a game thread that ended without sending a frame.
    renderOneFrame(handOver, pacer, clock, executor, kFrameWaitMs);
}

void wsRenderDevice::requestStop() {
    stopRequested = true;
    handOver.requestStop();
}

bool wsRenderDevice::sendCommand(wsRenderCommand& command) { return handOver.sendCommand(command); }

void releaseDefaultPoolResources(wsRenderDevice& rd) {
    rd.onDeviceLost();
    rd.geometryBuffer.release();
}

bool createGeometryBuffer(wsRenderDevice& rd) {
    const bool pointSprites = (rd.caps.devCaps & DEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    return succeeded(rd.geometryBuffer.create(pointSprites, wsDynamicGeometryBuffer::kVertexBytes,
                                              wsDynamicGeometryBuffer::kIndexCount, rd.device));
}

bool recreateDefaultPoolResources(wsRenderDevice& rd) {
    if (!rd.onDeviceReset()) {
        rd.deviceLost = true;
        rd.resourcesMissing = true;
        return false;
    }
    // The reset already made the shared buffer; it is made here only when
    // it is still missing, never twice.
    if (!rd.geometryBuffer.exists() && !createGeometryBuffer(rd)) {
        rd.deviceLost = true;
        rd.resourcesMissing = true;
        return false;
    }
    rd.resourcesMissing = false;
    return true;
}

bool checkDevice(wsRenderDevice& rd, wsPacingClock& clock) {
    if (!rd.device) return false;
    if (rd.deviceLost && !windowInForeground()) {
        clock.sleepMilliseconds(50);
        return false;
    }
    const Result r = rd.device->testCooperativeLevel();
    if (r == kErrDeviceLost) {
        if (!rd.deviceLost) releaseDefaultPoolResources(rd);
        clock.sleepMilliseconds(50);
        return false;
    }
    if (r == kErrDeviceNotReset) {
        // Resources left over by a half-done recreation must go too, or the
        // reset could never succeed.
        if (!rd.deviceLost || rd.resourcesMissing) releaseDefaultPoolResources(rd);
        if (failed(rd.device->reset(rd.presentParams))) return false;
        // A failed recreation leaves targets missing: nothing draws this frame.
        return recreateDefaultPoolResources(rd);
    }
    if (failed(r)) return false;
    if (rd.deviceLost) {
        // The device itself is fine but an earlier recreation failed (a
        // listener, a target or the geometry buffer): release what was made
        // and try again, drawing only once everything exists.
        releaseDefaultPoolResources(rd);
        if (!recreateDefaultPoolResources(rd)) {
            clock.sleepMilliseconds(50);
            return false;
        }
        return true;
    }
    // First frame after creation: the shared buffer.
    if (!rd.geometryBuffer.exists()) return createGeometryBuffer(rd);
    return true;
}

void drawRecordedViews(wsRenderDevice& rd, wsFrameRecord& f) {
    Device& device = *rd.device;
    device.beginScene();
    // The scene is drawn off screen into the current colour target.
    Surface* backBuffer = nullptr;
    device.getRenderTarget(0, &backBuffer);
    rd.savedBackBuffer = backBuffer;
    Surface* sceneTarget = rd.effectTargetSurfaces[rd.effectTargetIndex[0] & 1];
    if (sceneTarget) device.setRenderTarget(0, sceneTarget);

    uint32_t clearFlags = CLEAR_TARGET | CLEAR_ZBUFFER | (rd.hasStencil ? CLEAR_STENCIL : 0);
    device.clear(0, nullptr, clearFlags, f.clearColour, 1.0f, 0);

    rd.currentFrame = &f;
    rd.overlayTextUsed = 0;
    if (rd.drawPasses) rd.drawPasses(rd, f);

    // Copy the scene into the back buffer, then draw over the game area.
    rd.presentColourTarget();
    device.setViewport(passes::viewportOf(rd.areaX, rd.areaY, rd.areaWidth, rd.areaHeight));
}

bool drawRecordedFrame(wsRenderDevice& rd, wsFrameRecord& f, wsPacingClock& clock) {
    if (f.letterbox != uint8_t(rd.letterbox)) {
        rd.letterbox = f.letterbox != 0;
        rd.setWindowSize(rd.windowWidth, rd.windowHeight);
    }
    rd.contexts2dFlag = f.contexts2dFlag != 0;

    const double tpus = clock.ticksPerMicrosecond();
    const uint64_t frameStart = clock.readCounter();

    // Statistics window of two seconds: peaks move to `shown` when it ends.
    rd.statisticsWindowMs -= rd.pacer.lastFrameMs;
    for (auto& s : rd.drawStatistics) {
        if (rd.statisticsWindowMs <= 0.0f) {
            s.shown = s.peak;
            s.peak = 0;
        }
        s.peak = std::max(s.peak, s.triangles);
        s.calls = s.triangles = 0;
    }
    if (rd.statisticsWindowMs <= 0.0f) rd.statisticsWindowMs = 2000.0f;
    rd.visualCounts = wsRenderDevice::VisualCounts{};
    rd.geometryBuffer.restartFrame();

    if (!checkDevice(rd, clock)) return false;
    // A thin frame limits the raster until it is drawn; commands between
    // frames (which may draw into textures) always fill in full.
    struct RasterLimit {
        hostgpu::Device* device;
        ~RasterLimit() {
            if (device) device->limitRaster(false);
        }
    } rasterLimit{f.thinDraw && rd.device ? rd.device : nullptr};
    if (rasterLimit.device) rasterLimit.device->limitRaster(true);

    if (rd.resourceQueue.getDevice() != rd.device) rd.resourceQueue.setDevice(rd.device, rd.ownerThreadId);
    rd.resourceQueue.service();
    for (wsRenderView* view : f.views)
        if (view) rd.adjustRecordedView(*view);

    rd.renderClock += float(f.stepCount) * rd.displayInterval * 0.001f;

    const uint32_t buffer = rd.handOver.currentIndex();
    Query** queries = rd.timingQueries[buffer];
    if (queries[0]) queries[0]->issue(ISSUE_END);
    if (queries[2]) queries[2]->issue(ISSUE_END);

    // A capture asked for by the frame draws its tiles first.
    const bool tiledScreenshot = f.screenshotRequested && f.screenshotRequested != kWindowPicture;
    if (tiledScreenshot || f.captureRequested) {
        rd.currentFrame = &f;
        if (tiledScreenshot) rd.captureScreenshot(rd.areaWidth, rd.areaHeight);
        if (f.captureRequested) rd.captureCubeMap();
        rd.currentFrame = nullptr;
    }

    Device& device = *rd.device;
    if (f.screenshotRequested == kWindowPicture) rd.windowDrawList.begin(rd.areaWidth, rd.areaHeight);
    drawRecordedViews(rd, f);
    rd.windowDrawList.end();

    uint32_t memoryUsed = 0, memoryTotal = 0;
    if (f.debugFlags & wsFrameRecord::debugMemoryDisplay) {
        memoryUsed = heapStats().bytesInUse;
        memoryTotal = uint32_t(heapInstance().arenaSize());
    }
    rd.renderCpuMs = float(uint32_t(uint32_t(clock.readCounter() - frameStart) / (tpus > 0 ? tpus : 1.0))) / 1000.0f;
    if (f.debugFlags != 0) drawStatistics(rd, f.debugFlags, memoryUsed, memoryTotal);
    rd.renderProfileCounters[0] = rd.renderProfileCounters[1] = 0;
    rd.renderProfile.clear();
    if (rd.passServices.views) rd.passServices.views->begin2D(true);
    rd.drawDebugPanels();
    rd.drawDebugText();
    rd.currentFrame = nullptr;
    device.endScene();
    if (f.screenshotRequested == kWindowPicture) rd.captureWindowPicture(f.screenshotName);

    rd.setGeometryStreams(nullptr, 0, nullptr, 0);
    if (queries[1]) queries[1]->issue(ISSUE_END);
    device.present();
    // Released here only when no pass took it over.
    if (rd.savedBackBuffer) rd.savedBackBuffer->release();
    rd.savedBackBuffer = nullptr;

    rd.presentedFrames += 1;
    Query** other = rd.timingQueries[buffer ^ 1];
    if (other[0] && rd.presentedFrames >= 2) {
        uint64_t begin = 0, end = 0, frequency = 0;
        if (other[0]->getData(&begin, 8, 0) == kOk && other[1] && other[1]->getData(&end, 8, 0) == kOk && other[2] &&
            other[2]->getData(&frequency, 8, 0) == kOk && frequency != 0)
            rd.gpuFrameMs = float(double(end - begin) / double(frequency) * 1000.0);
    }
    return true;
}
