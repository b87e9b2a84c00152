/*
 * Runs host threads on detached std::threads, each sharing one heap ThreadState with its Thread
 * handle. create starts the worker, which publishes its kernel thread id and then blocks until
 * released. Once released, the worker applies the nice value for the recorded priority and runs
 * the function. The exit code and finished flag are set under the state's mutex and signalled on
 * its condition variable, which wait and exitCode read. Whichever of handle and worker drops the
 * state last deletes it, so the handle may be destroyed before or after the thread ends.
 */
#include "platform/host/os/thread.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace host {

struct ThreadState {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;  // may run (not suspended)
    bool finished = false;
    uint32_t exitCode = 0;
    uint32_t id = 0;
    bool idKnown = false;
    pid_t tid = 0;
    ThreadPriority priority = ThreadPriority::Normal;
    ThreadFunction function = nullptr;
    void* argument = nullptr;
    int users = 2;  // the handle and the thread itself

    // Called once by the handle's destructor and once by the worker as it ends; the count drops
    // under the lock, so of the two only the later caller sees zero and deletes.
    void drop() {
        bool last;
        {
            std::lock_guard<std::mutex> guard(lock);
            last = --users == 0;
        }
        if (last) delete this;
    }
};

namespace {

// Shared by created threads and by currentThreadId for other threads, so the two kinds of id do
// not collide; counting starts at 1, leaving 0 to mean no id yet.
std::atomic<uint32_t> g_nextThreadId{1};
thread_local uint32_t t_threadId = 0;

int niceFor(ThreadPriority p) {
    switch (p) {
        case ThreadPriority::BelowNormal: return 1;
        case ThreadPriority::AboveNormal: return -1;
        default: return 0;
    }
}

void applyNice(pid_t tid, ThreadPriority p) {
    // Raising priority needs privileges an ordinary user lacks; a refusal keeps normal.
    if (tid != 0) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), niceFor(p));
}

void threadMain(ThreadState* s) {
    {
        std::unique_lock<std::mutex> guard(s->lock);
        s->tid = static_cast<pid_t>(syscall(SYS_gettid));
        t_threadId = s->id;
        s->changed.notify_all();
        // Notifying before waiting lets create return as soon as tid is set; a suspended thread
        // then sleeps here until resume sets released.
        s->changed.wait(guard, [s] { return s->released; });
        applyNice(s->tid, s->priority);
    }
    uint32_t code = s->function(s->argument);
    {
        std::lock_guard<std::mutex> guard(s->lock);
        s->exitCode = code;
        s->finished = true;
        s->changed.notify_all();
    }
    s->drop();
}

}  // namespace

Thread* Thread::create(ThreadFunction function, void* argument, bool suspended) {
    if (!function) return nullptr;
    auto* s = new ThreadState;
    s->function = function;
    s->argument = argument;
    s->released = !suspended;
    s->id = g_nextThreadId.fetch_add(1);
    try {
        std::thread worker(threadMain, s);
        worker.detach();
    } catch (...) {
        // The worker never started, so nothing else holds the state and it is deleted directly.
        delete s;
        return nullptr;
    }
    {
        // Wait until the thread knows its kernel id, so a priority applies at once.
        std::unique_lock<std::mutex> guard(s->lock);
        s->changed.wait(guard, [s] { return s->tid != 0; });
    }
    return new Thread(s);
}

Thread::~Thread() { m_state->drop(); }

bool Thread::resume() {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->released = true;
    m_state->changed.notify_all();
    return true;
}

bool Thread::setPriority(ThreadPriority priority) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->priority = priority;
    // A finished thread's kernel id may no longer name it, so only the recorded value changes; for
    // a suspended thread the nice value is set now and again at release.
    if (!m_state->finished) applyNice(m_state->tid, priority);
    return true;
}

ThreadPriority Thread::priority() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->priority;
}

uint32_t Thread::id() const { return m_state->id; }

bool Thread::wait(uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> guard(m_state->lock);
    auto done = [this] { return m_state->finished; };
    if (timeoutMs == kWaitForever) {
        m_state->changed.wait(guard, done);
        return true;
    }
    // wait_for returns the predicate's value when it ends, so a zero time-out just reports whether
    // the function has returned.
    return m_state->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), done);
}

bool Thread::exitCode(uint32_t& code) const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (!m_state->finished) return false;
    code = m_state->exitCode;
    return true;
}

uint32_t currentThreadId() {
    // Threads not started through Thread::create draw an id on their first call; created threads
    // already got theirs in threadMain.
    if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

void sleepMilliseconds(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

unsigned processorCount() {
    // The processors this process may run on: a process held to some of the
    // machine's processors gains nothing from a worker for each of the others.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int n = CPU_COUNT(&allowed);
        if (n > 0) return unsigned(n);
    }
    unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may report 0 when it cannot tell, hence the floor of 1.
    return n == 0 ? 1 : n;
}

}  // namespace host
