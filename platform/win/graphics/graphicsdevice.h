// The graphics device of this platform, as far as the engine loop uses it: the frame
// time, the end of a frame handed to the render thread through the frame hand-over,
// and the shutdown of the frame work. The render side attaches its hand-over and its
// display interval; without one, frames end at once.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "platform/win/graphics/framerecord.h"
#include "platform/win/core/threadproxy.h"
#include "platform/win/graphics/graphicsdeviceasync.h"

class wsFrameHandOver;

class wsGraphicsDevice : public elGraphicsDevice,
                         public elSingleton<elGraphicsDevice>,
                         private wsLoadingFrameRecorder,
                         public wsProfileSink {
public:
    static wsGraphicsDevice* instance() { return s_self; }

    wsGraphicsDevice();
    ~wsGraphicsDevice() override;

    float getFrameSeconds() override;
    void startLoadingRenderer(asyncRenderCallback* callback) override;
    void stopLoadingRenderer() override;
    bool isLoadingRendererRunning() override { return m_async.isRunning(); }

    // Waits for a free frame record, fills and submits it, and returns the number of
    // display intervals the record's previous frame lasted (at least 1): the next step
    // count. Returns 1 at once while the loading-screen renderer runs.
    uint32_t endFrame();
    // Stops the loading-screen renderer and ends its thread, then sends the render
    // thread its stop command. Safe to call more than once.
    void shutdown();
    // Starts the loading-screen renderer's thread (parked until a loading screen starts).
    bool startLoadingRendererThread();

    // The seam to the render side (primary thread): its hand-over and display interval.
    void attachRenderer(wsFrameHandOver* handOver, float displayIntervalMs);

    // wsProfileSink: the profile entries of the frame being recorded.
    bool profilingSwitch() override { return m_profilingSwitch.load(); }
    void addProfileEntry(int32_t thread, uint32_t value, const char* name, uint32_t value2) override;

    uint32_t stepCount = 1;
    uint32_t frameCounter = 0;
    uint32_t debugFlags = 0;
    uint32_t clearColour = 0;

private:
    static inline wsGraphicsDevice* s_self = nullptr;
    wsFrameHandOver* m_handOver = nullptr;
    std::atomic<float> m_displayIntervalMs{1000.0f / 60.0f};
    // The loading screen handed to the renderer thread (none draws nothing).
    struct LoadingScreen : wsAsyncRenderCallback {
        asyncRenderCallback* screen = nullptr;
        void render(uint32_t steps, float seconds) override {
            if (screen) screen->render(steps, seconds);
        }
    } m_loadingScreen;
    // wsLoadingFrameRecorder: the renderer thread records loading frames through these.
    uint32_t beginLoadingFrame() override;
    void submitLoadingFrame() override;
    float frameSeconds() override { return getFrameSeconds(); }
    bool renderStopRequested() override;
    uint32_t waitForRecord();
    void submitRecord(bool loading);

    wsGraphicsDeviceAsync m_async{*this};
    bool m_shutDown = false;
    uint32_t m_recordIndex = 0;
    wsFrameRecord m_records[2];
    // Set by each frame end from debug flag 0x8; off while loading frames are drawn.
    std::atomic<bool> m_profilingSwitch{false};
    struct PendingProfileEntry {
        int32_t thread;
        uint32_t value, value2;
        std::string name;
    };
    std::vector<PendingProfileEntry> m_pendingProfile;
    // Names of each record's profile entries, alive while the record is drawn.
    std::deque<std::string> m_profileNames[2];
};

// Makes the graphics device once; a second call does nothing.
void createGraphicsDevice();
