#pragma once
// gaHUDItemGoalSplitTime (item 5): a time goal in minutes, seconds and tenths
// with a lead cell, labelled "HUD_Sec". It also hands the current time, and
// whether it is within the first goal, to the player's signed-time readout.
#include "game/hud/goals/huditemgoal.h"

class gaHUDItemGoalSplitTime : public gaHUDItemGoal {
public:
    static constexpr int32_t kCells = 7;

    gaHUDItemGoalSplitTime(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemGoalSplitTime() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setVisible(bool on) override;
    void applyAlpha(float value) override;
    void computeOffsets() override;
    void placeVisuals() override;
    void createTexts() override;
    void destroyTexts() override;

    static bool lowerIsBetter(int32_t eventType);

    elSSP<elVisual2d> numberCells[kCells];
    elSSP<elVisual2d> numberBacks[kCells];
    elSSP<elUIItemText> label;
    elVec2 labelOffset{0, 0};
    elVec2 numberOffset{0, 0};
    int32_t tier = 0;
    float shownGoal = 0.0f;
    float lastReached = 0.0f;
    float value = 0.0f;
    uint8_t noGoalLeft = 0;

private:
    void writeTime(float seconds);
};
