#include "game/stunts/specialsrecord.h"

#include <cmath>

gaSpecialsRecord& gaSpecialsRecord::current() {
    static gaSpecialsRecord record;
    return record;
}

void gaSpecialsRecord::setInCircle(bool inside, float graceSeconds) {
    inCircle = inside ? 1 : 0;
    circleGrace = std::isfinite(graceSeconds) && graceSeconds > 0.0f ? graceSeconds : 0.0f;
}

void gaSpecialsRecord::update(float seconds) {
    if (!(circleGrace > 0.0f) || !std::isfinite(seconds) || seconds <= 0.0f) return;
    circleGrace -= seconds;
    if (circleGrace < 0.0f) circleGrace = 0.0f;
}

void gaSpecialsRecord::reset() {
    inCircle = 0;
    circleGrace = 0.0f;
}
