// The proxy thread that runs the game's parallel update: handed the step count and the
// frame time through a "go" event, answering with a "done" event.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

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

// Timing samples a thread gathers during a frame (0 the main game thread, 1 the proxy).
struct wsThreadProfile {
    struct Sample {
        std::string name;
        uint32_t first = 0;
        uint32_t second = 0;
    };
    uint8_t enabled = 0;
    uint32_t counters[2] = {0, 0};
    std::vector<Sample> samples;

    void clear() {
        counters[0] = counters[1] = 0;
        samples.clear();
    }
};

// The table of three thread profiles, made by the first call.
wsThreadProfile* getThreadProfiles();

// Where the samples go: the graphics device's profile list of the frame being recorded.
class wsProfileSink {
public:
    virtual ~wsProfileSink() = default;
    virtual bool isLoadingRendererRunning() = 0;
    // The profiling switch: on while the device's debug flags ask for timings.
    virtual bool profilingSwitch() = 0;
    virtual void addProfileEntry(int32_t thread, uint32_t value, const char* name, uint32_t value2) = 0;
};
void setThreadProfileSink(wsProfileSink* sink);
wsProfileSink* threadProfileSink();

// Hands the thread's profile samples to the sink once a frame; nothing without one, and
// nothing for the game thread while the loading-screen renderer runs.
void publishThreadProfile(int32_t threadIndex);
