/*
 * Holds one shared record of whether the air-trick circle bonus is open and, per car, whether a
 * trick is under way. setInCircle opens the window and update counts it down.
 * completesTrickForBonus reads both for each trick message.
 */
#include "game/stunts/specialsrecord.h"

#include <cmath>

namespace {

bool isTrickHold(int32_t message) { return message == 44 || message == 46 || message == 47; }

bool isTrickEnd(int32_t message) { return message == 39 || (message >= 49 && message <= 53); }

}  // namespace

// A function-local static, built on the first call.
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
    for (uint8_t& t : trickUnderWay) t = 0;
}

bool gaSpecialsRecord::completesTrickForBonus(int32_t car, int32_t message) {
    if (car < 0 || car >= kCars) return false;
    uint8_t& underWay = trickUnderWay[car];
    if (isTrickHold(message)) {
        underWay = 1;
        return false;
    }
    // A nac-nac's look back ends with 53 and the nac-nac itself then plays out
    // with 52 (or lands with 53 again): one trick, one bonus.
    if (!isTrickEnd(message) || !underWay) return false;
    // Cleared whether or not the bonus is open, so a trick completed outside the window never
    // scores later.
    underWay = 0;
    return circleBonusOpen();
}
