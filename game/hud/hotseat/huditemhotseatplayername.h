#pragma once
// gaHUDItemHotSeatPlayerName: the hot-seat banner of the HUD, a driver-coloured
// backing with the hot-seat icon and the name of the player whose turn it is.
// It comes and goes with the rest of the HUD at once, with no fade, and reads
// the name again every time it is shown.
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "game/hud/huditem.h"

class gaHUDItemHotSeatPlayerName : public gaHUDItem {
public:
    gaHUDItemHotSeatPlayerName(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemHotSeatPlayerName() override;

    void create() override;
    void destroy() override;
    void reset() override {}
    void update() override {}
    void postUpdate() override {}
    void layout() override {}
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void applyAlpha(float) override {}

    // Lays the current name out, right-aligned at the name point; nothing
    // without the name font or the text visual.
    void refreshName();

    elTextureResource textureSet;
    elVec4 driverColour{1, 1, 1, 1};
    elSSP<elVisual2d> backing;
    elSSP<elVisual2d> backingAccent;
    elSSP<elVisual2d> endCap;
    elSSP<elVisual2d> icon;
    elSSP<elVisual2d> nameText;
    elVec2 namePosition{0, 0};
};
