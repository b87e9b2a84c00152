#include "game/events/specialevent.h"

float gaDuelGaugeValue(float lead, float divisor) {
    const float g = divisor != 0.0f ? lead / divisor : 0.0f;
    if (g >= 0.0f && g < 0.1f) return 0.1f;
    if (g < 0.0f && g > -0.1f) return -0.1f;
    return g;
}

float gaApproach(float value, float target, float maxStep) {
    if (value < target) return value + maxStep >= target ? target : value + maxStep;
    if (value > target) return value - maxStep <= target ? target : value - maxStep;
    return value;
}
