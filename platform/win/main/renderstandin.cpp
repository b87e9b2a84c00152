#include "platform/win/main/renderstandin.h"

#include <cstring>

#include "platform/host/os/counter.h"
#include "platform/host/os/fixedstep.h"
#include "platform/host/os/thread.h"
#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/frames/rendercommands.h"

wsRenderStandIn* wsRenderStandIn::create() {
    if (!s_self) s_self = new wsRenderStandIn();
    return s_self;
}

bool wsRenderStandIn::init(wsWindow& window, void* instanceHandle, const char* commandLine, int32_t showCommand,
                           const char* title) {
    // Full screen only when "-fullscreen" appears and "-window" does not, so "-fullscreen -window"
    // opens a window; a null command line opens windowed.
    bool full = commandLine && std::strstr(commandLine, "-fullscreen") && !std::strstr(commandLine, "-window");
    m_window = &window;
    constexpr int32_t kCentred = 0x2FFF0000;
    window.windowedX = kCentred;
    window.windowedY = kCentred;
    if (!window.create(instanceHandle, kCentred, kCentred, m_width, m_height, full, title, showCommand)) return false;
    m_windowOpen = true;
    m_surface = host::createPresentSurface(window.window);
    m_pacer.start(*this);
    return true;
}

void wsRenderStandIn::renderFrame() {
    // After a stop request each pass only sleeps 1 ms and touches no frame, so the caller's loop
    // keeps turning without blocking.
    if (m_handOver.isStopRequested()) {
        host::sleepMilliseconds(1);
        return;
    }
    uint32_t i = m_handOver.currentIndex();
    // Waits at most kPollMs (10 ms) for the current slot; on a timeout nothing is finished and the
    // next pass waits again.
    if (!m_handOver.frameReady[i].wait(kPollMs)) return;
    if (wsRenderCommand* command = m_handOver.command()) {
        // A command takes the place of a frame; only a stop command has an effect, marking the
        // hand-over stopped.
        m_handOver.finishCommand(executeCommand(*command));
        return;
    }
    wsFrameRecord* frame = m_handOver.frame();
    if (frame && !frame->skip && drawFrame(*frame)) {
        const host::FixedStep& fixed = host::fixedStep();
        // With the fixed step on, its step count is recorded instead of the intervals the pacer
        // measures.
        m_handOver.recordIntervals(fixed.on ? fixed.steps : m_pacer.pace(kDisplayIntervalMs, false, *this));
    }
    // Also reached for a skipped or missing frame, so the slot is handed back in every case.
    m_handOver.finishFrame();
}

bool wsRenderStandIn::executeCommand(wsRenderCommand& command) {
    if (command.kind == wsRenderCommand::stop) m_handOver.markStopped();
    return true;
}

bool wsRenderStandIn::drawFrame(wsFrameRecord& frame) {
    uint32_t c = frame.clearColour;
    // The colour is read from its low 24 bits as red, green, blue bytes: 0x00FF8000 gives r = 1, g
    // = 128/255 ≈ 0.502, b = 0. Loading frames clear to black.
    float r = ((c >> 16) & 0xFF) / 255.0f, g = ((c >> 8) & 0xFF) / 255.0f, b = (c & 0xFF) / 255.0f;
    if (frame.loadingFrame) r = g = b = 0.0f;
    if (m_surface) host::clearAndPresent(m_window->window, r, g, b);
    ++m_framesDrawn;
    return true;
}

void wsRenderStandIn::requestStop() { m_handOver.requestStop(); }

void wsRenderStandIn::shutdown() {
    // Returns at once when no window was opened, so a repeated call, or one after a failed init,
    // does nothing.
    if (!m_windowOpen) return;
    host::destroyPresentSurface(m_window->window);
    m_surface = false;
    m_window->destroy();
    m_windowOpen = false;
    host::shutdownVideo();
}

void wsRenderStandIn::toggleFullScreen() {
    // The window is never maximised: the maximise button and Alt+Enter switch modes.
    if (m_window) m_window->setMode(m_width, m_height, !m_window->fullScreen.load());
}

uint64_t wsRenderStandIn::readCounter() { return static_cast<uint64_t>(host::queryCounter()); }

double wsRenderStandIn::ticksPerMicrosecond() {
    // Turns the counter's fixed frequency into ticks per microsecond: a 10 MHz counter would give
    // 10.
    return static_cast<double>(host::kCounterFrequency) / 1'000'000.0;
}

void wsRenderStandIn::sleepMilliseconds(uint32_t ms) { host::sleepMilliseconds(ms); }
