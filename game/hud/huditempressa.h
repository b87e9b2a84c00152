#pragma once
// gaHUDItemPressA (item 26): the button prompt. Until its display is part of
// the game it draws nothing and only holds the prompt state the stunts, the
// triggers and the parachute read and advance (0 none, then their steps).
#include "game/hud/hudids.h"
#include "game/hud/huditemstub.h"

class gaHUDItemPressA : public gaHUDItemStub {
public:
    gaHUDItemPressA(gaHUD* hud, int32_t playerIndex) : gaHUDItemStub(hud, playerIndex, kHUDPressA) {}

    void reset() override { promptState = 0; }

    int32_t promptState = 0;

    // The prompt of the first local player's HUD; null without one.
    static gaHUDItemPressA* first();
};
