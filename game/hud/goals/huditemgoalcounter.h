#pragma once
// gaHUDItemGoalCounter (item 7): a goal of a count or a place, at most two
// digits, with a label: "HUD_Rank" turned into an ordinal in the places
// events, "HUD_Dpads" in the drift-circle event.
#include "game/hud/goals/huditemgoal.h"

class gaHUDItemGoalCounter : public gaHUDItemGoal {
public:
    static constexpr int32_t kCells = 2;

    gaHUDItemGoalCounter(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemGoalCounter() override;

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

    // The player's value and whether lower is better, by event type.
    int32_t playerValue(bool& lowerIsBetter) const;

    elSSP<elVisual2d> numberCells[kCells];
    elSSP<elVisual2d> numberBacks[kCells];
    elSSP<elUIItemText> label;
    elVec2 labelOffset{0, 0};
    elVec2 numberOffset{0, 0};
    int32_t tier = 0;
    int32_t shownGoal = 0;
    int32_t lastReached = 0;

private:
    void writeNumber(int32_t value);
    int32_t goalInt(int32_t t) const;
};
