/*
 * Defines the per-step time globals except stepTimeScaled, starting at one 60-per-second frame.
 */
#include "game/base/steptime.h"

float stepTimeScaledPrevious = 0.0f;
float stepTimeUnscaled = 0.0f;
float stepSeconds = 1.0f / 60.0f;
float stepRate = 60.0f;
float stepMultiplier = 1.0f;
int32_t frameStepCount = 1;
int32_t subStepIndex = 0;
elVec3 cameraPosition;
