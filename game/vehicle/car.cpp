#include "game/vehicle/car.h"

int32_t gaCar::findBrokenWheel(int32_t index) const {
    const int32_t count = static_cast<int32_t>(wheelDamageVisuals.size());
    if (index >= 0 && index < count) return wheelDamageVisuals[static_cast<size_t>(index)].broken ? index : -1;
    for (int32_t i = 0; i < count; ++i)
        if (wheelDamageVisuals[static_cast<size_t>(i)].broken) return i;
    return -1;
}
