// Frame pacing of the render thread: after each present the thread is held
// until the frame has lasted a whole number of display refreshes (two at
// least in half-speed mode), and the number of refreshes it took becomes the
// step count of a later game update.
#pragma once

#include <cstdint>

// The time source the pacing reads: the performance counter and a coarse
// sleep. The render device passes the host counter; tests pass a fake clock.
class wsPacingClock {
public:
    virtual ~wsPacingClock() = default;
    virtual uint64_t readCounter() = 0;
    virtual double ticksPerMicrosecond() = 0;
    virtual void sleepMilliseconds(uint32_t ms) = 0;
};

class wsFramePacer {
public:
    // Milliseconds between two refreshes of a 60 Hz display.
    static constexpr float kDefaultDisplayInterval = 16.667f;

    // Takes the counter as the start of the current frame.
    void start(wsPacingClock& clock);

    // Milliseconds from the pacing reference to counter reading `t`, measured
    // on the low 32 bits and truncated to whole microseconds (so a counter
    // that wraps its low half still gives a short, positive time).
    float elapsedMs(uint64_t t, double ticksPerMicrosecond) const;

    // Holds the calling thread until the frame has lasted a whole number of
    // display intervals (at least two when `holdHalfSpeed`), moves the
    // reference on, updates the frame-rate meter and returns the number of
    // intervals the frame took.
    uint32_t pace(float displayInterval, bool holdHalfSpeed, wsPacingClock& clock);

    uint32_t pacingReference = 0;
    float lastFrameMs = 0.0f;
    float framesPerSecond = 60.0f;
    float fpsAccumulatedMs = 0.0f;
    uint32_t fpsFrameCount = 0;
};
