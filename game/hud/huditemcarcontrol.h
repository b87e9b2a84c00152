#pragma once
// gaHUDItemCarControl: a touch pad that turns the pointer inside a fixed
// rectangle into a steering and a throttle value, with a knob under the
// pointer (or an idle knob while the pointer is elsewhere).
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "game/hud/huditem.h"

class gaHUDItemCarControl : public gaHUDItem {
public:
    gaHUDItemCarControl(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemCarControl() override = default;

    void create() override;
    // The sprites stay until the item is deleted.
    void destroy() override { created = 0; }
    void reset() override;
    void update() override;
    void postUpdate() override {}
    void updateTransition() override {}
    void setVisible(bool on) override;
    void applyAlpha(float value) override;
    void layout() override {}

    elSSP<elVisual2d> pad;
    elSSP<elVisual2d> idleKnob;
    elSSP<elVisual2d> touchKnob;
    elVec2 padMin{0, 0};
    elVec2 padMax{0, 0};
    elVec2 padCentre{0, 0};
    float steer = 0.0f;
    float throttle = 0.0f;
    elTextureResource hudSheet;
};
