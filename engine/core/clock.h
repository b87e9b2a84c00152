// The engine's high-resolution clock over the platform's performance counter.
#pragma once
#include <cstdint>

// Installed by the platform at start-up, before any other thread runs.
using elCounterSource = int64_t (*)();
void elSetCounterSource(elCounterSource source, double ticksPerMicrosecond);
double elTicksPerMicrosecond();
int64_t elReadCounter();

// Counter / ticks per microsecond, truncated, low 32 bits (wraps; take differences).
uint32_t nowMicroseconds();
// Milliseconds since a stored counter value, from the low 32 bits of both.
float elapsedMilliseconds(int64_t start);

// Whether the frames run on a fixed step (unattended, repeatable runs): then
// every wait or hold counts the frames' time, never the counter, so a slow or
// busy machine changes how long a run takes but not what it does. Set by the
// platform at start-up, before any other thread runs.
void elSetFixedStepRun(bool on);
bool elFixedStepRun();
