/*
 * Creates a host thread whose entry point calls the object's run, then keeps its handle and id and
 * applies the priority setting. If creation fails, any earlier handle stays as it was.
 */
#include "platform/win/core/thread.h"

wsThread::~wsThread() {
    delete handle;
    handle = nullptr;
}

bool wsThread::start(bool suspended) {
    host::Thread* made = host::Thread::create(&wsThread::threadEntry, this, suspended);
    if (!made) return false;
    delete handle;
    handle = made;
    threadId = made->id();
    applyPriority(priority, made);
    return true;
}

void wsThread::applyPriority(int32_t setting, host::Thread* thread) {
    if (!thread) return;
    host::ThreadPriority p = setting == 0   ? host::ThreadPriority::BelowNormal
                             : setting == 2 ? host::ThreadPriority::AboveNormal
                                            : host::ThreadPriority::Normal;
    thread->setPriority(p);
}

// The object pointer given at creation comes back here, so run dispatches virtually to the
// subclass.
uint32_t wsThread::threadEntry(void* object) { return static_cast<wsThread*>(object)->run(); }
