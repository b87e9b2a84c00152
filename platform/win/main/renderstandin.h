// The primary thread's render side until the full render device takes over: it owns
// the main window and the frame hand-over, and each render pass takes the recorded
// frame, clears and presents, and paces the display. The seam for the full device is
// the same set of calls: init, renderFrame, requestStop, shutdown, toggleFullScreen,
// and the hand-over it lends to the graphics device.
#pragma once
#include <cstdint>

#include "platform/win/core/window.h"
#include "platform/win/graphics/frames/framehandover.h"
#include "platform/win/graphics/frames/framepacing.h"
#include "platform/win/graphics/frames/renderframe.h"

class wsRenderStandIn : private wsFrameExecutor, private wsPacingClock {
public:
    static wsRenderStandIn* create();
    static wsRenderStandIn* instance() { return s_self; }

    // Opens the window titled with the game title and its drawing surface. False when
    // the window cannot be made.
    bool init(wsWindow& window, void* instanceHandle, const char* commandLine, int32_t showCommand,
              const char* title);
    // One render pass; returns after a short wait when nothing was recorded, so the
    // primary thread keeps pumping messages.
    void renderFrame();
    // Sets the stop flag and both frame events so neither thread stays blocked.
    void requestStop();
    void shutdown();
    void toggleFullScreen();

    wsFrameHandOver& handOver() { return m_handOver; }
    float displayIntervalMs() const { return kDisplayIntervalMs; }
    uint32_t framesDrawn() const { return m_framesDrawn; }

private:
    wsWindow* m_window = nullptr;
    static constexpr float kDisplayIntervalMs = 1000.0f / 60.0f;
    static constexpr uint32_t kPollMs = 10;

    bool executeCommand(wsRenderCommand& command) override;
    bool drawFrame(wsFrameRecord& frame) override;
    float displayInterval() const override { return kDisplayIntervalMs; }
    bool holdsHalfSpeed(const wsFrameRecord&) const override { return false; }

    uint64_t readCounter() override;
    double ticksPerMicrosecond() override;
    void sleepMilliseconds(uint32_t ms) override;

    static inline wsRenderStandIn* s_self = nullptr;
    wsFrameHandOver m_handOver;
    wsFramePacer m_pacer;
    bool m_surface = false;
    bool m_windowOpen = false;
    uint32_t m_framesDrawn = 0;
    int32_t m_width = 1280, m_height = 720;
};
