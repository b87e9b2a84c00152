// gaTriggerFinishLine: the plate that ends a race for the local player.
//
// Decided once per race, either by the first local player's completed laps
// (events under 100 laps) or by a local car entering the plate (100 laps or
// more), then carried out in one of three finish styles.
#pragma once

#include "game/trigger/triggerbase.h"

// How a race-ending trigger ends the local player's race.
enum FinishStyle : int32_t { kFinishImmediate = 0, kFinishForceToStop = 1, kFinishSkidOut = 2 };

// "Immediate", "ForceToStop", "SkidOut" (exact, case-sensitive); anything else is Immediate.
FinishStyle finishStyleFromText(const char* text);

// The finish action shared by the finish line and the elimination gate: runs
// the style on the first local player, ends restarts and stops the clocks.
void runFinishStyle(FinishStyle style);

// Ends the race now: the first local player's result is the countdown clock.
void endRaceNow();

class gaTriggerFinishLine : public gaTriggerBase {
public:
    gaTriggerFinishLine(const char* name, const elMatrix43& transform, FinishStyle style);
    ~gaTriggerFinishLine() override;

    void update() override;
    // Kept as is: it does not run the base reset, so the enabled bit and the
    // inside mask stay as they were.
    void reset() override;
    void onEnter(int32_t car, const elVec3& point) override;

    void finish();

    int32_t finishStyle;
    bool crossed = false;
    bool delayUntilOnGround = false;
    bool finished = false;
    bool lapCounted = false;

    static inline elVec3 sPosition{0.0f, -10000.0f, 0.0f};
    static inline elVec3 sDirection{0.0f, 0.0f, 1.0f};
};
