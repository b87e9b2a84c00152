#pragma once
// gaHUDItemTimer (item 1): the race clock as m:ss.t in six sprites at the top
// centre, switching to the warning strip at 10 seconds or less; the warning
// stays until the next reset. No event's mask builds it.
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "game/hud/huditem.h"

class gaHUDItemTimer : public gaHUDItem {
public:
    static constexpr int32_t kColon = 12;
    static constexpr int32_t kPoint = 13;

    gaHUDItemTimer(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemTimer() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void applyAlpha(float value) override { alpha = value; }
    void layout() override {}

    // Frames of the six digits (tenths first) for a clock; warning at 10 s
    // or less. Negative and NaN clocks read 0; the minutes stay in the strip.
    static void frames(float seconds, int32_t out[6], bool& warning);

    elSSP<elVisual2d> digit[6];
    elVec2 position[6];
    uint8_t warningPending = 1;

private:
    void setStrip(elVisual2d& v, bool warning);
};
