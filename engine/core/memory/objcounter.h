#pragma once
#include <cstdint>

// Instance statistics of a class: constructed so far, alive now and the most
// ever alive at once. Plain counters, main game thread only.
template <class T>
class elObjCounter {
public:
    elObjCounter() {
        ++s_constructed;
        if (++s_alive > s_peak) s_peak = s_alive;
    }
    elObjCounter(const elObjCounter&) : elObjCounter() {}
    ~elObjCounter() { --s_alive; }

    static uint32_t constructedCount() { return s_constructed; }
    static uint32_t aliveCount() { return s_alive; }
    static uint32_t peakCount() { return s_peak; }

private:
    static inline uint32_t s_constructed = 0;
    static inline uint32_t s_alive = 0;
    static inline uint32_t s_peak = 0;
};
