#pragma once
// What the race meters read of the running game: the speed and tyre heat of
// a player's car, the profile's units, the tokens collected, the wheelie
// score and goal, and the race clock. Tests install their own readings.
#include <cstdint>

class gaHUDMeterReadings {
public:
    virtual ~gaHUDMeterReadings() = default;
    // Metres per second of the player's vehicle; 0 without one.
    virtual float speed(int32_t player);
    virtual bool imperialUnits();
    // 0..100; 0 without a player.
    virtual float tyreHeat(int32_t player);
    virtual int32_t tokens(int32_t player);
    virtual float wheelieScore();
    virtual float wheelieGoal();
    virtual float raceClock();
    // Zeroes the race's secondary clock (the timer's reset).
    virtual void clearSecondaryClock();

    // The installed readings (the game's own by default).
    static gaHUDMeterReadings& get();
    static void install(gaHUDMeterReadings* readings);
    // The wheelie event's score as the race state last handed it on.
    static inline float raceWheelieScore = 0.0f;
};
