// The archives and the career department as the hub holds them until their
// screens arrive: each answers its menu id and asks to be closed on its first
// update, so that driving into their zones returns the player to the hub.
#pragma once

#include "game/hub/3dmenu.h"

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

class gaCareerDept : public ga3DMenu {
public:
    int32_t getMenuId() const override { return kCareerDept; }
    void update() override {
        ga3DMenu::update();
        closing = 1;
    }
    bool isSubMenuOpen() const { return false; }
};
