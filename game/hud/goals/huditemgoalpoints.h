/*
 * Declares the points goal panel, which adds ten number cells with backs, a points label and an
 * integer tier ladder to the shared goal panel. Subclasses extend it through the onNumber and
 * afterDestroy hooks.
 */
#pragma once
// gaHUDItemGoalPoints (item 4): a points goal of up to ten cells with
// thousands separators, labelled "HUD_Points".
#include "game/hud/goals/huditemgoal.h"

class gaHUDItemGoalPoints : public gaHUDItemGoal {
public:
    static constexpr int32_t kCells = 10;

    gaHUDItemGoalPoints(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemGoalPoints() override;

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

    virtual void reservedHook() {}
    // onNumber with the player's points total.
    virtual void refreshPoints();
    // Called with the shown goal from placeVisuals and setVisible, and with the points total from
    // refreshPoints; it does nothing here.
    virtual void onNumber(int32_t value) {}
    virtual void afterDestroy() {}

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
    int32_t pointsTotal() const;
};
