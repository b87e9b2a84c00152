// wsGraphicsDeviceAsync: the loading-screen renderer. While the game thread
// is busy for a long time (mounting packs, loading a level, blocking save
// input and output) this thread takes over the recording side of the frame
// hand-over: it calls the loading screen's callback, then records and
// submits a loading frame, exactly as the game thread's end of frame would,
// so the window stays alive and the animation moves.
//
// Device sharing: the render (primary) thread alone owns the graphics
// device and draws every frame. This thread never touches the device; it
// only records into frame records, one recording side at a time.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/host/os/event.h"
#include "platform/win/core/thread.h"

// A loading screen: draws one loading frame through the graphics device.
class wsAsyncRenderCallback {
public:
    virtual ~wsAsyncRenderCallback() = default;
    virtual void render(uint32_t stepCount, float frameSeconds) = 0;
};

// What the renderer needs of the graphics device's recording side.
class wsLoadingFrameRecorder {
public:
    virtual ~wsLoadingFrameRecorder() = default;
    // Waits for the next free frame buffer (not once the render device was
    // stopped) and returns its interval count, 1 when it is 0; the device's
    // step count becomes that value.
    virtual uint32_t beginLoadingFrame() = 0;
    // Clears the frame-time statistic, records the frame with its loading
    // flag set and submits it without skip.
    virtual void submitLoadingFrame() = 0;
    virtual float frameSeconds() = 0;
    virtual bool renderStopRequested() = 0;
};

class wsGraphicsDeviceAsync : public wsThread {
public:
    explicit wsGraphicsDeviceAsync(wsLoadingFrameRecorder& recorder);
    ~wsGraphicsDeviceAsync() override;

    uint32_t run() override;

    // Starts running `callback` when not running already (a second start
    // keeps the first callback).
    void startRendering(wsAsyncRenderCallback* callback);
    // Returns once the thread has finished its current frame and parked, so
    // the caller owns the recording side again. Nothing when not running.
    void stopRendering();
    // Ends the thread (graphics device shutdown) and waits for it.
    void endThread();

    bool isRunning() const { return running.load(); }
    wsAsyncRenderCallback* currentCallback() const { return callback.load(); }

    host::Event goEvent{false, false};
    host::Event idleEvent{false, true};
    host::Event runningEvent{true, false};

private:
    wsLoadingFrameRecorder& recorder;
    std::atomic<wsAsyncRenderCallback*> callback{nullptr};
    std::atomic<bool> stopThread{false};
    std::atomic<bool> running{false};
};
