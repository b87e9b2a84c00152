#pragma once
// gaHUDItemStub: the least item for a HUD id whose own display is not part of
// the game yet. It answers the item operations without visuals, so the HUD's
// list, lookups, visibility and transitions hold every id of the mask.
#include "game/hud/huditem.h"

class gaHUDItemStub : public gaHUDItem {
public:
    gaHUDItemStub(gaHUD* hud, int32_t playerIndex, int32_t id) : gaHUDItem(playerIndex, hud, id) {}

    void create() override { created = 1; }
    void destroy() override { created = 0; }
    void reset() override {}
    void update() override {}
    void setVisible(bool on) override { visible = on ? 1 : 0; }
    void layout() override {}
};
