#pragma once
// gaHUDItemSpeedo (item 2): the speed of the player's car as three digits on a
// dial, in km/h or mph as the profile says, with the unit's label. In split
// screen it moves with the HUD but keeps its size.
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "game/hud/huditem.h"
#include "game/hud/hudsprites.h"

class elUIItemText;

class gaHUDItemSpeedo : public gaHUDItem {
public:
    gaHUDItemSpeedo(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemSpeedo() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void updateTransition() override;
    void setVisible(bool on) override;
    void applyAlpha(float value) override;
    void layout() override;

    // The readout of a speed (m/s) in the unit: truncated, NaN and negatives 0.
    static int32_t readout(float metresPerSecond, bool imperial);
    // The three digit frames of a readout (above 999 all nines).
    static void digits(int32_t readout, int32_t out[3]);

    elSSP<elVisual2d::group> group;
    elSSP<elVisual2d> dialBack, dialOverlay, dialMark;
    elSSP<elUIItemText> label;
    elSSP<elVisual2d> digit[3];
    elVec2 markOffset{0, 0}, labelOffset{0, 0}, digitOffset{0, 0};
    elVec2 layoutPos{0, 0};
    gaHUDSheet sheet;
    int32_t lastReadout = 0;
    uint8_t imperial = 0;

private:
    void showDigits();
};
