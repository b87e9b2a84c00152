#pragma once
// The race clocks every part of a race reads: seconds since the race started,
// two further clocks advanced with it, and the time left of the event's limit.
// The race manager resets and ticks them.

inline float raceClock = 0.0f;
inline float raceClock2 = 0.0f;
inline float raceClock3 = 0.0f;
inline float countdownClock = 0.0f;
