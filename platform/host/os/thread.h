// Threads of the host: start (optionally held until resumed), priority, wait, exit code.
#pragma once
#include <cstdint>

namespace host {

constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

enum class ThreadPriority { BelowNormal, Normal, AboveNormal };

using ThreadFunction = uint32_t (*)(void* argument);

struct ThreadState;

// A handle to one thread. Closing the handle does not stop or wait for the thread.
class Thread {
public:
    // Starts `function(argument)` on a new thread; with `suspended` set it does not run
    // until resume(). Returns null when the thread cannot be made.
    static Thread* create(ThreadFunction function, void* argument, bool suspended);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool resume();
    // Records the priority and asks the scheduler for it where the process may; the
    // recorded value is what priority() answers.
    bool setPriority(ThreadPriority priority);
    ThreadPriority priority() const;
    uint32_t id() const;
    // True once the thread function has returned (a zero time-out only polls).
    bool wait(uint32_t timeoutMs) const;
    // False while the thread still runs.
    bool exitCode(uint32_t& code) const;

private:
    explicit Thread(ThreadState* state) : m_state(state) {}
    ThreadState* m_state;
};

uint32_t currentThreadId();
void sleepMilliseconds(uint32_t ms);
// The processors the process may run on (its affinity), at least 1.
unsigned processorCount();

}  // namespace host
