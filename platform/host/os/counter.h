// The high-resolution performance counter: 10,000,000 ticks a second from the monotonic
// clock. Tests can move it by an offset or hold it at a fixed value.
#pragma once
#include <cstdint>

namespace host {

constexpr int64_t kCounterFrequency = 10'000'000;

// False (and frequency 0) only when the counter has been switched off for a test.
bool queryCounterFrequency(int64_t& frequency);
int64_t queryCounter();

// Test hooks.
void setCounterOffset(int64_t ticks);
void holdCounter(int64_t value);  // every read gives this value until releaseCounter()
void releaseCounter();
void setCounterAvailable(bool available);

}  // namespace host
