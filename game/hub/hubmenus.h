// The hub's archives, and the career department as the hub holds it until its
// screens arrive: it answers its menu id and asks to be closed on its first
// update, so that driving into its zone returns the player to the hub.
#pragma once

#include "game/hub/3dmenu.h"
#include "game/hub/archives/archivemenu.h"

class gaCareerDept : public ga3DMenu {
public:
    int32_t getMenuId() const override { return kCareerDept; }
    void update() override {
        ga3DMenu::update();
        closing = 1;
    }
    bool isSubMenuOpen() const { return false; }
};
