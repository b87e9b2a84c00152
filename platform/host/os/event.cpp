#include "platform/host/os/event.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace host {

namespace {
// One lock for every event: it makes waiting for two events at once (and taking
// both atomically) simple, and the engine waits on few events at a time. A
// waiter sleeps on the condition of its event's slot, so that a set wakes the
// waiters of that event (and of the few events sharing its slot) instead of
// every parked thread of the process; waiters for two events sleep on a
// condition of their own, told of every set while any is there. None of them is
// ever destroyed: a thread may still be parked on an event when the process
// exits, and destroying a condition that has a waiter blocks the exit for ever.
constexpr size_t kSlots = 64;

std::mutex& eventLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::condition_variable& slotOf(const Event* event) {
    static std::condition_variable* slots = new std::condition_variable[kSlots];
    const uintptr_t at = reinterpret_cast<uintptr_t>(event);
    return slots[((at >> 4) ^ (at >> 10)) % kSlots];
}
std::condition_variable& pairChanged() {
    static std::condition_variable* c = new std::condition_variable;
    return *c;
}
// Threads in waitBoth, guarded by the lock.
uint32_t g_pairWaiters = 0;

template <class Ready>
bool waitUntil(std::unique_lock<std::mutex>& guard, std::condition_variable& changed, uint32_t timeoutMs, Ready ready) {
    if (timeoutMs == kWaitForever) {
        changed.wait(guard, ready);
        return true;
    }
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready);
}
}  // namespace

Event::Event(bool manualReset, bool initiallySet) : m_manualReset(manualReset), m_signalled(initiallySet) {}

void Event::set() {
    bool pairs = false;
    {
        std::lock_guard<std::mutex> guard(eventLock());
        // Already signalled: no waiter can be waiting for this change, so nobody is woken.
        if (m_signalled) return;
        m_signalled = true;
        pairs = g_pairWaiters > 0;
    }
    slotOf(this).notify_all();
    if (pairs) pairChanged().notify_all();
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
    if (!waitUntil(guard, slotOf(this), timeoutMs, [this] { return m_signalled; })) return false;
    consumeLocked();
    return true;
}

bool Event::waitBoth(Event& a, Event& b, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> guard(eventLock());
    ++g_pairWaiters;
    const bool both = waitUntil(guard, pairChanged(), timeoutMs, [&] { return a.m_signalled && b.m_signalled; });
    --g_pairWaiters;
    if (!both) return false;
    a.consumeLocked();
    if (&b != &a) b.consumeLocked();
    return true;
}

}  // namespace host
