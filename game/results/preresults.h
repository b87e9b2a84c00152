// The state between the end of a race and the results screen (state 15). Entering
// settles the race once: every player's statistics become one result value for the
// event type, graded against the event's three goals; the grade, event state and best
// value go into the profile's progression records, the result into its high-score
// table; the outcome's achievements are awarded and the hub stage worked out. Then it
// requests the results screen. It draws nothing and its update does nothing.
#pragma once
#include <cstdint>

#include "game/base/state.h"

class gaRaceStats;

class gaPreResults : public gaState {
public:
    gaPreResults() : gaState(15, gaState::kInLevel) {}

    void enter(int32_t previousId) override;
    void update() override {}
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaPreResults"; }

    // The evaluation proper; returns the hub stage 0..5 the profile has reached.
    int32_t evaluateRace();

    // The result value of a race type from a statistics record (null: no record),
    // before the goals; sets lowerIsBetter. Top speed is in metres per second.
    float resultFor(int32_t raceType, const gaRaceStats* stats, float topSpeed, float timeBonus);

    // The drag race's distance still to go (feet) as its result counts it: a box
    // that reaches over the end line without crossing it has nothing left to go,
    // not a negative distance. A car that crossed the line has no result: the
    // evaluation marks its run invalid.
    static float dragDistanceToGo(const gaRaceStats* stats);
    // Whether the high-score table of a race type keeps the smallest values first.
    static bool highScoreLowerIsBetter(int32_t raceType);
    // floor((v + 0.05) * 10) / 10.
    static float roundToTenths(float v);

    float timeBonusPoints = 0.0f;
    float resultValue = 0.0f;
    bool resultInvalid = false;
    bool lowerIsBetter = false;
    // The grade the event held before this race, and the last evaluation's stage.
    int32_t previousGrade = 0;
    int32_t hubStage = 0;
    // The grade of the last goal reached, in goal order (0: none).
    int32_t goalGrade = 0;
    // Set when the last evaluation beat the stored best.
    bool newRecord = false;
};
