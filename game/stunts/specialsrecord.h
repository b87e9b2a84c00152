// The driver's specials record as the level's air-trick circles see it: a car
// inside a circle, or out of one for less than its grace time, earns the circle
// bonus with a completed air trick.
#pragma once
#include <cstdint>

class gaSpecialsRecord {
public:
    // Seconds a circle's bonus stays open after a car entered or left it.
    static constexpr float kCircleGraceSeconds = 1.0f;
    // The points message of the circle bonus.
    static constexpr int32_t kCircleBonusMessage = 37;
    // Cars whose tricks are followed.
    static constexpr int32_t kCars = 12;

    // The one record of the running game.
    static gaSpecialsRecord& current();

    // A car entered (inside) or left a circle; the grace time starts again.
    // A grace time that is not a finite number is taken as none.
    void setInCircle(bool inside, float graceSeconds);
    // The grace time counts down by the race's frame time, never below 0.
    void update(float seconds);
    // A new race: outside every circle, no grace, no trick under way.
    void reset();
    // A completed air trick now scores the circle bonus.
    bool circleBonusOpen() const { return inCircle != 0 || circleGrace > 0.0f; }

    // Each rider trick message a car scores, in order. A trick's hold message
    // (44 superman, 46 lazy boy, 47 nac-nac) starts it; its first end or landing
    // message (49 to 53, or 39 for a landing inside an unscored chain) completes
    // it; chain holds (45, 48) do neither. True when this message completes a
    // trick while the circle bonus is open: once per trick, however many end
    // messages a chained trick goes on to score.
    bool completesTrickForBonus(int32_t car, int32_t message);

    uint8_t inCircle = 0;
    float circleGrace = 0.0f;
    // Per car: a trick reached its hold and has not completed yet.
    uint8_t trickUnderWay[kCars] = {};
};
