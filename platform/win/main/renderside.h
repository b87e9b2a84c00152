// The primary thread's render side, as start-up and the main loop use it: the full
// render device, or the clear-and-present stand-in (PELMAR_RENDERER=standin) for
// machines whose GL cannot carry the device.
#pragma once
#include <cstdint>

class wsFrameHandOver;
class wsWindow;

class wsRenderSide {
public:
    virtual ~wsRenderSide() = default;
    // Opens the window (its procedure's hooks already installed on `window`) and the
    // device; false after the failure was reported.
    virtual bool init(void* instanceHandle, const char* commandLine, int32_t showCommand) = 0;
    virtual void renderFrame() = 0;
    virtual void requestStop() = 0;
    virtual void shutdown() = 0;
    virtual void toggleFullScreen() = 0;
    virtual wsFrameHandOver& handOver() = 0;
    virtual float displayIntervalMs() = 0;

    // The one render side of the process.
    static wsRenderSide* create(wsWindow& window);
    static wsRenderSide* instance() { return s_instance; }

protected:
    static inline wsRenderSide* s_instance = nullptr;
};
