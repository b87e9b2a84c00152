#include "platform/win/graphics/graphicsdeviceasync.h"

#include "platform/host/os/thread.h"

wsGraphicsDeviceAsync::wsGraphicsDeviceAsync(wsLoadingFrameRecorder& frameRecorder) : recorder(frameRecorder) {
    priority = 1;
}

wsGraphicsDeviceAsync::~wsGraphicsDeviceAsync() {
    // A thread still parked would be left waiting on events about to go.
    if (handle && !handle->wait(0)) endThread();
}

uint32_t wsGraphicsDeviceAsync::run() {
    threadId = host::currentThreadId();
    for (;;) {
        // Park until the next start (or the end of the thread).
        idleEvent.set();
        goEvent.wait();
        idleEvent.reset();
        runningEvent.set();
        if (stopThread.load()) break;

        uint32_t steps = 1;
        do {
            if (wsAsyncRenderCallback* cb = callback.load()) cb->render(steps, recorder.frameSeconds());
            steps = recorder.beginLoadingFrame();
            if (steps == 0) steps = 1;
            recorder.submitLoadingFrame();
        } while (!goEvent.wait(0) && !recorder.renderStopRequested());

        if (recorder.renderStopRequested()) break;
    }
    running.store(false);
    // Whoever is stopping the renderer must not wait for a park that will
    // never come once the thread has ended.
    runningEvent.set();
    idleEvent.set();
    return 0;
}

void wsGraphicsDeviceAsync::startRendering(wsAsyncRenderCallback* cb) {
    if (running.load()) return;
    running.store(true);
    callback.store(cb);
    goEvent.set();
}

void wsGraphicsDeviceAsync::stopRendering() {
    if (!running.load()) return;
    runningEvent.wait();
    goEvent.set();
    idleEvent.wait();
    runningEvent.reset();
    callback.store(nullptr);
    running.store(false);
}

void wsGraphicsDeviceAsync::endThread() {
    stopThread.store(true);
    goEvent.set();
    if (handle) handle->wait(host::kWaitForever);
}
