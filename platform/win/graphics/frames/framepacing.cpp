#include "platform/win/graphics/frames/framepacing.h"

#include <algorithm>
#include <cmath>

void wsFramePacer::start(wsPacingClock& clock) {
    pacingReference = static_cast<uint32_t>(clock.readCounter());
}

float wsFramePacer::elapsedMs(uint64_t t, double ticksPerMicrosecond) const {
    uint32_t ticks = static_cast<uint32_t>(t) - pacingReference;
    if (ticksPerMicrosecond <= 0.0) return 0.0f;
    uint32_t micros = static_cast<uint32_t>(static_cast<uint64_t>(ticks / ticksPerMicrosecond));
    return static_cast<float>(micros) / 1000.0f;
}

uint32_t wsFramePacer::pace(float displayInterval, bool holdHalfSpeed, wsPacingClock& clock) {
    // An interval that is not a positive number (a failed measurement) would
    // make the refresh count infinite; the 60 Hz default stands in for it.
    if (!(displayInterval > 0.0f) || !std::isfinite(displayInterval)) displayInterval = kDefaultDisplayInterval;
    const double tpus = clock.ticksPerMicrosecond();
    uint64_t t = clock.readCounter();
    float m = elapsedMs(t, tpus);

    // Target: one refresh, or the next whole refresh after a long frame.
    float n = displayInterval;
    if (m >= 1.1f * displayInterval) n = std::ceil(m / displayInterval) * displayInterval;
    if (holdHalfSpeed) n = std::max(n, 2.0f * displayInterval);

    // Sleep while more than 2 ms remain, then spin on the counter.
    while (m < n) {
        if (n - m > 2.0f) clock.sleepMilliseconds(1);
        t = clock.readCounter();
        m = elapsedMs(t, tpus);
    }

    uint32_t k = static_cast<uint32_t>(m / displayInterval);
    pacingReference = static_cast<uint32_t>(t);
    lastFrameMs = m;
    // The overrun past the last whole refresh counts towards the next frame.
    if (m > displayInterval) {
        double frequency = tpus * 1000000.0;
        pacingReference -= static_cast<uint32_t>(frequency / 1000.0 * std::fmod(m, displayInterval));
    }

    fpsAccumulatedMs += m;
    fpsFrameCount += 1;
    if (fpsAccumulatedMs >= 1000.0f) {
        framesPerSecond = 1000.0f / (fpsAccumulatedMs / static_cast<float>(fpsFrameCount));
        fpsAccumulatedMs = 0.0f;
        fpsFrameCount = 0;
    }
    return k;
}
