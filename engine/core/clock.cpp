/*
 * Keeps the counter source, its tick rate and the fixed-step flag in file-local globals, and turns
 * counter readings into microseconds and milliseconds.
 */
#include "engine/core/clock.h"

namespace {
elCounterSource g_source = nullptr;
double g_ticksPerMicrosecond = 1.0;
bool g_fixedStepRun = false;
}  // namespace

void elSetCounterSource(elCounterSource source, double ticksPerMicrosecond) {
    g_source = source;
    // A zero or negative rate falls back to 1, which keeps the divisions below finite.
    g_ticksPerMicrosecond = ticksPerMicrosecond > 0 ? ticksPerMicrosecond : 1.0;
}

double elTicksPerMicrosecond() { return g_ticksPerMicrosecond; }

int64_t elReadCounter() { return g_source ? g_source() : 0; }

uint32_t nowMicroseconds() {
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(elReadCounter() / g_ticksPerMicrosecond)));
}

float elapsedMilliseconds(int64_t start) {
    // Unsigned subtraction survives one wrap: a start of 0xFFFFFFF0 and a reading of 0x10 give
    // 0x20 ticks.
    uint32_t ticks = static_cast<uint32_t>(elReadCounter()) - static_cast<uint32_t>(start);
    auto micro = static_cast<uint32_t>(static_cast<int64_t>(ticks / g_ticksPerMicrosecond));
    return static_cast<float>(micro) / 1000.0f;
}

void elSetFixedStepRun(bool on) { g_fixedStepRun = on; }

bool elFixedStepRun() { return g_fixedStepRun; }
