#include "platform/win/core/threadproxy.h"

std::atomic<uint32_t> wsThreadProxy::threadIdValue{0};

namespace {
std::atomic<wsProfilePublisher> g_publisher{nullptr};
}

void setThreadProfilePublisher(wsProfilePublisher publisher) { g_publisher.store(publisher); }

void publishThreadProfile(int32_t threadIndex) {
    if (wsProfilePublisher p = g_publisher.load()) p(threadIndex);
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
        doneEvent.set();
        if (stopFlag) break;
        goEvent.wait();
        goEvent.reset();
        if (!stopFlag && m_owner) m_owner->updateParallel(stepCount, frameSeconds);
    }
    return 0;
}
