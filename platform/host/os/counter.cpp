/*
 * Reads the monotonic clock in 100-nanosecond ticks, shifted by a test offset, and lets tests
 * freeze the counter or switch it off through shared atomics.
 */
#include "platform/host/os/counter.h"

#include <atomic>
#include <ctime>

namespace host {

namespace {
std::atomic<int64_t> g_offset{0};
std::atomic<bool> g_held{false};
std::atomic<int64_t> g_heldValue{0};
std::atomic<bool> g_available{true};
}  // namespace

bool queryCounterFrequency(int64_t& frequency) {
    frequency = g_available.load() ? kCounterFrequency : 0;
    return frequency != 0;
}

int64_t queryCounter() {
    if (g_held.load()) return g_heldValue.load();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // One second is 10,000,000 ticks, so nanoseconds divide by 100: 2 s and 500 ns give 20,000,005
    // ticks before the offset is added.
    return static_cast<int64_t>(ts.tv_sec) * kCounterFrequency + ts.tv_nsec / 100 + g_offset.load();
}

void setCounterOffset(int64_t ticks) { g_offset.store(ticks); }
void holdCounter(int64_t value) {
    g_heldValue.store(value);
    g_held.store(true);
}
void releaseCounter() { g_held.store(false); }
void setCounterAvailable(bool available) { g_available.store(available); }

}  // namespace host
