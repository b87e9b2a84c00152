// Recursive critical section and interlocked operations on 32-bit words.
#pragma once
#include <cstdint>
#include <mutex>

namespace host {

class CriticalSection {
public:
    void enter() { m_mutex.lock(); }
    bool tryEnter() { return m_mutex.try_lock(); }
    void leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) : m_section(section) { m_section.enter(); }
    ~CriticalSectionLock() { m_section.leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& m_section;
};

// Each returns the value after the change, except exchange and compareExchange, which
// return the value found before it, and exchangeAdd, which returns the old value.
inline int32_t interlockedIncrement(volatile int32_t* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline int32_t interlockedDecrement(volatile int32_t* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline int32_t interlockedExchange(volatile int32_t* target, int32_t value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline int32_t interlockedExchangeAdd(volatile int32_t* target, int32_t value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
inline int32_t interlockedCompareExchange(volatile int32_t* target, int32_t value, int32_t comparand) {
    __atomic_compare_exchange_n(target, &comparand, value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

}  // namespace host
