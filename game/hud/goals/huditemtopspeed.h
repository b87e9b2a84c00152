#pragma once
// gaHUDItemTopSpeed (item 3): the goal panel of the speed events. Its tier
// icons light when the player's speed reaches each tier's speed, its three
// digits show the next tier's goal speed and its description is the speed
// unit. Goals are miles per hour; metric profiles see them converted.
#include "game/hud/goals/huditemgoal.h"

class gaHUDItemTopSpeed : public gaHUDItemGoal {
public:
    static constexpr int32_t kCells = 3;

    gaHUDItemTopSpeed(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemTopSpeed() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setVisible(bool on) override;
    void applyAlpha(float value) override;
    void layout() override { gaHUDItemGoal::layout(); }
    void computeOffsets() override;
    void placeVisuals() override;

    // The speed value (mph, whole) and its shown form in the profile's units.
    void speedValue(int32_t& mph, int32_t& shown) const;

    int32_t topSpeedSeen = 0;
    int32_t tier = 0;
    int32_t shownGoal = 0;
    elSSP<elVisual2d> numberCells[kCells];
    elVec2 numberOffset{0, 0};
    uint8_t imperial = 1;

private:
    void writeDigits(uint32_t value);
    int32_t inUnits(float mph) const;
};
