// The per-step time globals: written by the game object for every sub-step (and by the
// in-game loader), read by every per-step update of the game.
#pragma once
#include <cstdint>

#include "engine/core/math/vec.h"

// Seconds of the current sub-step after the time scale (defined beside the physics
// world, which reads it too).
extern float stepTimeScaled;
// The value stepTimeScaled had in the previous sub-step.
extern float stepTimeScaledPrevious;
// Seconds of the current sub-step: stepMultiplier x stepSeconds.
extern float stepTimeUnscaled;
// Frame time in seconds after the cap.
extern float stepSeconds;
// 1 / frame time.
extern float stepRate;
// 1 while the sub-steps run.
extern float stepMultiplier;
// The clamped step count of the current frame (1..3).
extern int32_t frameStepCount;
// Index of the sub-step being run (0-based).
extern int32_t subStepIndex;
// Position of view 0's camera, copied at the end of every game update.
extern elVec3 cameraPosition;
