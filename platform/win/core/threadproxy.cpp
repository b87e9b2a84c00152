/*
 * Runs the game's parallel update on its own thread in lock-step with the caller. kick stores the
 * step count and frame time, clears done and sets go; the thread runs one update and sets done,
 * which waitDone waits for before publishing the proxy's profile. The file also holds the shared
 * three-entry profile table and the atomic sink pointer that publishing reads.
 */
#include "platform/win/core/threadproxy.h"

std::atomic<uint32_t> wsThreadProxy::threadIdValue{0};

namespace {
std::atomic<wsProfileSink*> g_sink{nullptr};
}

wsThreadProfile* getThreadProfiles() {
    static wsThreadProfile table[3];
    return table;
}

void setThreadProfileSink(wsProfileSink* sink) { g_sink.store(sink); }
wsProfileSink* threadProfileSink() { return g_sink.load(); }

void publishThreadProfile(int32_t threadIndex) {
    wsProfileSink* sink = g_sink.load();
    if (!sink || threadIndex < 0 || threadIndex > 2) return;
    if (threadIndex == 0 && sink->isLoadingRendererRunning()) return;
    wsThreadProfile& profile = getThreadProfiles()[threadIndex];
    profile.enabled = sink->profilingSwitch() ? 1 : 0;
    if (profile.enabled)
        for (const wsThreadProfile::Sample& sample : profile.samples)
            sink->addProfileEntry(threadIndex, sample.second, sample.name.c_str(), sample.first);
    // Samples are cleared even while profiling is off, so they never pile up across frames.
    profile.clear();
}

wsThreadProxy::wsThreadProxy(elGame* owner) : elGame::threadProxy(owner) {
    priority = 1;
    if (start(false)) doneEvent.wait();
}

wsThreadProxy::~wsThreadProxy() { stop(); }

void wsThreadProxy::kick(int32_t steps, float seconds) {
    stepCount = steps;
    frameSeconds = seconds;
    doneEvent.reset();
    goEvent.set();
}

void wsThreadProxy::waitDone() {
    doneEvent.wait();
    publishThreadProfile(1);
}

void wsThreadProxy::stop() {
    if (!handle || stopFlag) return;
    stopFlag = 1;
    doneEvent.wait();
    goEvent.set();
    handle->wait(host::kWaitForever);
}

uint32_t wsThreadProxy::run() {
    threadIdValue = host::currentThreadId();
    for (;;) {
        // Done is set at the top of each pass, so the constructor's wait returns once the thread
        // is parked and stop's wait returns after the current update.
        doneEvent.set();
        if (stopFlag) break;
        goEvent.wait();
        goEvent.reset();
        if (!stopFlag && m_owner) m_owner->updateParallel(stepCount, frameSeconds);
    }
    return 0;
}
