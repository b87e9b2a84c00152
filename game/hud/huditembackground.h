#pragma once
// gaHUDItemBackground: a full-screen backdrop on the game's overlay view: the
// bottom-screen picture of the driver colour outside events, the HUD sheet's
// in an event. In an event it ignores the HUD's show and hide requests.
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "game/hud/huditem.h"

class gaHUDItemBackground : public gaHUDItem {
public:
    gaHUDItemBackground(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemBackground() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override {}
    void postUpdate() override {}
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void applyAlpha(float value) override;
    void layout() override;

    elVec2 designPos{0, 0};
    elSSP<elVisual2d> backdrop;
    elTextureResource hudSheet;
};
