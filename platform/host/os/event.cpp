#include "platform/host/os/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace host {

namespace {
// One lock and one condition for every event: it makes waiting for two events at once
// (and taking both atomically) simple, and the engine waits on few events at a time.
// Neither is ever destroyed: a thread may still be parked on an event when the process
// exits, and destroying a condition that has a waiter blocks the exit for ever.
std::mutex& eventLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::condition_variable& eventChanged() {
    static std::condition_variable* c = new std::condition_variable;
    return *c;
}

template <class Ready>
bool waitUntil(std::unique_lock<std::mutex>& guard, uint32_t timeoutMs, Ready ready) {
    if (timeoutMs == kWaitForever) {
        eventChanged().wait(guard, ready);
        return true;
    }
    return eventChanged().wait_for(guard, std::chrono::milliseconds(timeoutMs), ready);
}
}  // namespace

Event::Event(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_signalled(initiallySet) {}

void Event::set() {
    {
        std::lock_guard<std::mutex> guard(eventLock());
        // Already signalled: no waiter can be waiting for this change, so nobody is
        // woken (the one condition is shared by every event).
        if (m_signalled) return;
        m_signalled = true;
    }
    eventChanged().notify_all();
}

void Event::reset() {
    std::lock_guard<std::mutex> guard(eventLock());
    m_signalled = false;
}

void Event::consumeLocked() {
    if (!m_manualReset) m_signalled = false;
}

bool Event::wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> guard(eventLock());
    if (!waitUntil(guard, timeoutMs, [this] { return m_signalled; })) return false;
    consumeLocked();
    return true;
}

bool Event::waitBoth(Event& a, Event& b, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> guard(eventLock());
    if (!waitUntil(guard, timeoutMs, [&] { return a.m_signalled && b.m_signalled; })) return false;
    a.consumeLocked();
    if (&b != &a) b.consumeLocked();
    return true;
}

}  // namespace host
