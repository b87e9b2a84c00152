#pragma once
// gaHUDItemWheelieBalance (item 27): the wheelie events' meter: a balance bar
// whose marker follows the car's pitch (0..90 degrees, 45 in the middle) and,
// beside the marker, a round meter whose lit sweep shows player 0's wheelie
// score against the event's goal.
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "game/hud/huditem.h"
#include "game/hud/hudsprites.h"
#include "game/hud/meters/meterarc.h"
#include "game/ui/visualcontroller.h"

class gaHUDItemWheelieBalance : public gaHUDItem {
public:
    static constexpr float kStep = 0.0667f;

    gaHUDItemWheelieBalance(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemWheelieBalance() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void applyAlpha(float value) override;
    void layout() override;
    // The car's pitch balance in degrees (NaN reads 0).
    virtual void setBalance(float degrees);

    // The score fraction: score / goal clamped to 0..1; a goal of 0 or less
    // gives 1 for a score above 0, else 0; NaN gives 0.
    static float fraction(float score, float goal);

    gaVisualController tweens;
    elSSP<elVisual2d> barBack, bar, marker, meter;
    elVec2 offset{0, 0}, barOffset{1, 0};
    gaHUDSheet sheet;
    float lastFraction = -1.0f;
    float accumulator = 0.0f;
    gaMeterArc arcShape;
    float balance = 0.0f;
    float markerOffset = 0.0f;
    elVec2 layoutPos{0, 0};
};
