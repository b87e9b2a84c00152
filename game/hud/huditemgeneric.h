#pragma once
// gaHUDItemGeneric (items 8..15): the HUD's numeric readout, a plate with an
// event icon and a row of glyphs cut from the HUD sheet, with a unit label or
// a total where the readout has one. The id decides what it shows: 8 the
// countdown clock, 9 the race clock, 10 a counter, 11 a distance, 12 the race
// position, 13 a signed time difference, 14 a speed, 15 the lap. A second
// glyph row, the pop row, bursts when a counter or speed changes and shows
// time penalties and bonuses.
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"
#include "game/hud/huditem.h"
#include "game/hud/hudsprites.h"
#include "game/hud/readoutglyphs.h"
#include "game/ui/visualcontroller.h"

class gaHUDItemGeneric : public gaHUDItem {
public:
    static constexpr int32_t kGlyphs = 10;

    gaHUDItemGeneric(gaHUD* hud, int32_t playerIndex, int32_t id);
    ~gaHUDItemGeneric() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    // The pop-group step: pose and fade never move.
    void updateTransition() override;
    void setVisible(bool on) override;
    void applyAlpha(float value) override;
    void layout() override;

    virtual void computeOffsets();
    virtual void placeVisuals();
    virtual void afterPlace() {}

    // A time penalty or bonus on the pop row, in red, rising and fading for a second.
    void showValue(float seconds);

    // The frame of the event icon for an event type, an icon override and an id.
    static int32_t iconIndex(int32_t eventType, int32_t iconOverride, int32_t id);

    elSSP<elVisual2d::group> popGroup;
    gaHUDSheet geometry;  // the driver-colour sheet and its cached size and scale
    gaVisualController tweens;
    elSSP<elVisual2d> plate;
    elSSP<elVisual2d> icon;
    elSSP<elUIItemText> label;
    elVec2 iconOffset{0, 0}, labelOffset{0, 0}, digitsOffset{0, 0};
    elSSP<elVisual2d> digits[kGlyphs];
    elSSP<elVisual2d> popDigits[kGlyphs];
    elSSP<elVisual2d> totalText;
    uint8_t popDigitShown[kGlyphs] = {};
    // The value shown last: seconds for the clocks, the distance and the signed
    // time; a whole number for the counter and the speed.
    float value = 0.0f;
    int32_t valueSign = 0;
    float popTimer = 0.0f;
    float popBaseY = 0.0f;
    uint8_t popping = 0;
    uint8_t dragRace = 0;
    uint8_t live = 1;
    float frozenValue = -1.0f;
    uint8_t imperial = 1;

private:
    void refresh();
    void updateClock();
    void updateCounter(bool fromVisible);
    void updateDistance(bool force);
    void updateSpeed(bool fromVisible);
    void showRow(const gaReadoutRow& row);
    void copyToPop();
    void burst();
    void popStep();
    int32_t totalCount() const;
    int32_t eventType() const;
    int32_t totalAtCreate = 0;
};
