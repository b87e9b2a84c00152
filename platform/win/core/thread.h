// Base of every thread object: priority setting (0 below normal, 2 above normal, any
// other value normal), handle and id; start runs the object's run operation.
#pragma once
#include <cstdint>

#include "platform/host/os/thread.h"

class wsThread {
public:
    wsThread() = default;
    // Closes the handle; it does not wait for the thread, so owners stop it first.
    virtual ~wsThread();
    wsThread(const wsThread&) = delete;
    wsThread& operator=(const wsThread&) = delete;

    virtual bool start(bool suspended);
    virtual uint32_t run() = 0;

    static void applyPriority(int32_t setting, host::Thread* thread);
    static uint32_t threadEntry(void* object);

    bool resume() { return handle && handle->resume(); }
    // True once the run operation has returned (0 only polls).
    bool waitForExit(uint32_t timeoutMs) const { return handle && handle->wait(timeoutMs); }

    int32_t priority = 1;
    host::Thread* handle = nullptr;
    uint32_t threadId = 0;
};
