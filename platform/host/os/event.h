// Manual- and auto-reset events. A wait on an auto-reset event that succeeds clears it.
#pragma once
#include <cstdint>

#include "platform/host/os/thread.h"

namespace host {

class Event {
public:
    Event(bool manualReset, bool initiallySet);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // True when signalled within the time-out (0 polls, kWaitForever waits without limit).
    bool wait(uint32_t timeoutMs = kWaitForever);
    // Waits until both are signalled at the same moment and takes both at once.
    static bool waitBoth(Event& a, Event& b, uint32_t timeoutMs = kWaitForever);
    bool isManualReset() const { return m_manualReset; }

private:
    void consumeLocked();
    bool m_manualReset;
    bool m_signalled;
};

}  // namespace host
