// The archives as the hub holds it until its screens arrive: it answers its
// menu id and asks to be closed on its first update, so that driving into its
// zone returns the player to the hub. The career department is the real one.
#pragma once

#include "game/hub/3dmenu.h"
#include "game/hub/career/careerdept.h"

class gaArchiveMenu : public ga3DMenu {
public:
    int32_t getMenuId() const override { return kArchives; }
    void update() override {
        ga3DMenu::update();
        closing = 1;
    }
    // No sub-menu is ever open.
    bool isSubMenuOpen() const { return false; }
};
