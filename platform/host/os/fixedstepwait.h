#pragma once
// A fixed-step run's wait for work another thread does (a file read, a texture
// creation): the frames a load takes must not depend on how fast that thread
// is, so a poll waits for the work. The bound only keeps stuck work from
// hanging the run; a wait that reaches it is told on stderr, once for each
// kind of wait, and the run goes on without waiting.
#include <atomic>
#include <cstdint>

#include "platform/host/os/thread.h"

namespace host {

class FixedStepWait {
public:
    // `what` names the work in the message ("a file read").
    explicit FixedStepWait(const char* what) : m_what(what) {}

    // Polls `over` about once a millisecond until it answers true; false when
    // the bound passed first.
    template <class Over>
    bool wait(Over over) {
        const uint32_t bound = boundMs();
        for (uint32_t waited = 0; waited < bound; ++waited) {
            if (over()) return true;
            sleepMilliseconds(1);
        }
        if (over()) return true;
        tellGaveUp(bound);
        return false;
    }

    // 60 s; tests set a shorter one.
    static uint32_t boundMs();
    static void setBoundMs(uint32_t ms);

private:
    void tellGaveUp(uint32_t bound);

    const char* m_what;
    std::atomic<bool> m_told{false};
};

}  // namespace host
