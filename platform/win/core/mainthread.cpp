/*
 * Runs the main game thread through a wsMainThreadServices object: run calls startUp with the
 * command line, then the frame loop, then shutDown. If there are no services or startUp fails, run
 * returns -1 and shutDown is not called. The constructor makes the first object built the one
 * instance, and the destructor clears it.
 */
#include "platform/win/core/mainthread.h"

#include "engine/core/game.h"

wsMainThread* wsMainThread::create() {
    // The constructor stores the new object in s_self, which is where create gets what it returns.
    if (!s_self) new wsMainThread();
    return s_self;
}

wsMainThread::wsMainThread(wsMainThreadServices* s) : services(s) {
    if (!s_self) s_self = this;
}

wsMainThread::~wsMainThread() {
    if (s_self == this) s_self = nullptr;
}

uint32_t wsMainThread::run() {
    if (!services || !services->startUp(commandLine ? commandLine : "")) return static_cast<uint32_t>(-1);
    frameLoop();
    services->shutDown();
    return 0;
}

void wsMainThread::frameLoop() {
    wsMainThreadServices& s = *services;
    // The first frame advances one step. Each later frame uses endFrame's count: if endFrame
    // returns 2, updateInput gets 2 × seconds.
    int32_t steps = 1;
    while (!s.quitRequested()) {
        float seconds = s.frameSeconds();
        s.refreshWindowFlags();
        s.updateInput(static_cast<float>(steps) * seconds);
        if (s.takeCloseRequest()) {
            elGame* game = s.game();
            // Quit is requested when there is no game, or when the game's onCloseRequest returns
            // false. The rest of the frame still runs, because quitRequested is checked only at
            // the top of the loop.
            if (!game || !game->onCloseRequest()) s.requestQuit();
        }
        s.updateGame(steps, seconds);
        s.updateScreenFades(steps, seconds);
        s.updateAudio(steps, seconds);
        steps = static_cast<int32_t>(s.endFrame());
        s.dispatchLoads();
        s.pollLeaderboard();
        s.runOnlineCallbacks();
        s.publishProfile();
    }
}
