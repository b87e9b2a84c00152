// The main game thread: makes the rest of the engine, runs the frame loop until quit is
// requested, then shuts its part down. What it drives is reached through
// wsMainThreadServices, which the program's start-up implements over the real engine
// objects (tests drive the loop with a recording stand-in).
#pragma once
#include <cstdint>

#include "platform/win/core/thread.h"

class elGame;

class wsMainThreadServices {
public:
    virtual ~wsMainThreadServices() = default;
    // The start-up of the main game thread; false after a failure (already reported and
    // with every thread it started stopped again).
    virtual bool startUp(const char* commandLine) = 0;
    virtual bool quitRequested() = 0;
    virtual void requestQuit() = 0;
    virtual elGame* game() = 0;

    // One frame, in this order.
    virtual float frameSeconds() = 0;
    virtual void refreshWindowFlags() = 0;
    virtual void updateInput(float seconds) = 0;
    virtual bool takeCloseRequest() = 0;
    // The model viewer when it exists, otherwise the game.
    virtual void updateGame(int32_t steps, float seconds) = 0;
    virtual void updateScreenFades(int32_t steps, float seconds) = 0;
    virtual void updateAudio(int32_t steps, float seconds) = 0;
    // The display intervals the frame took: the next step count.
    virtual uint32_t endFrame() = 0;
    virtual void dispatchLoads() = 0;
    virtual void pollLeaderboard() = 0;
    virtual void runOnlineCallbacks() = 0;
    virtual void publishProfile() = 0;

    virtual void shutDown() = 0;
};

class wsMainThread : public wsThread {
public:
    // Makes the one main thread object (its command line empty); later calls return it.
    static wsMainThread* create();
    static wsMainThread* instance() { return s_self; }

    explicit wsMainThread(wsMainThreadServices* services = nullptr);
    ~wsMainThread() override;

    // 0 after a normal run, -1 (as unsigned) after a start-up failure.
    uint32_t run() override;
    // The frame loop alone; returns when quit is requested.
    void frameLoop();

    const char* commandLine = "";
    wsMainThreadServices* services = nullptr;

private:
    static inline wsMainThread* s_self = nullptr;
};
