#pragma once
// gaHUDItemPressA (item 26): the button prompt. Gameplay sets its state: 1 the
// deploy prompt (green), 2 the detach prompt (red), 3 a driver's special
// (the frame keeps its tint, the button throbs), 6 fade out, 0 off at once;
// 4 and 5 concern touch buttons, which this platform has none of. It shows
// the pad button, or the bound key's name in brackets on the keyboard.
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual2d.h"
#include "game/hud/hudids.h"
#include "game/hud/huditem.h"
#include "game/ui/visualcontroller.h"

class elUIItemText;

class gaHUDItemPressA : public gaHUDItem {
public:
    enum Mask : uint32_t { kFrame = 1, kIcon = 2, kDeployText = 4, kDetachText = 8 };

    struct TouchButton {
        float rect[4] = {-1, -1, -1, -1};
        int32_t pressed = 0;
        int32_t touchId = -1;
        elVisual2d* visuals[4] = {};
    };

    gaHUDItemPressA(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemPressA() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setActive(bool on) override;
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void applyAlpha(float value) override;
    void layout() override {}

    void setState(int32_t state);

    // The prompt of the first local player's HUD; null without one.
    static gaHUDItemPressA* first();

    elTextureResource textureSet;
    elSSP<elVisual2d> frame, icon, shadow;
    elSSP<elUIItemText> deployText, detachText;
    elVec2 frameUv[2]{{0, 0}, {0, 0}}, framePos{0, 0}, iconPos{0, 0};
    elVec2 specialUv[2]{{0, 0}, {0, 0}}, specialPos{0, 0}, specialIconPos{0, 0};
    gaVisualController tweens;
    // -1 after construction; values above 6 are stored and do nothing.
    int32_t promptState = -1;
    TouchButton touch[2];
    // Decided once at creation: a keyboard and no connected pad.
    bool keyboardMode = false;

private:
    void pop();
    void placeIcon(const elVec2& at);
};
