#pragma once
// gaHUDItemHotSeatPlayerNameOverlay: the large centred hot-seat caption that
// the race flow puts up by itself after a race reset, while the rest of the
// HUD is hidden. The HUD's own show and hide requests pass it by.
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "game/hud/huditem.h"

class gaHUDItemHotSeatPlayerNameOverlay : public gaHUDItem {
public:
    gaHUDItemHotSeatPlayerNameOverlay(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemHotSeatPlayerNameOverlay() override;

    void create() override;
    void destroy() override;
    void reset() override {}
    void update() override {}
    void postUpdate() override {}
    void layout() override {}
    void setVisible(bool on) override;
    void show(bool, float, float, bool) override {}
    void applyAlpha(float) override {}

    // Lays the current name out centred at the name point and puts the icon
    // half a name-width left of its point; nothing without the name font, the
    // text visual or the icon.
    void refreshName();

    elTextureResource textureSet;
    // Kept as is: stored, never applied; the caption keeps the font's colour.
    elVec4 driverColour{1, 1, 1, 1};
    elVec2 namePosition{0, 0};
    float nameWidth = 0.0f;
    elVec2 iconPosition{0, 0};
    elVec2 iconLayoutPair{0, 0};
    elSSP<elVisual2d> textBacking;
    elSSP<elVisual2d> textBorders[2];
    elSSP<elVisual2d> textSegments[6];
    elSSP<elVisual2d> nameText;
    elSSP<elVisual2d> icon;

private:
    template <typename F>
    void forEachPiece(F f) {
        f(textBacking);
        for (elSSP<elVisual2d>& v : textBorders) f(v);
        for (elSSP<elVisual2d>& v : textSegments) f(v);
        f(nameText);
        f(icon);
    }
};
