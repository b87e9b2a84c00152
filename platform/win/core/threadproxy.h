// The proxy thread that runs the game's parallel update: handed the step count and the
// frame time through a "go" event, answering with a "done" event.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/core/game.h"
#include "platform/host/os/event.h"
#include "platform/win/core/thread.h"

class wsThreadProxy : public elGame::threadProxy, public wsThread {
public:
    // Starts the thread and returns once it runs (parked on its go event).
    explicit wsThreadProxy(elGame* owner);
    ~wsThreadProxy() override;

    void kick(int32_t steps, float seconds) override;
    void waitDone() override;
    uint32_t run() override;
    // Sets the stop flag, waits for the current work, then wakes the thread so it ends.
    void stop();
    bool running() const { return handle != nullptr; }

    host::Event goEvent{true, false};
    host::Event doneEvent{true, false};
    int32_t stepCount = 0;
    float frameSeconds = 0.0f;
    std::atomic<uint8_t> stopFlag{0};

    // Id of the proxy thread (0 before it runs); compared with the calling thread by the
    // graphics device and the debug drawer.
    static std::atomic<uint32_t> threadIdValue;
};

// Hands the thread's profile samples to the graphics device once a frame (0 the main game
// thread, 1 the proxy). Installed by the start-up; does nothing until then.
using wsProfilePublisher = void (*)(int32_t threadIndex);
void setThreadProfilePublisher(wsProfilePublisher publisher);
void publishThreadProfile(int32_t threadIndex);
