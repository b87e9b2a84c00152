#pragma once
// A test switch: PELMAR_SLOW_LOADS=<milliseconds> holds every asynchronous
// file read on the loader thread, and every render-thread pass that makes
// requested textures, that long before it starts, as a busy machine would.
// Tests use it to show that a fixed-step run does not depend on how fast its
// loads finish. Unset, empty or 0: no delay.
#include <cstdint>

namespace host {

// The delay in milliseconds the value names: whole milliseconds up to 1000;
// anything else is no delay, with the reason in `error`.
uint32_t parseSlowLoads(const char* value, const char** error = nullptr);

// The switch as the environment gave it at the first call.
uint32_t slowLoadsMilliseconds();

}  // namespace host
