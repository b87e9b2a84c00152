#pragma once
// gaHUDItemTireHeat (item 25): the tyre heat of the player's car as a lit
// sweep on a round meter; a glow blinks while the tyres are hot, and at full
// heat the meter bursts once (until the next reset). It samples the heat
// about 15 times a second.
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "game/hud/huditem.h"
#include "game/hud/hudsprites.h"
#include "game/hud/meters/meterarc.h"
#include "game/ui/visualcontroller.h"

class gaHUDItemTireHeat : public gaHUDItem {
public:
    enum Mask : uint32_t { kGlow = 1, kBurst = 2, kBacks = 4 };
    static constexpr float kStep = 0.0667f;

    gaHUDItemTireHeat(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemTireHeat() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void applyAlpha(float value) override;
    void layout() override;

    gaVisualController tweens;
    float blinkCountdown = 0.001f;
    uint8_t rising = 0;
    uint8_t burstLatch = 0;
    elSSP<elVisual2d> lowerBack, glow, upperBack, arc, burst;
    elVec2 offset{0, 0};
    gaHUDSheet sheet;
    float lastHeat = -1.0f;
    float accumulator = 0.0f;
    gaMeterArc arcShape;
    elVec2 layoutPos{0, 0};

private:
    void arcStep();
};
