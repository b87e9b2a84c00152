#pragma once
// gaHUDItemGoalDistance (item 6): a distance goal of up to six digits in feet
// or metres, labelled by the panel's description text, which follows the
// profile's units. In the drag race the statistic is the distance still to
// go, so there lower is better.
#include "game/hud/goals/huditemgoal.h"

class gaHUDItemGoalDistance : public gaHUDItemGoal {
public:
    static constexpr int32_t kCells = 6;

    gaHUDItemGoalDistance(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemGoalDistance() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setVisible(bool on) override;
    void applyAlpha(float value) override;
    void computeOffsets() override;
    void placeVisuals() override;

    elSSP<elVisual2d> numberCells[kCells];
    elSSP<elVisual2d> numberBacks[kCells];  // never filled
    elVec2 numberOffset{0, 0};
    elVec2 labelOffset{0, 0};
    int32_t tier = 0;
    float shownGoal = 0.0f;
    float lastReached = 0.0f;
    uint8_t imperial = 1;

private:
    // Writes a distance (feet or metres): the whole part, first six digits.
    void writeDistance(float value);
    float converted(float feet) const { return imperial ? feet : feet * 0.3048f; }
};
